#include "core/engine/application.h"

namespace {

// Each default stands on its own: a game that overrides one question must not
// change the answer to the other.
zR_DisplayMode DefaultMode(bool bFullscreen)
{
    zR_DisplayMode mode;
    mode.fullscreen = bFullscreen;
    mode.width = 1024;
    mode.height = 768;
    return mode;
}

} // namespace

zR_DisplayMode zR_Application::GetStartDisplayMode()
{
    return DefaultMode(true);
}

zR_DisplayMode zR_Application::GetDisplayMode(bool bFullscreen)
{
    return DefaultMode(bFullscreen);
}
