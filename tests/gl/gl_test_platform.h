// The SDL platform the GL tests share, on the offscreen driver.
#pragma once

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_platform.h"

namespace gl_test {

// Made once and kept to the end of the process: when SDL closes, the GL
// driver is unloaded, and the leak checker could then no longer tell the
// driver's own allocations from ours.
inline zR_SdlPlatform& Platform()
{
    static zR_SdlPlatform* s_pPlatform = [] {
        // Always the offscreen driver: no display, and the same pixels everywhere.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        auto* pPlatform = new zR_SdlPlatform();
        // Keeps the driver loaded between the tests' windows.
        SDL_GL_LoadLibrary(nullptr);
        return pPlatform;
    }();
    return *s_pPlatform;
}

} // namespace gl_test
