/*
 * Runs the game behind the engine's callbacks: the constructor loads configuration and settings,
 * AfterInit builds the root and queues the first level, PostProcess swaps levels, and BeforeDone
 * saves and takes the tree down. A level change travels as a table in m_pPendingSwitch and waits
 * there until the old level has faded out. Display choices are held twice, as the player's wish
 * and as what the rules granted; the granted mode decides the root's scale, position and crop.
 * Configuration, settings and profiles are owned here but reached elsewhere through SetInstance
 * pointers, which are cleared before the objects are freed.
 */
#include "game/app/application.h"

#include <cmath>

#include "core/data/data_array.h"
#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "core/formats/string_table.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "core/res_hub.h"
#include "game/app/level.h"
#include "game/app/start_checks.h"
#include "game/kinds/game_kinds.h"
#include "game/script/game_script_api.h"
#include "game/state/game_config.h"
#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "platform/instance_channel.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "scene/cursor/cursor.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/sound/sound_hub.h"
#include "script/script_hub.h"

namespace {

// Set before Init runs, so code called from Init can already find the application; it is cleared
// again if Init throws.
zA_Application* g_pInstance = nullptr;

// Process-wide: the run time counted by PostProcess, the desktop aspect the
// root is scaled for (read once) and whether the portrait warning was shown.
float g_fRunTime = 0.0f;
// A flag of its own, because an aspect of 0 is a valid stored answer and cannot mean "not read
// yet".
bool g_bAspectRead = false;
float g_fDesktopAspect = 0.0f;
bool g_bPortraitWarned = false;

// Must stay above kActivateGrace: if counting stopped below 0.1, RestoreDisplayMode would ignore
// activations for the whole run.
constexpr float kRunTimeLimit = 0.5f;
constexpr float kSoundFade = 2.0f;
constexpr float kFrontLineInterval = 1.0f;

// Looks the hub and the cursor up on each call instead of keeping pointers, so settings can be
// loaded while neither exists; such a value is then dropped.
class SettingsOutput : public zA_SettingsOutput {
public:
    void SetCategoryVolume(const std::string& sCategory, float fVolume) override
    {
        if (zR_SoundHub* pHub = zR_SoundHub::GetInstance())
            pHub->SetCategoryVolume(sCategory, fVolume);
    }
    void SetSystemCursor(bool bSystem) override
    {
        if (zR_Cursor* pCursor = zR_Cursor::GetInstance())
            pCursor->SetSystem(bSystem);
    }
};

zR_ScreenMode DesktopSize()
{
    Zerova* pEngine = Zerova::GetInstance();
    return pEngine ? pEngine->GetDesktopMode() : zR_ScreenMode();
}

// Shared by CanStart and CheckRunningInstance so that both judge the same facts. NameGame must
// have run before, because the key is built from the engine's game name.
zA_StartCheck GatherStartCheck(zR_InstanceLock* pLock, zR_InstanceChannel* pChannel)
{
    zA_StartCheck check;
    check.pLock = pLock;
    check.pChannel = pChannel;
    // Publisher and game together: another publisher's game of the same
    // name is another game.
    if (Zerova* pEngine = Zerova::GetInstance())
        check.sGameName = zR_InstanceLock::GameKey(pEngine->GetPublisherName(), pEngine->GetGameName());
    if (zR_FileManager* pFiles = zR_FileManager::GetInstance()) {
        pFiles->GetFullPath("save", check.sLockFallbackFolder);
        // FindFile answers 0 for a file it found, hence the comparison.
        check.bConfigPresent = pFiles->FindFile("assets/config.json") == 0;
    }
    const zR_ScreenMode desktop = DesktopSize();
    check.desktop.nWidth = static_cast<int32_t>(desktop.width);
    check.desktop.nHeight = static_cast<int32_t>(desktop.height);
    return check;
}

// The engine's game is named after the save folder: the lock, the log and
// every save are found by it. Throws zR_Exception when the configuration
// names no save folder.
void NameGame(const zA_GameConfig& config)
{
    // Read before the engine is looked up, so a configuration without a save folder throws even
    // when there is no engine to name.
    const std::string sSaveFolder = config.GetSaveFolder();
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->SetGameName(sSaveFolder);
}

// Without a mediator the message is dropped, and a request's table comes back as it was.
void Send(const zR_MessageId& id, zR_DataTable* pTable)
{
    if (zR_Mediator* pBus = zR_Mediator::GetInstance())
        pBus->Send(id, pTable);
}

void SendEmpty(const zR_MessageId& id)
{
    // Receivers get an empty table rather than null. It lives on this stack frame, so a receiver
    // that needs it later has to copy it.
    zR_DataTable table;
    Send(id, &table);
}

} // namespace

zA_Application::zA_Application(int32_t nWidth, int32_t nHeight)
{
    InitializeListener();
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    g_pInstance = this;
    try {
        // A virtual call inside a constructor stays in this class: an Init overridden in a derived
        // class would not run here.
        Init();
    } catch (...) {
        // The destructor does not run when a constructor throws. Without this block the instance
        // pointers of the configuration and settings, the listener and g_pInstance would outlive
        // the object they refer to.
        ReleaseState();
        DestroyListener();
        g_pInstance = nullptr;
        throw;
    }
}

zA_Application::~zA_Application()
{
    // Does nothing after a normal BeforeDone, which has already cleared m_pRoot; it matters when
    // the engine stopped before reaching that call.
    DeleteRoot();
    if (m_pProfiles) {
        zA_Profiles::SetInstance(nullptr);
        m_pProfiles.reset();
    }
    ReleaseState();
    DestroyListener();
    // Cleared only if it still names this object, so a later application's pointer is left alone.
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

zA_Application* zA_Application::GetInstance()
{
    return g_pInstance;
}

void zA_Application::Init()
{
    m_pRoot = nullptr;
    m_pLevel = nullptr;
    m_pPendingSwitch.reset();
    m_bPause = false;
    m_bWidescreen = true;
    m_bWidescreenWish = true;
    m_bFullscreenWish = true;
    m_bForceFullscreen = false;
    m_bScreenshotPending = false;
    m_fSinceFrontLine = kFrontLineInterval;

    // The configuration is made and published first, since the naming of the game and the test
    // mode below read it.
    m_pGameConfig = std::make_unique<zA_GameConfig>();
    zA_GameConfig::SetInstance(m_pGameConfig.get());
    // Without a save folder nothing could be saved or logged: this throws.
    NameGame(*m_pGameConfig);
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->SetTestMode(m_pGameConfig->IsTestBot(), 5.0f);
    m_pSettingsOutput = std::make_unique<SettingsOutput>();
    m_pSettings = std::make_unique<zA_Settings>();
    zA_Settings::SetInstance(m_pSettings.get());
    // Handed over as a raw pointer before Load, so the output is in place while the values are
    // read. It has to outlive the settings.
    m_pSettings->SetOutput(m_pSettingsOutput.get());
    m_pSettings->Load();
    // Replaces the default wishes set above with the loaded choices.
    ReadWidescreenSetting();
}

void zA_Application::ReleaseState()
{
    // The settings go before their output because they hold a plain pointer to it; the
    // configuration, made first, goes last.
    if (m_pSettings) {
        zA_Settings::SetInstance(nullptr);
        m_pSettings.reset();
    }
    m_pSettingsOutput.reset();
    if (m_pGameConfig) {
        zA_GameConfig::SetInstance(nullptr);
        m_pGameConfig.reset();
    }
}

bool zA_Application::CanStart()
{
    // Stands in when no message box was set, so a failed check can still be reported. It lives for
    // this call only.
    zR_StderrMessageBox stderrBox;
    return zA_CheckStartConditions(GatherStartCheck(m_pLock, m_pChannel), m_pMessageBox ? *m_pMessageBox : stderrBox);
}

bool zA_Application::CheckRunningInstance(zR_InstanceLock& lock, zR_InstanceChannel* pChannel,
                                          zR_MessageBox& messageBox)
{
    // A temporary configuration supplies just the name and is gone after this statement. The
    // naming has to precede GatherStartCheck, which builds the lock's key from it.
    NameGame(zA_GameConfig());
    return zA_CheckRunningInstance(GatherStartCheck(&lock, pChannel), messageBox);
}

void zA_Application::AfterInit()
{
    LogPrintf("zA_Application::AfterInit m_bPause = %d", m_bPause ? 1 : 0);
    // Set directly instead of through SetPause: there is no root to switch yet, and no pause
    // messages should go out.
    m_bPause = false;
    // Kinds and script functions are registered before the start level is queued, so its module
    // can use them from the beginning.
    RegisterGameObjectKinds();
    if (zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance())
        RegisterGameScriptFunctions(*pScripts);
    if (!m_pSettings) {
        m_pSettings = std::make_unique<zA_Settings>();
        zA_Settings::SetInstance(m_pSettings.get());
        m_pSettings->SetOutput(m_pSettingsOutput.get());
        m_pSettings->Load();
    }
    m_pProfiles = std::make_unique<zA_Profiles>();
    zA_Profiles::SetInstance(m_pProfiles.get());

    // Owned through a plain pointer although it hangs in the object tree; DeleteRoot detaches it
    // and frees it.
    m_pRoot = new zR_Object();
    m_pRoot->SetName("za_application");
    if (zR_ObjectHub* pHub = zR_ObjectHub::GetInstance())
        pHub->AttachToOrigin(m_pRoot);
    // Placed for good: no script may free, move or rename what m_pRoot points at.
    m_pRoot->SetHeld(true);
    // Has to follow the creation of the root: without one the rules are worked out but nothing is
    // scaled or cropped.
    RefreshApplicationParams();
    ScheduleStartLevel();
}

void zA_Application::ScheduleStartLevel()
{
    // Uses the same "module" and "func" keys as a switch message, so the first level takes the
    // ordinary path. No level is running yet, so the next PostProcess starts it without waiting
    // for a fade.
    m_pPendingSwitch = std::make_unique<zR_DataTable>();
    m_pPendingSwitch->SetString("module", m_pGameConfig->GetStartModule());
    m_pPendingSwitch->SetString("func", m_pGameConfig->GetStartFunc());
}

void zA_Application::BeforeDone()
{
    // Announced first, while the level, root and profiles still exist for listeners that want to
    // act on it.
    SendEmpty(zA_Msg::Event_Application_Closing);
    SaveSettings();
    RemoveLevel();
    if (m_pRoot) {
        m_pRoot->DeleteChildren();
        m_pRoot->DetachFromParent();
    }
    // Saved a second time because deleting the level and the root's children may have changed
    // settings after the first save.
    SaveSettings();
    DeleteRoot();
    if (m_pProfiles) {
        zA_Profiles::SetInstance(nullptr);
        m_pProfiles.reset();
    }
}

void zA_Application::DeleteRoot()
{
    if (!m_pRoot)
        return;
    // Still in the tree when the engine never reached BeforeDone.
    if (m_pRoot->GetParent())
        m_pRoot->DetachFromParent();
    delete m_pRoot;
    m_pRoot = nullptr;
    // The level hangs under the root, so its pointer is dropped along with it. With both pointers
    // null, another call returns at the top.
    m_pLevel = nullptr;
}

void zA_Application::SetPause(bool bValue)
{
    LogPrintf("zA_Application::SetPause m_bPause = %d, bValue = %d", m_bPause ? 1 : 0, bValue ? 1 : 0);
    // Asking for the current state sends nothing, so losing focus while already paused does not
    // repeat the messages.
    if (bValue == m_bPause)
        return;
    // Changed before the messages go out, so a listener that calls IsPaused gets the new state.
    m_bPause = bValue;
    zR_DataTable pause;
    pause.SetInt("pause", m_bPause ? 1 : 0);
    Send(zA_Msg::Command_Pause, &pause);
    SendEmpty(m_bPause ? zA_Msg::Command_Pause_Show : zA_Msg::Command_Pause_Hide);
    // A paused game neither updates nor takes pointer input.
    if (m_pRoot) {
        m_pRoot->SetActive(!m_bPause);
        m_pRoot->SetInputEnabled(!m_bPause);
    }
}

void zA_Application::StartNewLevel(const std::string& sModule, const std::string& sTrigger)
{
    // The old level is freed before the new one is constructed. GetLevel answers null while the
    // new level's constructor runs, because m_pLevel is assigned only afterwards.
    RemoveLevel();
    m_pLevel = new zA_Level(sModule, sTrigger);
    if (m_pRoot) {
        // The level is held from its first line on; only its holder places it.
        m_pLevel->SetHeld(false);
        m_pRoot->Attach(m_pLevel);
        m_pLevel->SetHeld(true);
    }
    LogPrintf("zA_Application::StartNewLevel m_bPause = %d, sModuleName = %s, sTrigerName = %s", m_bPause ? 1 : 0,
              sModule.c_str(), sTrigger.c_str());
}

void zA_Application::RemoveLevel()
{
    if (m_pLevel) {
        zA_Level* pLevel = m_pLevel;
        // Cleared before the level is destroyed, so code called during the teardown finds no level
        // instead of a dying one.
        m_pLevel = nullptr;
        if (m_pRoot)
            m_pRoot->DetachByName(pLevel->GetName(), false);
        delete pLevel;
    }
    // Storage and sounds are cleared even when there was no level, which includes the start of the
    // first one.
    if (zR_ObjectHub* pHub = zR_ObjectHub::GetInstance()) {
        if (zR_Object* pStorage = pHub->GetStorage())
            pStorage->DeleteChildren();
    }
    if (zR_SoundHub* pSound = zR_SoundHub::GetInstance())
        pSound->StopAll(kSoundFade);
}

void zA_Application::SaveSettings()
{
    if (m_pSettings)
        m_pSettings->Save();
}

bool zA_Application::PreProcess(const zR_FrameTime&)
{
    return true;
}

void zA_Application::PostProcess(const zR_FrameTime& frameTime)
{
    // The limit is tested before adding, so the last step may pass it: from 0.49 a frame of 0.02
    // gives 0.51, and the time stays there.
    if (g_fRunTime < kRunTimeLimit)
        g_fRunTime += frameTime.dt;
    // Another start of this game asked for it: the player sees this one.
    // The line comes at most once a second, however often starts ask.
    if (m_fSinceFrontLine < kFrontLineInterval)
        m_fSinceFrontLine += frameTime.dt;
    if (m_pChannel && m_pChannel->TakeRequest()) {
        // Only the log line is held back. A request 0.3 s after the last line still raises the
        // window below, but writes nothing.
        if (m_fSinceFrontLine >= kFrontLineInterval) {
            m_fSinceFrontLine = 0.0f;
            LogPrintf("zA_Application: another start of the game brings this one to the front");
        }
        if (Zerova* pEngine = Zerova::GetInstance())
            pEngine->BringToFront();
    }
    if (!m_pPendingSwitch)
        return;
    // The request stays pending and is tested again next frame until the old level has faded out.
    if (m_pLevel && !m_pLevel->IsFadedOut())
        return;
    // Taken first: the new module's script may already ask for the next switch.
    const std::unique_ptr<zR_DataTable> pSwitch = std::move(m_pPendingSwitch);
    std::string sModule;
    std::string sTrigger;
    pSwitch->ReadString("module", sModule);
    pSwitch->ReadString("func", sTrigger);
    StartNewLevel(sModule, sTrigger);
}

float zA_Application::GetRunTime()
{
    return g_fRunTime;
}

void zA_Application::ResetProcessState()
{
    g_fRunTime = 0.0f;
    g_bAspectRead = false;
    g_fDesktopAspect = 0.0f;
    g_bPortraitWarned = false;
}

void zA_Application::PostDraw(zR_Render* pRender)
{
    if (!m_bScreenshotPending)
        return;
    // Cleared whether or not a level exists, so a request made between levels is dropped instead
    // of catching the next level.
    m_bScreenshotPending = false;
    if (m_pLevel)
        m_pLevel->SaveScreenshot(pRender);
}

void zA_Application::OnActivate()
{
    RestoreDisplayMode();
}

void zA_Application::OnDeactivate()
{
    SaveSettings();
    // Undone by RestoreDisplayMode when the window is activated again.
    SetPause(true);
}

void zA_Application::OnBackPressed()
{
    // Goes out with a null table, so handlers must test it before reading.
    Send(zA_Msg::Event_Android_BackPressed, nullptr);
}

// Display modes.

zR_DisplayMode zA_Application::GetStartDisplayMode()
{
    const bool bWish = m_pSettings ? m_pSettings->GetFullscreen() : true;
    const zR_DisplayMode mode = GetDisplayMode(bWish);
    // Comes after GetDisplayMode, which has just recorded the fullscreen wish stored here.
    StoreDisplayWishes();
    // Marks a window wish the rules turned into full screen. With a minimum height of 664, a 1024
    // x 600 desktop is too low for a window, so the flag is set.
    if (!bWish && mode.fullscreen)
        m_bForceFullscreen = true;
    return mode;
}

zR_DisplayMode zA_Application::GetDisplayMode(bool bFullscreen)
{
    // The engine asks with the mode someone chose: the settings' one, or the
    // player's toggle. That choice, not what the rules made of it, is what the
    // settings keep.
    m_bFullscreenWish = bFullscreen;
    return RuleDisplayMode(bFullscreen);
}

zR_DisplayMode zA_Application::RuleDisplayMode(bool bFullscreen)
{
    zR_DisplayMode mode;
    mode.fullscreen = bFullscreen;
    // Only a starting value: ApplyRules sets both width and height on every path.
    mode.height = static_cast<int32_t>(zA_Display::kLogicalHeight);
    if (zR_StringTable* pStrings = zR_StringTable::GetInstance())
        mode.title = pStrings->Format("window_title");
    // The rules start from the player's widescreen wish every time, so a
    // refusal is never taken for the wish.
    m_bWidescreen = m_bWidescreenWish;
    ApplyDisplayRules(mode);
    return mode;
}

void zA_Application::StoreDisplayWishes()
{
    if (!m_pSettings)
        return;
    // When the rules refuse widescreen, m_bWidescreen is false while the wish stays true. Storing
    // the wish lets a later start on a wider desktop grant it.
    m_pSettings->SetWidescreen(m_bWidescreenWish, true);
    m_pSettings->SetFullscreen(m_bFullscreenWish, true);
}

zR_DisplayMode zA_Application::PeekDisplayMode(bool bFullscreen) const
{
    zR_DisplayMode mode;
    mode.fullscreen = bFullscreen;
    mode.height = static_cast<int32_t>(zA_Display::kLogicalHeight);
    // Works on a local copy, so a refusal changes no member; the window title and the portrait
    // warning are left out as well.
    bool bWide = m_bWidescreenWish;
    ComputeDisplayMode(mode, bWide);
    return mode;
}

void zA_Application::ComputeDisplayMode(zR_DisplayMode& mode, bool& bWide) const
{
    // The fallbacks apply when there is no configuration. Both lie inside the ranges ApplyRules
    // clamps to, so they pass unchanged.
    const int32_t nMinWidth = m_pGameConfig ? m_pGameConfig->GetMinWidth() : 800;
    const int32_t nMinHeight = m_pGameConfig ? m_pGameConfig->GetMinHeight() : 664;
    const zR_ScreenMode desktop = DesktopSize();
    zA_Display::ApplyRules(mode, bWide, desktop.width, desktop.height, nMinWidth, nMinHeight);
}

void zA_Application::ApplyDisplayRules(zR_DisplayMode& mode)
{
    // Starts from the last outcome, not the wish, so a refusal would stick from call to call.
    // RuleDisplayMode resets m_bWidescreen first; any other caller has to do the same.
    bool bWide = m_bWidescreen;
    const zR_ScreenMode desktop = DesktopSize();
    if (desktop.height > desktop.width && !g_bPortraitWarned) {
        // Set before the box is shown, so display calls made while it is open cannot raise a
        // second one.
        g_bPortraitWarned = true;
        if (m_pMessageBox)
            m_pMessageBox->ShowError("Error", "Game may not display correctly in the current resolution settings");
    }
    ComputeDisplayMode(mode, bWide);
    m_nWidth = mode.width;
    m_nHeight = mode.height;
    m_bWidescreen = bWide;
}

zA_AppInfo zA_Application::GetApplicationInfo(bool bFullscreen)
{
    // Run first because it refreshes m_bWidescreen, which the scale below depends on. It leaves
    // the fullscreen wish alone.
    const zR_DisplayMode mode = RuleDisplayMode(bFullscreen);
    if (!g_bAspectRead) {
        g_bAspectRead = true;
        const zR_ScreenMode desktop = DesktopSize();
        // A desktop without a height has no aspect; the plain scale applies.
        g_fDesktopAspect = desktop.height > 0.0f ? desktop.width / desktop.height : 0.0f;
    }
    const zA_AppInfo info = zA_Display::GetAppInfo(mode, m_bWidescreen, g_fDesktopAspect);
    LogPrintf("GetApplicationInfo: Display mode: % dx % d, fullscreen = % d, widescreen = %d", mode.width,
              mode.height, mode.fullscreen ? 1 : 0, info.widescreen ? 1 : 0);
    LogPrintf("GetApplicationInfo: AppInfo: posx = % f posy = % f, scalex = % f, scaley = %f", info.posX, info.posY,
              info.scaleX, info.scaleY);
    return info;
}

void zA_Application::UpdateApplicationParams(bool bFullscreen)
{
    const zA_AppInfo info = GetApplicationInfo(bFullscreen);
    // The crop is in logical units, inside the root's own scale, so it depends on widescreen but
    // not on the window's size.
    const zR_Rect crop = zA_Display::CropRect(info.widescreen);
    if (m_pRoot) {
        m_pRoot->SetScale(info.scaleX, info.scaleY);
        m_pRoot->SetPosXY(info.posX, info.posY);
        m_pRoot->SetCropRectInit(true);
        m_pRoot->SetCropRect(crop);
    }
    LogPrintf("UpdateApplicationParams: CropRect: % f % f, width = % f, height = %f", crop.x, crop.y, crop.w,
              crop.h);
}

void zA_Application::RefreshApplicationParams()
{
    UpdateApplicationParams(m_pSettings ? m_pSettings->GetFullscreen() : true);
}

void zA_Application::ReadWidescreenSetting()
{
    if (m_pSettings)
        m_bWidescreen = m_pSettings->GetWidescreen();
    // Wish and outcome start out equal; the rules may later turn the outcome off without touching
    // the wish.
    m_bWidescreenWish = m_bWidescreen;
    m_bFullscreenWish = m_pSettings ? m_pSettings->GetFullscreen() : true;
}

void zA_Application::OnDisplayModeChanged(bool bFullscreen)
{
    // Must come first: the comparison below needs the widescreen outcome for the new mode.
    UpdateApplicationParams(bFullscreen);
    zR_DataTable toggles;
    if (m_pSettings) {
        // Compared before StoreDisplayWishes overwrites the settings, or the differences would be
        // lost. If the settings say windowed and the new mode is full screen, "togglefullscreen"
        // is true.
        toggles.SetBool("togglewidescreen", m_pSettings->GetWidescreen() != m_bWidescreen);
        toggles.SetBool("togglefullscreen", bFullscreen != m_pSettings->GetFullscreen());
    }
    StoreDisplayWishes();
    Send(zA_Msg::Event_Application_ToggleFullScreen, &toggles);
    SendEmpty(zA_Msg::Command_Interface_UpdateTextures);
}

void zA_Application::RestoreDisplayMode()
{
    // Returns before the pause is lifted too, so an activation this early changes nothing.
    if (g_fRunTime < kActivateGrace)
        return;
    const bool bWish = m_pSettings ? m_pSettings->GetFullscreen() : true;
    const zR_DisplayMode mode = GetDisplayMode(bWish);
    // The engine asks the application for the mode again and takes what it
    // is given as the wish: the wish goes, not the full screen it was forced to.
    Zerova* pEngine = Zerova::GetInstance();
    // Only a different size leads to a mode change, so returning to an unchanged window does not
    // rebuild it. The pause is lifted either way.
    if (pEngine && (pEngine->GetWidth() != mode.width || pEngine->GetHeight() != mode.height))
        pEngine->ChangeDisplayMode(bWish);
    SetPause(false);
}

void zA_Application::OnGetWidth(zR_DataTable* pTable)
{
    const bool bWide = m_pSettings ? m_pSettings->GetWidescreen() : m_bWidescreen;
    float fWidth = bWide ? zA_Display::kWideLogicalWidth : zA_Display::kLogicalWidth;
    const float fScaleX = m_pRoot ? m_pRoot->GetScaleX() : 1.0f;
    const float fScaled = fScaleX * fWidth;
    Zerova* pEngine = Zerova::GetInstance();
    const float fWindow = pEngine ? static_cast<float>(pEngine->GetWidth()) : fScaled;
    // Answers the logical width that fits the window. For example, a logical width of 1000 at
    // scale 0.5 needs 500 pixels; a 400 pixel window gives 400 / 0.5 = 800. Up to 2 pixels of
    // shortfall are put down to rounding, and a zero scale is kept out of the division.
    if (fWindow < fScaled && std::fabs(fScaled - fWindow) > 2.0f && fScaleX != 0.0f)
        fWidth = fWindow / fScaleX;
    pTable->SetFloat("width", fWidth);
}

// Messages.

void zA_Application::OnSwitchLevel(const zR_DataTable* pTable)
{
    if (m_pLevel)
        m_pLevel->StartFadeOut();
    // Copied because the sender's table may be gone by the time the fade ends. A newer request
    // replaces one still waiting.
    m_pPendingSwitch = std::make_unique<zR_DataTable>(pTable ? *pTable : zR_DataTable());
}

void zA_Application::OnGetMatrix(zR_DataTable* pTable)
{
    const zR_Matrix4 world = m_pRoot ? m_pRoot->GetWorldMatrix() : zR_Matrix4();
    // Sixteen floats row by row: the value at row 3, column 0 is entry 12.
    zR_DataArray* pMatrix = pTable->AddArray("matrix");
    for (int nRow = 0; nRow < 4; ++nRow) {
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            pMatrix->AddFloat(world.m[nRow][nColumn]);
    }
}

void zA_Application::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    // Requests are answered by writing into the sender's table, so those without one are skipped.
    if (HandlesMessage(id, zA_Msg::Command_Application_SwitchLevel))
        OnSwitchLevel(pTable);
    if ((HandlesMessage(id, zA_Msg::Request_Application_GetMatrix) ||
         HandlesMessage(id, ::Request_Application_GetMatrix)) &&
        pTable)
        OnGetMatrix(pTable);
    if (HandlesMessage(id, zA_Msg::Request_Application_IsForceFullscreen) && pTable)
        pTable->SetBool("result", m_bForceFullscreen);
    // Without a level there is no zoom view to answer for.
    if (HandlesMessage(id, zA_Msg::Request_Application_Scale) && pTable && m_pLevel) {
        float fScaleX = 1.0f;
        float fScaleY = 1.0f;
        m_pLevel->GetZoomScale(fScaleX, fScaleY);
        pTable->SetFloat("scale_x", fScaleX);
        pTable->SetFloat("scale_y", fScaleY);
    }
    // ReadBool writes the wish itself and tells whether the key was there. The outcome follows at
    // once, but the size is not worked out again here; the next run of the rules may still refuse
    // widescreen.
    if (HandlesMessage(id, zA_Msg::Command_Application_ChangeWidescreen) && pTable)
        if (pTable->ReadBool("widescreen", m_bWidescreenWish))
            m_bWidescreen = m_bWidescreenWish;
    if (HandlesMessage(id, zA_Msg::Request_Application_GetWidht) && pTable)
        OnGetWidth(pTable);
    // Only noted here, because the picture needs the renderer that PostDraw receives.
    if (HandlesMessage(id, zA_Msg::Event_Level_CheaterSaveScreenshot))
        m_bScreenshotPending = true;
    if (HandlesMessage(id, zA_Msg::Command_Application_CleanResource)) {
        if (zR_ResHub* pCache = zR_ResHub::GetInstance())
            pCache->ClearUsedRes(false);
    }
}
