// The application window on SDL: its events become the desktop's window
// messages for the engine's window procedure. Full screen covers the desktop
// without changing its mode; the back buffer is scaled into it with black
// bars, so pointer positions are mapped back to back-buffer pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include "platform/window.h"

class zR_SdlWindow : public zR_Window {
public:
    // Null when SDL cannot make the window. The window is made for an OpenGL context.
    static std::unique_ptr<zR_SdlWindow> Create(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                                const std::string& sTitle);
    ~zR_SdlWindow() override;
    zR_SdlWindow(const zR_SdlWindow&) = delete;
    zR_SdlWindow& operator=(const zR_SdlWindow&) = delete;

    bool PumpMessages() override;
    bool IsForeground() override;
    void ApplyMode(bool bFullscreen, int32_t nWidth, int32_t nHeight) override;
    void Close() override;
    void BringToFront() override;
    void SetMessageSink(zR_WindowMessageSink* pSink) override { m_pSink = pSink; }

    SDL_Window* GetSdlWindow() const { return m_pWindow; }
    bool IsFullscreen() const { return m_bFullscreen; }

    // One SDL event as the messages it stands for.
    void HandleEvent(const SDL_Event& event);

private:
    zR_SdlWindow(SDL_Window* pWindow, bool bFullscreen, int32_t nWidth, int32_t nHeight);

    void Send(zR_WindowMessageType type, int32_t nCode = 0);
    void SendPointer(zR_WindowMessageType type, int32_t nWindowX, int32_t nWindowY);
    void SendText(const char* szUtf8);
    void HandleKey(const SDL_KeyboardEvent& key);
    void HandleWindowEvent(const SDL_WindowEvent& window);
    void SendActivate();

    SDL_Window* m_pWindow = nullptr;
    zR_WindowMessageSink* m_pSink = nullptr;
    bool m_bFullscreen = false;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bClosed = false;
    // As the window's focus events told it; SDL's own flag stays unset for
    // events that did not come from the video driver.
    bool m_bFocused = false;
};
