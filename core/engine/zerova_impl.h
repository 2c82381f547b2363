// The engine on a platform: the window with its window procedure, the device
// and the main loop with its frame pacing, focus watch and device check.
#pragma once

#include <memory>

#include "core/engine/zerova.h"
#include "platform/platform.h"

class Zerova_Impl : public Zerova, public zR_WindowMessageSink {
public:
    explicit Zerova_Impl(zR_Platform& platform, const zR_EngineSeams& seams = {});
    ~Zerova_Impl() override;

    bool Init(zR_Application* pApplication) override;
    // The rate measured by the main loop every 250 ms.
    float GetFPS() override;
    void Quit() override;
    void BringToFront() override;
    bool CreateDisplay(const zR_DisplayMode& mode) override;
    bool SetDisplayMode(const zR_DisplayMode& mode) override;
    void RunMainLoop() override;
    void CreateRender() override;
    void OnReleaseRender() override;

    // The desktop services, on the platform's desktop layer.
    zR_ScreenMode GetDesktopMode() override;
    zR_ScreenMode GetMaxScreenMode() override;
    std::string GetInterfaceOrientation() override;
    std::string GetInterfaceParadigm() override;
    // The file or folder below "assets/" copied into Documents/<game name>;
    // the copy's path, or empty when the path is refused, the game has no
    // name or the copy failed.
    std::string CopyFileToMyDocs(const std::string& sPath) override;
    void SetWallpaper(const std::string& sPath) override;
    // Copies the screensaver's folder; nothing is registered or run.
    void SetScreensaver(const std::string& sPath) override;
    // Web pages only, opened with xdg-open.
    void OpenBrowser(const std::string& sUrl) override;
    zR_Desktop* GetDesktop() override;

    // The window procedure: window messages become input events, activation
    // changes and the Alt+Enter switch.
    void OnWindowMessage(const zR_WindowMessage& message) override;
    // The virtual keys the engine passes on; every other code gives 0.
    static int TranslateVirtualKey(int nCode);

protected:
    // Releases the renderer's device resources, resets the device for the
    // mode and lets the renderer make them again.
    virtual bool ResetDevice(const zR_DisplayMode& mode);

private:
    // Empties "save/logfile.txt" for this run; from then on lines go only there.
    void StartLogFile();
    // The clock in milliseconds, to the microsecond.
    double NowMs();
    double FramePeriodMs() const;
    // Waits for the deadline and reads the clock into dNow. False when the
    // wait was cut short so that messages are drained again.
    bool WaitForFrame(double& dNow);
    void AdvanceDeadline(double dNow);
    void WatchFocus();
    void MeasureFrameRate(double dNow);
    // False when this frame must not be drawn.
    bool CheckDevice();
    void SendInput(int32_t nType, int32_t nKey, int32_t nValue, float fX, float fY);
    void OnActivateMessage(int32_t nClientWidth);
    void OnDeactivateMessage();
    void OnAltEnter();

    zR_Platform& m_platform;
    zR_Clock& m_clock;
    // The engine's own cursor, when the seams gave a factory and no cursor.
    std::unique_ptr<zR_CursorSeam> m_pCursor;
    std::unique_ptr<zR_Window> m_pWindow;
    std::unique_ptr<zR_Device> m_pDevice;

    double m_dLastFrameTime = 0.0;
    // When the next frame may start, in milliseconds of the clock.
    double m_dDeadline = 0.0;
    int m_nFrameCount = 0;
    float m_fMeasuredFps = 0.0f;
    double m_dLastMeasureTime = 0.0;
    bool m_bMeasured = false;
    double m_dRunTime = 0.0;
    bool m_bFocus = true;
    bool m_bActive = false;
    bool m_bLogStarted = false;
};
