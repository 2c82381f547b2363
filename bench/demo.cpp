// Frame times and peak memory of a whole game playing itself, started as the
// program starts it (RunGame on the SDL platform) with ZEROVA_AUTOPLAY=1, so
// the game's scripts drive it and quit.
//
// The game folder (the one holding "assets") is the argument; without one it
// is the build's demo game once it has been made, else tools/minimal_game.
// The run uses SDL's offscreen video driver and dummy audio driver, and a
// temporary folder for the saves (XDG_DATA_HOME), the instance lock
// (XDG_RUNTIME_DIR) and the documents folder (HOME, XDG_CONFIG_HOME): the
// player's own saves and files are never touched. Programs the game asks
// the desktop to start (a browser, the wallpaper setter) are only recorded.
//
// Prints the frames, the median, 99th-percentile and worst frame time (one
// frame's start to the next's, the wait for the frame deadline included), the
// same for the busy part of a frame (from the update's start to the end of
// the scene's draw calls, without the device's flush and present), the run
// time from the engine's start to its end and the peak resident memory.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/game_main.h"
#include "bench/engine_bench_support.h"
#include "core/engine/draw_listener.h"
#include "core/engine/process_listener.h"
#include "core/engine/zerova.h"
#include "platform/instance_lock.h"
#include "platform/recording/recording_desktop.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/sandbox_platform_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The SDL platform with a desktop that starts no program; its display modes
// are the real desktop's, so the display rules choose as they would.
class BenchPlatform : public SandboxPlatform {
public:
    explicit BenchPlatform(zR_SdlPlatform& sdl) : SandboxPlatform(sdl), m_sdl(sdl)
    {
        m_desktop.SetDesktopMode(sdl.GetDesktop().GetDesktopMode());
        m_desktop.SetScreenModes(sdl.GetDesktop().GetScreenModes());
    }
    zR_Desktop& GetDesktop() override { return m_desktop; }
    zR_MessageBox& GetMessageBox() override { return m_sdl.GetMessageBox(); }
    std::unique_ptr<zR_AudioOutput> CreateAudioOutput() override { return m_sdl.CreateAudioOutput(); }
    zR_SystemCursor& GetSystemCursor() override { return m_sdl.GetSystemCursor(); }

private:
    zR_SdlPlatform& m_sdl;
    zR_RecordingDesktop m_desktop;
};

// Times every frame of the run. Its process listener is the engine's first,
// so a frame starts before the game's own update; its draw listener joins
// on the first frame, behind the application's, so a frame's busy part ends
// after everything the game draws.
class FrameMeter : public zR_ProcessListener, public zR_DrawListener {
public:
    explicit FrameMeter(Zerova& engine) : m_engine(engine) { m_engine.AddProcessListener(this); }
    ~FrameMeter() override
    {
        if (Zerova* pEngine = Zerova::GetInstance()) {
            pEngine->RemoveProcessListener(this);
            pEngine->RemoveDrawListener(this);
        }
    }
    FrameMeter(const FrameMeter&) = delete;
    FrameMeter& operator=(const FrameMeter&) = delete;

    bool PreProcess(const zR_FrameTime&) override
    {
        const Clock::time_point now = Clock::now();
        if (m_nFrames == 0)
            m_engine.AddDrawListener(this);
        else
            m_vFrameMs.push_back(MsBetween(m_frameStart, now));
        m_frameStart = now;
        m_bDrawn = false;
        ++m_nFrames;
        return true;
    }
    void PostProcess(const zR_FrameTime&) override {}
    void PostDraw(zR_Render*) override
    {
        if (m_bDrawn)
            return;
        m_bDrawn = true;
        m_vBusyMs.push_back(MsBetween(m_frameStart, Clock::now()));
    }

    int m_nFrames = 0;
    std::vector<double> m_vFrameMs;
    std::vector<double> m_vBusyMs;

private:
    Zerova& m_engine;
    Clock::time_point m_frameStart;
    bool m_bDrawn = false;
};

// The folders the game's run writes to, removed afterwards.
class RunFolders {
public:
    RunFolders()
    {
        std::string sPattern = (fs::temp_directory_path() / "zerova_bench_demo_XXXXXX").string();
        if (!mkdtemp(sPattern.data()))
            return;
        m_root = sPattern;
        for (const char* szName : {"data", "runtime", "home", "config"})
            fs::create_directories(m_root / szName);
        chmod((m_root / "runtime").c_str(), 0700);
    }
    ~RunFolders()
    {
        if (m_root.empty())
            return;
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    bool IsReady() const { return !m_root.empty(); }
    fs::path Get(const char* szName) const { return m_root / szName; }

private:
    fs::path m_root;
};

fs::path DefaultGameFolder()
{
    const fs::path demo(ZEROVA_BENCH_DEMO_ROOT);
    std::error_code error;
    if (fs::is_regular_file(demo / "assets" / "config.json", error))
        return demo;
    return fs::path(ZEROVA_BENCH_MINIMAL_GAME);
}

// The counts of lines in the run's log, and of those naming an error.
struct LogCounts {
    int nLines = 0;
    int nErrors = 0;
    bool bFound = false;
};

LogCounts CountLog(const fs::path& dataFolder)
{
    LogCounts counts;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != "logfile.txt")
            continue;
        counts.bFound = true;
        std::ifstream in(it->path());
        std::string sLine;
        while (std::getline(in, sLine)) {
            ++counts.nLines;
            if (sLine.find("Error") != std::string::npos)
                ++counts.nErrors;
        }
    }
    return counts;
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string sOne;
    in >> sOne;
    return sOne.empty() ? std::string("unknown") : sOne;
}

void PrintTimes(const char* szName, const std::vector<double>& vMs)
{
    double dWorst = 0.0;
    for (double dMs : vMs)
        dWorst = std::max(dWorst, dMs);
    std::printf("%-12s median %7.2f ms   p99 %7.2f ms   worst %8.2f ms\n", szName, Percentile(vMs, 0.5),
                Percentile(vMs, 0.99), dWorst);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [GAME_FOLDER]\n", argv[0]);
        return 2;
    }
    std::error_code error;
    const fs::path game = fs::absolute(argc > 1 ? fs::path(argv[1]) : DefaultGameFolder(), error);
    if (error || !fs::is_regular_file(game / "assets" / "config.json", error)) {
        std::fprintf(stderr, "bench_demo: %s has no assets/config.json\n", game.c_str());
        return 2;
    }
    RunFolders folders;
    if (!folders.IsReady()) {
        std::fprintf(stderr, "bench_demo: could not make a temporary folder\n");
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ZEROVA_AUTOPLAY", "1", 1);
    setenv("XDG_DATA_HOME", folders.Get("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folders.Get("runtime").c_str(), 1);
    setenv("HOME", folders.Get("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folders.Get("config").c_str(), 1);
    // The game's "assets" and "save" are found from the working directory.
    fs::current_path(game, error);
    if (error) {
        std::fprintf(stderr, "bench_demo: can not enter %s: %s\n", game.c_str(), error.message().c_str());
        return 1;
    }

    std::printf("game: %s\n", game.c_str());
    std::printf("machine: %u cores, load average %s at the start\n", std::thread::hardware_concurrency(),
                LoadAverage().c_str());
    const double dStartMiB = PeakResidentMiB();

    zR_SdlPlatform sdl;
    if (!sdl.IsVideoReady()) {
        std::fprintf(stderr, "bench_demo: SDL's offscreen video did not start\n");
        return 1;
    }
    BenchPlatform platform(sdl);
    zR_InstanceLock lock;
    const Clock::time_point start = Clock::now();
    // RunGame takes the engine made here, with the meter listening.
    Zerova* pEngine = CreateEngine(platform, "assets/config");
    FrameMeter meter(*pEngine);
    const int nStatus = RunGame(platform, lock);
    const double dRunMs = MsBetween(start, Clock::now());

    const LogCounts log = CountLog(folders.Get("data"));
    std::printf("frames      %d\n", meter.m_nFrames);
    if (!meter.m_vFrameMs.empty())
        PrintTimes("frame time", meter.m_vFrameMs);
    if (!meter.m_vBusyMs.empty())
        PrintTimes("update+draw", meter.m_vBusyMs);
    std::printf("run time    %.2f s (engine start to end)\n", dRunMs / 1000.0);
    std::printf("peak memory %.1f MiB resident (%.1f MiB before the engine)\n", PeakResidentMiB(), dStartMiB);
    if (log.bFound)
        std::printf("log         %d lines, %d naming an error\n", log.nLines, log.nErrors);
    else
        std::printf("log         none written\n");
    if (nStatus != 0) {
        std::fprintf(stderr, "bench_demo: the game ended with status %d\n", nStatus);
        return nStatus;
    }
    if (meter.m_nFrames == 0) {
        std::fprintf(stderr, "bench_demo: the game ran no frame\n");
        return 1;
    }
    return 0;
}
