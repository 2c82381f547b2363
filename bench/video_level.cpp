// A looped clip in a level of the real program: the repository's minimal
// game, whose one level lasts five seconds here and then quits when its
// scripts play by themselves, given a looped video of each clip below. Each
// run is the program started on its own (SDL's offscreen and dummy drivers,
// its saves in a temporary folder), with a library of the bench's loaded into
// it that notes when it presents a frame and when it uploads a large picture
// (the clip's new frame). A run prints its time and its peak resident memory
// beside the same game without a video, the lines it logged about the video,
// the longest time between two frames presented, and, where the level seeks
// in its clip (as a script's "frame" or a restored game does), when the
// picture sought showed and the one after it. A run that has not ended after
// a minute is sent SIGTERM, and killed ten seconds later if it still runs.
// With RUNS, each game is run that many times and the median run, the
// spread and the runs whose clip was given up are printed: started under
// taskset beside other work, it shows whether a busy machine costs a real
// clip.
//
//   bench_video_level [PROGRAM [RUNS]]   the clips below, made by the bench;
//                                         the build's own program by default
//   bench_video_level [OPTION...] CLIP   one clip of your own (one made by a
//                                         real encoder), beside no video:
//     --program PROGRAM   the program to run
//     --runs N            runs of each game (1)
//     --alpha FILE        the clip's alpha video (its ".oggalpha")
//     --seconds S         the level's length (5)
//     --frame N           seeks to frame N as the graphic loads (a level's
//                         frame="N", a restored game), or with --at:
//     --at T              from a script T seconds into the level
//     --stall-at T        stops the whole program (SIGSTOP) T seconds after
//     --stall S           its start, for S seconds (0.3)
//     --term-at T         sends SIGTERM T seconds after the start, and says
//                         how long the program took to end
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

#include <ogg/ogg.h>

#include "bench/peak_memory.h"
#include "bench/percentile.h"
#include "tools/fixtures/video_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for a clip far dearer than its frames to be given up.
constexpr double kLevelSeconds = 5.0;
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

// 600 frames of 64 x 48, a pattern moving a pixel a frame, under a header
// claiming 2048 x 2048: each frame is predicted from the one before and costs
// the decoder what a frame of that size costs, so that a seek that decoded
// them all would work for many seconds.
std::vector<std::uint8_t> MovingClaimingClip(int nKeyFrameInterval, int nFps = 10)
{
    zR_FixtureVideoFormat format;
    format.nCodedWidth = 64;
    format.nCodedHeight = 48;
    format.nFpsNumerator = nFps;
    format.nHeaderCodedWidth = 2048;
    format.nHeaderCodedHeight = 2048;
    format.nKeyFrameInterval = nKeyFrameInterval;
    return zR_VideoWriter::Theora(format, 600, [&](int k) {
        zR_FixtureFrame frame = zR_VideoWriter::MakeFlat(format, {128, 128, 128});
        zR_VideoWriter::DrawMoving(format, k, 0, 0, frame);
        return frame;
    });
}

// One key frame, then nFrames empty packets: frames that repeat it, a few
// bytes of the file each, written page by page.
std::vector<std::uint8_t> EmptyFramesClip(int nFrames)
{
    zR_FixtureVideoFormat format;
    const std::vector<std::vector<std::uint8_t>> vPackets =
        zR_VideoWriter::PacketsOf(zR_VideoWriter::Theora(format, {zR_VideoWriter::MakeFlat(format, {128, 128, 128})}));
    std::vector<std::uint8_t> vOut;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x0DD);
    ogg_page page;
    const auto take = [&](bool bFlush) {
        while (bFlush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            vOut.insert(vOut.end(), page.header, page.header + page.header_len);
            vOut.insert(vOut.end(), page.body, page.body + page.body_len);
        }
    };
    const long long nPackets = static_cast<long long>(vPackets.size()) + nFrames;
    for (long long i = 0; i < nPackets; ++i) {
        static unsigned char nNothing = 0;
        ogg_packet packet{};
        const std::vector<std::uint8_t>* pBytes =
            i < static_cast<long long>(vPackets.size()) ? &vPackets[static_cast<std::size_t>(i)] : nullptr;
        packet.packet = pBytes ? const_cast<unsigned char*>(pBytes->data()) : &nNothing;
        packet.bytes = pBytes ? static_cast<long>(pBytes->size()) : 0;
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.e_o_s = i + 1 == nPackets ? 1 : 0;
        packet.packetno = i;
        ogg_stream_packetin(&stream, &packet);
        // The first header on a page of its own.
        take(i == 0);
    }
    take(true);
    ogg_stream_clear(&stream);
    return vOut;
}

// What a level does with its clip besides playing it looped: no more, a
// seek to a frame as its graphic loads (a restored game's video part-way),
// or a seek from a script at a moment of the level; and what the bench does
// to the program meanwhile.
struct Seek {
    int nFrame = -1;
    double fAtSeconds = 0.0;
};

struct Signals {
    double fStallAt = -1.0;
    double fStall = 0.3;
    double fTermAt = -1.0;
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

// The minimal game in folder, its level of fSeconds showing assets/clip
// looped when there is a clip (with its alpha video when there is one), and
// seeking in it as seek says.
bool MakeGame(const fs::path& folder, const std::vector<std::uint8_t>* pClip, const Seek& seek, double fSeconds,
              const std::vector<std::uint8_t>* pAlpha = nullptr)
{
    std::error_code error;
    fs::copy(fs::path(ZEROVA_BENCH_MINIMAL_GAME), folder, fs::copy_options::recursive, error);
    if (error)
        return false;
    const fs::path level = folder / "assets" / "levels" / "first.xml";
    std::string sLevel = ReadText(level);
    const std::string sLength = "time=\"3\"";
    const std::size_t nLength = sLevel.find(sLength);
    const std::size_t nTimer = sLevel.find("<timer");
    if (nTimer == std::string::npos || nLength == std::string::npos)
        return false;
    char szLength[64];
    std::snprintf(szLength, sizeof szLength, "time=\"%g\"", fSeconds);
    sLevel.replace(nLength, sLength.size(), szLength);
    if (!pClip)
        return WriteBytes(level, sLevel);
    if (pAlpha && !WriteBytes(folder / "assets" / "clip.oggalpha", std::string(pAlpha->begin(), pAlpha->end())))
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
    // Seconds from the start; -1 when unknown.
    std::vector<double> vPresents;
    std::vector<double> vUploads;
    // From the SIGTERM sent to the end.
    double fTermSeconds = -1.0;
};

// The frame watch's notes, as seconds after start.
void ReadFrameWatch(const fs::path& file, double fStart, RunResult& result)
{
    std::ifstream in(file);
    std::string sKind;
    double fSeconds = 0.0;
    while (in >> sKind >> fSeconds)
        (sKind == "present" ? result.vPresents : result.vUploads).push_back(fSeconds - fStart);
}

double SteadySeconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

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

RunResult RunGame(const std::string& sProgram, const fs::path& game, const fs::path& scratch,
                  const Signals& signals = {})
{
    RunResult result;
    for (const char* szName : {"data", "runtime", "home", "config"})
        fs::create_directories(scratch / szName);
    chmod((scratch / "runtime").c_str(), 0700);
    const fs::path watch = scratch / "frames.txt";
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
        setenv("LD_PRELOAD", ZEROVA_BENCH_FRAME_WATCH, 1);
        setenv("ZEROVA_FRAME_WATCH", watch.c_str(), 1);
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
    bool bStopped = false;
    bool bContinued = false;
    double fTermSent = -1.0;
    for (;;) {
        const pid_t nDone = wait4(pid, &nStatus, WNOHANG, &usage);
        if (nDone == pid)
            break;
        const auto waited = Clock::now() - start;
        const double fWaited = std::chrono::duration<double>(waited).count();
        if (signals.fStallAt >= 0.0 && !bStopped && fWaited >= signals.fStallAt) {
            kill(pid, SIGSTOP);
            bStopped = true;
        }
        if (bStopped && !bContinued && fWaited >= signals.fStallAt + signals.fStall) {
            kill(pid, SIGCONT);
            bContinued = true;
        }
        if (signals.fTermAt >= 0.0 && fTermSent < 0.0 && fWaited >= signals.fTermAt) {
            kill(pid, SIGTERM);
            fTermSent = fWaited;
        }
        if (!bSignalled && waited > kPatience) {
            kill(pid, SIGTERM);
            bSignalled = true;
        } else if (bSignalled && waited > kPatience + kGrace) {
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.fSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (fTermSent >= 0.0)
        result.fTermSeconds = result.fSeconds - fTermSent;
    ReadFrameWatch(watch, SteadySeconds(start), result);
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

// The longest time between two frames presented, and when it began; the
// time before the first frame (the program's start) is not counted.
std::pair<double, double> LongestGap(const std::vector<double>& vTimes, double fFrom = 0.0)
{
    std::pair<double, double> longest = {0.0, 0.0};
    for (std::size_t i = 1; i < vTimes.size(); ++i) {
        if (vTimes[i - 1] >= fFrom && vTimes[i] - vTimes[i - 1] > longest.first)
            longest = {vTimes[i] - vTimes[i - 1], vTimes[i - 1]};
    }
    return longest;
}

// What the run's frames and pictures say: the longest time between two
// frames, and where the level seeks, when the picture sought showed (the
// first upload when it seeks at the graphic's load; else the upload that
// ends the longest pause in uploads after the seek, unless the frames after
// the last upload make a longer one) and the next after it.
std::string FramesSay(const RunResult& result, const Seek& seek)
{
    if (result.vPresents.size() < 2)
        return "frames: none noted";
    const std::pair<double, double> gap = LongestGap(result.vPresents);
    char szText[256];
    int nLength = std::snprintf(szText, sizeof szText, "frames: %zu, longest %.0f ms between two (at %.2f s)",
                                result.vPresents.size(), gap.first * 1000.0, gap.second);
    if (seek.nFrame < 0)
        return szText;
    if (result.vUploads.empty()) {
        // Pictures below a quarter of 1024 x 1024 are not noted.
        std::snprintf(szText + nLength, sizeof szText - static_cast<std::size_t>(nLength),
                      "; no picture of the clip's noted");
        return szText;
    }
    const std::vector<double>& vUploads = result.vUploads;
    std::size_t nShown = 0;
    std::pair<double, double> pause = {0.0, 0.0};
    if (seek.fAtSeconds > 0.0) {
        pause = LongestGap(vUploads, seek.fAtSeconds - 0.1);
        nShown = vUploads.size();
        if (result.vPresents.back() - vUploads.back() <= pause.first) {
            nShown = 0;
            while (nShown < vUploads.size() && vUploads[nShown] <= pause.second)
                ++nShown;
        }
    }
    if (nShown >= vUploads.size()) {
        std::snprintf(szText + nLength, sizeof szText - static_cast<std::size_t>(nLength),
                      "; the picture sought never showed");
        return szText;
    }
    nLength += std::snprintf(szText + nLength, sizeof szText - static_cast<std::size_t>(nLength),
                             "; the picture sought at %.2f s", vUploads[nShown]);
    if (pause.first > 0.0)
        nLength += std::snprintf(szText + nLength, sizeof szText - static_cast<std::size_t>(nLength),
                                 " after %.0f ms without a new one", pause.first * 1000.0);
    if (nShown + 1 < vUploads.size())
        std::snprintf(szText + nLength, sizeof szText - static_cast<std::size_t>(nLength), ", the next %.0f ms later",
                      (vUploads[nShown + 1] - vUploads[nShown]) * 1000.0);
    return szText;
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
    if (result.fTermSeconds >= 0.0) {
        char szTerm[64];
        std::snprintf(szTerm, sizeof szTerm, " %.2f s after SIGTERM", result.fTermSeconds);
        sOutcome += szTerm;
    }
    return sOutcome;
}

// The command line: the built-in clips, or one clip of the user's own.
struct Options {
    std::string sProgram = ZEROVA_BENCH_PROGRAM;
    int nRuns = 1;
    std::string sClip;
    std::string sAlpha;
    double fSeconds = kLevelSeconds;
    Seek seek;
    Signals signals;
};

bool ReadOptions(int argc, char** argv, Options& options)
{
    std::vector<std::string> vArgs(argv + 1, argv + argc);
    // A program can be run; a clip is only read.
    const bool bProgramFirst = vArgs.empty() || access(vArgs.front().c_str(), X_OK) == 0;
    if (bProgramFirst && vArgs.size() <= 2) {
        if (!vArgs.empty())
            options.sProgram = vArgs[0];
        if (vArgs.size() == 2)
            options.nRuns = std::atoi(vArgs[1].c_str());
        return options.nRuns >= 1;
    }
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& sArg = vArgs[i];
        const bool bValue = i + 1 < vArgs.size();
        const auto number = [&] { return std::atof(vArgs[++i].c_str()); };
        if (sArg == "--program" && bValue)
            options.sProgram = vArgs[++i];
        else if (sArg == "--runs" && bValue)
            options.nRuns = static_cast<int>(number());
        else if (sArg == "--alpha" && bValue)
            options.sAlpha = vArgs[++i];
        else if (sArg == "--seconds" && bValue)
            options.fSeconds = number();
        else if (sArg == "--frame" && bValue)
            options.seek.nFrame = static_cast<int>(number());
        else if (sArg == "--at" && bValue)
            options.seek.fAtSeconds = number();
        else if (sArg == "--stall-at" && bValue)
            options.signals.fStallAt = number();
        else if (sArg == "--stall" && bValue)
            options.signals.fStall = number();
        else if (sArg == "--term-at" && bValue)
            options.signals.fTermAt = number();
        else if (sArg.rfind("--", 0) != 0 && options.sClip.empty())
            options.sClip = sArg;
        else
            return false;
    }
    return !options.sClip.empty() && options.nRuns >= 1 && options.fSeconds > 0.0;
}

std::vector<std::uint8_t> ReadBytes(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [PROGRAM [RUNS]]\n"
                     "       %s [--program PROGRAM] [--runs N] [--alpha FILE] [--seconds S] [--frame N [--at T]]\n"
                     "          [--stall-at T [--stall S]] [--term-at T] CLIP\n",
                     argv[0], argv[0]);
        return 2;
    }
    const int nRuns = options.nRuns;
    const std::string sProgram = fs::absolute(options.sProgram).string();
    std::string sPattern = (fs::temp_directory_path() / "zerova_bench_video_level_XXXXXX").string();
    if (!mkdtemp(sPattern.data())) {
        std::fprintf(stderr, "bench_video_level: could not make a temporary folder\n");
        return 1;
    }
    const fs::path root = sPattern;

    struct Case {
        std::string sName;
        std::function<std::vector<std::uint8_t>()> makeClip;
        Seek seek;
        Signals signals;
        // Shares the clip of the case before it.
        bool bSameClip = false;
        fs::path game;
        std::size_t nClipBytes = 0;
        bool bMade = false;
    };
    std::vector<Case> vCases;
    const auto add = [&](std::string sName, std::function<std::vector<std::uint8_t>()> makeClip, Seek seek = {},
                         bool bSameClip = false, Signals signals = {}) {
        vCases.push_back(Case{std::move(sName), std::move(makeClip), seek, signals, bSameClip, {}, 0, false});
    };
    add("no video", nullptr);
    std::vector<std::uint8_t> vAlpha;
    if (!options.sClip.empty()) {
        const std::string sClip = options.sClip;
        if (!options.sAlpha.empty())
            vAlpha = ReadBytes(options.sAlpha);
        std::string sName = fs::path(sClip).filename().string() + (vAlpha.empty() ? "" : " with its alpha video");
        if (options.seek.nFrame >= 0)
            sName += options.seek.fAtSeconds > 0.0 ? ", seeked to " + std::to_string(options.seek.nFrame) + " at " +
                                                         std::to_string(options.seek.fAtSeconds).substr(0, 4) + " s"
                                                   : ", at " + std::to_string(options.seek.nFrame) + " from the load";
        add(sName, [sClip] { return ReadBytes(sClip); }, options.seek, false, options.signals);
    } else {
        add("a real 1920 x 1080 clip of 1 s", [] { return DetailedClip(1920, 1080, 30); });
        add("a real 2048 x 2048 clip of 1 s", [] { return DetailedClip(2048, 2048, 30); });
        add("small frames under a header claiming 4096 x 4096", [] { return ClaimingClip(4096, 400); });
        add("small frames under a header claiming 2048 x 2048", [] { return ClaimingClip(2048, 400); });
        add("the same at 25 frames/s", [] { return ClaimingClip(2048, 400, 25); });
        // Key frames every 64 frames, the encoder's own interval and the
        // longest encoders make by default.
        add("a real 1920 x 1080 clip of 40 s at 25 frames/s", [] { return DetailedClip(1920, 1080, 1000, 25); });
        add("the same, seeked at 0.5 s to its last frame", nullptr, Seek{999, 0.5}, true);
        // 67 ms a frame at 100 ms a frame: a seek from the one key frame
        // works for most of a minute while the game goes on; SIGTERM ends it.
        add("moving, claiming 2048 x 2048, key every 12, at 599 from the load", [] { return MovingClaimingClip(12); },
            Seek{599, 0.0});
        add("the same with one key frame only, SIGTERM at 2 s", [] { return MovingClaimingClip(600); },
            Seek{599, 0.0}, false, Signals{-1.0, 0.0, 2.0});
        add("the same at 25 frames/s", [] { return MovingClaimingClip(600, 25); }, Seek{599, 0.0});
        add("a key frame, then 20 million empty frames", [] { return EmptyFramesClip(20000000); });
        add("the same, seeked at 0.5 s to its last frame", nullptr, Seek{20000000, 0.5}, true);
    }
    std::printf("program: %s\nencoding the clips (the 40 s one takes a minute or two)...\n", sProgram.c_str());
    std::fflush(stdout);
    std::vector<std::uint8_t> vClip;
    for (std::size_t i = 0; i < vCases.size(); ++i) {
        Case& c = vCases[i];
        c.game = root / ("game" + std::to_string(i));
        if (!c.bSameClip)
            vClip = c.makeClip ? c.makeClip() : std::vector<std::uint8_t>();
        c.nClipBytes = vClip.size();
        c.bMade = MakeGame(c.game, c.makeClip || c.bSameClip ? &vClip : nullptr, c.seek, options.fSeconds,
                           vAlpha.empty() ? nullptr : &vAlpha);
    }
    vClip = std::vector<std::uint8_t>();
    vAlpha = std::vector<std::uint8_t>();
    // A child's peak counts what this process held when it was forked: the
    // encoders' memory is handed back and the peak started again first.
    malloc_trim(0);
    ResetPeak();

    std::printf("the minimal game, its level of %g s showing a looped clip (run time is start to exit)%s:\n",
                options.fSeconds, nRuns > 1 ? (", " + std::to_string(nRuns) + " runs each").c_str() : "");
    double fBaseSeconds = 0.0;
    double fBasePeak = 0.0;
    for (std::size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        if (!c.bMade) {
            std::printf("%s: could not make its game\n", c.sName.c_str());
            continue;
        }
        std::vector<RunResult> vResults;
        std::vector<double> vSeconds;
        std::vector<double> vPeaks;
        std::vector<double> vGaps;
        int nGaveUp = 0;
        for (int nRun = 0; nRun < nRuns; ++nRun) {
            const fs::path scratch = root / ("run" + std::to_string(i) + "_" + std::to_string(nRun));
            vResults.push_back(RunGame(sProgram, c.game, scratch, c.signals));
            std::error_code error;
            fs::remove_all(scratch, error);
            vSeconds.push_back(vResults.back().fSeconds);
            vPeaks.push_back(vResults.back().fPeakMiB);
            vGaps.push_back(LongestGap(vResults.back().vPresents).first);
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
            char szSpread[128];
            std::snprintf(szSpread, sizeof szSpread, " (%.2f to %.2f s; longest frame gap %.0f to %.0f ms)",
                          Percentile(vSeconds, 0.0), Percentile(vSeconds, 1.0), Percentile(vGaps, 0.0) * 1000.0,
                          Percentile(vGaps, 1.0) * 1000.0);
            sSpread = szSpread;
            if (bClip)
                sSpread += ", given up in " + std::to_string(nGaveUp) + " of " + std::to_string(nRuns) + " runs";
        }
        if (!bClip) {
            fBaseSeconds = fSeconds;
            fBasePeak = fPeak;
            std::printf("%-52s run %6.2f s%s, peak %6.1f MiB (%s)\n", c.sName.c_str(), fSeconds, sSpread.c_str(),
                        fPeak, Outcome(median).c_str());
        } else {
            std::printf("%-52s run %6.2f s (%+.2f s)%s, peak %6.1f MiB (%+.1f MiB); clip %.1f KB (%s)\n",
                        c.sName.c_str(), fSeconds, fSeconds - fBaseSeconds, sSpread.c_str(), fPeak, fPeak - fBasePeak,
                        static_cast<double>(c.nClipBytes) / 1024.0, Outcome(median).c_str());
        }
        std::printf("  %s\n", FramesSay(median, c.seek).c_str());
        for (const std::string& sLine : median.vVideoLines)
            std::printf("  logged: %s\n", sLine.c_str());
    }
    std::printf("(the differences are over the run without a video%s)\n", nRuns > 1 ? "; medians of the runs" : "");
    std::error_code error;
    fs::remove_all(root, error);
    return 0;
}
