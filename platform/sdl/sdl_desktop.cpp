/*
 * Reads the primary display's desktop mode and mode list from SDL, adding its rotation in quarter
 * turns. Both queries need SDL's video subsystem running with a display present; otherwise they
 * return an empty mode or an empty list.
 */
#include "platform/sdl/sdl_desktop.h"

#include <SDL2/SDL.h>

namespace {

// SDL names the display's orientation; the engine counts quarter turns.
int32_t QuarterTurns(int nDisplay)
{
    switch (SDL_GetDisplayOrientation(nDisplay)) {
    case SDL_ORIENTATION_PORTRAIT:
        return 1;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return 2;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return 3;
    // Plain landscape and an unknown orientation both count as unrotated.
    default:
        return 0;
    }
}

bool VideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetNumVideoDisplays() > 0;
}

} // namespace

zR_DesktopMode zR_SdlDesktop::GetDesktopMode()
{
    SDL_DisplayMode mode;
    if (!VideoReady() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {};
    return {mode.w, mode.h, QuarterTurns(0)};
}

std::vector<zR_DesktopMode> zR_SdlDesktop::GetScreenModes()
{
    std::vector<zR_DesktopMode> vModes;
    if (!VideoReady())
        return vModes;
    const int32_t nOrientation = QuarterTurns(0);
    const int nCount = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < nCount; ++i) {
        SDL_DisplayMode mode;
        // Modes SDL fails to describe are skipped. Sizes that differ only in refresh rate appear
        // repeatedly, since the rate is not kept.
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            vModes.push_back({mode.w, mode.h, nOrientation});
    }
    return vModes;
}
