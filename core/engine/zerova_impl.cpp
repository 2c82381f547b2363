#include "core/engine/zerova_impl.h"

#include <algorithm>

#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "platform/render_device.h"

namespace {

// The wait sleeps until this close to the deadline and spins the rest: a
// wake-up comes some tens of microseconds late, a spin on the clock does not.
constexpr double kSpinMs = 0.25;
// A frame period set absurdly long must not stop the loop from draining messages.
constexpr double kMaxSleepMs = 100.0;

constexpr double kMeasurePeriodMs = 250.0;
constexpr double kFocusWatchStartMs = 250.0;
// Past this run time only the window's own activation messages notice a loss of focus.
constexpr double kFocusWatchEndMs = 2000.0;

bool IsPassedKey(int nCode)
{
    struct Range {
        int nFirst;
        int nLast;
    };
    // Backspace, Tab, Enter, Shift, Ctrl, Pause, Caps Lock, Escape, Space to
    // Down, Delete, digits, letters with the Windows and menu keys, the keypad
    // but its separator, F1 to F12, Num Lock, Scroll Lock, punctuation.
    static const Range kRanges[] = {
        {8, 9},     {13, 13},   {16, 17},   {19, 20},   {27, 27},   {32, 40},   {46, 46},
        {48, 57},   {65, 93},   {96, 107},  {109, 123}, {144, 145}, {186, 192}, {219, 222},
    };
    for (const Range& range : kRanges) {
        if (nCode >= range.nFirst && nCode <= range.nLast)
            return true;
    }
    return false;
}

} // namespace

Zerova_Impl::Zerova_Impl(zR_Platform& platform, const zR_EngineSeams& seams)
    : Zerova(seams), m_platform(platform), m_clock(platform.GetClock())
{
    if (!Seams().pCursor && Seams().pCursorFactory) {
        m_pCursor = Seams().pCursorFactory->MakeCursor(platform.GetSystemCursor());
        Seams().pCursor = m_pCursor.get();
    }
}

Zerova_Impl::~Zerova_Impl()
{
    if (m_pWindow)
        m_pWindow->SetMessageSink(nullptr);
    // The renderer holds device resources: it goes before the device does.
    SetRenderSeam(nullptr);
    m_pDevice.reset();
    m_pWindow.reset();
    if (m_pCursor) {
        Seams().pCursor = nullptr;
        m_pCursor.reset();
    }
    // Without an engine the file manager writes nothing: lines go to stderr again.
    if (m_bLogStarted)
        SetLogFileReady(false);
}

bool Zerova_Impl::Init(zR_Application* pApplication)
{
    StartLogFile();
    const bool bInit = Zerova::Init(pApplication);
    m_dLastFrameTime = NowMs();
    m_dDeadline = m_dLastFrameTime + FramePeriodMs();
    return bInit;
}

void Zerova_Impl::StartLogFile()
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return;
    // The previous run's file goes, with whatever this run logged before now.
    pFiles->DeleteFile("save/logfile.txt");
    SetLogFileReady(true);
    m_bLogStarted = true;
}

float Zerova_Impl::GetFPS()
{
    return m_fMeasuredFps;
}

void Zerova_Impl::Quit()
{
    if (m_pWindow)
        m_pWindow->Close();
}

void Zerova_Impl::BringToFront()
{
    if (m_pWindow)
        m_pWindow->BringToFront();
}

bool Zerova_Impl::CreateDisplay(const zR_DisplayMode& mode)
{
    if (!m_pWindow)
        m_pWindow = m_platform.CreateAppWindow(mode.fullscreen, mode.width, mode.height, mode.title);
    if (!m_pWindow)
        return false;
    m_pWindow->SetMessageSink(this);
    if (!m_pDevice) {
        m_pDevice = m_platform.CreateDevice(*m_pWindow, mode.fullscreen, mode.width, mode.height);
        if (!m_pDevice)
            return false;
        zR_RenderDevice::SetCurrent(m_pDevice->GetRenderDevice());
        if (Seams().pSound)
            Seams().pSound->StartOutput(m_platform.CreateAudioOutput());
    }
    return Zerova::SetDisplayMode(mode);
}

bool Zerova_Impl::SetDisplayMode(const zR_DisplayMode& mode)
{
    if (m_pWindow)
        m_pWindow->ApplyMode(mode.fullscreen, mode.width, mode.height);
    ResetDevice(mode);
    RestoreDevice();
    if (Seams().pScene)
        Seams().pScene->UpdateSceneTextures();
    return Zerova::SetDisplayMode(mode);
}

void Zerova_Impl::CreateRender()
{
    zR_RenderFactorySeam* pFactory = Seams().pRenderFactory;
    if (!pFactory || !m_pDevice)
        return;
    std::unique_ptr<zR_RenderSeam> pRender = pFactory->MakeRender(*m_pDevice);
    if (!pRender)
        return;
    pRender->Init(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    SetRenderSeam(std::move(pRender));
}

void Zerova_Impl::OnReleaseRender() {}

bool Zerova_Impl::ResetDevice(const zR_DisplayMode& mode)
{
    if (!m_pDevice)
        return false;
    zR_RenderSeam* pRender = GetRenderSeam();
    if (pRender)
        pRender->Shutdown();
    if (!m_pDevice->Reset(mode.fullscreen, mode.width, mode.height)) {
        LogPrintf("Error. Could not reset DirectX device.");
        return false;
    }
    if (pRender)
        pRender->Init(static_cast<float>(mode.width), static_cast<float>(mode.height));
    return true;
}

void Zerova_Impl::RunMainLoop()
{
    if (!m_pWindow)
        return;
    for (;;) {
        // Once a frame: the wait below does not drain messages.
        if (!m_pWindow->PumpMessages())
            return;

        double dNow = NowMs();
        if (dNow < m_dDeadline && !WaitForFrame(dNow))
            continue;
        const float fElapsed = static_cast<float>((dNow - m_dLastFrameTime) / 1000.0);
        AdvanceDeadline(dNow);

        WatchFocus();
        MeasureFrameRate(dNow);

        const float fDt = std::min(fElapsed, 3.0f * GetFramePeriod());
        const zR_FrameTime frameTime(fDt, fElapsed, static_cast<float>(dNow / 1000.0));
        m_dLastFrameTime = dNow;

        Update(frameTime);
        if (Seams().pSound)
            Seams().pSound->Update(frameTime);
        if (Seams().pCursor)
            Seams().pCursor->Update(frameTime);

        if (!GetRenderSeam() || !CheckDevice())
            continue;
        Draw();
        m_pDevice->Present();
    }
}

double Zerova_Impl::NowMs()
{
    return static_cast<double>(m_clock.GetMicroseconds()) / 1000.0;
}

double Zerova_Impl::FramePeriodMs() const
{
    return static_cast<double>(GetFramePeriod()) * 1000.0;
}

bool Zerova_Impl::WaitForFrame(double& dNow)
{
    const double dRemaining = m_dDeadline - dNow;
    if (dRemaining > kMaxSleepMs) {
        m_clock.SleepUntil(static_cast<uint64_t>((dNow + kMaxSleepMs) * 1000.0));
        return false;
    }
    if (dRemaining > kSpinMs)
        m_clock.SleepUntil(static_cast<uint64_t>((m_dDeadline - kSpinMs) * 1000.0));
    do {
        dNow = NowMs();
    } while (dNow < m_dDeadline);
    return true;
}

void Zerova_Impl::AdvanceDeadline(double dNow)
{
    // Frames keep to the period on average: a frame that started late makes
    // the next one come sooner, unless it is a whole period behind.
    m_dDeadline += FramePeriodMs();
    if (m_dDeadline <= dNow)
        m_dDeadline = dNow + FramePeriodMs();
}

void Zerova_Impl::WatchFocus()
{
    if (m_dRunTime >= kFocusWatchStartMs && m_dRunTime <= kFocusWatchEndMs && m_bFocus) {
        if (!m_pWindow->IsForeground()) {
            m_bFocus = false;
            if (m_bActive) {
                m_bActive = false;
                if (Seams().pSound)
                    Seams().pSound->PauseAll(true);
                OnDeactivate();
            }
        }
    } else if (!m_bFocus && m_dRunTime >= kFocusWatchStartMs) {
        if (m_pWindow->IsForeground()) {
            m_bFocus = true;
            if (!m_bActive) {
                m_bActive = true;
                if (Seams().pSound)
                    Seams().pSound->PauseAll(false);
                OnActivate();
            }
        }
    }
}

void Zerova_Impl::MeasureFrameRate(double dNow)
{
    ++m_nFrameCount;
    const double dSince = dNow - m_dLastMeasureTime;
    if (dSince <= kMeasurePeriodMs)
        return;
    m_fMeasuredFps = static_cast<float>(m_nFrameCount * 1000.0 / dSince);
    m_nFrameCount = 0;
    m_dRunTime += m_bMeasured ? dSince : kMeasurePeriodMs;
    m_bMeasured = true;
    m_dLastMeasureTime = dNow;
}

bool Zerova_Impl::CheckDevice()
{
    switch (m_pDevice->TestCooperativeLevel()) {
    case zR_DeviceState::Ok:
        return true;
    case zR_DeviceState::Lost:
        return false;
    case zR_DeviceState::NotReset:
        // A failed reset is tried again next frame: the device keeps asking for it.
        if (!ResetDevice(GetCurrentMode()))
            return false;
        RestoreDevice();
        return true;
    }
    return false;
}

int Zerova_Impl::TranslateVirtualKey(int nCode)
{
    return IsPassedKey(nCode) ? nCode : 0;
}

void Zerova_Impl::SendInput(int32_t nType, int32_t nKey, int32_t nValue, float fX, float fY)
{
    zR_InputEvent event(nType, nKey, nValue, fX, fY);
    HandleInput(event);
}

void Zerova_Impl::OnWindowMessage(const zR_WindowMessage& message)
{
    const float fCursorX = Seams().pCursor ? static_cast<float>(Seams().pCursor->GetX()) : 0.0f;
    const float fCursorY = Seams().pCursor ? static_cast<float>(Seams().pCursor->GetY()) : 0.0f;
    const auto fX = static_cast<float>(message.nX);
    const auto fY = static_cast<float>(message.nY);
    switch (message.type) {
    case zR_WindowMessageType::KeyDown:
        SendInput(zR_Input_KeyDown, TranslateVirtualKey(message.nCode), 0, 0.0f, 0.0f);
        break;
    case zR_WindowMessageType::KeyUp:
        SendInput(zR_Input_KeyUp, TranslateVirtualKey(message.nCode), 0, 0.0f, 0.0f);
        break;
    case zR_WindowMessageType::Char:
        SendInput(zR_Input_Char, 0, message.nCode, 0.0f, 0.0f);
        break;
    case zR_WindowMessageType::SysKeyDown:
        // Alt and F10 come only as system keys, so they skip the key map.
        if (message.nCode == ZR_VK_RETURN)
            OnAltEnter();
        else if (message.nCode == ZR_VK_MENU || message.nCode == ZR_VK_F10)
            SendInput(zR_Input_KeyDown, message.nCode, 0, 0.0f, 0.0f);
        break;
    case zR_WindowMessageType::PointerMove:
        SendInput(zR_Input_PointerMove, zR_PointerKey, 0, fX, fY);
        break;
    case zR_WindowMessageType::LeftButtonDown:
        SendInput(zR_Input_PointerDown, zR_PointerKey, 0, fX, fY);
        break;
    case zR_WindowMessageType::LeftButtonUp:
        SendInput(zR_Input_PointerUp, zR_PointerKey, 0, fX, fY);
        break;
    case zR_WindowMessageType::Wheel:
        SendInput(zR_Input_Wheel, 0, message.nCode, fCursorX, fCursorY);
        break;
    case zR_WindowMessageType::PointerLeave:
        SendInput(zR_Input_PointerLeave, 0, 0, fCursorX, fCursorY);
        if (Seams().pCursor)
            Seams().pCursor->SetOutside();
        break;
    case zR_WindowMessageType::OtherButton:
        // A click must not bring the desktop pointer back over the drawn cursor.
        if (Seams().pCursor && !Seams().pCursor->GetSystem())
            Seams().pCursor->HideSystemCursor();
        break;
    case zR_WindowMessageType::Activate:
        OnActivateMessage(message.nClientWidth);
        break;
    case zR_WindowMessageType::Deactivate:
        OnDeactivateMessage();
        break;
    case zR_WindowMessageType::SysKeyUp:
        break;
    }
}

void Zerova_Impl::OnActivateMessage(int32_t nClientWidth)
{
    // A minimised window reports no width: it is not active yet.
    if ((GetWidth() != 0 && GetWidth() != nClientWidth) || m_bActive)
        return;
    m_bActive = true;
    OnActivate();
    if (Seams().pSound)
        Seams().pSound->PauseAll(false);
}

void Zerova_Impl::OnDeactivateMessage()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    if (Seams().pSound)
        Seams().pSound->PauseAll(true);
    OnDeactivate();
}

void Zerova_Impl::OnAltEnter()
{
    const bool bSwitched = ChangeDisplayMode(!IsFullscreen());
    // Sent whether or not a draw listener vetoed the switch.
    if (zR_Mediator* pBus = zR_Mediator::GetInstance()) {
        zR_DataTable table;
        pBus->Send(Event_AltEnterToggled, &table);
    }
    if (bSwitched)
        RestoreDevice();
}
