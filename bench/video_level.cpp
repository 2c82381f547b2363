// A looped clip in a level of the real program: the repository's minimal
// game, whose one level lasts three seconds and then quits when its scripts
// play by themselves, given a looped video of each clip below. Each run is
// the program started on its own (SDL's offscreen and dummy drivers, its
// saves in a temporary folder); it prints the run's time and its peak
// resident memory beside the same game without a video, and the lines the
// run logged about the video. A run that has not ended after a minute is
// sent SIGTERM, and killed ten seconds later if it still runs. With RUNS,
// each game is run that many times and the median run, the spread and the
// runs whose clip was given up are printed: started under taskset beside
// other work, it shows whether a busy machine costs a real clip. Some levels
// seek in their clip, as a script's "frame" or a restored game does: how long
// a seek holds the game shows in the run's time.
//
//   bench_video_level [PROGRAM [RUNS]]   the program to run (the build's own
//                                         by default) and the runs a game (1)
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/peak_memory.h"
#include "bench/percentile.h"
#include "tools/fixtures/video_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kLevelSeconds = 3.0;
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kGrace = std::chrono::seconds(10);

// Diagonal bands and a disc that moves, as a real clip has detail in every
// frame; the disc comes back every 4 s.
std::vector<std::uint8_t> DetailedClip(int nWidth, int nHeight, int nFrames, int nFps = 30)
{
    zR_FixtureVideoFormat format;
    format.nCodedWidth = nWidth;
    format.nCodedHeight = (nHeight + 15) / 16 * 16;
    format.nPicHeight = nHeight;
    format.nFpsNumerator = nFps;
    return zR_VideoWriter::Theora(format, nFrames, [&](int k) {
        zR_FixtureFrame frame = zR_VideoWriter::MakeFlat(format, {128, 128, 128});
        const int nStep = k % (4 * nFps);
        for (int y = 0; y < format.nCodedHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                const int dx = x - nWidth / 3 - 12 * nStep;
                const int dy = y - nHeight / 2;
                const bool bDisc = dx * dx + dy * dy < nHeight * nHeight / 25;
                frame.vY[static_cast<std::size_t>(y) * nWidth + x] =
                    static_cast<std::uint8_t>(bDisc ? 220 : 40 + ((x + y + 8 * k) / 16 % 8) * 20);
            }
        }
        return frame;
    });
}

// Small frames of a 32 x 32 clip, under a header that claims another frame size.
std::vector<std::uint8_t> ClaimingClip(int nSide, int nFrames, int nFps = 30)
{
    zR_FixtureVideoFormat format;
    format.nFpsNumerator = nFps;
    format.nHeaderCodedWidth = nSide;
    format.nHeaderCodedHeight = nSide;
    return zR_VideoWriter::Theora(format, nFrames, [&](int k) {
        zR_FixtureFrame frame = zR_VideoWriter::MakeFlat(format, {128, 128, 128});
        frame.vY[static_cast<std::size_t>(k) % frame.vY.size()] = static_cast<std::uint8_t>(k * 7);
        return frame;
    });
}

// 600 frames of 64 x 48 at 10 frames/s, a pattern moving a pixel a frame, under
// a header claiming 2048 x 2048: each frame is predicted from the one before
// and costs the decoder what a frame of that size costs, so that a seek that
// decoded them all would hold the game for many seconds.
std::vector<std::uint8_t> MovingClaimingClip(int nKeyFrameInterval)
{
    zR_FixtureVideoFormat format;
    format.nCodedWidth = 64;
    format.nCodedHeight = 48;
    format.nFpsNumerator = 10;
    format.nHeaderCodedWidth = 2048;
    format.nHeaderCodedHeight = 2048;
    format.nKeyFrameInterval = nKeyFrameInterval;
    return zR_VideoWriter::Theora(format, 600, [&](int k) {
        zR_FixtureFrame frame = zR_VideoWriter::MakeFlat(format, {128, 128, 128});
        zR_VideoWriter::DrawMoving(format, k, 0, 0, frame);
        return frame;
    });
}

// What a level does with its clip besides playing it looped: no more, a
// seek to a frame as its graphic loads (a restored game's video part-way),
// or a seek from a script at a moment of the level.
struct Seek {
    int nFrame = -1;
    double fAtSeconds = 0.0;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const fs::path& path, const std::string& sBytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << sBytes;
    return static_cast<bool>(out);
}

// The minimal game in folder, its level showing assets/clip looped when
// there is a clip, and seeking in it as seek says.
bool MakeGame(const fs::path& folder, const std::vector<std::uint8_t>* pClip, const Seek& seek)
{
    std::error_code error;
    fs::copy(fs::path(ZEROVA_BENCH_MINIMAL_GAME), folder, fs::copy_options::recursive, error);
    if (error || !pClip)
        return !error;
    const fs::path level = folder / "assets" / "levels" / "first.xml";
    std::string sLevel = ReadText(level);
    const std::size_t nTimer = sLevel.find("<timer");
    if (nTimer == std::string::npos)
        return false;
    const std::string sFrame = std::to_string(seek.nFrame);
    std::string sObjects = "<video _name=\"first_video\" res=\"assets/clip\" looped=\"1\" playing=\"1\"";
    if (seek.nFrame >= 0 && seek.fAtSeconds <= 0.0)
        sObjects += " frame=\"" + sFrame + "\"";
    sObjects += "/>\n        ";
    if (seek.nFrame >= 0 && seek.fAtSeconds > 0.0)
        sObjects += "<timer _name=\"first_seek\" time=\"" + std::to_string(seek.fAtSeconds) +
                    "\" playing=\"1\" endtrig=\"zr.obj.Set('first_video', {frame = " + sFrame + "})\"/>\n        ";
    sLevel.insert(nTimer, sObjects);
    return WriteBytes(level, sLevel) &&
           WriteBytes(folder / "assets" / "clip.ogg", std::string(pClip->begin(), pClip->end()));
}

struct RunResult {
    bool bStarted = false;
    bool bEnded = false;
    bool bTerminated = false;
    int nStatus = -1;
    double fSeconds = 0.0;
    double fPeakMiB = 0.0;
    std::vector<std::string> vVideoLines;
};

// The log lines naming the video.
std::vector<std::string> VideoLines(const fs::path& dataFolder)
{
    std::vector<std::string> vLines;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != "logfile.txt")
            continue;
        std::ifstream in(it->path());
        std::string sLine;
        while (std::getline(in, sLine)) {
            if (sLine.find("video") != std::string::npos)
                vLines.push_back(sLine);
        }
    }
    return vLines;
}

RunResult RunGame(const std::string& sProgram, const fs::path& game, const fs::path& scratch)
{
    RunResult result;
    for (const char* szName : {"data", "runtime", "home", "config"})
        fs::create_directories(scratch / szName);
    chmod((scratch / "runtime").c_str(), 0700);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZEROVA_AUTOPLAY", "1", 1);
        setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);
        setenv("HOME", (scratch / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        // The run's log is read from its file.
        const int nNull = open("/dev/null", O_WRONLY);
        if (nNull >= 0) {
            dup2(nNull, STDOUT_FILENO);
            dup2(nNull, STDERR_FILENO);
        }
        if (chdir(game.c_str()) == 0)
            execl(sProgram.c_str(), sProgram.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    result.bStarted = true;
    int nStatus = 0;
    rusage usage{};
    bool bSignalled = false;
    for (;;) {
        const pid_t nDone = wait4(pid, &nStatus, WNOHANG, &usage);
        if (nDone == pid)
            break;
        const auto waited = Clock::now() - start;
        if (!bSignalled && waited > kPatience) {
            kill(pid, SIGTERM);
            bSignalled = true;
        } else if (bSignalled && waited > kPatience + kGrace) {
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.fSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.fPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.bTerminated = bSignalled;
    result.bEnded = WIFEXITED(nStatus);
    result.nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -WTERMSIG(nStatus);
    result.vVideoLines = VideoLines(scratch / "data");
    return result;
}

// What a run logs when its clip is given up (or never opened).
bool GaveUp(const RunResult& result)
{
    for (const std::string& sLine : result.vVideoLines) {
        if (sLine.find("could not decode") != std::string::npos)
            return true;
    }
    return false;
}

std::string Outcome(const RunResult& result)
{
    if (!result.bStarted)
        return "could not start";
    std::string sOutcome = result.bTerminated ? "did not end within a minute; " : "";
    if (result.bEnded)
        sOutcome += "exited with " + std::to_string(result.nStatus);
    else
        sOutcome += "ended by signal " + std::to_string(-result.nStatus);
    return sOutcome;
}

} // namespace

int main(int argc, char** argv)
{
    const int nRuns = argc > 2 ? std::atoi(argv[2]) : 1;
    if (argc > 3 || nRuns < 1) {
        std::fprintf(stderr, "usage: %s [PROGRAM [RUNS]]\n", argv[0]);
        return 2;
    }
    const std::string sProgram = fs::absolute(argc > 1 ? argv[1] : ZEROVA_BENCH_PROGRAM).string();
    std::string sPattern = (fs::temp_directory_path() / "zerova_bench_video_level_XXXXXX").string();
    if (!mkdtemp(sPattern.data())) {
        std::fprintf(stderr, "bench_video_level: could not make a temporary folder\n");
        return 1;
    }
    const fs::path root = sPattern;

    struct Case {
        const char* szName;
        std::function<std::vector<std::uint8_t>()> makeClip;
        Seek seek;
        // Shares the clip of the case before it.
        bool bSameClip = false;
        fs::path game;
        std::size_t nClipBytes = 0;
        bool bMade = false;
    };
    std::vector<Case> vCases;
    const auto add = [&](const char* szName, std::function<std::vector<std::uint8_t>()> makeClip, Seek seek = {},
                         bool bSameClip = false) {
        vCases.push_back(Case{szName, std::move(makeClip), seek, bSameClip, {}, 0, false});
    };
    add("no video", nullptr);
    add("a real 1920 x 1080 clip of 1 s", [] { return DetailedClip(1920, 1080, 30); });
    add("a real 2048 x 2048 clip of 1 s", [] { return DetailedClip(2048, 2048, 30); });
    add("small frames under a header claiming 4096 x 4096", [] { return ClaimingClip(4096, 400); });
    add("small frames under a header claiming 2048 x 2048", [] { return ClaimingClip(2048, 400); });
    add("the same at 25 frames/s", [] { return ClaimingClip(2048, 400, 25); });
    // Key frames every 64 frames, the encoder's own interval and the longest
    // encoders make by default.
    add("a real 1920 x 1080 clip of 40 s at 25 frames/s", [] { return DetailedClip(1920, 1080, 1000, 25); });
    add("the same, seeked at 0.5 s to its last frame", nullptr, Seek{999, 0.5}, true);
    add("moving, claiming 2048 x 2048, key every 12, at 599 from the load", [] { return MovingClaimingClip(12); },
        Seek{599, 0.0});
    add("the same with one key frame only", [] { return MovingClaimingClip(600); }, Seek{599, 0.0});
    std::printf("program: %s\nencoding the clips (the 40 s one takes a minute or two)...\n", sProgram.c_str());
    std::fflush(stdout);
    std::vector<std::uint8_t> vClip;
    for (std::size_t i = 0; i < vCases.size(); ++i) {
        Case& c = vCases[i];
        c.game = root / ("game" + std::to_string(i));
        if (!c.bSameClip)
            vClip = c.makeClip ? c.makeClip() : std::vector<std::uint8_t>();
        c.nClipBytes = vClip.size();
        c.bMade = MakeGame(c.game, c.makeClip || c.bSameClip ? &vClip : nullptr, c.seek);
    }
    vClip = std::vector<std::uint8_t>();
    // A child's peak counts what this process held when it was forked: the
    // encoders' memory is handed back and the peak started again first.
    malloc_trim(0);
    ResetPeak();

    std::printf("the minimal game, its level of %.0f s showing a looped clip (run time is start to exit)%s:\n",
                kLevelSeconds, nRuns > 1 ? (", " + std::to_string(nRuns) + " runs each").c_str() : "");
    double fBaseSeconds = 0.0;
    double fBasePeak = 0.0;
    for (std::size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        if (!c.bMade) {
            std::printf("%s: could not make its game\n", c.szName);
            continue;
        }
        std::vector<RunResult> vResults;
        std::vector<double> vSeconds;
        std::vector<double> vPeaks;
        int nGaveUp = 0;
        for (int nRun = 0; nRun < nRuns; ++nRun) {
            const fs::path scratch = root / ("run" + std::to_string(i) + "_" + std::to_string(nRun));
            vResults.push_back(RunGame(sProgram, c.game, scratch));
            std::error_code error;
            fs::remove_all(scratch, error);
            vSeconds.push_back(vResults.back().fSeconds);
            vPeaks.push_back(vResults.back().fPeakMiB);
            nGaveUp += GaveUp(vResults.back()) ? 1 : 0;
        }
        const double fSeconds = Percentile(vSeconds, 0.5);
        const double fPeak = Percentile(vPeaks, 0.5);
        // The run whose time is the median's, for its outcome and its lines.
        const auto nearer = [&](const RunResult& a, const RunResult& b) {
            return std::abs(a.fSeconds - fSeconds) < std::abs(b.fSeconds - fSeconds);
        };
        const RunResult& median = *std::min_element(vResults.begin(), vResults.end(), nearer);
        std::string sSpread;
        const bool bClip = c.makeClip || c.bSameClip;
        if (nRuns > 1) {
            char szSpread[64];
            std::snprintf(szSpread, sizeof szSpread, " (%.2f to %.2f s)", Percentile(vSeconds, 0.0),
                          Percentile(vSeconds, 1.0));
            sSpread = szSpread;
            if (bClip)
                sSpread += ", given up in " + std::to_string(nGaveUp) + " of " + std::to_string(nRuns) + " runs";
        }
        if (!bClip) {
            fBaseSeconds = fSeconds;
            fBasePeak = fPeak;
            std::printf("%-52s run %6.2f s%s, peak %6.1f MiB (%s)\n", c.szName, fSeconds, sSpread.c_str(), fPeak,
                        Outcome(median).c_str());
        } else {
            std::printf("%-52s run %6.2f s (%+.2f s)%s, peak %6.1f MiB (%+.1f MiB); clip %.1f KB (%s)\n", c.szName,
                        fSeconds, fSeconds - fBaseSeconds, sSpread.c_str(), fPeak, fPeak - fBasePeak,
                        static_cast<double>(c.nClipBytes) / 1024.0, Outcome(median).c_str());
        }
        for (const std::string& sLine : median.vVideoLines)
            std::printf("  logged: %s\n", sLine.c_str());
    }
    std::printf("(the differences are over the run without a video%s)\n", nRuns > 1 ? "; medians of the runs" : "");
    std::error_code error;
    fs::remove_all(root, error);
    return 0;
}
