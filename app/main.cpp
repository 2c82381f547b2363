// The program's entry point. No game runs yet: the engine opens its window
// and runs a few seconds of frames that the renderer clears and presents,
// then ends. Without a display the null platform runs the same frames.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/working_directory.h"
#include "core/engine/application.h"
#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "game/app/start_checks.h"
#include "platform/diagnostics.h"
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

std::unique_ptr<zR_Platform> CreateSdlPlatform()
{
    auto pPlatform = std::make_unique<zR_SdlPlatform>();
    if (!pPlatform->IsVideoReady())
        return nullptr;
    return pPlatform;
}

std::unique_ptr<zR_Platform> CreateNullPlatform()
{
    return std::make_unique<zR_NullPlatform>();
}

struct PlatformEntry {
    const char* szName;
    std::unique_ptr<zR_Platform> (*create)();
};

// Tried in order; the first that can start runs the game. The null platform
// always can, so a machine without a display still runs the frames.
const PlatformEntry kPlatforms[] = {
    {"sdl", &CreateSdlPlatform},
    {"null", &CreateNullPlatform},
};

// $ZEROVA_PLATFORM names the platform to try first.
std::unique_ptr<zR_Platform> CreatePlatform()
{
    const char* szWanted = std::getenv("ZEROVA_PLATFORM");
    if (szWanted && *szWanted) {
        const PlatformEntry* pWanted = nullptr;
        for (const PlatformEntry& entry : kPlatforms) {
            if (std::strcmp(entry.szName, szWanted) == 0)
                pWanted = &entry;
        }
        if (!pWanted)
            ReportPlatformError("ZEROVA_PLATFORM names no platform: %s", szWanted);
        else if (std::unique_ptr<zR_Platform> pPlatform = pWanted->create())
            return pPlatform;
        else
            ReportPlatformError("The platform %s could not start; trying the others", szWanted);
    }
    for (const PlatformEntry& entry : kPlatforms) {
        if (szWanted && std::strcmp(entry.szName, szWanted) == 0)
            continue;
        if (std::unique_ptr<zR_Platform> pPlatform = entry.create())
            return pPlatform;
    }
    return nullptr;
}

} // namespace

int main()
{
    std::unique_ptr<zR_Platform> pPlatform = CreatePlatform();
    if (!pPlatform)
        return 1;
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
