// What the whole-engine benchmarks share: percentiles of frame times, a
// sandbox (a temporary install folder as the working directory, its own
// XDG_DATA_HOME, log lines on stderr, the offscreen video driver) and an
// application that measures the frames of one case.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/percentile.h"
#include "core/engine/application.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "scene/render/render.h"

// The counts given as arguments, else the standard list.
inline std::vector<int> CountsFromArguments(int argc, char** argv, std::vector<int> vStandard)
{
    if (argc <= 1)
        return vStandard;
    std::vector<int> vCounts;
    for (int i = 1; i < argc; ++i)
        vCounts.push_back(std::atoi(argv[i]));
    return vCounts;
}

class EngineBenchSandbox {
public:
    explicit EngineBenchSandbox(const char* szName)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string sPattern = std::string("/tmp/zerova_bench_") + szName + "_XXXXXX";
        if (!mkdtemp(sPattern.data()))
            return;
        m_root = sPattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::create_directories(m_root / "install" / "assets");
        std::filesystem::current_path(m_root / "install");
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        SetLogSink([](std::string_view line) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    }
    ~EngineBenchSandbox()
    {
        if (m_root.empty())
            return;
        SetLogSink(nullptr);
        std::filesystem::current_path(m_previous);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    EngineBenchSandbox(const EngineBenchSandbox&) = delete;
    EngineBenchSandbox& operator=(const EngineBenchSandbox&) = delete;

    bool IsReady() const { return !m_root.empty(); }
    std::filesystem::path Assets() const { return m_root / "install" / "assets"; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// A windowed application that records each frame's time and draw calls once
// the warm-up frames have passed, and quits the main loop when it has the
// frames it wants or has spent the case's time budget.
class FrameTimeApplication : public zR_Application {
public:
    static constexpr int kWarmUpFrames = 15;
    static constexpr int kMeasuredFrames = 60;
    static constexpr double kCaseBudgetMs = 15000.0;

    FrameTimeApplication(const char* szTitle, int nWidth, int nHeight)
        : m_sTitle(szTitle), m_nWidth(nWidth), m_nHeight(nHeight)
    {
    }

    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = m_nWidth;
        mode.height = m_nHeight;
        mode.title = m_sTitle;
        return mode;
    }

    void PostProcess(const zR_FrameTime&) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_nUpdates > kWarmUpFrames) {
            const double dMs = std::chrono::duration<double, std::milli>(now - m_last).count();
            m_vFrameMs.push_back(dMs);
            m_dMeasuredMs += dMs;
            m_vDrawCalls.push_back(zR_Render::GetNumDrawCalls());
        }
        m_last = now;
        ++m_nUpdates;
        if (static_cast<int>(m_vFrameMs.size()) >= kMeasuredFrames || m_dMeasuredMs > kCaseBudgetMs)
            Zerova::GetInstance()->Quit();
    }

    std::vector<double> m_vFrameMs;
    std::vector<int> m_vDrawCalls;

private:
    std::string m_sTitle;
    int m_nWidth;
    int m_nHeight;
    std::chrono::steady_clock::time_point m_last;
    int m_nUpdates = 0;
    double m_dMeasuredMs = 0.0;
};

// The figures of one measured case.
struct FrameFigures {
    int nFrames = 0;
    double dMedianMs = 0.0;
    double dP99Ms = 0.0;
    int nMinDrawCalls = 0;
    int nMaxDrawCalls = 0;

    // False when no frame was measured.
    bool Take(const FrameTimeApplication& application)
    {
        if (application.m_vFrameMs.empty())
            return false;
        nFrames = static_cast<int>(application.m_vFrameMs.size());
        dMedianMs = Percentile(application.m_vFrameMs, 0.5);
        dP99Ms = Percentile(application.m_vFrameMs, 0.99);
        const auto range = std::minmax_element(application.m_vDrawCalls.begin(), application.m_vDrawCalls.end());
        nMinDrawCalls = *range.first;
        nMaxDrawCalls = *range.second;
        return true;
    }

    // "3", or "3..5" when the count changed between frames.
    std::string DrawCalls() const
    {
        if (nMinDrawCalls == nMaxDrawCalls)
            return std::to_string(nMinDrawCalls);
        return std::to_string(nMinDrawCalls) + ".." + std::to_string(nMaxDrawCalls);
    }
};
