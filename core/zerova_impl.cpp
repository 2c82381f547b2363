/*
 * Runs the engine on a platform window and graphics device. CreateDisplay makes the window and
 * then the device, and CreateRender needs that device to build the renderer. RunMainLoop then
 * paces frames by the platform clock, updates the engine, sound and cursor, and draws when the
 * device is usable. A mode change and a device that asks for a reset both go through ResetDevice,
 * which shuts the renderer down around the reset.
 */
#include "core/zerova_impl.h"

#include <algorithm>

#include "core/log.h"

namespace {

// The wait sleeps until this close to the deadline and spins the rest: sleeps
// overshoot by a millisecond or so, spinning does not.
constexpr double kSpinMs = 2.0;
// A frame period set absurdly long must not stop the loop from draining messages.
constexpr double kMaxSleepMs = 100.0;

constexpr double kMeasurePeriodMs = 250.0;
constexpr double kFocusWatchStartMs = 250.0;
// Past this run time only the window's own activation messages notice a loss of focus.
constexpr double kFocusWatchEndMs = 2000.0;

} // namespace

Zerova_Impl::Zerova_Impl(zR_Platform& platform, const zR_EngineSeams& seams)
    : Zerova(seams), m_platform(platform), m_clock(platform.GetClock())
{
}

Zerova_Impl::~Zerova_Impl()
{
    // The renderer holds device resources: it goes before the device does.
    SetRenderSeam(nullptr);
    // The device was created for the window, so it is released first.
    m_pDevice.reset();
    m_pWindow.reset();
}

bool Zerova_Impl::Init(zR_Application* pApplication)
{
    const bool bInit = Zerova::Init(pApplication);
    // Taken after the base initialisation, so the time that took does not count towards the first
    // frame.
    m_dLastFrameTime = static_cast<double>(m_clock.GetMilliseconds());
    return bInit;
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

bool Zerova_Impl::CreateDisplay(const zR_DisplayMode& mode)
{
    // What already exists is kept, so a call repeated after the device failed reuses the window
    // and tries only the device again.
    if (!m_pWindow)
        m_pWindow = m_platform.CreateAppWindow(mode.fullscreen, mode.width, mode.height, mode.title);
    if (!m_pWindow)
        return false;
    if (!m_pDevice)
        m_pDevice = m_platform.CreateDevice(*m_pWindow, mode.fullscreen, mode.width, mode.height);
    if (!m_pDevice)
        return false;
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
    // Direct3D refuses a reset while resources in the default pool are still held, so the renderer
    // lets go first. It is initialised again, at the new size, only after a successful reset.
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
        // Messages are pumped on each pass, waiting ones included, so the window stays responsive
        // between frames. A false result is what ends the loop.
        if (!m_pWindow->PumpMessages())
            return;

        const double dNow = static_cast<double>(m_clock.GetMilliseconds());
        const float fElapsed = static_cast<float>((dNow - m_dLastFrameTime) / 1000.0);
        m_fLastElapsed = fElapsed;
        // The frame period is in seconds. m_dLastFrameTime stays unchanged while waiting, so
        // elapsed time keeps growing until the frame is due.
        if (GetFramePeriod() > fElapsed) {
            WaitForFrame(dNow);
            continue;
        }

        WatchFocus();
        MeasureFrameRate(dNow);

        // Caps the step after a stall: with a period of 0.02 and 0.5 seconds elapsed, fDt is 0.06
        // while the frame time still carries the real 0.5.
        const float fDt = std::min(fElapsed, 3.0f * GetFramePeriod());
        const zR_FrameTime frameTime(fDt, fElapsed, static_cast<float>(dNow / 1000.0));
        m_dLastFrameTime = dNow;

        Update(frameTime);
        if (Seams().pSound)
            Seams().pSound->Update(frameTime);
        if (Seams().pCursor)
            Seams().pCursor->Update(frameTime);

        // Updates have already run, so the engine keeps advancing while a lost device stops only
        // the drawing.
        if (!GetRenderSeam() || !CheckDevice())
            continue;
        Draw();
        m_pDevice->Present();
    }
}

void Zerova_Impl::WaitForFrame(double dNow)
{
    // With a 20 ms period and 8 ms gone, 12 ms remain and the sleep is 10 ms. At less than 3 ms
    // remaining it returns at once and the main loop spins.
    const double dRemaining = static_cast<double>(GetFramePeriod()) * 1000.0 - (dNow - m_dLastFrameTime);
    const double dSleep = std::min(dRemaining - kSpinMs, kMaxSleepMs);
    if (dSleep >= 1.0)
        m_clock.Sleep(static_cast<uint32_t>(dSleep));
}

void Zerova_Impl::WatchFocus()
{
    // Loss of focus is polled only in this span of run time, while the branch below looks for its
    // return at any later time. m_bActive is tested separately so that sound and the callbacks
    // change only on a real switch.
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
    // 16 frames in 256 ms give 62.5 frames per second.
    m_fMeasuredFps = static_cast<float>(m_nFrameCount * 1000.0 / dSince);
    m_nFrameCount = 0;
    // Run time advances only here, in steps of more than 250 ms after the first, which counts as
    // exactly 250. WatchFocus therefore sees a coarse clock.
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
