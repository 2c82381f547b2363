// Modules: a module at path P is the object tree of "P.xml" plus the Lua
// script of "P.lua". Loading parks the objects under "zr_storage", from where
// the script attaches them, and runs the script as the module's table.
#pragma once

#include <memory>
#include <string>

#include "core/data/data_script_function.h"

class zR_Object;

namespace tinyxml2 {
class XMLElement;
}

// One module's two files as read; lives for one load.
class zR_Module {
public:
    explicit zR_Module(const std::string& sPath);
    // Every object name gets the prefix in front.
    zR_Module(const std::string& sPath, const std::string& sPrefix);
    ~zR_Module();
    zR_Module(const zR_Module&) = delete;
    zR_Module& operator=(const zR_Module&) = delete;

    // False when the XML file does not parse or holds no "module" element;
    // a missing file is no failure.
    bool Load();
    // What the constructor's Load answered.
    bool IsLoaded() const { return m_bLoaded; }
    // Null for an unregistered kind, whose subtree is then left out.
    zR_Object* CreateObject(const tinyxml2::XMLElement* pElement);

    std::string GetName() const { return m_sName; }
    std::string GetPath() const { return m_sPath; }
    std::string GetScript() const { return m_sScript; }
    // The script as Lua compiles it: an empty line stands where the name line
    // was, so that Lua's line numbers are the file's.
    std::string GetScriptToCompile() const { return m_bNameLine ? "\n" + m_sScript : m_sScript; }
    // The file the script is read from, also named in its error lines.
    std::string GetScriptFile() const { return m_sPath + ".lua"; }
    std::string GetPrefix() const { return m_sPrefix; }
    // The object of the root element (its children are the module's
    // objects), or null; still owned by the module.
    zR_Object* GetRoot() const { return m_pRoot.get(); }
    // The root's children, in order, under the object hub's "zr_storage";
    // the root itself stays.
    void MoveObjectsToStorage();

private:
    // Applies the name line: the module names itself on the script's first
    // line, which is then no part of the script.
    void TakeScript(std::string sText);

    std::string m_sName;
    std::string m_sPath;
    std::unique_ptr<zR_Object> m_pRoot;
    std::string m_sScript;
    std::string m_sPrefix;
    bool m_bNameLine = false;
    bool m_bLoaded = false;
};

// The module's objects go to "zr_storage" and its script becomes the global
// table named after the module. False when the XML file does not parse or
// holds no "module" element (the script is then not read), or when the
// script does not compile (none of it ran).
bool LoadModule(const std::string& sPath);
// The script's table is answered instead of becoming a global (empty on any
// script error). Without bAttachObjects the objects are made and deleted again.
zR_DataScriptFunction LoadModuleInstance(const std::string& sPath, bool bAttachObjects, const std::string& sPrefix);
