/*
 * Brings up SDL's video for the desktop and makes the window, the OpenGL device and the audio
 * output on top of it. The constructor settles m_bVideo once, and window creation and the
 * destructor both go by it. A caller makes the window first, then passes it to the device
 * creation, which needs the SDL window inside it.
 */
#include "platform/sdl/sdl_platform.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "platform/diagnostics.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sdl/sdl_window.h"

bool IsDisplaylessVideoDriver(const char* szDriver, const char* szRequested)
{
    if (!szDriver)
        return true;
    if (std::strcmp(szDriver, "offscreen") != 0 && std::strcmp(szDriver, "dummy") != 0)
        return false;
    // The whole names must match: "offscreen" under the hint "offscreen" was asked for, but under
    // no hint, or under "x11", it counts as having no display.
    return !szRequested || std::strcmp(szRequested, szDriver) != 0;
}

zR_SdlPlatform::zR_SdlPlatform()
{
    m_bVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m_bVideo) {
        ReportPlatformError("SDL video could not start: %s", SDL_GetError());
        return;
    }
    // SDL falls back to a driver that shows nothing when there is no display;
    // a window nobody sees would run for ever, so only a run that asks for
    // such a driver gets it.
    const char* szDriver = SDL_GetCurrentVideoDriver();
    // The hint answers $SDL_VIDEODRIVER, or what a program set in its place.
    if (IsDisplaylessVideoDriver(szDriver, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        ReportPlatformError("There is no display: SDL found only its \"%s\" video driver "
                            "(SDL_VIDEODRIVER=%s runs without one on purpose)",
                            szDriver ? szDriver : "", szDriver ? szDriver : "offscreen");
        // Pairs with the start above. Clearing the flag then keeps the destructor from stopping
        // video a second time.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_bVideo = false;
    }
}

zR_SdlPlatform::~zR_SdlPlatform()
{
    // The members go after this body, so m_cursor may find video already stopped; its destructor
    // checks for that.
    if (m_bVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

zR_Clock& zR_SdlPlatform::GetClock()
{
    return m_clock;
}

std::unique_ptr<zR_Window> zR_SdlPlatform::CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                                           const std::string& sTitle)
{
    if (!m_bVideo)
        return nullptr;
    // SDL reads the OpenGL attributes while it creates a window, so they must be set before.
    zR_GlDevice::PrepareWindowAttributes();
    std::unique_ptr<zR_SdlWindow> pWindow = zR_SdlWindow::Create(bFullscreen, nWidth, nHeight, sTitle);
    if (!pWindow)
        ReportPlatformError("The window could not be made: %s", SDL_GetError());
    return pWindow;
}

std::unique_ptr<zR_Device> zR_SdlPlatform::CreateDevice(zR_Window& window, bool, int32_t nWidth, int32_t nHeight)
{
    auto* pWindow = dynamic_cast<zR_SdlWindow*>(&window);
    if (!pWindow)
        return nullptr;
    return zR_GlDevice::Create(pWindow->GetSdlWindow(), nWidth, nHeight);
}

std::string zR_SdlPlatform::GetProgramFolder()
{
    char* szFolder = SDL_GetBasePath();
    if (!szFolder)
        return {};
    std::string sFolder = szFolder;
    SDL_free(szFolder);
    // "/opt/game/" becomes "/opt/game", while the root "/" keeps its only character.
    while (sFolder.size() > 1 && sFolder.back() == '/')
        sFolder.pop_back();
    return sFolder;
}

std::unique_ptr<zR_AudioOutput> zR_SdlPlatform::CreateAudioOutput()
{
    return std::make_unique<zR_SdlAudioOutput>();
}
