// Stand-ins for the platform and the subsystems around the engine: every call
// they get goes into one shared journal, so tests read the order of a frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/application.h"
#include "core/engine/engine_seams.h"
#include "core/engine/zerova_impl.h"
#include "platform/platform.h"

// Named apart so that other suites in the same program may have fakes of their own.
namespace engine_fakes {

using Journal = std::vector<std::string>;

// Reads answer the current time and then step it on by a microsecond, so a
// spinning wait always ends; sleeps move the time to their end. A script of
// readings in milliseconds overrides both. Now() is in whole milliseconds.
class FakeClock : public zR_Clock {
public:
    uint64_t GetMicroseconds() override
    {
        // A scripted reading becomes the current time and is returned without the step, so the
        // same value can be scripted twice. When the script runs out, readings go on from its last
        // value: Script({5, 7}) gives 5000, 7000, 7000, 7001.
        if (!m_dqScript.empty()) {
            m_nNowUs = m_dqScript.front() * 1000u;
            m_dqScript.pop_front();
            return m_nNowUs;
        }
        // The time from before the step is returned, so the first reading after SetNow(20) is
        // exactly 20000.
        const uint64_t nNow = m_nNowUs;
        m_nNowUs += m_nStepUs;
        return nNow;
    }
    void SleepUntil(uint64_t nMicroseconds) override
    {
        // Noted before the time moves and also for a deadline already past, so a test can compare
        // when a wait began with how long it was meant to last.
        m_vSleeps.push_back({m_nNowUs, nMicroseconds});
        // A past deadline must not turn the time back, yet the overshoot still counts: at 1000,
        // SleepUntil(500) with an overshoot of 200 ends at 1200.
        if (nMicroseconds > m_nNowUs)
            m_nNowUs = nMicroseconds;
        m_nNowUs += m_nOvershootUs;
    }

    // Leaves a script in place, so scripted readings still come first and set the time over this
    // one.
    void SetNow(uint64_t nNowMs) { m_nNowUs = nNowMs * 1000u; }
    uint64_t Now() const { return m_nNowUs / 1000u; }
    uint64_t NowUs() const { return m_nNowUs; }
    // Replaces whatever is left of an earlier script. Nothing compares the readings, so they may
    // also stand still or go backwards.
    void Script(std::initializer_list<uint64_t> readingsMs) { m_dqScript.assign(readingsMs); }

    struct Sleep {
        uint64_t nFromUs;
        uint64_t nUntilUs;
    };
    std::vector<Sleep> m_vSleeps;
    // With 0 the time moves only by sleeps, SetNow and a script, so a loop that just polls the
    // clock would not end.
    uint64_t m_nStepUs = 1;
    // How late every sleep wakes up.
    uint64_t m_nOvershootUs = 0;

private:
    // Ten seconds, so Now() starts at 10000 and times listed for foreground changes are to be
    // measured from there. A change listed at 0 is in force from the first question.
    uint64_t m_nNowUs = 10000000;
    std::deque<uint64_t> m_dqScript;
};

// Holds references to a journal and a clock it does not own; both must outlive the window.
class FakeWindow : public zR_Window {
public:
    FakeWindow(Journal& journal, const FakeClock& clock) : m_journal(journal), m_clock(clock) {}

    bool PumpMessages() override
    {
        ++m_nPumps;
        // The pump answers true until Close() has been called, and false from then on; nothing
        // opens the window again.
        return !m_bClosed;
    }
    bool IsForeground() override
    {
        // Asks the clock through Now(), which does not step it, so this question leaves the time
        // alone. The last entry whose time has come wins: with {10005, false} and {10010, true}
        // the answer is false at 10007 and true from 10010 on. The loop runs to the end, so an
        // entry out of order would override a later time.
        bool bForeground = m_bForegroundAtStart;
        for (const auto& change : m_vForegroundChanges) {
            if (m_clock.Now() >= change.first)
                bForeground = change.second;
        }
        return bForeground;
    }
    void ApplyMode(bool bFullscreen, int32_t nWidth, int32_t nHeight) override
    {
        // The flag is written as 0 or 1, as in "window mode 1 1366x768"; expected lines must use
        // the same form.
        m_journal.push_back("window mode " + std::to_string(bFullscreen) + " " + std::to_string(nWidth) + "x" +
                            std::to_string(nHeight));
    }
    void Close() override { m_bClosed = true; }

    bool m_bForegroundAtStart = true;
    // (from this time on, foreground or not), in time order.
    std::vector<std::pair<uint64_t, bool>> m_vForegroundChanges;
    // Counted, not journalled, so expected journals need no line for a pump.
    int m_nPumps = 0;

private:
    Journal& m_journal;
    const FakeClock& m_clock;
    bool m_bClosed = false;
};

class FakeDevice : public zR_Device {
public:
    explicit FakeDevice(Journal& journal) : m_journal(journal) {}

    zR_DeviceState TestCooperativeLevel() override
    {
        // Each call uses up one scripted state. An empty script means a healthy device, so a test
        // lists just the troubled frames.
        if (m_dqStates.empty())
            return zR_DeviceState::Ok;
        const zR_DeviceState state = m_dqStates.front();
        m_dqStates.pop_front();
        return state;
    }
    bool Reset(bool bFullscreen, int32_t nWidth, int32_t nHeight) override
    {
        // Written before the result is picked, so a failed reset leaves the same line as a
        // successful one.
        m_journal.push_back("device reset " + std::to_string(bFullscreen) + " " + std::to_string(nWidth) + "x" +
                            std::to_string(nHeight));
        // A reset succeeds unless the script says otherwise; {false, true} fails once, then works
        // from there on.
        bool bOk = true;
        if (!m_dqResetResults.empty()) {
            bOk = m_dqResetResults.front();
            m_dqResetResults.pop_front();
        }
        return bOk;
    }
    void Present() override { m_journal.push_back("present"); }

    std::deque<zR_DeviceState> m_dqStates;
    std::deque<bool> m_dqResetResults;

private:
    Journal& m_journal;
};

class FakePlatform : public zR_Platform {
public:
    zR_Clock& GetClock() override { return m_clock; }
    std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                               const std::string& sTitle) override
    {
        // The request is journalled before the failure switch is looked at, so a test can see that
        // a window was asked for even when none was made.
        m_journal.push_back("create window " + std::to_string(bFullscreen) + " " + std::to_string(nWidth) + "x" +
                            std::to_string(nHeight) + " '" + sTitle + "'");
        if (m_bFailWindow)
            return nullptr;
        auto pWindow = std::make_unique<FakeWindow>(m_journal, m_clock);
        // The plain pointer is taken before ownership goes to the caller, so tests can still reach
        // the window. It is valid only while the caller keeps the window.
        m_pWindow = pWindow.get();
        // The settings are copied, so a change made on the platform after this point does not
        // reach this window; use m_pWindow for that.
        m_pWindow->m_bForegroundAtStart = m_bForegroundAtStart;
        m_pWindow->m_vForegroundChanges = m_vForegroundChanges;
        return pWindow;
    }
    std::unique_ptr<zR_Device> CreateDevice(zR_Window&, bool, int32_t, int32_t) override
    {
        // The size and the flag are left out of this line; the window's line carries them.
        m_journal.push_back("create device");
        if (m_bFailDevice)
            return nullptr;
        auto pDevice = std::make_unique<FakeDevice>(m_journal);
        m_pDevice = pDevice.get();
        // The scripts are copied, not used up, so a second device would start from the full lists
        // again.
        m_pDevice->m_dqStates = m_dqDeviceStates;
        m_pDevice->m_dqResetResults = m_dqResetResults;
        return pDevice;
    }

    // The window, the device and the other fakes keep references to this very journal, so the
    // platform must outlive them and stay at its address.
    Journal m_journal;
    FakeClock m_clock;
    // Makes CreateAppWindow return null, with m_pWindow left as it was.
    bool m_bFailWindow = false;
    bool m_bFailDevice = false;
    // Handed to the window and the device when they are made.
    bool m_bForegroundAtStart = true;
    std::vector<std::pair<uint64_t, bool>> m_vForegroundChanges;
    std::deque<zR_DeviceState> m_dqDeviceStates;
    std::deque<bool> m_dqResetResults;
    // Borrowed pointers, null until the first window and device are made; nothing clears them when
    // the owner lets those go.
    FakeWindow* m_pWindow = nullptr;
    FakeDevice* m_pDevice = nullptr;
};

class FakeRender : public zR_RenderSeam {
public:
    explicit FakeRender(Journal& journal) : m_journal(journal) {}

    // The result is just a token to hand around. This object is no zR_Render, so nothing may be
    // called through the pointer; the draw callbacks of these fakes ignore it.
    zR_Render* AsRender() override { return reinterpret_cast<zR_Render*>(this); }
    void Init(float fWidth, float fHeight) override
    {
        // Sizes are cut to whole numbers to keep std::to_string from writing decimals: 1024.0f
        // gives "1024", not "1024.000000".
        m_journal.push_back("render init " + std::to_string(static_cast<int>(fWidth)) + "x" +
                            std::to_string(static_cast<int>(fHeight)));
    }
    void Shutdown() override { m_journal.push_back("render shutdown"); }
    void BeginFrame() override { m_journal.push_back("begin frame"); }
    void BeginDraw() override { m_journal.push_back("begin draw"); }
    void EndDraw() override { m_journal.push_back("end draw"); }
    void EndFrame() override { m_journal.push_back("end frame"); }

private:
    Journal& m_journal;
};

class FakeRenderFactory : public zR_RenderFactorySeam {
public:
    explicit FakeRenderFactory(Journal& journal) : m_journal(journal) {}
    // Every call makes a new renderer on the same journal, so a renderer made again after a
    // shutdown shows as a second "make render".
    std::unique_ptr<zR_RenderSeam> MakeRender(zR_Device&) override
    {
        m_journal.push_back("make render");
        return std::make_unique<FakeRender>(m_journal);
    }

private:
    Journal& m_journal;
};

class FakeScene : public zR_SceneHubSeam {
public:
    explicit FakeScene(Journal& journal) : m_journal(journal) {}

    void HandleInput(zR_InputEvent& event) override
    {
        // A copy is kept because the event comes by reference and may be changed later; the test
        // sees it as it was on arrival.
        m_vEvents.push_back(event);
        m_journal.push_back("scene input " + std::to_string(event.type));
    }
    void UpdateScene(const zR_FrameTime& frameTime) override
    {
        // The journal line holds no times; they are kept here, in the order of the "scene update"
        // lines.
        m_vUpdates.push_back(frameTime);
        m_journal.push_back("scene update");
    }
    void DrawScene(zR_Render*) override { m_journal.push_back("scene draw"); }
    void UpdateSceneTextures() override { m_journal.push_back("scene textures"); }

    std::vector<zR_InputEvent> m_vEvents;
    std::vector<zR_FrameTime> m_vUpdates;

private:
    Journal& m_journal;
};

class FakeScripts : public zR_ScriptQueueSeam {
public:
    explicit FakeScripts(Journal& journal) : m_journal(journal) {}
    void RunQueuedCalls() override { m_journal.push_back("scripts"); }

private:
    Journal& m_journal;
};

class FakeSound : public zR_SoundHubSeam {
public:
    explicit FakeSound(Journal& journal) : m_journal(journal) {}
    void StartOutput(std::unique_ptr<zR_AudioOutput> pOutput) override
    {
        // Takes ownership, so the output lives until another one replaces it or this fake goes.
        m_pOutput = std::move(pOutput);
        m_journal.push_back("start sound output");
    }
    void PauseAll(bool bPause) override { m_journal.push_back(bPause ? "pause sounds" : "resume sounds"); }
    // Kept out of the journal, so the order of sound updates among the other calls cannot be read
    // from it; m_vUpdates holds their times.
    void Update(const zR_FrameTime& frameTime) override { m_vUpdates.push_back(frameTime); }

    std::vector<zR_FrameTime> m_vUpdates;
    std::unique_ptr<zR_AudioOutput> m_pOutput;

private:
    Journal& m_journal;
};

// Has no journal: it keeps the last position and counts the calls, so tests check its state and
// not its place in the frame.
class FakeCursor : public zR_CursorSeam {
public:
    void SetPosition(int nX, int nY) override
    {
        m_nX = nX;
        m_nY = nY;
    }
    int GetX() const override { return m_nX; }
    int GetY() const override { return m_nY; }
    void Update(const zR_FrameTime&) override { ++m_nUpdates; }
    bool GetSystem() const override { return m_bSystem; }
    // Counts the call but leaves m_bSystem alone, so GetSystem() goes on answering what the test
    // has set.
    void HideSystemCursor() override { ++m_nHides; }
    // Stays set until a test clears it; a later SetPosition does not.
    void SetOutside() override { m_bOutside = true; }

    bool m_bSystem = false;
    bool m_bOutside = false;
    int m_nHides = 0;
    int m_nX = 0;
    int m_nY = 0;
    int m_nUpdates = 0;
};

class FakeResources : public zR_ResourceCacheSeam {
public:
    explicit FakeResources(Journal& journal) : m_journal(journal) {}
    void ClearUsedRes(bool bAll) override { m_journal.push_back(bAll ? "clear all res" : "clear used res"); }

private:
    Journal& m_journal;
};

// One listener of every kind, named, whose veto answers can be set.
class JournalListener : public zR_DrawListener, public zR_InputListener, public zR_ProcessListener {
public:
    // The name starts each line, as in "first pre draw", so several listeners on one journal show
    // the order they are called in.
    JournalListener(Journal& journal, std::string sName) : m_journal(journal), m_sName(std::move(sName)) {}

    bool PreProcess(const zR_FrameTime& frameTime) override
    {
        // Times are taken from PreProcess alone; PostProcess leaves only its line.
        m_vTimes.push_back(frameTime);
        Note("pre process");
        return m_bAnswer;
    }
    void PostProcess(const zR_FrameTime&) override { Note("post process"); }
    bool PreDraw(zR_Render*) override
    {
        Note("pre draw");
        return m_bAnswer;
    }
    void PostDraw(zR_Render*) override { Note("post draw"); }
    void UpdateTextures() override { Note("textures"); }
    bool CanChangeDisplayMode(bool bFullscreen) override
    {
        Note("can change " + std::to_string(bFullscreen));
        return m_bAnswer;
    }
    void OnDisplayModeChanged(bool bFullscreen) override { Note("changed " + std::to_string(bFullscreen)); }
    void OnDisplayModeSet(const zR_DisplayMode& mode) override
    {
        Note("mode set " + std::to_string(mode.fullscreen) + " " + std::to_string(mode.width) + "x" +
             std::to_string(mode.height));
    }
    bool PreInput(zR_InputEvent& event) override
    {
        Note("pre input " + std::to_string(event.type));
        return m_bAnswer;
    }
    void PostInput(zR_InputEvent& event) override { Note("post input " + std::to_string(event.type)); }
    void OnActivate() override { Note("activate"); }
    void OnDeactivate() override { Note("deactivate"); }

    // One answer serves PreProcess, PreDraw, CanChangeDisplayMode and PreInput. To veto just one
    // of them, a test has to change it between the calls.
    bool m_bAnswer = true;
    std::vector<zR_FrameTime> m_vTimes;

private:
    void Note(const std::string& sWhat) { m_journal.push_back(m_sName + " " + sWhat); }

    Journal& m_journal;
    std::string m_sName;
};

// Every seam wired to a fake; the engine is made on the fake platform.
struct EngineRig {
    // Members are built in the order they are declared, so platform, and the journal in it, exists
    // before the other fakes bind to it.
    EngineRig()
        : render(platform.m_journal), scene(platform.m_journal), scripts(platform.m_journal),
          sound(platform.m_journal), resources(platform.m_journal)
    {
    }

    // Hands out plain pointers into the rig, so the rig must outlive an engine made with them.
    // Seams not named here, such as pConfig, keep their defaults.
    zR_EngineSeams Seams()
    {
        zR_EngineSeams seams;
        seams.pScene = &scene;
        seams.pScripts = &scripts;
        seams.pSound = &sound;
        seams.pCursor = &cursor;
        seams.pResources = &resources;
        seams.pRenderFactory = &render;
        return seams;
    }

    Journal& journal() { return platform.m_journal; }

    // Must stay the first member: the fakes below refer to its journal, and being first it is also
    // destroyed last.
    FakePlatform platform;
    FakeRenderFactory render;
    FakeScene scene;
    FakeScripts scripts;
    FakeSound sound;
    FakeCursor cursor;
    FakeResources resources;
};

// An application that notes its callbacks; its display modes can be set.
class JournalApplication : public zR_Application {
public:
    JournalApplication(Journal& journal, std::string sName) : m_journal(journal), m_sName(std::move(sName)) {}

    void AfterInit() override { Note("after init"); }
    void BeforeDone() override { Note("before done"); }
    bool PreProcess(const zR_FrameTime&) override
    {
        Note("pre process");
        return true;
    }
    void PostProcess(const zR_FrameTime& frameTime) override
    {
        // The line is written before the hook runs, so whatever the hook causes comes after it in
        // the journal.
        Note("post process");
        // Calling an empty std::function throws, so an unset hook is skipped.
        if (onPostProcess)
            onPostProcess(frameTime);
    }
    bool PreDraw(zR_Render*) override
    {
        Note("pre draw");
        return true;
    }
    bool PreInput(zR_InputEvent& event) override
    {
        Note("pre input " + std::to_string(event.type));
        return true;
    }
    zR_DisplayMode GetStartDisplayMode() override
    {
        Note("start mode");
        return m_startMode;
    }
    zR_DisplayMode GetDisplayMode(bool bFullscreen) override
    {
        Note("mode for " + std::to_string(bFullscreen));
        // The size comes from m_switchMode for both directions, while the flag follows the
        // request: GetDisplayMode(true) gives 1366x768 in fullscreen although m_switchMode is
        // windowed.
        zR_DisplayMode mode = m_switchMode;
        mode.fullscreen = bFullscreen;
        return mode;
    }

    // The start and switch sizes differ on purpose of the journal: 1024 or 1366 in a line tells
    // which of the two modes was used.
    zR_DisplayMode m_startMode = MakeMode(false, 1024, 768);
    zR_DisplayMode m_switchMode = MakeMode(false, 1366, 768);
    // Lets a test act from inside the running loop, once for each PostProcess call.
    std::function<void(const zR_FrameTime&)> onPostProcess;

    static zR_DisplayMode MakeMode(bool bFullscreen, int32_t nWidth, int32_t nHeight)
    {
        // Fields other than these three keep the defaults of zR_DisplayMode.
        zR_DisplayMode mode;
        mode.fullscreen = bFullscreen;
        mode.width = nWidth;
        mode.height = nHeight;
        return mode;
    }

private:
    void Note(const std::string& sWhat) { m_journal.push_back(m_sName + " " + sWhat); }

    Journal& m_journal;
    std::string m_sName;
};

} // namespace engine_fakes
