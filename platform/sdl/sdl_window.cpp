/*
 * Turns SDL events into window messages and hands them to the sink one by one. PumpMessages drains
 * SDL's queue through HandleEvent, which sorts the events to the key, text, pointer, wheel and
 * window handling. Close sets m_bClosed, which ends the pumping for good, but the SDL window lives
 * on until the destructor. m_nWidth and m_nHeight hold the back buffer's size, not the window's,
 * and pointer positions are mapped to it.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_mouse.h>

#include "platform/letterbox.h"
#include "platform/sdl/sdl_key_map.h"

namespace {

// Decodes one UTF-8 sequence; a malformed byte counts as itself.
uint32_t NextCodePoint(const unsigned char*& p)
{
    // The first byte tells how many bytes follow and gives the top bits; each following byte adds
    // six. E2 82 AC: two more bytes, start 2, then 2 << 6 | 0x02 = 0x82, then 0x82 << 6 | 0x2C =
    // 0x20AC, the euro sign.
    const uint32_t c = *p++;
    int nMore = 0;
    uint32_t nCode = c;
    if (c >= 0xF0 && c < 0xF8) {
        nMore = 3;
        nCode = c & 0x07;
    } else if (c >= 0xE0) {
        nMore = 2;
        nCode = c & 0x0F;
    } else if (c >= 0xC0) {
        nMore = 1;
        nCode = c & 0x1F;
    } else {
        return c;
    }
    for (int i = 0; i < nMore; ++i) {
        // The string's terminating zero fails this test too, so a sequence cut short does not run
        // past the end.
        if ((*p & 0xC0) != 0x80)
            return c;
        nCode = nCode << 6 | (*p++ & 0x3F);
    }
    return nCode;
}

int32_t WheelFlags()
{
    int32_t nFlags = 0;
    // SDL's wheel event carries neither buttons nor modifiers, so their state is asked for while
    // the event is handled.
    const Uint32 nButtons = SDL_GetMouseState(nullptr, nullptr);
    const SDL_Keymod mod = SDL_GetModState();
    if (nButtons & SDL_BUTTON_LMASK)
        nFlags |= ZR_MK_LBUTTON;
    if (nButtons & SDL_BUTTON_RMASK)
        nFlags |= ZR_MK_RBUTTON;
    if (nButtons & SDL_BUTTON_MMASK)
        nFlags |= ZR_MK_MBUTTON;
    if (mod & KMOD_SHIFT)
        nFlags |= ZR_MK_SHIFT;
    if (mod & KMOD_CTRL)
        nFlags |= ZR_MK_CONTROL;
    return nFlags;
}

} // namespace

std::unique_ptr<zR_SdlWindow> zR_SdlWindow::Create(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                                   const std::string& sTitle)
{
    Uint32 nFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (bFullscreen)
        nFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A size of zero or less is raised to 1 for SDL only; the window object keeps the size it was
    // given.
    SDL_Window* pWindow = SDL_CreateWindow(sTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           std::max(nWidth, 1), std::max(nHeight, 1), nFlags);
    if (!pWindow)
        return nullptr;
    return std::unique_ptr<zR_SdlWindow>(new zR_SdlWindow(pWindow, bFullscreen, nWidth, nHeight));
}

zR_SdlWindow::zR_SdlWindow(SDL_Window* pWindow, bool bFullscreen, int32_t nWidth, int32_t nHeight)
    : m_pWindow(pWindow), m_bFullscreen(bFullscreen), m_nWidth(nWidth), m_nHeight(nHeight)
{
}

zR_SdlWindow::~zR_SdlWindow()
{
    SDL_DestroyWindow(m_pWindow);
}

bool zR_SdlWindow::PumpMessages()
{
    SDL_Event event;
    // The flag is tested before each poll, so events queued behind a close request are not
    // handled.
    while (!m_bClosed && SDL_PollEvent(&event))
        HandleEvent(event);
    return !m_bClosed;
}

bool zR_SdlWindow::IsForeground()
{
    // Without a desktop there is nothing else to work with.
    const char* szDriver = SDL_GetCurrentVideoDriver();
    if (szDriver && (std::strcmp(szDriver, "offscreen") == 0 || std::strcmp(szDriver, "dummy") == 0))
        return true;
    return (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void zR_SdlWindow::ApplyMode(bool bFullscreen, int32_t nWidth, int32_t nHeight)
{
    m_bFullscreen = bFullscreen;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // The window takes the desktop's size here; the new back-buffer size counts only for mapping
    // the pointer and for the activation message.
    if (bFullscreen) {
        SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Full screen is left first, so that the size and the centring act on the window as it is then
    // shown.
    SDL_SetWindowFullscreen(m_pWindow, 0);
    SDL_SetWindowSize(m_pWindow, std::max(nWidth, 1), std::max(nHeight, 1));
    SDL_SetWindowPosition(m_pWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void zR_SdlWindow::BringToFront()
{
    if (m_bClosed)
        return;
    if (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(m_pWindow);
    SDL_RaiseWindow(m_pWindow);
}

void zR_SdlWindow::Close()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    // The window itself stays until the device on it is gone.
    SDL_HideWindow(m_pWindow);
}

// The sink is borrowed, not owned: whoever sets it must keep it alive while messages can come, or
// set null.
void zR_SdlWindow::Send(zR_WindowMessageType type, int32_t nCode)
{
    zR_WindowMessage message;
    message.type = type;
    message.nCode = nCode;
    if (m_pSink)
        m_pSink->OnWindowMessage(message);
}

void zR_SdlWindow::SendPointer(zR_WindowMessageType type, int32_t nWindowX, int32_t nWindowY)
{
    int nOuterWidth = 0;
    int nOuterHeight = 0;
    // Asked for on each event, because the window's size differs from the back buffer's in full
    // screen.
    SDL_GetWindowSize(m_pWindow, &nOuterWidth, &nOuterHeight);
    zR_WindowMessage message;
    message.type = type;
    zR_Letterbox::Fit(nOuterWidth, nOuterHeight, m_nWidth, m_nHeight)
        .ToLogical(nWindowX, nWindowY, m_nWidth, m_nHeight, message.nX, message.nY);
    message.nX = std::min(message.nX, 0xFFFF);
    message.nY = std::min(message.nY, 0xFFFF);
    if (m_pSink)
        m_pSink->OnWindowMessage(message);
}

void zR_SdlWindow::SendText(const char* szUtf8)
{
    // Left Alt with a key is a system key, not typing; AltGr types text.
    const SDL_Keymod mod = SDL_GetModState();
    if ((mod & KMOD_LALT) != 0 && (mod & KMOD_CTRL) == 0)
        return;
    // Ctrl with a key types nothing but the control character the key gives.
    if ((mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0)
        return;
    // Read as unsigned, so bytes above 127 stay positive. One message goes out per code point: the
    // two bytes C3 A9 give a single Char with 233.
    const auto* p = reinterpret_cast<const unsigned char*>(szUtf8);
    while (*p != 0)
        Send(zR_WindowMessageType::Char, static_cast<int32_t>(NextCodePoint(p)));
}

void zR_SdlWindow::SendActivate()
{
    zR_WindowMessage message;
    message.type = zR_WindowMessageType::Activate;
    // The width sent is the back buffer's, not SDL's window size, which in full screen is the
    // desktop's.
    const bool bMinimised = (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED) != 0;
    message.nClientWidth = bMinimised ? 0 : m_nWidth;
    if (m_pSink)
        m_pSink->OnWindowMessage(message);
}

void zR_SdlWindow::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        Close();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        SendText(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        SendPointer(zR_WindowMessageType::PointerMove, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            SendPointer(event.type == SDL_MOUSEBUTTONDOWN ? zR_WindowMessageType::LeftButtonDown
                                                          : zR_WindowMessageType::LeftButtonUp,
                        event.button.x, event.button.y);
        } else if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
            Send(zR_WindowMessageType::OtherButton);
        }
        break;
    case SDL_MOUSEWHEEL: {
        int32_t nSteps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            nSteps = -nSteps;
        // A purely sideways scroll has no vertical steps and sends nothing.
        if (nSteps == 0)
            break;
        // The delta must fit a signed 16-bit word: 274 steps make 32880, which would read back as
        // negative without the clamp. One step down with Ctrl held gives -120, or 0xFF88, in the
        // high word and 8 in the low: 0xFF880008.
        const int32_t nDelta = std::clamp(nSteps * ZR_WHEEL_DELTA, -32768, 32767);
        const uint32_t nWord = static_cast<uint32_t>(static_cast<uint16_t>(nDelta)) << 16 |
                               static_cast<uint32_t>(WheelFlags());
        Send(zR_WindowMessageType::Wheel, static_cast<int32_t>(nWord));
        break;
    }
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
    default:
        break;
    }
}

void zR_SdlWindow::HandleKey(const SDL_KeyboardEvent& key)
{
    // A key without a virtual-key code is still sent, with code 0.
    const int32_t nKey = SdlKeyToVirtualKey(key.keysym);
    const bool bCtrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // This is not enough for the release of Alt itself: SDL clears the modifier before it sends
    // the key-up, so the test below looks at the key code too.
    const bool bAlt = (key.keysym.mod & KMOD_ALT) != 0;
    // Keys with Alt held, Alt itself and F10 are system keys; Ctrl with Alt is AltGr, which is not.
    const bool bSystem = !bCtrl && (bAlt || nKey == ZR_VK_MENU || nKey == ZR_VK_F10);
    if (key.type == SDL_KEYUP) {
        Send(bSystem ? zR_WindowMessageType::SysKeyUp : zR_WindowMessageType::KeyUp, nKey);
        return;
    }
    if (bSystem) {
        // The sink hears of the key before the window closes.
        Send(zR_WindowMessageType::SysKeyDown, nKey);
        // The default handling of Alt+F4: the close request.
        if (nKey == ZR_VK_F4 && bAlt)
            Close();
        return;
    }
    Send(zR_WindowMessageType::KeyDown, nKey);
    // These keys type no text, so their characters come from the key itself.
    const int32_t nChar = SdlKeyToControlChar(key.keysym);
    if (nChar != 0)
        Send(zR_WindowMessageType::Char, nChar);
}

void zR_SdlWindow::HandleWindowEvent(const SDL_WindowEvent& window)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Close();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_bFocused = true;
        SendActivate();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // Minimising leaves m_bFocused set, so a restore without a new focus event still
        // activates. A restore in the background sends nothing.
        if (m_bFocused || (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_INPUT_FOCUS) != 0)
            SendActivate();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_bFocused = false;
        Send(zR_WindowMessageType::Deactivate);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // A focus loss may come with the minimising, so the sink must bear Deactivate twice in a
        // row.
        Send(zR_WindowMessageType::Deactivate);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        Send(zR_WindowMessageType::PointerLeave);
        break;
    default:
        break;
    }
}
