// The game's application object: what the entry point hands to the engine's
// Run. It owns the root "za_application" under "zr_origin", the current level
// and the next level asked for, the game configuration reader, the player's
// settings and profiles; it chooses the display mode, places the root for it
// and pauses the game while the window has no focus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/engine/application.h"
#include "core/messages/listener_base.h"
#include "game/app/display_rules.h"

class zA_GameConfig;
class zA_Level;
class zA_Profiles;
class zA_Settings;
class zA_SettingsOutput;
class zR_DataTable;
class zR_InstanceChannel;
class zR_InstanceLock;
class zR_MessageBox;
class zR_Object;

class zA_Application : public zR_Application, public zR_ListenerBase {
public:
    // Run time in which an activation is ignored: the window's own first
    // activation must not change the mode the engine has just set.
    static constexpr float kActivateGrace = 0.1f;

    // Reads the game configuration, names the save folder and loads the
    // settings. Throws zR_Exception when the configuration names no save
    // folder; nothing it made is left behind then.
    zA_Application(int32_t nWidth, int32_t nHeight);
    ~zA_Application() override;
    zA_Application(const zA_Application&) = delete;
    zA_Application& operator=(const zA_Application&) = delete;

    // Null outside the application's lifetime.
    static zA_Application* GetInstance();

    virtual void Init();

    // Where the start checks and the display warnings show their boxes, and
    // the lock that keeps a second game of this player from starting. Both
    // must outlive the application; without a box nothing is shown.
    void SetMessageBox(zR_MessageBox* pMessageBox) { m_pMessageBox = pMessageBox; }
    void SetInstanceLock(zR_InstanceLock* pLock) { m_pLock = pLock; }
    // Where a second start asks this game to the front; polled every frame.
    void SetInstanceChannel(zR_InstanceChannel* pChannel) { m_pChannel = pChannel; }
    // The start checks in order; the entry point runs the engine only on true.
    bool CanStart();
    // Their first check, before any application exists: its Init loads the
    // settings, which a second start must leave to the running game. Names
    // the engine's game after the save folder as Init does; throws
    // zR_Exception as Init does when the configuration names none.
    static bool CheckRunningInstance(zR_InstanceLock& lock, zR_InstanceChannel* pChannel,
                                     zR_MessageBox& messageBox);

    // zR_Application
    void AfterInit() override;
    void BeforeDone() override;
    zR_DisplayMode GetStartDisplayMode() override;
    zR_DisplayMode GetDisplayMode(bool bFullscreen) override;
    void PostDraw(zR_Render* pRender) override;
    void OnDisplayModeChanged(bool bFullscreen) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnBackPressed() override;
    bool PreProcess(const zR_FrameTime& frameTime) override;
    void PostProcess(const zR_FrameTime& frameTime) override;
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;

    void SetPause(bool bValue);
    void StartNewLevel(const std::string& sModule, const std::string& sTrigger);
    void RemoveLevel();
    void SaveSettings();

    // The display rules for the mode (its fullscreen flag is the wish); the
    // application keeps the size and whether the mode is widescreen.
    void ApplyDisplayRules(zR_DisplayMode& mode);
    // The mode GetDisplayMode would answer, taking nothing of it as the
    // application's own: for scripts that only ask.
    zR_DisplayMode PeekDisplayMode(bool bFullscreen) const;
    zA_AppInfo GetApplicationInfo(bool bFullscreen);
    // Scales, places and crops the root for the mode.
    void UpdateApplicationParams(bool bFullscreen);
    void RefreshApplicationParams();
    void ReadWidescreenSetting();
    // On activation: the settings' mode again, and the game goes on.
    void RestoreDisplayMode();

    // For the game's script functions and the level: the running level (null
    // between levels), whether a switch waits for its fade, the root and the
    // outcome of the display rules.
    zA_Level* GetLevel() const { return m_pLevel; }
    bool IsSwitchPending() const { return m_pPendingSwitch != nullptr; }
    zR_Object* GetRoot() const { return m_pRoot; }
    bool IsPaused() const { return m_bPause; }
    bool IsWidescreen() const { return m_bWidescreen; }
    bool IsForceFullscreen() const { return m_bForceFullscreen; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    // Seconds of frame time, counted up to 0.5 s and then kept.
    static float GetRunTime();
    // The run time, the desktop aspect read once and the portrait warning
    // shown once belong to the process; tests start them again.
    static void ResetProcessState();

private:
    void ScheduleStartLevel();
    // The display rules for the mode, with the widescreen wish in and out.
    void ComputeDisplayMode(zR_DisplayMode& mode, bool& bWide) const;
    // GetDisplayMode without taking the mode for a wish.
    zR_DisplayMode RuleDisplayMode(bool bFullscreen);
    void StoreDisplayWishes();
    void OnSwitchLevel(const zR_DataTable* pTable);
    void OnGetMatrix(zR_DataTable* pTable);
    void OnGetWidth(zR_DataTable* pTable);
    void DeleteRoot();
    // Deletes what Init made, in reverse.
    void ReleaseState();

    zR_Object* m_pRoot = nullptr;
    zA_Level* m_pLevel = nullptr;
    std::unique_ptr<zR_DataTable> m_pPendingSwitch;
    bool m_bPause = false;
    bool m_bWidescreen = true;
    bool m_bForceFullscreen = false;
    bool m_bScreenshotPending = false;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;

    // The player's own choices: the widescreen and the mode last asked for.
    // What the rules forced or refused is only the outcome (m_bWidescreen,
    // the engine's mode) and never reaches the settings.
    bool m_bWidescreenWish = true;
    bool m_bFullscreenWish = true;

    std::unique_ptr<zA_GameConfig> m_pGameConfig;
    std::unique_ptr<zA_Settings> m_pSettings;
    std::unique_ptr<zA_Profiles> m_pProfiles;
    // Volumes go to the sound hub, the cursor choice to the engine's cursor.
    std::unique_ptr<zA_SettingsOutput> m_pSettingsOutput;
    zR_MessageBox* m_pMessageBox = nullptr;
    zR_InstanceLock* m_pLock = nullptr;
    zR_InstanceChannel* m_pChannel = nullptr;
    // Frame time since the last "brings this one to the front" line, counted
    // up to the interval between two; the first request is logged at once.
    float m_fSinceFrontLine = 0.0f;
};
