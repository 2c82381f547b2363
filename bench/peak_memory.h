// The process's peak resident set, which Linux lets a program reset
// (clear_refs), so that one case's peak can be read apart from the others.
#pragma once

#include <fstream>
#include <string>

// The peak resident set since the last reset, in MB; -1 when unknown.
inline double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string sLine;
    while (std::getline(status, sLine)) {
        if (sLine.rfind("VmHWM:", 0) == 0)
            return std::stod(sLine.substr(6)) / 1024.0;
    }
    return -1.0;
}

inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
