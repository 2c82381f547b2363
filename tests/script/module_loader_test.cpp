// Modules written at test time as XML and Lua files in a temporary install
// folder, loaded through the file manager into the object hub and the host.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "script/module_loader.h"
#include "support/script_hub_support.h"
#include "support/log_support.h"

namespace {

// Tests write a module's XML and Lua with WriteModule, load it by its path without extension, and
// then look at the storage, the Lua globals and the log. The base class is built first, so the
// script host already exists when this constructor runs.
class ModuleLoaderTest : public ScriptHubTest {
protected:
    ModuleLoaderTest()
    {
        // The name registry is static and outlives a single test; names left by an earlier one
        // could otherwise answer or disturb the lookups of this one.
        zR_NameRegistry::Clear();
        RegisterEngineObjectKinds();
        m_files.Init();
        // Gives module scripts a way to move an object out of storage, which the first test uses
        // from inside a module function.
        m_pHub->RegisterFunction("AttachToOrigin", &ModuleLoaderTest::AttachToOrigin, this);
    }

    // No text leaves that file out.
    void WriteModule(const std::string& sPath, const std::optional<std::string>& xml,
                     const std::optional<std::string>& lua)
    {
        // An unset optional writes no file, while an empty string writes an empty one. Tests that
        // don't care about the script pass an empty text so that no missing-file line is logged.
        if (xml)
            file_test::WriteHostFile(m_sandbox.Install() / (sPath + ".xml"), *xml);
        if (lua)
            file_test::WriteHostFile(m_sandbox.Install() / (sPath + ".lua"), *lua);
    }

    // A module file whose root object holds the given elements.
    static std::string ModuleXml(const std::string& sName, const std::string& sObjects)
    {
        // An empty name leaves the attribute out altogether. The texts go in without XML escaping,
        // so callers must pass what is valid inside an attribute or an element.
        const std::string sNameAttribute = sName.empty() ? "" : " name=\"" + sName + "\"";
        return "<?xml version=\"1.0\"?>\n<module" + sNameAttribute + ">\n  <objs>\n    <obj _name=\"module_root\">" +
               sObjects + "</obj>\n  </objs>\n</module>\n";
    }

    std::vector<std::string> StorageChildren() const
    {
        // Each entry reads name:type, and the order is that of the child list, so comparisons with
        // it check the order too. Deeper descendants are not listed.
        std::vector<std::string> vNames;
        for (const zR_Object* pChild : m_objects.GetStorage()->GetChildren())
            vNames.push_back(pChild->GetName() + ":" + pChild->GetTypeName());
        return vNames;
    }

    // The global as data; a table stays a table, functions inside it become "fn".
    std::string Global(const std::string& sName)
    {
        std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal(sName, L()));
        return DescribeData(pValue.get());
    }

    static void AttachToOrigin(zR_DataArray& args, void*, zR_DataArray&)
    {
        // The pointer given at registration is ignored; the hub comes from its global instance,
        // which is the fixture's m_objects while a test runs.
        zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
        if (args.GetSize() > 0)
            pHub->AttachToOrigin(pHub->FindObject(args.AtIndex(0)->GetString()));
    }

    // Members are destroyed in reverse order: the object hub first, then the file manager, then
    // the sandbox. The script host sits in the base class and outlives all three, so objects can
    // still release their scripts while they are torn down.
    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_ObjectHub m_objects;
};

TEST_F(ModuleLoaderTest, ObjectsGoToStorageAndTheScriptBecomesTheModuleTable)
{
    // The last line of the script captures whether lvl is still nil while the top level runs,
    // which pins down the moment when the global appears.
    WriteModule("assets/levels/lvl",
                ModuleXml("lvl", "\n      <spr _name=\"door\" pos_x=\"12.5\" visible=\"0\">"
                                 "<obj _name=\"knob\"/></spr>\n"
                                 "      <spr _name=\"window\" pos_z=\"1\"/>\n"
                                 "      <spr _name=\"lamp\" pos_z=\"1\"/>\n    "),
                "private.opened = 'door'\n"
                "function public.Enter() AttachToOrigin(private.opened) end\n"
                "public.count = 3\n"
                "Capture(lvl == nil)\n");
    LogCapture log;
    LoadModule("assets/levels/lvl");

    // The three direct children move to storage in file order. The knob is missing from the list
    // because it stays a child of the door.
    EXPECT_EQ(StorageChildren(), (std::vector<std::string>{"door:spr", "window:spr", "lamp:spr"}));
    EXPECT_EQ(m_objects.FindObject("module_root"), nullptr) << "the root element's own object is deleted";
    zR_Object* pDoor = m_objects.FindObject("door");
    ASSERT_NE(pDoor, nullptr);
    EXPECT_FLOAT_EQ(pDoor->GetPosX(), 12.5f);
    EXPECT_FALSE(pDoor->IsVisible());
    ASSERT_EQ(pDoor->GetChildCount(false), 1u);
    EXPECT_EQ(pDoor->GetChild(0)->GetName(), "knob");

    EXPECT_EQ(Captured(), (std::vector<std::string>{"[bool:true]"})) << "the global is set after the top level ran";
    // The private table does not show up among the fields, and the two checks below make sure that
    // neither working table leaks out as a global of its own.
    EXPECT_EQ(Global("lvl"), "{Enter=fn,count=int:3}");
    EXPECT_EQ(Global("private"), "null");
    EXPECT_EQ(Global("public"), "null");

    // Enter runs long after the load and still finds private.opened. It passes 'door' to
    // AttachToOrigin, which takes the object from storage to the origin, so two children remain in
    // storage.
    ASSERT_TRUE(Run("lvl.Enter()"));
    EXPECT_EQ(pDoor->GetParent(), m_objects.GetOrigin());
    EXPECT_EQ(StorageChildren(), (std::vector<std::string>{"window:spr", "lamp:spr"}));
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ModuleLoaderTest, KindsComeFromTagOrTypeAndUnknownKindsAreLeftOutSilently)
{
    // Each element tries one rule. In b, __type wins over the tag, so a spr element gives an obj.
    // An unknown tag drops c together with its child, and an unknown __type drops e although its
    // tag is known. The last element, d, proves that loading goes on after them.
    WriteModule("assets/kinds",
                ModuleXml("kinds", "<spr _name=\"a\"/><spr __type=\"obj\" _name=\"b\"/>"
                                   "<nosuch _name=\"c\"><obj _name=\"c_child\"/></nosuch>"
                                   "<obj __type=\"nosuch\" _name=\"e\"/><obj _name=\"d\"/>"),
                "public.n = 1\n");
    LogCapture log;
    LoadModule("assets/kinds");

    EXPECT_EQ(StorageChildren(), (std::vector<std::string>{"a:spr", "b:obj", "d:obj"}));
    EXPECT_EQ(m_objects.FindObject("c_child"), nullptr);
    EXPECT_EQ(m_objects.FindObject("e"), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// One naming rule: the prefix given to the module, the attributes written on a single obj element,
// and the name that object must end up with.
struct NamingCase {
    std::string sPrefix;
    std::string sAttributes;
    std::string sExpected;
};

// GoogleTest finds this function by its parameter type and uses it to describe a case in its
// messages, instead of dumping the bytes of the struct.
void PrintTo(const NamingCase& row, std::ostream* pOut)
{
    *pOut << "prefix '" << row.sPrefix << "', <obj " << row.sAttributes << "/>";
}

class ModuleNamingTest : public ModuleLoaderTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(ModuleNamingTest, TheElementNamesTheObject)
{
    const NamingCase& row = GetParam();
    WriteModule("assets/naming", ModuleXml("naming", "<obj " + row.sAttributes + "/>"), "");
    // The module is built directly, not through LoadModule, because a full load deletes the root
    // object and this test needs to look at it.
    zR_Module module("assets/naming", row.sPrefix);

    ASSERT_NE(module.GetRoot(), nullptr);
    // The prefix goes on the root object's name as well, not only on the objects below it.
    EXPECT_EQ(module.GetRoot()->GetName(), row.sPrefix + "module_root");
    ASSERT_EQ(module.GetRoot()->GetChildCount(false), 1u);
    const zR_Object* pObject = module.GetRoot()->GetChild(0);
    EXPECT_EQ(pObject->GetName(), row.sExpected);
    // Looking the name up checks more than GetName: after a rename the registry, too, must lead to
    // this same object.
    EXPECT_EQ(m_objects.FindObject(row.sExpected), pObject);
}

// "name" goes through Load as well, which renames the object without the prefix.
INSTANTIATE_TEST_SUITE_P(Names, ModuleNamingTest,
                         ::testing::Values(NamingCase{"", "_name=\"door\"", "door"},
                                           NamingCase{"i1_", "_name=\"door\"", "i1_door"},
                                           NamingCase{"i1_", "name=\"door\"", "door"},
                                           NamingCase{"i1_", "_name=\"door\" name=\"gate\"", "gate"},
                                           NamingCase{"", "", "dummy"},
                                           NamingCase{"i1_", "", "i1_dummy"}));

// The complete Lua file, the module name it must lead to, and the script text that must be left
// once the name line has been handled.
struct NameLineCase {
    std::string sLua;
    std::string sName;
    std::string sScript;
};

// PrintToString shows line breaks, carriage returns and other control characters as escapes, so
// cases that differ only in those can be told apart in the output.
void PrintTo(const NameLineCase& row, std::ostream* pOut)
{
    *pOut << ::testing::PrintToString(row.sLua);
}

class ModuleNameLineTest : public ModuleLoaderTest, public ::testing::WithParamInterface<NameLineCase> {};

TEST_P(ModuleNameLineTest, TheScriptsFirstLineCanNameTheModule)
{
    const NameLineCase& row = GetParam();
    // from_xml is the fallback. A case that expects it says that the first line was not accepted
    // as a name line.
    WriteModule("assets/named", ModuleXml("from_xml", ""), row.sLua);
    zR_Module module("assets/named");
    EXPECT_EQ(module.GetName(), row.sName);
    EXPECT_EQ(module.GetScript(), row.sScript);
}

// Longer than the 63 characters that are kept of a name: the case using it expects 63 of the 70,
// and the whole line still taken off the script.
const std::string kLongWord(70, 'w');

// The rows mark out the rule. The two dashes must open the text, blanks may follow them, and
// "name=" may have no blank before its equals sign. Blanks after the sign are skipped, and the
// name ends at the next one, so "lvl_c more words" gives lvl_c. An accepted line is removed with
// its line break, be it \n or \r\n.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModuleNameLineTest,
    ::testing::Values(NameLineCase{"-- name=lvl_b\nx = 1\n", "lvl_b", "x = 1\n"},
                      NameLineCase{"--name=lvl_b\r\nx = 1", "lvl_b", "x = 1"},
                      NameLineCase{"--  \tname=  lvl_c more words\nx = 1", "lvl_c", "x = 1"},
                      // One line only: the name holds, the text stays whole.
                      NameLineCase{"-- name=lvl_d", "lvl_d", "-- name=lvl_d"},
                      NameLineCase{"-- name=" + kLongWord + "\nx", std::string(63, 'w'), "x"},
                      NameLineCase{"x = 1\n-- name=late\n", "from_xml", "x = 1\n-- name=late\n"},
                      NameLineCase{" -- name=lvl_e\nx", "from_xml", " -- name=lvl_e\nx"},
                      NameLineCase{"-- name =lvl_f\nx", "from_xml", "-- name =lvl_f\nx"},
                      // A UTF-8 byte-order mark is no part of the text.
                      NameLineCase{"\xEF\xBB\xBF-- name=lvl_g\nx = 1\n", "lvl_g", "x = 1\n"},
                      NameLineCase{"\xEF\xBB\xBFx = 1\n", "from_xml", "x = 1\n"},
                      NameLineCase{"x = '\xEF\xBB\xBF'\n", "from_xml", "x = '\xEF\xBB\xBF'\n"}));

TEST_F(ModuleLoaderTest, ANamedScriptMakesTheGlobalOfItsOwnName)
{
    // Both files give a name; the one in the script wins, and no table may appear under the one
    // from the XML.
    WriteModule("assets/levels/b", ModuleXml("lvl", ""), "-- name=lvl_b\npublic.from = 'b'\n");
    LoadModule("assets/levels/b");
    EXPECT_EQ(Global("lvl_b"), "{from=str:b}");
    EXPECT_EQ(Global("lvl"), "null");
}

TEST_F(ModuleLoaderTest, MissingFilesAreLoggedAndTheLoadGoesOn)
{
    WriteModule("assets/only_lua", std::nullopt, "public.ran = true\n");
    WriteModule("assets/only_xml", ModuleXml("xml_only", "<obj _name=\"kept\"/>"), std::nullopt);
    LogCapture log;

    LoadModule("assets/only_lua");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: file not found assets/only_lua.xml."}));
    // Without the XML there is no name to read, so the script runs under the default name
    // dummymodule.
    EXPECT_EQ(Global("dummymodule"), "{ran=bool:true}");

    log.Clear();
    LoadModule("assets/only_xml");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: file not found assets/only_xml.lua."}));
    EXPECT_EQ(StorageChildren(), (std::vector<std::string>{"kept:obj"}));
    // A missing script counts as an empty one: the objects are kept and the global is a table
    // without fields.
    EXPECT_EQ(Global("xml_only"), "{}");

    log.Clear();
    // The XML of this module is still missing, so the silence comes from the flag alone. It is
    // switched back right after the load so that only this one is muted.
    m_files.SetQuiet(true);
    LoadModule("assets/only_lua");
    m_files.SetQuiet(false);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ModuleLoaderTest, ABrokenOrForeignXmlFileEndsTheLoadBeforeTheScript)
{
    // The obj element is still open when the closing objs tag arrives, so the parser refuses the
    // whole document.
    WriteModule("assets/broken", "<module name=\"broken\"><objs><obj _name=\"x\"></objs></module>",
                "Capture('ran')\n");
    // This one is well-formed XML; only its root element is wrong, so the refusal has to come from
    // the loader and not from the parser.
    WriteModule("assets/foreign", "<level name=\"foreign\"><objs><obj _name=\"y\"/></objs></level>",
                "Capture('ran')\n");
    LogCapture log;

    LoadModule("assets/broken");
    LoadModule("assets/foreign");
    // The first line belongs to the broken file and the other two to the foreign one, which is
    // reported once by the module and once with the line of its root element.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: assets/broken.xml does not parse: line 1, "
                                                     "XML_ERROR_MISMATCHED_ELEMENT.",
                                                     "[zR][Module] Error: assets/foreign file not valid module file",
                                                     "Error: assets/foreign.xml is not a module file: line 1, its "
                                                     "root element is <level>, not <module>."}));
    // Both scripts would capture 'ran' as their only statement, so an empty list means that
    // neither was executed.
    EXPECT_TRUE(Captured().empty());
    EXPECT_TRUE(m_objects.GetStorage()->GetChildren().empty());
    EXPECT_EQ(Global("broken"), "null");
    EXPECT_EQ(Global("dummymodule"), "{}") << "the empty script still runs under the default name";
}

// A maker goes to the file and line the one error line names.
TEST_F(ModuleLoaderTest, AnXmlSyntaxErrorNamesTheFileTheLineAndTheError)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<?xml version=\"1.0\"?>\n<module name=\"lvl\">\n  <objs>\n    <obj _name=\"a\">\n"
         "      <spr _name=\"b\" pos_x=\"1\"\n      <!-- a comment -->\n    </obj>\n  </objs>\n</module>\n",
         "Error: assets/levels/room.xml does not parse: line 5, XML_ERROR_PARSING_ELEMENT."},
        {"<module name=\"lvl\">\n  <objs>\n    <obj _name=\"a\">\n  </objs>\n</module>\n",
         "Error: assets/levels/room.xml does not parse: line 3, XML_ERROR_MISMATCHED_ELEMENT."},
        {"<module name=\"lvl\">\n<objs>\n<obj a=\"1\" a=\"2\"/></objs></module>\n",
         "Error: assets/levels/room.xml does not parse: line 3, XML_ERROR_PARSING_ATTRIBUTE."},
        {"\n  \n", "Error: assets/levels/room.xml does not parse: XML_ERROR_EMPTY_DOCUMENT."},
    };
    for (const auto& [sXml, sLine] : cases) {
        SCOPED_TRACE(sXml);
        // The same path is written anew in each round, so the loader has to read the file again
        // and not answer from an earlier load.
        WriteModule("assets/levels/room", sXml, "public.ran = true\n");
        LogCapture log;
        LoadModule("assets/levels/room");
        // The complete log is compared, so a second message about the same syntax error would fail
        // the case as well.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{sLine});
        EXPECT_EQ(Global("lvl"), "null");
    }
}

// The module loader's own line stays in the log; the one that reaches the
// terminal names the file and, where there is one, the root element's line.
TEST_F(ModuleLoaderTest, AWellFormedFileWithoutAModuleElementSaysSo)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<?xml version=\"1.0\"?>\n<modul name=\"lvl\">\n  <objs/>\n</modul>\n",
         "Error: assets/levels/room.xml is not a module file: line 2, its root element is <modul>, not <module>."},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- objects to come -->\n",
         "Error: assets/levels/room.xml is not a module file: it holds no element."},
    };
    for (const auto& [sXml, sLine] : cases) {
        SCOPED_TRACE(sXml);
        WriteModule("assets/levels/room", sXml, "public.ran = true\n");
        LogCapture log;
        LoadModule("assets/levels/room");
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"[zR][Module] Error: assets/levels/room file not valid module file", sLine}));
        EXPECT_EQ(Global("lvl"), "null");
    }
}

// An object's script text that does not compile leaves a dead event: it is
// said once per text, with the object, the file and the element's line.
TEST_F(ModuleLoaderTest, AnObjectsScriptTextThatDoesNotCompileIsSaidOnce)
{
    WriteModule("assets/levels/room",
                "<?xml version=\"1.0\"?>\n<module name=\"room\">\n  <objs>\n    <obj _name=\"room_root\">\n"
                "      <obj _name=\"button\" event_mdown=\"room.Click(\"/>\n"
                "      <timer _name=\"later\" endtrig=\"room.Later(\"/>\n"
                "      <obj _name=\"twin\" event_mup=\"room.Click(\"/>\n"
                "      <obj _name=\"fine\" event_mdown=\"room.Click()\"/>\n"
                "    </obj>\n  </objs>\n</module>\n",
                "function public.Click() end\n");
    LogCapture log;
    LoadModule("assets/levels/room");
    // The second load meets the same texts again and must add nothing to the log.
    LoadModule("assets/levels/room");
    // Both texts end after an opening parenthesis, so Lua meets the end of the text where an
    // argument or a closing parenthesis should be.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: the script \"room.Click(\" of object button does not compile: [string "
                               "\"room.Click(\"]:1: unexpected symbol near <eof> (assets/levels/room.xml:5)",
                               "Error: the script \"room.Later(\" of object later does not compile: [string "
                               "\"room.Later(\"]:1: unexpected symbol near <eof> (assets/levels/room.xml:6)"}));
}

TEST_F(ModuleLoaderTest, ACompileErrorIsLoggedWithTheModuleName)
{
    WriteModule("assets/bad_lua", ModuleXml("bad", ""), "public.x = = 1\n");
    LogCapture log;
    LoadModule("assets/bad_lua");

    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // line number and the rest are left to the tests on error lines.
    EXPECT_EQ(log.Lines()[0].rfind("Error: module bad try to compile - lua error: [string \"bad\"]:", 0), 0u)
        << log.Lines()[0];
    EXPECT_EQ(Global("bad"), "null");
}

// Global cases go through LoadModule and leave a table under the module's name. Instance cases go
// through LoadModuleInstance, and the test itself stores the returned table.
enum class ModuleForm { Global, Instance };

struct ErrorLineCase {
    const char* szCase;
    ModuleForm form;
    const char* szLua;
    // Called after the load; null for a script that does not compile.
    // Also null for one whose top level stops with an error.
    const char* szCall;
    // The only line the case may log, compared in full, with the file path and line number in
    // parentheses at its end.
    const char* szLine;
};

// A maker goes to the file and line the error names: the name line counts as
// a line of the file, in both forms of module, for compile and run-time
// errors alike.
TEST_F(ModuleLoaderTest, ErrorsNameTheScriptFileAndItsOwnLine)
{
    const char* const kCompile = "public.a = 1\n-- line 2\npublic.b = = 3\n";
    const char* const kNamedCompile = "-- name=named\npublic.a = 1\n-- line 3\npublic.b = = 3\n";
    const char* const kRuntime = "-- line 1\nfunction public.Fail()\n  local x = nil\n  return x.y\nend\n";
    const char* const kNamedRuntime =
        "-- name=named\n-- line 2\nfunction public.Fail()\n  local x = nil\n  return x.y\nend\n";
    const char* const kTopLevel = "public.a = 1\nlocal t = nil\nt.x = 1\npublic.b = 2\n";
    const char* const kNamedTopLevel = "-- name=named\npublic.a = 1\nlocal t = nil\nt.x = 1\n";
    const char* const kForgottenEnd =
        "public.a = 1\nfunction public.Open()\n  if public.a then\n    public.b = 2\nend\n-- line 6\n";
    const char* const kNamedForgottenEnd =
        "-- name=named\nfunction public.Open()\n  if public.a then\n    public.b = 2\nend\n-- line 6\n";
    const std::vector<ErrorLineCase> cases = {
        {"forgotten end", ModuleForm::Global, kForgottenEnd, nullptr,
         "Error: module lines try to compile - lua error: [string \"lines\"]:7: 'end' expected (to close "
         "'function' at line 2) near <eof> (assets/levels/lines.lua:7)"},
        {"forgotten end after the name line", ModuleForm::Global, kNamedForgottenEnd, nullptr,
         "Error: module named try to compile - lua error: [string \"named\"]:7: 'end' expected (to close "
         "'function' at line 2) near <eof> (assets/levels/lines.lua:7)"},
        {"instance forgotten end", ModuleForm::Instance, kForgottenEnd, nullptr,
         "Error: module lines try to compile - lua error: [string \"lines\"]:7: 'end' expected (to close "
         "'function' at line 2) near <eof> (assets/levels/lines.lua:7)"},
        {"compile after a byte-order mark and the name line", ModuleForm::Global,
         "\xEF\xBB\xBF-- name=named\npublic.a = 1\n-- line 3\npublic.b = = 3\n", nullptr,
         "Error: module named try to compile - lua error: [string \"named\"]:4: unexpected symbol near '=' "
         "(assets/levels/lines.lua:4)"},
        {"instance run after a byte-order mark", ModuleForm::Instance, "\xEF\xBB\xBF-- line 1\n-- line 2\nerror('x')\n",
         nullptr,
         "Error: module lines try to run - lua error: [string \"lines\"]:3: x (assets/levels/lines.lua:3)"},
        {"top level", ModuleForm::Global, kTopLevel, nullptr,
         "Error: module lines try to run - lua error: [string \"lines\"]:3: attempt to index a nil value "
         "(local 't') (assets/levels/lines.lua:3)"},
        {"top level after the name line", ModuleForm::Global, kNamedTopLevel, nullptr,
         "Error: module named try to run - lua error: [string \"named\"]:4: attempt to index a nil value "
         "(local 't') (assets/levels/lines.lua:4)"},
        {"instance top level", ModuleForm::Instance, kTopLevel, nullptr,
         "Error: module lines try to run - lua error: [string \"lines\"]:3: attempt to index a nil value "
         "(local 't') (assets/levels/lines.lua:3)"},
        {"instance top level after the name line", ModuleForm::Instance, kNamedTopLevel, nullptr,
         "Error: module named try to run - lua error: [string \"named\"]:4: attempt to index a nil value "
         "(local 't') (assets/levels/lines.lua:4)"},
        {"compile", ModuleForm::Global, kCompile, nullptr,
         "Error: module lines try to compile - lua error: [string \"lines\"]:3: unexpected symbol near '=' "
         "(assets/levels/lines.lua:3)"},
        {"compile after the name line", ModuleForm::Global, kNamedCompile, nullptr,
         "Error: module named try to compile - lua error: [string \"named\"]:4: unexpected symbol near '=' "
         "(assets/levels/lines.lua:4)"},
        {"instance compile", ModuleForm::Instance, kCompile, nullptr,
         "Error: module lines try to compile - lua error: [string \"lines\"]:3: unexpected symbol near '=' "
         "(assets/levels/lines.lua:3)"},
        {"instance compile after the name line", ModuleForm::Instance, kNamedCompile, nullptr,
         "Error: module named try to compile - lua error: [string \"named\"]:4: unexpected symbol near '=' "
         "(assets/levels/lines.lua:4)"},
        {"run", ModuleForm::Global, kRuntime, "lines.Fail()",
         "Error: you try to execute code - lua error: [string \"lines\"]:4: attempt to index a nil value "
         "(local 'x') (assets/levels/lines.lua:4)"},
        {"run after the name line", ModuleForm::Global, kNamedRuntime, "named.Fail()",
         "Error: you try to execute code - lua error: [string \"named\"]:5: attempt to index a nil value "
         "(local 'x') (assets/levels/lines.lua:5)"},
        {"instance run", ModuleForm::Instance, kRuntime, "instance.Fail()",
         "Error: you try to execute code - lua error: [string \"lines\"]:4: attempt to index a nil value "
         "(local 'x') (assets/levels/lines.lua:4)"},
        {"instance run after the name line", ModuleForm::Instance, kNamedRuntime, "instance.Fail()",
         "Error: you try to execute code - lua error: [string \"named\"]:5: attempt to index a nil value "
         "(local 'x') (assets/levels/lines.lua:5)"},
    };
    for (const ErrorLineCase& c : cases) {
        SCOPED_TRACE(c.szCase);
        WriteModule("assets/levels/lines", ModuleXml("lines", ""), c.szLua);
        LogCapture log;
        if (c.form == ModuleForm::Global) {
            LoadModule("assets/levels/lines");
        } else {
            const zR_DataScriptFunction instance = LoadModuleInstance("assets/levels/lines", false, "");
            // The instance must be empty exactly when there is nothing to call, whether its script
            // failed to compile or stopped in its top level.
            EXPECT_EQ(instance.IsEmpty(), c.szCall == nullptr);
            // The call texts of the instance cases reach the module through this global, since an
            // instance makes none of its own.
            m_pHub->SetGlobal("instance", instance);
        }
        if (c.szCall) {
            // The call must fail, and the line it logs is the one compared below.
            EXPECT_FALSE(Run(c.szCall));
        }
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.szLine});
    }
}

// Only errors placed in a module's own lines name its file.
TEST_F(ModuleLoaderTest, OtherErrorsNameNoFile)
{
    // Level 0 tells Lua's error() to add no position, so that message has no line that could lead
    // to a file. Call only runs what it is given, which lets an error raised elsewhere pass
    // through module code.
    WriteModule("assets/levels/lines", ModuleXml("lines", ""),
                "function public.Raise() error('no place', 0) end\nfunction public.Call(f) f() end\n");
    LoadModule("assets/levels/lines");
    LogCapture log;
    EXPECT_FALSE(Run("lines.Raise()"));
    // The function that raises the error is written in this snippet and not in the module, so the
    // position names the snippet even though the module made the call.
    EXPECT_FALSE(Run("lines.Call(function() error('x') end)"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: you try to execute code - lua error: no place",
                               "Error: you try to execute code - lua error: [string \"lines.Call(function() "
                               "error('x') end)\"]:1: x"}));
}

// A copied module that keeps its name line: each file's errors still name
// that file, and only a second global table of the name is warned about.
TEST_F(ModuleLoaderTest, TwoFilesOfOneModuleNameKeepTheirOwnErrorLines)
{
    WriteModule("assets/levels/room", ModuleXml("room", ""),
                "-- name=room\nfunction public.Fail()\n  local x = nil\n  return x.y\nend\n");
    WriteModule("assets/levels/copy", ModuleXml("copy", ""),
                "-- name=room\n-- line 2\nfunction public.Fail()\n  local y = nil\n  return y.z\nend\n");
    const std::string sFirstError = "Error: you try to execute code - lua error: [string \"room\"]:4: attempt to "
                                    "index a nil value (local 'x') (assets/levels/room.lua:4)";
    // The second file of a name is shown by its path in place of the quoted module name. With
    // "room" there as well, the two could not be told apart.
    const std::string sCopyError =
        "Error: you try to execute code - lua error: assets/levels/copy.lua:5: attempt to index a nil value (local 'y')";
    const std::string sWarning = "Warning: assets/levels/copy.lua takes the module name room, which "
                                 "assets/levels/room.lua has; the global room now holds the table of "
                                 "assets/levels/copy.lua";
    // Instances make no global table, so there is nothing to replace and the warning is expected
    // in the global case alone.
    const std::vector<std::pair<ModuleForm, std::vector<std::string>>> cases = {
        {ModuleForm::Global, {sWarning, sFirstError, sCopyError}},
        {ModuleForm::Instance, {sFirstError, sCopyError}},
    };
    for (const auto& [form, vLines] : cases) {
        SCOPED_TRACE(form == ModuleForm::Global ? "global" : "instance");
        // A fresh host for each case: no file has the name yet.
        m_pHub.reset();
        // The old host has to be gone before this line, since a plain assignment would build the
        // new one while the old still exists. The new host lacks the AttachToOrigin function
        // registered by the fixture, which these scripts do not need.
        m_pHub = std::make_unique<zR_ScriptHub>();
        LogCapture log;
        // Each file is loaded twice: the warning is said once.
        for (int nPass = 0; nPass < 2; ++nPass) {
            for (const auto& [szPath, szKeptAs] : {std::pair{"assets/levels/room", "first"},
                                                   std::pair{"assets/levels/copy", "second"}}) {
                if (form == ModuleForm::Global) {
                    LoadModule(szPath);
                    // Both files write to the global room, so its table is saved under a name of
                    // its own before the next load replaces it.
                    ASSERT_TRUE(Run(std::string(szKeptAs) + " = room"));
                } else {
                    m_pHub->SetGlobal(szKeptAs, LoadModuleInstance(szPath, false, ""));
                }
            }
        }
        // By now both names hold the tables of the second pass, so the errors also show that
        // loading a file again keeps its own lines. The calls come after all loads, which puts the
        // warning first in the log.
        EXPECT_FALSE(Run("first.Fail()"));
        EXPECT_FALSE(Run("second.Fail()"));
        EXPECT_EQ(log.Lines(), vLines);
    }
}

TEST_F(ModuleLoaderTest, AnInstanceAnswersItsTableAndMakesNoGlobal)
{
    WriteModule("assets/widget", ModuleXml("widget", "<obj _name=\"door\"/><obj _name=\"panel\"/>"),
                "function public.Open() return 'opened' end\n");
    const zR_DataScriptFunction detached = LoadModuleInstance("assets/widget", false, "i1_");
    ASSERT_FALSE(detached.IsEmpty());
    // With false as the second argument the script's table is still delivered, but no object of
    // the module stays behind, in storage or in the name registry.
    EXPECT_TRUE(m_objects.GetStorage()->GetChildren().empty());
    EXPECT_EQ(m_objects.FindObject("i1_door"), nullptr);
    EXPECT_EQ(m_objects.FindObject("i1_module_root"), nullptr);

    const zR_DataScriptFunction attached = LoadModuleInstance("assets/widget", true, "i2_");
    ASSERT_FALSE(attached.IsEmpty());
    // With true the objects go to storage under their prefixed names, while the module's root
    // object does not appear there.
    EXPECT_EQ(StorageChildren(), (std::vector<std::string>{"i2_door:obj", "i2_panel:obj"}));

    m_pHub->SetGlobal("first", detached);
    m_pHub->SetGlobal("second", attached);
    // The comparison proves that each load builds a table of its own, even though both come from
    // the same file.
    ASSERT_TRUE(Run("Capture(first.Open(), second.Open(), first ~= second)"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:opened,str:opened,bool:true]"}));
    EXPECT_EQ(Global("widget"), "null");
}

TEST_F(ModuleLoaderTest, AnInstanceWithAFailingScriptAnswersNothing)
{
    WriteModule("assets/failing", ModuleXml("failing", ""), "error('top level')\n");
    LogCapture log;
    // Nothing usable comes back when the top level fails, and the log still tells the file and the
    // line.
    EXPECT_TRUE(LoadModuleInstance("assets/failing", false, "").IsEmpty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: module failing try to run - lua error: [string "
                                                     "\"failing\"]:1: top level (assets/failing.lua:1)"}));
}

// Module names reach the Lua source of the wrapper; whatever they hold, they
// stay names.
class ModuleHostileNameTest : public ModuleLoaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ModuleHostileNameTest, ANameCannotChangeTheWrapperCode)
{
    const std::string& sLua = GetParam();
    // The parser turns &quot; into a plain quote. Put unescaped into _ENV["..."], the name would
    // close the index, call Capture and finish by assigning to x, which is why both the captures
    // and the global x are checked.
    WriteModule("assets/hostile",
                "<module name=\"lvl&quot;] = nil Capture('injected') _ENV[&quot;x\"><objs/></module>", sLua);
    // Reading the name from the module itself spares the test from knowing which file supplied it:
    // the XML in the first row, the script's name line in the other two.
    zR_Module module("assets/hostile");
    const std::string sName = module.GetName();
    LoadModule("assets/hostile");

    // One entry is allowed, from the script's own body. A second one, or 'injected', would mean
    // that part of the name was run as code.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:module ran]"}));
    EXPECT_EQ(Global(sName), "{ok=bool:true}") << sName;
    EXPECT_EQ(Global("x"), "null");
}

// The second row tries to leave a quoted string, the third a long string in double square
// brackets. Neither name contains a blank, because a name line's name ends at the first one and
// the rest would never reach the wrapper.
INSTANTIATE_TEST_SUITE_P(Names, ModuleHostileNameTest,
                         ::testing::Values(std::string("Capture('module ran')\npublic.ok = true\n"),
                                           std::string("-- name=a\"]=Capture('injected')--\n"
                                                       "Capture('module ran')\npublic.ok = true\n"),
                                           std::string("-- name=a]]..Capture('injected')..[[\n"
                                                       "Capture('module ran')\npublic.ok = true\n")));

TEST_F(ModuleLoaderTest, APathWithoutANameIsTheModuleName)
{
    // The XML is valid but has no name attribute, so the path without extension becomes the key of
    // the global, slashes included. The default name dummymodule is for loads that find no usable
    // module XML.
    WriteModule("assets/levels/unnamed", ModuleXml("", ""), "public.ok = true\n");
    LoadModule("assets/levels/unnamed");
    EXPECT_EQ(Global("assets/levels/unnamed"), "{ok=bool:true}");
}

} // namespace
