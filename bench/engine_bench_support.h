// What the whole-engine benchmarks share: percentiles of frame times and a
// sandbox (a temporary install folder as the working directory, its own
// XDG_DATA_HOME, log lines on stderr, the offscreen video driver).
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

inline double Percentile(std::vector<double> vValues, double fFraction)
{
    if (vValues.empty())
        return 0.0;
    std::sort(vValues.begin(), vValues.end());
    const std::size_t nIndex = static_cast<std::size_t>(fFraction * static_cast<double>(vValues.size() - 1) + 0.5);
    return vValues[std::min(nIndex, vValues.size() - 1)];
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
