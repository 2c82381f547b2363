// The SDL platform, except that the working directory stays where it is: tests
// and benchmarks keep their assets in a temporary install folder of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/sdl_platform.h"

class SandboxPlatform : public zR_Platform {
public:
    explicit SandboxPlatform(zR_SdlPlatform& sdl) : m_sdl(sdl) {}
    zR_Clock& GetClock() override { return m_sdl.GetClock(); }
    std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                               const std::string& sTitle) override
    {
        return m_sdl.CreateAppWindow(bFullscreen, nWidth, nHeight, sTitle);
    }
    std::unique_ptr<zR_Device> CreateDevice(zR_Window& window, bool bFullscreen, int32_t nWidth,
                                            int32_t nHeight) override
    {
        return m_sdl.CreateDevice(window, bFullscreen, nWidth, nHeight);
    }

    zR_Desktop& GetDesktop() override { return m_sdl.GetDesktop(); }

private:
    zR_SdlPlatform& m_sdl;
};
