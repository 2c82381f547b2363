#include "app/bootstrap/game_main.h"

#include <memory>
#include <string>
#include <vector>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/working_directory.h"
#include "core/engine/application_listener.h"
#include "core/engine/zerova.h"
#include "core/exception.h"
#include "core/files/file_manager.h"
#include "core/formats/config.h"
#include "core/log.h"
#include "game/app/application.h"
#include "game/app/save_report.h"
#include "game/app/start_checks.h"
#include "game/state/settings.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Runs once the run's log file is started: the lines of the configuration and
// the settings, which load before it, go into it too, and a save folder that
// takes no files is told to the player, who may play on knowing that nothing
// is kept.
class StartReport : public zR_ApplicationListener {
public:
    explicit StartReport(zA_SaveReport& saves) : m_saves(saves) {}

    void AfterInit() override
    {
        if (const zR_Config* pConfig = zR_Config::GetInstance())
            LogKeptLines(pConfig->GetLoadLines());
        if (const zA_Settings* pSettings = zA_Settings::GetInstance())
            LogKeptLines(pSettings->GetLoadLines());
        m_saves.ProbeSaveFolder();
    }

private:
    zA_SaveReport& m_saves;
};

int RunApplication(Zerova& engine, zR_Platform& platform, zR_InstanceLock& lock,
                   const std::vector<std::string>& vLookedIn)
{
    // Made first: the application polls it until it is gone.
    const std::unique_ptr<zR_InstanceChannel> pChannel = platform.CreateInstanceChannel();
    // Before the application, which may save the settings as it is made.
    zA_SaveReport saves(platform.GetMessageBox());
    std::unique_ptr<zA_Application> pApplication;
    try {
        // Before the application, whose Init loads (and may rewrite) the
        // settings: a second start leaves the running game's files alone.
        if (!zA_Application::CheckRunningInstance(lock, pChannel.get(), platform.GetMessageBox()))
            return lock.HasFailed() ? 1 : 0;
        pApplication = std::make_unique<zA_Application>(kWidth, kHeight);
    } catch (const zR_Exception&) {
        // Without its configuration (or a save folder named in it) the game
        // has nowhere to save: the player hears it like a missing file. No
        // configuration at all names the folders the game was looked for in.
        std::string sText = zA_StartTexts::kConfigMissing;
        zR_FileManager* pFiles = zR_FileManager::GetInstance();
        if (!pFiles || pFiles->FindFile("assets/config.json") != 0)
            sText += "\n" + LookedInText(vLookedIn);
        // The box says it on stderr too: once there.
        LogFilePrintf("Error: %s", sText.c_str());
        platform.GetMessageBox().ShowError(zA_StartTexts::kCaption, sText);
        return 1;
    }
    pApplication->SetMessageBox(&platform.GetMessageBox());
    pApplication->SetInstanceLock(&lock);
    pApplication->SetInstanceChannel(pChannel.get());
    // The lock is held by now: what refuses here is a later check.
    if (!pApplication->CanStart())
        return 1;
    StartReport report(saves);
    engine.AddApplicationListener(&report);
    const bool bRan = engine.Run(pApplication.get());
    engine.RemoveApplicationListener(&report);
    engine.SetApplication(nullptr);
    return bRan ? 0 : 1;
}

} // namespace

int RunGame(zR_Platform& platform, zR_InstanceLock& lock)
{
    const std::vector<std::string> vLookedIn = FixWorkingDirectory(platform);
    // Before the engine: a start without a display writes nothing, no log,
    // no settings, no lock.
    if (!zA_CheckDisplay(platform.GetDesktop().GetDesktopMode(), platform.GetMessageBox()))
        return 1;
    Zerova* pEngine = CreateEngine(platform, "assets/config");
    const int nStatus = RunApplication(*pEngine, platform, lock, vLookedIn);
    DestroyEngine();
    return nStatus;
}
