// The program's entry point: picks the platform and runs the game of the
// working folder's "assets". Without a display no platform starts: the SDL
// platform's line on stderr says why, and nothing is written.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "app/bootstrap/game_main.h"
#include "platform/diagnostics.h"
#include "platform/instance_lock.h"
#include "platform/null/null_platform.h"
#include "platform/recording/recording_desktop_platform.h"
#include "platform/sdl/sdl_platform.h"

namespace {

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
    // Started only when $ZEROVA_PLATFORM names it.
    bool bOnlyNamed;
};

// Tried in order; the first that can start runs the game. The null platform
// always could, but it has no desktop: the start checks would refuse it a
// second time for the display the SDL platform already found missing.
const PlatformEntry kPlatforms[] = {
    {"sdl", &CreateSdlPlatform, false},
    {"null", &CreateNullPlatform, true},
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
        if (entry.bOnlyNamed || (szWanted && std::strcmp(entry.szName, szWanted) == 0))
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
    if (UsesRecordingDesktop(std::getenv("ZEROVA_DESKTOP"), std::getenv("ZEROVA_AUTOPLAY")))
        pPlatform = std::make_unique<zR_RecordingDesktopPlatform>(std::move(pPlatform));
    // Held until the process ends: another start of this player's game
    // finds it taken.
    static zR_InstanceLock s_lock;
    return RunGame(*pPlatform, s_lock);
}
