#include "script/module_loader.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/formats/utf8_string.h"
#include "core/formats/xml_file.h"
#include "core/log.h"
#include "scene/objects/object.h"
#include "scene/objects/object_factory.h"
#include "scene/objects/object_hub.h"
#include "script/script_hub.h"

namespace {

const char* const kDefaultModuleName = "dummymodule";
const char* const kDefaultObjectName = "dummy";

// A missing file is logged by the file manager (unless it is quiet).
bool ReadModuleFile(const std::string& sPath, std::string& sText)
{
    std::vector<std::uint8_t> vBytes;
    if (!zR_FileManager::ReadWholeFile(sPath, vBytes))
        return false;
    sText.assign(vBytes.begin(), vBytes.end());
    return true;
}

} // namespace

zR_Module::zR_Module(const std::string& sPath) : zR_Module(sPath, std::string()) {}

zR_Module::zR_Module(const std::string& sPath, const std::string& sPrefix)
    : m_sName(kDefaultModuleName), m_sPath(sPath), m_sPrefix(sPrefix)
{
    m_bLoaded = Load();
}

zR_Module::~zR_Module() = default;

bool zR_Module::Load()
{
    std::string sXml;
    if (ReadModuleFile(m_sPath + ".xml", sXml)) {
        tinyxml2::XMLDocument document;
        if (document.Parse(sXml.data(), sXml.size()) != tinyxml2::XML_SUCCESS) {
            LogXmlParseError(m_sPath + ".xml", document);
            return false;
        }
        const tinyxml2::XMLElement* pModule = document.FirstChildElement("module");
        if (!pModule) {
            LogPrintf("[zR][Module] Error: %s file not valid module file", m_sPath.c_str());
            // That line goes to the log only; this one reaches the terminal too.
            if (const tinyxml2::XMLElement* pRoot = document.RootElement())
                LogPrintf("Error: %s.xml is not a module file: line %d, its root element is <%s>, not <module>.",
                          m_sPath.c_str(), pRoot->GetLineNum(), pRoot->Name());
            else
                LogPrintf("Error: %s.xml is not a module file: it holds no element.", m_sPath.c_str());
            return false;
        }
        const char* szName = pModule->Attribute("name");
        m_sName = szName ? szName : m_sPath;
        if (const tinyxml2::XMLElement* pObjs = pModule->FirstChildElement("objs")) {
            if (const tinyxml2::XMLElement* pFirst = pObjs->FirstChildElement())
                m_pRoot.reset(CreateObject(pFirst));
        }
    }

    std::string sScript;
    if (ReadModuleFile(GetScriptFile(), sScript))
        TakeScript(std::move(sScript));
    return true;
}

void zR_Module::TakeScript(std::string sText)
{
    // Lua's own file loader skips a byte-order mark, a chunk from memory
    // does not; it ends no line.
    sText.erase(0, sText.size() - SkipUtf8ByteOrderMark(sText).size());
    // A blank in the pattern matches any run of white space, none included,
    // and %s skips white space before its word, even across a line break.
    char szWord[64];
    m_bNameLine = false;
    if (std::sscanf(sText.c_str(), "-- name=%63s", szWord) == 1) {
        m_sName = szWord;
        const size_t nNewline = sText.find('\n');
        if (nNewline != std::string::npos) {
            sText.erase(0, nNewline + 1);
            m_bNameLine = true;
        }
    }
    m_sScript = std::move(sText);
}

zR_Object* zR_Module::CreateObject(const tinyxml2::XMLElement* pElement)
{
    if (!pElement)
        return nullptr;
    const char* szKind = pElement->Attribute("__type");
    const char* szName = pElement->Attribute("_name");
    if (!szName)
        szName = pElement->Attribute("name");

    zR_Object* pObject = zR_ObjectFactory::Create(szKind ? szKind : pElement->Name());
    if (!pObject)
        return nullptr;
    pObject->SetName(m_sPrefix + (szName ? szName : kDefaultObjectName));

    // Load sees "name" too, so an object named by "name" loses the prefix
    // again; only "_name" keeps it.
    zR_DataTable properties;
    for (const tinyxml2::XMLAttribute* pAttribute = pElement->FirstAttribute(); pAttribute;
         pAttribute = pAttribute->Next())
        properties.SetString(pAttribute->Name(), pAttribute->Value());
    {
        const zR_ScriptTextOwner owner(pObject->GetName(), m_sPath + ".xml:" + std::to_string(pElement->GetLineNum()));
        pObject->Load(properties);
    }

    std::vector<zR_Object*> vChildren;
    for (const tinyxml2::XMLElement* pChild = pElement->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement()) {
        if (zR_Object* pChildObject = CreateObject(pChild))
            vChildren.push_back(pChildObject);
    }
    pObject->AttachChildren(vChildren);
    return pObject;
}

void zR_Module::MoveObjectsToStorage()
{
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    if (!m_pRoot || !pHub)
        return;
    pHub->GetStorage()->AttachChildren(m_pRoot->DetachChildren());
}

namespace {

// A module whose XML file failed did not read its script: what runs then is
// no file's text.
std::string CompiledFile(const zR_Module& module)
{
    return module.IsLoaded() ? module.GetScriptFile() : std::string();
}

} // namespace

bool LoadModule(const std::string& sPath)
{
    zR_Module module(sPath);
    module.MoveObjectsToStorage();
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    const bool bCompiled =
        !pScripts || pScripts->LoadModuleScript(module.GetScriptToCompile(), module.GetName(), CompiledFile(module));
    return module.IsLoaded() && bCompiled;
}

zR_DataScriptFunction LoadModuleInstance(const std::string& sPath, bool bAttachObjects, const std::string& sPrefix)
{
    zR_Module module(sPath, sPrefix);
    if (bAttachObjects)
        module.MoveObjectsToStorage();
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    return pScripts ? pScripts->LoadModuleInstanceScript(module.GetScriptToCompile(), module.GetName(),
                                                         CompiledFile(module))
                    : zR_DataScriptFunction();
}
