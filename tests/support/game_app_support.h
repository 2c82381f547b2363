// The whole game on the null platform for tests: a sandboxed install folder
// with a configuration and modules written by the test, the real bootstrap,
// the game application, and frames stepped by hand with a fixed time step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bootstrap/engine_bootstrap.h"
#include "core/engine/zerova.h"
#include "core/data/data_table.h"
#include "core/messages/mediator.h"
#include "core/messages/message_id.h"
#include "core/messages/message_names.h"
#include "game/app/application.h"
#include "game/app/level.h"
#include "platform/message_box.h"
#include "platform/null/null_platform.h"
#include "platform/null/null_window.h"
#include "platform/recording/recording_desktop.h"
#include "platform/recording/recording_device.h"
#include "script/script_hub.h"
#include "support/file_support.h"

namespace game_app_test {

// A window that is never shown and counts how often it was brought to the front.
class FrontCountingWindow : public zR_NullWindow {
public:
    explicit FrontCountingWindow(int& nCount) : m_nCount(nCount) {}
    void BringToFront() override { ++m_nCount; }

private:
    int& m_nCount;
};

// A headless platform whose desktop size the test sets and whose boxes it
// reads; its device records the drawing, so the game has a renderer.
class GamePlatform : public zR_NullPlatform {
public:
    GamePlatform() { SetDesktop(1920, 1080); }
    std::unique_ptr<zR_Window> CreateAppWindow(bool, int32_t, int32_t, const std::string&) override
    {
        ++m_nWindowsMade;
        return std::make_unique<FrontCountingWindow>(m_nBroughtToFront);
    }
    std::unique_ptr<zR_Device> CreateDevice(zR_Window&, bool, int32_t nWidth, int32_t nHeight) override
    {
        return std::make_unique<zR_RecordingDevice>(nWidth, nHeight);
    }
    void SetDesktop(int32_t nWidth, int32_t nHeight)
    {
        zR_DesktopMode mode;
        mode.nWidth = nWidth;
        mode.nHeight = nHeight;
        m_desktop.SetDesktopMode(mode);
    }
    zR_Desktop& GetDesktop() override { return m_desktop; }
    zR_MessageBox& GetMessageBox() override { return m_boxes; }

    zR_RecordingDesktop m_desktop;
    zR_RecordingMessageBox m_boxes;
    int m_nWindowsMade = 0;
    int m_nBroughtToFront = 0;
};

// A module file pair: "<path>.xml" with the objects, "<path>.lua" with the script.
inline void WriteModule(const file_test::Sandbox& sandbox, const std::string& sPath, const std::string& sName,
                        const std::string& sObjects, const std::string& sScript)
{
    file_test::WriteHostFile(sandbox.Install() / (sPath + ".xml"),
                             "<module name=\"" + sName + "\"><objs><obj _name=\"" + sName + "_root\">" + sObjects +
                                 "</obj></objs></module>");
    file_test::WriteHostFile(sandbox.Install() / (sPath + ".lua"), sScript);
}

// Records the names of the messages it hears, in order.
class MessageJournal : public zR_Listener {
public:
    explicit MessageJournal(std::vector<const zR_MessageId*> vIds) : m_vIds(std::move(vIds))
    {
        for (const zR_MessageId* pId : m_vIds)
            zR_Mediator::GetInstance()->Subscribe(*pId, this);
    }
    void OnMessage(const zR_MessageId& id, zR_DataTable*) override { vHeard.push_back(id.GetName()); }
    size_t Count(const std::string& sName) const
    {
        size_t n = 0;
        for (const std::string& s : vHeard)
            n += s == sName ? 1 : 0;
        return n;
    }

    std::vector<std::string> vHeard;

private:
    std::vector<const zR_MessageId*> m_vIds;
};

inline const char* kDefaultConfig = R"json({
  "Zerova": {"publisherName": "Pub", "gameName": "Game"},
  "save_settings": {"folder": "Game"},
  "start_point": {"module": "assets/levels/first", "func": "first.Start()"},
  "default_settings": {"fullscreen": false, "widescreen": true}
})json";

// The loading module of every level, with its object and its Init.
inline const char* kLoadingScript = "-- name=int_loading\nfunction public.Init() inits = (inits or 0) + 1 end\n";

// The loading module and three levels whose Start notes its name in "started".
inline void WriteStandardModules(const file_test::Sandbox& sandbox)
{
    WriteModule(sandbox, "assets/shared/interface/int_loading", "int_loading_module", "<obj _name=\"int_loading\"/>",
                kLoadingScript);
    WriteModule(sandbox, "assets/levels/first", "first", "<spr _name=\"first_picture\"/>",
                "function public.Start() started = (started or '') .. 'first;' end\n");
    WriteModule(sandbox, "assets/levels/second", "second", "<spr _name=\"second_picture\"/>",
                "function public.Start() started = (started or '') .. 'second;' end\n");
    WriteModule(sandbox, "assets/levels/third", "third", "",
                "function public.Start() started = (started or '') .. 'third;' end\n");
}

// What the game keeps per process, as at program start.
inline void ResetProcessState()
{
    zA_Application::ResetProcessState();
    zA_Level::ResetProcessFlags();
}

class GameWorld {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    explicit GameWorld(const std::string& sConfig = kDefaultConfig)
    {
        m_sandbox.DropEngine();
        ResetProcessState();
        file_test::WriteHostFile(m_sandbox.Assets() / "config.json", sConfig);
        WriteStandardModules(m_sandbox);
    }
    ~GameWorld() { Stop(); }

    // The engine and the application, without starting the engine.
    void Create()
    {
        m_pEngine = CreateEngine(m_platform, "assets/config");
        m_pApplication = std::make_unique<zA_Application>(1024, 768);
        m_pApplication->SetMessageBox(&m_platform.m_boxes);
    }
    // Create, then the engine's Init: the display, the renderer, AfterInit.
    void Start()
    {
        Create();
        ASSERT_TRUE(m_pEngine->Init(m_pApplication.get()));
    }
    // One frame of the main loop, without its wait.
    void Frame(float fDt = kStep)
    {
        m_pEngine->Update(zR_FrameTime(fDt, fDt, 0.0f));
        m_pEngine->Draw();
    }
    void Frames(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            Frame();
    }
    // The engine's Done, which calls BeforeDone; once.
    void Done()
    {
        if (m_pEngine && m_pApplication && !m_bDone) {
            m_bDone = true;
            m_pEngine->Done();
            m_pEngine->SetApplication(nullptr);
        }
    }
    // Done, the application deleted, the shutdown.
    void Stop()
    {
        Done();
        m_pApplication.reset();
        DestroyEngine();
        m_pEngine = nullptr;
    }

    void Send(const zR_MessageId& id, zR_DataTable* pTable) { zR_Mediator::GetInstance()->Send(id, pTable); }
    void SwitchTo(const std::string& sModule, const std::string& sFunc)
    {
        zR_DataTable table;
        table.SetString("module", sModule);
        table.SetString("func", sFunc);
        Send(zA_Msg::Command_Application_SwitchLevel, &table);
    }
    // A Lua global as text; empty when it is not set.
    std::string Global(const std::string& sName)
    {
        std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal(sName, zR_ScriptHub::GetInstance()->GetLuaState()));
        return pValue ? pValue->GetString() : std::string();
    }
    zA_Level* Level() const { return m_pApplication->GetLevel(); }

    file_test::Sandbox m_sandbox;
    GamePlatform m_platform;
    Zerova* m_pEngine = nullptr;
    std::unique_ptr<zA_Application> m_pApplication;

private:
    bool m_bDone = false;
};

} // namespace game_app_test
