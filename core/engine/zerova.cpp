/*
 * Carries the platform-independent half of the engine: start and end, the frame's update and
 * drawing, input routing and display mode changes, over four lists of raw listener pointers. Init
 * brings up the display, the renderer and the application in that order; Done tells the
 * application listeners before it takes the renderer down. Between the two, the platform's loop
 * calls Update and Draw, and window messages arrive through HandleInput. Drawing and input share
 * one pattern in which a listener may veto the engine's own step. The save folder names, log
 * writer and diagnostics sink are process-wide and follow the current singleton.
 */
#include "core/engine/zerova.h"

#include <algorithm>
#include <numeric>

#include "core/data/data_number.h"
#include "core/files/data_provider_save.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "platform/diagnostics.h"

Zerova* Zerova::s_pInstance = nullptr;

namespace {

template <class T>
bool IsIn(const std::vector<T*>& vList, const T* pItem)
{
    return std::find(vList.begin(), vList.end(), pItem) != vList.end();
}

// Takes out one entry only: a listener added twice stays in the list once. An item that is not
// listed changes nothing.
template <class T>
void RemoveFirst(std::vector<T*>& vList, const T* pItem)
{
    auto it = std::find(vList.begin(), vList.end(), pItem);
    if (it != vList.end())
        vList.erase(it);
}

// Any listener call may add or remove listeners, so a pass walks a copy and
// skips entries that have left the live list meanwhile.
template <class T, class F>
void ForEachLive(const std::vector<T*>& vLive, F call)
{
    // vLive is the member list itself, so a removal made by one call is noticed before the next. A
    // listener added during the pass is not in the copy and is first called in the next pass.
    const std::vector<T*> vSnapshot = vLive;
    for (T* pListener : vSnapshot) {
        if (IsIn(vLive, pListener))
            call(pListener);
    }
}

// The log file's writer: one line appended to "save/logfile.txt" (mode 0),
// which writes nothing without a file manager or save folder.
bool AppendLogLine(std::string_view line)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return false;
    std::vector<std::uint8_t> vBytes(line.begin(), line.end());
    vBytes.push_back('\n');
    return pFiles->WriteFile("save/logfile.txt", vBytes, zR_FileMode_Plain, true);
}

// Asks the listeners until the first false, runs the engine's own step when
// nobody vetoed it, then tells every asked listener.
template <class T, class Ask, class Step, class Tell>
void RunVetoPass(const std::vector<T*>& vLive, Ask ask, Step step, Tell tell)
{
    std::vector<T*> vAsked;
    bool bOk = true;
    ForEachLive(vLive, [&](T* p) {
        // ForEachLive has no early exit, so after a veto the remaining entries are only stepped
        // over.
        if (!bOk)
            return;
        // Noted before the asking, so the listener that vetoes is told as well. With A, B and C
        // listed and a veto from B, the step is skipped, A and B are told, and C hears nothing.
        vAsked.push_back(p);
        bOk = ask(p);
    });
    if (bOk)
        step();
    // A listener that left the list during the pass may already be destroyed.
    for (T* pListener : vAsked) {
        if (IsIn(vLive, pListener))
            tell(pListener);
    }
}

} // namespace

Zerova::Zerova(const zR_EngineSeams& seams) : m_seams(seams)
{
    s_pInstance = this;
    const auto read = [this](const char* szPath, const char* szDefault) {
        return m_seams.pConfig ? m_seams.pConfig->GetString(szPath, szDefault) : std::string(szDefault);
    };
    m_sPublisherName = read("Zerova.publisherName", "Hollisk");
    m_sGameName = read("Zerova.gameName", "Game");
    zR_DataProviderSave::SetFolderNames(m_sPublisherName, m_sGameName);
    SetLogFileWriter(AppendLogLine);
    // A string_view need not end in a null character, so its length goes along as the precision,
    // which the format expects as an int.
    SetDiagnosticsSink(
        [](std::string_view line) { LogPrintf("%.*s", static_cast<int>(line.size()), line.data()); });
}

Zerova::~Zerova()
{
    // Under Zerova_Impl the renderer is already gone here, because that destructor has to drop it
    // ahead of the device.
    m_pRender.reset();
    if (m_seams.pFontLibrary)
        m_seams.pFontLibrary->ReleaseFontLibrary();
    // A newer engine may have become the singleton meanwhile; the process-wide settings are then
    // its own and must stay.
    if (s_pInstance == this) {
        s_pInstance = nullptr;
        // Without an engine nothing names the save folder or writes the log
        // file, and the platform's errors go to stderr again.
        zR_DataProviderSave::SetFolderNames(std::string(), std::string());
        SetLogFileWriter(nullptr);
        SetDiagnosticsSink(nullptr);
    }
}

void Zerova::SetGameName(const std::string& sName)
{
    m_sGameName = sName;
    // An engine that is no longer the singleton only remembers the name, so it cannot redirect the
    // current engine's save folder.
    if (s_pInstance == this)
        zR_DataProviderSave::SetFolderNames(m_sPublisherName, m_sGameName);
}

Zerova* Zerova::GetInstance()
{
    return s_pInstance;
}

void Zerova::LoadStringFiles()
{
    if (!m_seams.pConfig || !m_seams.pStrings)
        return;
    std::vector<std::string> vNames;
    if (!m_seams.pConfig->GetStringArray("Zerova.strings", vNames))
        return;
    for (const std::string& sName : vNames)
        m_seams.pStrings->Load(sName);
}

// A null application falls back on the one set earlier with SetApplication. With neither, only the
// string files are loaded and the answer is still true, without a display or renderer.
bool Zerova::Init(zR_Application* pApplication)
{
    if (!pApplication)
        pApplication = m_pApplication;
    LoadStringFiles();
    if (!pApplication)
        return true;

    const zR_DisplayMode mode = pApplication->GetStartDisplayMode();
    // A renderer without a device would fail on every frame: stop instead.
    if (!CreateDisplay(mode)) {
        LogPrintf("Error: Zerova::Init: could not create the display (%d x %d), the engine does not run",
                  mode.width, mode.height);
        return false;
    }
    // Needs the display first: Zerova_Impl makes the renderer on the device and sizes it with the
    // width and height that CreateDisplay stored.
    CreateRender();
    // Comes before the AfterInit pass, so the application is in the list and receives that call
    // too.
    SetApplication(pApplication);
    ForEachLive(m_vApplicationListeners, [](zR_ApplicationListener* p) { p->AfterInit(); });
    return true;
}

void Zerova::Done()
{
    // The renderer still exists during this pass, so listeners can let go of what they hold from
    // it.
    ForEachLive(m_vApplicationListeners, [](zR_ApplicationListener* p) { p->BeforeDone(); });
    if (m_pRender) {
        OnReleaseRender();
        m_pRender.reset();
    }
}

bool Zerova::Run(zR_Application* pApplication)
{
    const bool bInit = Init(pApplication);
    if (bInit)
        RunMainLoop();
    // Also runs after a failed Init, so BeforeDone can reach a listener that never had AfterInit.
    Done();
    return bInit;
}

void Zerova::Update(const zR_FrameTime& frameTime)
{
    zR_FrameTime time = frameTime;
    // Zero or a negative value, such as the initial -1, leaves the measured times in place.
    if (m_fFixedDt > 0.0f) {
        time.dt = m_fFixedDt;
        time.rawDt = m_fFixedDt;
    }
    // Applied on top of the fixed step: a fixed 0.02 s with factor 5 gives dt and rawDt of 0.1 s.
    // The time field is left as it came.
    if (m_bTestMode) {
        time.dt *= m_fTestFactor;
        time.rawDt *= m_fTestFactor;
    }
    m_afRawDt[m_nRawDtIndex] = time.rawDt;
    // The index runs from 0 to 59 and wraps, so each update overwrites the oldest of the last 60
    // steps.
    m_nRawDtIndex = (m_nRawDtIndex + 1) % m_afRawDt.size();

    const std::vector<zR_ProcessListener*> vSnapshot = m_vProcessListeners;
    bool bOk = true;
    for (zR_ProcessListener* pListener : vSnapshot) {
        if (!bOk)
            break;
        if (IsIn(m_vProcessListeners, pListener))
            bOk = pListener->PreProcess(time);
    }
    for (zR_ProcessListener* pListener : vSnapshot) {
        if (IsIn(m_vProcessListeners, pListener))
            pListener->PostProcess(time);
    }
    if (!bOk)
        return;

    if (m_seams.pScene) {
        // The scene hears where the pointer is every frame, so that enter and
        // leave follow objects that move under a still pointer.
        const float fX = m_seams.pCursor ? static_cast<float>(m_seams.pCursor->GetX()) : 0.0f;
        const float fY = m_seams.pCursor ? static_cast<float>(m_seams.pCursor->GetY()) : 0.0f;
        // Goes straight to the scene, not through HandleInput, so input listeners do not see this
        // move and the cursor is not set again. Without a cursor the point is (0, 0).
        zR_InputEvent move(zR_Input_PointerMove, zR_PointerKey, 0, fX, fY);
        m_seams.pScene->HandleInput(move);
    }
    // The queued calls run ahead of the scene update, so what they change already counts in this
    // frame.
    if (m_seams.pScripts)
        m_seams.pScripts->RunQueuedCalls();
    if (m_seams.pScene)
        m_seams.pScene->UpdateScene(time);
}

void Zerova::Draw()
{
    if (!m_pRender)
        return;
    zR_Render* pRender = m_pRender->AsRender();
    m_pRender->BeginFrame();
    m_pRender->BeginDraw();

    // A veto leaves out the scene only; the frame that was begun above is still ended below.
    RunVetoPass(
        m_vDrawListeners, [&](zR_DrawListener* p) { return p->PreDraw(pRender); },
        [&] {
            if (m_seams.pScene)
                m_seams.pScene->DrawScene(pRender);
        },
        [&](zR_DrawListener* p) { p->PostDraw(pRender); });

    m_pRender->EndDraw();
    m_pRender->EndFrame();
}

void Zerova::HandleInput(zR_InputEvent& event)
{
    // Wheel and leave events are left out: Zerova_Impl fills their position from the cursor
    // itself, so there is nothing new to store. The cursor moves before the listeners are asked,
    // and so it moves even when one of them vetoes the event.
    const bool bPointer = event.type == zR_Input_PointerDown || event.type == zR_Input_PointerUp ||
                          event.type == zR_Input_PointerMove;
    // Positions may come from scripts: a NaN or a huge value must not reach an
    // undefined float-to-int conversion.
    if (bPointer && m_seams.pCursor)
        m_seams.pCursor->SetPosition(zR_DataNumber::ToInt32(event.x), zR_DataNumber::ToInt32(event.y));

    // All share the one event object, so a change made in PreInput reaches the later listeners and
    // the scene.
    RunVetoPass(
        m_vInputListeners, [&](zR_InputListener* p) { return p->PreInput(event); },
        [&] {
            if (m_seams.pScene)
                m_seams.pScene->HandleInput(event);
        },
        [&](zR_InputListener* p) { p->PostInput(event); });
}

int Zerova::GetWidth()
{
    return m_nWidth;
}

int Zerova::GetHeight()
{
    return m_nHeight;
}

// Stores the period in seconds: 50 frames per second give 0.02, from which Zerova_Impl sets
// deadlines 20 ms apart and caps dt at 0.06 s.
void Zerova::SetMaxFPS(float fFramesPerSecond)
{
    m_fFramePeriod = 1.0f / fFramesPerSecond;
}

// Answers the target rate here; Zerova_Impl overrides it with the measured one.
float Zerova::GetFPS()
{
    return 1.0f / m_fFramePeriod;
}

// Works on the steps as Update stored them, after the fixed step and test factor. Sixty entries of
// 0.02 s sum to 1.2 s, which gives 50.
float Zerova::GetAverageFPS()
{
    const float fSum = std::accumulate(m_afRawDt.begin(), m_afRawDt.end(), 0.0f);
    return static_cast<float>(m_afRawDt.size()) / fSum;
}

void Zerova::SetFixedDT(float fSeconds)
{
    m_fFixedDt = fSeconds;
}

void Zerova::EnableMultitouch(bool) {}

bool Zerova::AlwaysTrue()
{
    return true;
}

std::string Zerova::GetInterfaceOrientation()
{
    return "undefined";
}

std::string Zerova::GetInterfaceParadigm()
{
    return "undefined";
}

void Zerova::SetGamma(float fGamma)
{
    m_fGamma = fGamma;
}

float Zerova::GetGamma()
{
    return m_fGamma;
}

void Zerova::Quit() {}

void Zerova::BringToFront() {}

zR_Desktop* Zerova::GetDesktop()
{
    return nullptr;
}

zR_ScreenMode Zerova::GetDesktopMode()
{
    return {};
}

zR_ScreenMode Zerova::GetMaxScreenMode()
{
    return {};
}

void Zerova::SetWallpaper(const std::string&) {}

void Zerova::SetScreensaver(const std::string&) {}

std::string Zerova::CopyFileToMyDocs(const std::string&)
{
    return {};
}

void Zerova::OpenBrowser(const std::string&) {}

bool Zerova::CreateDisplay(const zR_DisplayMode& mode)
{
    TakeDisplayMode(mode);
    return true;
}

// Zerova_Impl calls this as the last step of its override, after the window and device have been
// changed.
bool Zerova::SetDisplayMode(const zR_DisplayMode& mode)
{
    TakeDisplayMode(mode);
    return true;
}

void Zerova::TakeDisplayMode(const zR_DisplayMode& mode)
{
    // Stored before the listeners are told, so the size and full screen getters already answer the
    // new mode inside OnDisplayModeSet.
    m_bFullscreen = mode.fullscreen;
    m_nWidth = mode.width;
    m_nHeight = mode.height;
    ForEachLive(m_vDrawListeners, [&](zR_DrawListener* p) { p->OnDisplayModeSet(mode); });
}

// The title is not kept and has its default here; the device reset that uses this mode needs only
// the other three fields.
zR_DisplayMode Zerova::GetCurrentMode() const
{
    zR_DisplayMode mode;
    mode.fullscreen = m_bFullscreen;
    mode.width = m_nWidth;
    mode.height = m_nHeight;
    return mode;
}

void Zerova::SetApplication(zR_Application* pApplication)
{
    // Setting the same application again must not enter it into the lists twice.
    if (pApplication == m_pApplication)
        return;
    if (m_pApplication) {
        // The list type is spelled out because the application pointer and the list's element type
        // differ, and deduction would fail.
        RemoveFirst<zR_ApplicationListener>(m_vApplicationListeners, m_pApplication);
        RemoveFirst<zR_DrawListener>(m_vDrawListeners, m_pApplication);
        RemoveFirst<zR_InputListener>(m_vInputListeners, m_pApplication);
        RemoveFirst<zR_ProcessListener>(m_vProcessListeners, m_pApplication);
    }
    m_pApplication = pApplication;
    if (m_pApplication) {
        // The application joins at the end, so listeners added earlier are called before it.
        m_vApplicationListeners.push_back(m_pApplication);
        m_vDrawListeners.push_back(m_pApplication);
        m_vInputListeners.push_back(m_pApplication);
        m_vProcessListeners.push_back(m_pApplication);
    }
}

// The list does not own the pointer and checks neither null nor duplicates. Pass a valid listener
// and remove it before it is destroyed; one added twice is called twice in a pass and needs two
// removals.
void Zerova::AddDrawListener(zR_DrawListener* pListener)
{
    m_vDrawListeners.push_back(pListener);
}

void Zerova::AddInputListener(zR_InputListener* pListener)
{
    m_vInputListeners.push_back(pListener);
}

void Zerova::AddProcessListener(zR_ProcessListener* pListener)
{
    m_vProcessListeners.push_back(pListener);
}

void Zerova::RemoveDrawListener(zR_DrawListener* pListener)
{
    RemoveFirst(m_vDrawListeners, pListener);
}

void Zerova::RemoveInputListener(zR_InputListener* pListener)
{
    RemoveFirst(m_vInputListeners, pListener);
}

void Zerova::RemoveProcessListener(zR_ProcessListener* pListener)
{
    RemoveFirst(m_vProcessListeners, pListener);
}

void Zerova::AddApplicationListener(zR_ApplicationListener* pListener)
{
    m_vApplicationListeners.push_back(pListener);
}

void Zerova::RemoveApplicationListener(zR_ApplicationListener* pListener)
{
    RemoveFirst(m_vApplicationListeners, pListener);
}

bool Zerova::ChangeDisplayMode(bool bFullscreen)
{
    // Without an application there is nobody to ask for the new mode.
    if (!m_pApplication)
        return false;

    // Unlike RunVetoPass, this leaves the vetoing listener out of the later call. If A agrees to
    // full screen and B vetoes, the mode stays, A gets OnDisplayModeChanged(false) and B gets
    // nothing.
    std::vector<zR_DrawListener*> vAgreed;
    bool bVeto = false;
    ForEachLive(m_vDrawListeners, [&](zR_DrawListener* p) {
        if (bVeto)
            return;
        if (p->CanChangeDisplayMode(bFullscreen))
            vAgreed.push_back(p);
        else
            bVeto = true;
    });
    bool bResult = false;
    if (!bVeto)
        bResult = SetDisplayMode(m_pApplication->GetDisplayMode(bFullscreen));
    for (zR_DrawListener* pListener : vAgreed) {
        // Passes the state in force now, not the requested one: after a veto it is the old state,
        // and otherwise it comes from the mode the application chose.
        if (IsIn(m_vDrawListeners, pListener))
            pListener->OnDisplayModeChanged(m_bFullscreen);
    }
    return bResult;
}

void Zerova::OnActivate()
{
    // Listeners hear of the focus before the event travels; OnDeactivate mirrors this order. A
    // veto in PreInput can keep the event from the scene, but not these calls from the listeners.
    ForEachLive(m_vInputListeners, [](zR_InputListener* p) { p->OnActivate(); });
    zR_InputEvent event(zR_Input_Activate, 0, 0, 0.0f, 0.0f);
    HandleInput(event);
}

void Zerova::OnDeactivate()
{
    zR_InputEvent event(zR_Input_Deactivate, 0, 0, 0.0f, 0.0f);
    HandleInput(event);
    ForEachLive(m_vInputListeners, [](zR_InputListener* p) { p->OnDeactivate(); });
    // Comes last, so resources that the scene or the listeners let go of while losing the focus
    // can be dropped too.
    if (m_seams.pResources)
        m_seams.pResources->ClearUsedRes(false);
}

void Zerova::RestoreDevice()
{
    if (m_seams.pScene)
        m_seams.pScene->UpdateSceneTextures();
    ForEachLive(m_vDrawListeners, [](zR_DrawListener* p) { p->UpdateTextures(); });
}

void Zerova::SetTestMode(bool bOn, float fFactor)
{
    m_bTestMode = bOn;
    m_fTestFactor = fFactor;
}
