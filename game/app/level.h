// One scene of the game: a module with its start trigger, framed by a zoom
// view that holds the module's content, the interface, the cheat highlight
// and a loading screen that covers the scene while the level starts and
// while it ends. The application replaces a level once it is faded out.
#pragma once

#include <string>

#include "core/messages/listener_base.h"
#include "game/app/object_handle.h"
#include "scene/objects/object.h"

class zA_CheatHighlight;
class zA_Interface;
class zA_ZoomView;
class zR_Render;

class zA_Level : public zR_Object, public zR_ListenerBase {
public:
    enum LoadingState : int {
        kLoadingShown = 0,   // the loading screen covers the scene
        kLoadingFadeOut = 1, // it fades out over the starting level
        kRunning = 2,        // parked; the level takes input
        kLoadingFadeIn = 3,  // the level ends under it
        kFadedOut = 4,       // covered, ready to be replaced
    };

    static constexpr float kFadeSeconds = 0.4f;
    static constexpr const char* kLoadingModule = "assets/shared/interface/int_loading";
    static constexpr const char* kLoadingObject = "int_loading";

    // Loads the module (its script runs now) and queues the trigger, which
    // runs in the same frame's queued script calls.
    zA_Level(const std::string& sModule, const std::string& sTrigger);
    // Saves the current profile unless the level was still loading.
    ~zA_Level() override;

    void UpdateTextures(bool bRecursive) override;
    void Init() override;
    void Process(const zR_FrameTime& frameTime) override;
    // Takes every event: what no object of the level took ends here.
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override;
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;

    void StartFadeOut() { SetLoadingState(kLoadingFadeIn); }
    bool IsFadedOut() const { return m_nLoadingState == kFadedOut; }
    bool IsLoading() const { return m_nLoadingState == kLoadingShown || m_nLoadingState == kLoadingFadeOut; }
    // Whether a fade runs now (the start's or the end's): for the scripts.
    bool IsFading() const { return m_nLoadingState != kRunning; }
    int GetLoadingState() const { return m_nLoadingState; }
    float GetFade() const { return m_fFade; }
    void GetZoomScale(float& fScaleX, float& fScaleY) const;
    // Each null once a script deleted it; the loading screen also when the
    // loading module has no "int_loading".
    zA_ZoomView* GetZoomView() const { return m_zoomView.Get(); }
    zA_Interface* GetInterface() const { return m_interface.Get(); }
    zA_CheatHighlight* GetCheatHighlight() const { return m_highlight.Get(); }
    zR_Object* GetLoadingScreen() const { return m_loading.Get(); }
    const std::string& GetTrigger() const { return m_sTrigger; }

    // The cheat aid's screenshot, after the frame's scene was drawn.
    void SaveScreenshot(zR_Render* pRender);

    // Process-wide: whether a starting level may show its loading screen, and
    // whether the first level of the run is still starting.
    static bool GetShowLoading();
    static void SetShowLoading(bool bShow);
    static bool IsFirstLoading();
    // Both flags as at program start, for tests.
    static void ResetProcessFlags();

private:
    void SetZoomEnabled(bool bEnabled);
    void SetLoadingState(int nState);
    void SetLoadingAlpha(float fAlpha);
    void AttachLoading(zR_Object* pParent);
    void OnTryApplyObj(zR_DataTable* pTable);
    void OnKeyDown(int nKey);

    // Children (the loading screen is parked under "zr_storage" while the
    // level runs), but scripts can delete any object.
    zA_ObjectHandle<zA_ZoomView> m_zoomView;
    zA_ObjectHandle<zR_Object> m_loading;
    zA_ObjectHandle<zA_Interface> m_interface;
    zA_ObjectHandle<zA_CheatHighlight> m_highlight;
    int m_nLoadingState = kLoadingShown;
    float m_fFade = 1.0f;
    std::string m_sTrigger;
};
