// The program's entry point. No game runs yet: the engine opens its window
// and runs a few seconds of frames that the renderer clears and presents,
// then ends. Without a display the null platform runs the same frames.
#include <memory>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/working_directory.h"
#include "core/engine/application.h"
#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "game/app/start_checks.h"
#include "platform/instance_lock.h"
#include "platform/null/null_platform.h"
#include "platform/sdl/sdl_platform.h"

namespace {

class zA_StubApplication : public zR_Application {
public:
    void PostProcess(const zR_FrameTime&) override
    {
        if (++m_nFrames == kFrames)
            Zerova::GetInstance()->Quit();
    }

private:
    static constexpr int kFrames = 180; // three seconds at the default 60 frames per second
    int m_nFrames = 0;
};

} // namespace

int main()
{
    std::unique_ptr<zR_Platform> pPlatform = std::make_unique<zR_SdlPlatform>();
    if (!static_cast<zR_SdlPlatform*>(pPlatform.get())->IsVideoReady())
        pPlatform = std::make_unique<zR_NullPlatform>();
    FixWorkingDirectory(*pPlatform);
    Zerova* pEngine = CreateEngine(*pPlatform, "assets/config");
    // Held until the process ends.
    static zR_InstanceLock s_lock;
    zA_StartCheck check;
    check.pLock = &s_lock;
    check.sGameName = pEngine->GetGameName();
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    pFiles->GetFullPath("save", check.sLockFallbackFolder);
    check.bConfigPresent = pFiles->FindFile("assets/config.json") == 0;
    check.desktop = pPlatform->GetDesktop().GetDesktopMode();
    const bool bStart = zA_CheckStartConditions(check, pPlatform->GetMessageBox());
    if (bStart) {
        zA_StubApplication application;
        pEngine->Run(&application);
        pEngine->SetApplication(nullptr);
    }
    DestroyEngine();
    // A second instance ends quietly; a refused start is a failure.
    return bStart || !s_lock.IsHeld() ? 0 : 1;
}
