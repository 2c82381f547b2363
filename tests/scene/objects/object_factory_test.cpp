// Objects made by kind name, and clones made through the kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/formats/json_writer.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_factory.h"
#include "scene/objects/object_kinds.h"
#include "support/log_support.h"

namespace {

// Two classes of one test kind, to see which maker the registry holds.
class FirstProbe : public zR_Object {
public:
    // Both probes report the same kind name, so GetTypeName cannot tell them apart; the tests use
    // dynamic_cast to see which maker ran.
    std::string GetTypeName() const override { return "test_probe"; }
};

class SecondProbe : public zR_Object {
public:
    std::string GetTypeName() const override { return "test_probe"; }
};

// A kind that no one registers.
class StrayObject : public zR_Object {
public:
    std::string GetTypeName() const override { return "test_stray"; }
};

// Takes ownership at once, so the object is freed even when a later assertion leaves the test
// early. An unknown kind arrives as a null pointer, which the tests compare directly.
std::unique_ptr<zR_Object> Make(const std::string& sKind)
{
    return std::unique_ptr<zR_Object>(zR_ObjectFactory::Create(sKind));
}

// The saved properties without run-time state, as JSON, without the name.
std::string SavedWithoutName(zR_Object& object)
{
    zR_DataTable table;
    object.Save(table, false);
    // Source and clone differ in name by design, so the name is blanked in both; otherwise their
    // texts could not be equal.
    table.Set("name", nullptr);
    std::string sText;
    ToJsonText(table, sText, true);
    return sText;
}

// Direct children only, in child order, so a comparison checks both which children exist and how
// they are ordered.
std::vector<std::string> ChildNames(const zR_Object& object)
{
    std::vector<std::string> vNames;
    for (const zR_Object* pChild : object.GetChildren())
        vNames.push_back(pChild->GetName());
    return vNames;
}

// Names live in static state shared by the tests, so the registry is emptied before and after each
// one. The destructor body runs before m_vRoots is destroyed, which means the names are cleared
// while the roots are still alive.
class ObjectFactoryTest : public ::testing::Test {
protected:
    ObjectFactoryTest()
    {
        zR_NameRegistry::Clear();
        RegisterEngineObjectKinds();
    }
    ~ObjectFactoryTest() override { zR_NameRegistry::Clear(); }

    // Names the object and puts it under the parent, or keeps it as a root.
    zR_Object* Add(zR_Object* pParent, zR_Object* pChild, const std::string& sName)
    {
        pChild->SetName(sName);
        // Only an object without a parent goes into m_vRoots. A child is left to its parent,
        // because an entry here as well would give it two owners.
        if (pParent)
            pParent->Attach(pChild);
        else
            m_vRoots.emplace_back(pChild);
        return pChild;
    }

    std::vector<std::unique_ptr<zR_Object>> m_vRoots;
};

TEST_F(ObjectFactoryTest, EngineKindsAreMadeByName)
{
    for (const char* szKind : {"obj", "spr", "text", "grid", "timer", "video"}) {
        const std::unique_ptr<zR_Object> pObject = Make(szKind);
        // Stops the test on a null result, since the next two checks dereference the pointer.
        ASSERT_NE(pObject, nullptr) << szKind;
        EXPECT_EQ(pObject->GetTypeName(), szKind);
        EXPECT_EQ(pObject->GetParent(), nullptr);
    }
}

TEST_F(ObjectFactoryTest, AnUnknownKindGivesNoObjectAndNoLogLine)
{
    LogCapture log;
    EXPECT_EQ(Make("nosuchkind"), nullptr);
    EXPECT_EQ(Make(""), nullptr);
    EXPECT_EQ(Make("OBJ"), nullptr) << "kind names are case-sensitive";
    EXPECT_FALSE(zR_ObjectFactory::IsRegistered("nosuchkind"));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ObjectFactoryTest, RegisteringAKindAgainReplacesItsMaker)
{
    RegisterObjectType("test_probe", MakerOf<FirstProbe>());
    // Counted after the first registration, so test_probe is already included. An equal count at
    // the end shows that the second call replaced the entry and did not add one.
    const size_t nKinds = zR_ObjectFactory::GetKindCount();
    // Made before the maker is replaced and inspected afterwards: an existing object keeps its
    // class, and only later ones come from the new maker.
    const std::unique_ptr<zR_Object> pBefore = Make("test_probe");
    RegisterObjectType("test_probe", MakerOf<SecondProbe>());
    const std::unique_ptr<zR_Object> pAfter = Make("test_probe");

    EXPECT_NE(dynamic_cast<FirstProbe*>(pBefore.get()), nullptr);
    EXPECT_NE(dynamic_cast<SecondProbe*>(pAfter.get()), nullptr);
    EXPECT_EQ(zR_ObjectFactory::GetKindCount(), nKinds);
}

TEST_F(ObjectFactoryTest, ACloneIsDeepAndEveryNameGetsTheSuffix)
{
    // Builds door with the children knob and frame, and screw under knob, so the clone has to go
    // two levels down and keep the order of siblings.
    zR_Object* pDoor = Add(nullptr, new zR_Object(), "door");
    zR_Object* pKnob = Add(pDoor, new zR_Object(), "knob");
    Add(pKnob, new zR_Object(), "screw");
    Add(pDoor, new zR_Object(), "frame");

    const std::unique_ptr<zR_Object> pClone(CloneObject(pDoor, "_2", true));
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(pClone->GetName(), "door_2");
    EXPECT_EQ(pClone->GetParent(), nullptr) << "a clone sits in no tree";
    EXPECT_EQ(ChildNames(*pClone), (std::vector<std::string>{"knob_2", "frame_2"}));
    // With true the count covers all descendants: knob_2, screw_2 and frame_2 make 3, although
    // door_2 has only two direct children.
    ASSERT_EQ(pClone->GetChildCount(true), 3u);
    EXPECT_EQ(ChildNames(*pClone->GetChild(0)), (std::vector<std::string>{"screw_2"}));
    EXPECT_EQ(ChildNames(*pDoor), (std::vector<std::string>{"knob", "frame"})) << "the source keeps its children";

    for (const char* szName : {"door_2", "knob_2", "screw_2", "frame_2"}) {
        // The copies must be found under their new names, which shows that cloning registers each
        // one and not just the top object.
        const zR_Object* pFound = zR_NameRegistry::Find(szName);
        ASSERT_NE(pFound, nullptr) << szName;
        EXPECT_EQ(pFound->GetName(), szName);
    }
    EXPECT_EQ(zR_NameRegistry::Find("door"), pDoor);

    // With false only the object itself is copied. The new suffix keeps these names apart from the
    // first clone, which is still alive, so a lookup of knob_3 can only find a child copied by
    // mistake.
    const std::unique_ptr<zR_Object> pFlat(CloneObject(pDoor, "_3", false));
    ASSERT_NE(pFlat, nullptr);
    EXPECT_EQ(pFlat->GetName(), "door_3");
    EXPECT_EQ(pFlat->GetChildCount(false), 0u);
    EXPECT_EQ(zR_NameRegistry::Find("knob_3"), nullptr);
}

TEST_F(ObjectFactoryTest, ACloneKeepsTheSavedPropertiesButNoRuntimeState)
{
    zR_Object* pSource = Add(nullptr, new zR_Object(), "lamp");
    zR_DataTable properties;
    properties.SetFloat("pos_x", 12.5f);
    properties.SetFloat("pos_y", -3.0f);
    properties.SetFloat("pos_z", 2.0f);
    properties.SetFloat("ang", 0.5f);
    properties.SetFloat("scale_x", 2.0f);
    properties.SetFloat("alp", 0.25f);
    properties.SetInt("blendmode", 2);
    properties.SetBool("visible", false);
    properties.SetBool("drag", true);
    properties.SetBool("inputrect_init", true);
    properties.SetFloat("inputrect_w", 40.0f);
    properties.SetString("anim_tag", "glow");
    // The literal holds a single backslash; the clone is expected to report the path with a
    // forward slash.
    properties.SetString("res", "pics\\lamp");
    properties.AddTable("user_data")->SetInt("lit", 1);
    pSource->Load(properties);
    // Makes sure the source really has user data; without this, the null found on the clone below
    // would prove nothing.
    ASSERT_NE(pSource->GetUserData(), nullptr);

    const std::unique_ptr<zR_Object> pClone(CloneObject(pSource, "_copy", true));
    ASSERT_NE(pClone, nullptr);
    // Compares the whole saved form, so a property that is lost in cloning shows up even if it has
    // no check of its own here.
    EXPECT_EQ(SavedWithoutName(*pClone), SavedWithoutName(*pSource));
    EXPECT_EQ(pClone->GetRes(), "pics/lamp");
    EXPECT_FLOAT_EQ(pClone->GetPosX(), 12.5f);
    EXPECT_EQ(pClone->GetUserData(), nullptr);
    EXPECT_EQ(pClone->GetName(), "lamp_copy");
}

TEST_F(ObjectFactoryTest, ACloneIsOfTheSourcesKind)
{
    // The fixture clears names, not kinds, so another test may have left a different maker for
    // test_probe. Registering here makes the result independent of test order.
    RegisterObjectType("test_probe", MakerOf<SecondProbe>());
    zR_Object* pSource = Add(nullptr, new SecondProbe(), "probe");
    const std::unique_ptr<zR_Object> pClone(CloneObject(pSource, "_b", false));
    ASSERT_NE(pClone, nullptr);
    EXPECT_NE(dynamic_cast<SecondProbe*>(pClone.get()), nullptr);
}

TEST_F(ObjectFactoryTest, AnUnregisteredKindIsNotClonedAndNothingIsLogged)
{
    zR_Object* pStray = Add(nullptr, new StrayObject(), "stray");
    zR_Object* pShelf = Add(nullptr, new zR_Object(), "shelf");
    Add(pShelf, new zR_Object(), "book");
    Add(pShelf, new StrayObject(), "ghost");
    Add(pShelf, new zR_Object(), "vase");
    // Capturing starts after the setup, so only lines logged by the cloning calls count.
    LogCapture log;

    // The kind has no maker, so the result is null, and the suffixed name must not stay behind in
    // the registry. A null source gives null as well.
    EXPECT_EQ(CloneObject(pStray, "_2", true), nullptr);
    EXPECT_EQ(zR_NameRegistry::Find("stray_2"), nullptr);
    EXPECT_EQ(CloneObject(nullptr, "_2", true), nullptr);

    const std::unique_ptr<zR_Object> pClone(CloneObject(pShelf, "_2", true));
    ASSERT_NE(pClone, nullptr);
    // A child that cannot be made is left out without failing the whole clone: ghost is missing,
    // while book and vase keep their order.
    EXPECT_EQ(ChildNames(*pClone), (std::vector<std::string>{"book_2", "vase_2"}));
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

} // namespace
