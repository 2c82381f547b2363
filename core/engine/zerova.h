// The engine object: one per process. It knows the application and the four
// listener lists, builds each frame's update, draws the scene between the draw
// listeners and routes input through the input listeners to the scene. The
// platform part (window, device, main loop) is Zerova_Impl.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/application.h"
#include "core/engine/display_mode.h"
#include "core/engine/engine_seams.h"
#include "core/engine/frame_time.h"
#include "core/engine/input_event.h"
#include "core/engine/render_seam.h"
#include "core/engine/screen_mode.h"

class zR_Desktop;

class Zerova {
public:
    // The new engine becomes the singleton; the publisher and game names are
    // read from the configuration seam, when there is one.
    explicit Zerova(const zR_EngineSeams& seams = {});
    Zerova(const Zerova&) = delete;
    Zerova& operator=(const Zerova&) = delete;
    virtual ~Zerova();

    // Null outside the engine's lifetime.
    static Zerova* GetInstance();

    // False when the display could not be made: the engine must not run then.
    virtual bool Init(zR_Application* pApplication);
    virtual void Done();
    // Init, the main loop, Done. Answers Init's result.
    virtual bool Run(zR_Application* pApplication);
    virtual void Update(const zR_FrameTime& frameTime);
    virtual void Draw();
    virtual void HandleInput(zR_InputEvent& event);
    virtual int GetWidth();
    virtual int GetHeight();
    virtual void SetMaxFPS(float fFramesPerSecond);
    virtual float GetFPS();
    virtual float GetAverageFPS();
    virtual void SetFixedDT(float fSeconds);
    virtual void EnableMultitouch(bool bEnable);
    virtual bool AlwaysTrue();
    virtual std::string GetInterfaceOrientation();
    virtual std::string GetInterfaceParadigm();
    virtual void SetGamma(float fGamma);
    virtual float GetGamma();
    virtual void Quit();
    // Shows the window to the player: restored when minimised, raised above
    // the others. Nothing without a window.
    virtual void BringToFront();
    virtual zR_ScreenMode GetDesktopMode();
    virtual zR_ScreenMode GetMaxScreenMode();
    virtual void SetWallpaper(const std::string& sPath);
    virtual void SetScreensaver(const std::string& sPath);
    virtual std::string CopyFileToMyDocs(const std::string& sPath);
    virtual void OpenBrowser(const std::string& sUrl);
    // The platform's desktop layer; null for an engine without a platform.
    virtual zR_Desktop* GetDesktop();
    virtual bool CreateDisplay(const zR_DisplayMode& mode);
    virtual bool SetDisplayMode(const zR_DisplayMode& mode);
    virtual void RunMainLoop() = 0;
    virtual void CreateRender() = 0;
    virtual void OnReleaseRender() = 0;

    void SetApplication(zR_Application* pApplication);
    zR_Application* GetApplication() const { return m_pApplication; }

    void AddDrawListener(zR_DrawListener* pListener);
    void AddInputListener(zR_InputListener* pListener);
    void AddProcessListener(zR_ProcessListener* pListener);
    void RemoveDrawListener(zR_DrawListener* pListener);
    void RemoveInputListener(zR_InputListener* pListener);
    void RemoveProcessListener(zR_ProcessListener* pListener);
    void AddApplicationListener(zR_ApplicationListener* pListener);
    void RemoveApplicationListener(zR_ApplicationListener* pListener);

    // The switch between full screen and window, asked of the draw listeners.
    bool ChangeDisplayMode(bool bFullscreen);
    void OnActivate();
    void OnDeactivate();
    // After a device reset or an applied mode: everything re-creates its device textures.
    void RestoreDevice();

    void SetTestMode(bool bOn, float fFactor);
    bool IsTestMode() const { return m_bTestMode; }
    float GetTestFactor() const { return m_fTestFactor; }
    // Also names the save folder while this is the engine.
    void SetGameName(const std::string& sName);
    const std::string& GetGameName() const { return m_sGameName; }
    const std::string& GetPublisherName() const { return m_sPublisherName; }

    bool IsFullscreen() const { return m_bFullscreen; }
    float GetFramePeriod() const { return m_fFramePeriod; }
    // Null outside Init..Done.
    zR_Render* GetRender() const { return m_pRender ? m_pRender->AsRender() : nullptr; }
    zR_RenderSeam* GetRenderSeam() const { return m_pRender.get(); }
    // The subsystems the engine reaches; the bootstrap may fill them in late.
    zR_EngineSeams& Seams() { return m_seams; }

protected:
    void SetRenderSeam(std::unique_ptr<zR_RenderSeam> pRender) { m_pRender = std::move(pRender); }
    // Takes the mode as the current one and tells the draw listeners.
    void TakeDisplayMode(const zR_DisplayMode& mode);
    zR_DisplayMode GetCurrentMode() const;

private:
    void LoadStringFiles();

    static Zerova* s_pInstance;

    zR_EngineSeams m_seams;
    zR_Application* m_pApplication = nullptr;
    std::vector<zR_ApplicationListener*> m_vApplicationListeners;
    std::vector<zR_InputListener*> m_vInputListeners;
    std::vector<zR_DrawListener*> m_vDrawListeners;
    std::vector<zR_ProcessListener*> m_vProcessListeners;
    float m_fFramePeriod = 1.0f / 60.0f;
    float m_fFixedDt = -1.0f;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bFullscreen = false;
    float m_fGamma = 1.0f;
    std::string m_sPublisherName;
    std::string m_sGameName;
    std::unique_ptr<zR_RenderSeam> m_pRender;
    std::array<float, 60> m_afRawDt{};
    size_t m_nRawDtIndex = 0;
    bool m_bTestMode = false;
    float m_fTestFactor = 5.0f;
};
