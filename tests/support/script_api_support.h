// The world the script API tests call into: a sandboxed install folder with
// the file manager, the object hub with the engine's kinds (animations and
// particle systems included), the host with every engine script function
// and a "Capture" function.
#pragma once

#include "anim/animation/animation.h"
#include "anim/particles/particle_system.h"
#include "anim/script_api/anim_script_api.h"
#include "core/files/file_manager.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "script/api/engine_script_api.h"
#include "support/file_support.h"
#include "support/script_hub_support.h"

class ScriptApiTest : public ScriptHubTest {
protected:
    ScriptApiTest()
    {
        RegisterEngineObjectKinds();
        RegisterParticleObjectKinds();
        RegisterAnimationObjectKinds();
        m_files.Init();
        RegisterEngineScriptFunctions(*m_pHub);
        RegisterAnimScriptFunctions(*m_pHub);
    }

    // Runs the code and answers what it Captured, one text per call.
    std::vector<std::string> Eval(const std::string& sCode)
    {
        m_vCaptured.clear();
        EXPECT_TRUE(Run(sCode)) << sCode;
        return Captured();
    }

    zR_Object* Find(const std::string& sName) const { return m_objects.FindObject(sName); }
    std::string ParentOf(const std::string& sName) const
    {
        const zR_Object* pObject = Find(sName);
        if (!pObject)
            return "absent";
        return pObject->GetParent() ? pObject->GetParent()->GetName() : "none";
    }

    // Before the hub: its roots register their names.
    struct RegistryReset {
        RegistryReset() { zR_NameRegistry::Clear(); }
    } m_registryReset;
    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_ObjectHub m_objects;
};
