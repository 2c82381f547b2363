// The world of the interface, transporter and cheat-aid tests: the game-kind
// world (object hub, engine, renderer on a recording device) with a real bus
// and a real script host, whose "Capture" function records what triggers
// hand it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "script/script_hub.h"
#include "support/game_kinds_support.h"
#include "support/script_hub_support.h"

namespace {
namespace interface_test {

class InterfaceWorld {
public:
    InterfaceWorld() { m_pHub->RegisterFunction("Capture", &InterfaceWorld::Capture, this); }
    ~InterfaceWorld()
    {
        // The objects go while the host that holds their triggers is alive.
        m_world.Hub().GetOrigin()->DeleteChildren();
        m_world.Hub().GetStorage()->DeleteChildren();
    }

    // One frame of the scene, then the queued script calls.
    void Frame(float fDt = 1.0f / 60.0f)
    {
        m_world.Frame(fDt);
        m_pHub->RunDeferredCalls();
    }
    void Send(const zR_MessageId& id, zR_DataTable table = zR_DataTable()) { m_bus.Send(id, &table); }

    // Each Capture call's arguments as text.
    std::vector<std::string> TakeCaptured()
    {
        std::vector<std::string> vTexts;
        for (const auto& pArgs : m_vCaptured)
            vTexts.push_back(DescribeData(pArgs.get()));
        m_vCaptured.clear();
        return vTexts;
    }
    // A global of the script state as text.
    std::string Global(const std::string& sName)
    {
        std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal(sName, m_pHub->GetLuaState()));
        return DescribeData(pValue.get());
    }
    zR_Object* MakeObject(const std::string& sName, zR_Object* pParent = nullptr, float fX = 0.0f, float fY = 0.0f)
    {
        auto* pObject = new zR_Object(sName);
        pObject->SetPosXY(fX, fY);
        (pParent ? pParent : m_world.Hub().GetOrigin())->Attach(pObject);
        return pObject;
    }

    kinds_test::KindsWorld& Kinds() { return m_world; }
    zR_ScriptHub& Host() { return *m_pHub; }
    zR_Mediator& Bus() { return m_bus; }

private:
    static void Capture(zR_DataArray& args, void* pUserValue, zR_DataArray&)
    {
        static_cast<InterfaceWorld*>(pUserValue)->m_vCaptured.emplace_back(static_cast<zR_DataArray*>(args.Clone()));
    }

    // The bus outlives every listener; the host is made after the kind
    // world so that it replaces the world's stand-in host and event queue.
    zR_Mediator m_bus;
    kinds_test::KindsWorld m_world;
    std::unique_ptr<zR_ScriptHub> m_pHub = std::make_unique<zR_ScriptHub>();
    std::vector<std::unique_ptr<zR_DataArray>> m_vCaptured;
};

} // namespace interface_test
} // namespace
