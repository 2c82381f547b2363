// Start-up of the whole game on the offscreen driver: the time from the
// process's start (and from main) to the first drawn frame of the first
// level, and the peak memory of the run. The game is the minimal game folder
// of the repository, copied into a sandbox.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/engine_bench_support.h"
#include "bench/game_run.h"
#include "core/engine/draw_listener.h"
#include "core/engine/zerova.h"
#include "game/app/application.h"
#include "game/app/level.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since boot at which this process started, from /proc (in clock
// ticks, so to 10 ms), and the boot-time clock now; negative when unknown.
double SecondsSinceExec()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t nClose = text.rfind(')');
    if (nClose == std::string::npos)
        return -1.0;
    std::istringstream fields(text.substr(nClose + 2));
    std::string field;
    // Field 22 is the start time; the text after ")" begins at field 3.
    for (int i = 3; i < 22 && (fields >> field); ++i) {
    }
    unsigned long long nStartTicks = 0;
    if (!(fields >> nStartTicks))
        return -1.0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double dNow = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    return dNow - static_cast<double>(nStartTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Notes the first frame drawn while a level exists and ends the run there.
class FirstFrame : public zR_DrawListener {
public:
    void PostDraw(zR_Render*) override
    {
        const zA_Application* pApplication = zA_Application::GetInstance();
        if (bSeen || !pApplication || !pApplication->GetLevel())
            return;
        bSeen = true;
        at = Clock::now();
        dSinceExec = SecondsSinceExec();
        Zerova::GetInstance()->Quit();
    }

    bool bSeen = false;
    Clock::time_point at;
    double dSinceExec = -1.0;
};

} // namespace

int main()
{
    const Clock::time_point mainStart = Clock::now();
    EngineBenchSandbox sandbox("startup");
    if (!sandbox.IsReady())
        return 1;
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(ZEROVA_SOURCE_DIR) / "tools/minimal_game/assets", sandbox.Assets(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    if (error) {
        std::fprintf(stderr, "startup: cannot copy the minimal game: %s\n", error.message().c_str());
        return 1;
    }

    FirstFrame firstFrame;
    if (!RunGame(firstFrame)) {
        std::fprintf(stderr, "startup: no video driver\n");
        return 1;
    }
    if (!firstFrame.bSeen) {
        std::fprintf(stderr, "startup: no level was drawn\n");
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double dFromMain = std::chrono::duration<double, std::milli>(firstFrame.at - mainStart).count();
    std::printf("startup_to_first_level_frame_ms (from main) %.1f\n", dFromMain);
    if (firstFrame.dSinceExec >= 0.0)
        std::printf("startup_to_first_level_frame_ms (from process start, 10 ms steps) %.0f\n",
                    firstFrame.dSinceExec * 1000.0);
    std::printf("peak_resident_memory_mb %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
