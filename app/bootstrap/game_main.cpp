#include "app/bootstrap/game_main.h"

#include <memory>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/working_directory.h"
#include "core/engine/zerova.h"
#include "core/exception.h"
#include "core/log.h"
#include "game/app/application.h"
#include "game/app/start_checks.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

int RunApplication(Zerova& engine, zR_Platform& platform, zR_InstanceLock& lock)
{
    std::unique_ptr<zA_Application> pApplication;
    try {
        pApplication = std::make_unique<zA_Application>(kWidth, kHeight);
    } catch (const zR_Exception&) {
        // Without its configuration (or a save folder named in it) the game
        // has nowhere to save: the player hears it like a missing file.
        LogPrintf("Error: %s", zA_StartTexts::kConfigMissing);
        platform.GetMessageBox().ShowError(zA_StartTexts::kCaption, zA_StartTexts::kConfigMissing);
        return 1;
    }
    pApplication->SetMessageBox(&platform.GetMessageBox());
    pApplication->SetInstanceLock(&lock);
    if (!pApplication->CanStart())
        return lock.IsHeld() ? 1 : 0;
    const bool bRan = engine.Run(pApplication.get());
    engine.SetApplication(nullptr);
    return bRan ? 0 : 1;
}

} // namespace

int RunGame(zR_Platform& platform, zR_InstanceLock& lock)
{
    FixWorkingDirectory(platform);
    Zerova* pEngine = CreateEngine(platform, "assets/config");
    const int nStatus = RunApplication(*pEngine, platform, lock);
    DestroyEngine();
    return nStatus;
}
