// A desktop for tests and headless runs: files are really copied (into the
// folders the test sets up through HOME and XDG_CONFIG_HOME), while programs
// are only recorded, and the display modes are whatever the test gives.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_desktop.h"

class zR_RecordingDesktop : public zR_PosixDesktop {
public:
    zR_DesktopMode GetDesktopMode() override { return m_desktopMode; }
    std::vector<zR_DesktopMode> GetScreenModes() override { return m_vModes; }
    bool HasProgram(const std::string& sName) override { return m_programs.count(sName) != 0; }
    // Records the arguments; answers as a started (and, when waited for,
    // successful) program would.
    bool RunProgram(const std::vector<std::string>& vArgs, bool bWait) override;

    void SetDesktopMode(const zR_DesktopMode& mode) { m_desktopMode = mode; }
    void SetScreenModes(std::vector<zR_DesktopMode> vModes) { m_vModes = std::move(vModes); }
    void AddProgram(const std::string& sName) { m_programs.insert(sName); }

    struct Run {
        std::vector<std::string> vArgs;
        bool bWait = false;
    };
    const std::vector<Run>& GetRuns() const { return m_vRuns; }

private:
    zR_DesktopMode m_desktopMode;
    std::vector<zR_DesktopMode> m_vModes;
    std::set<std::string> m_programs;
    std::vector<Run> m_vRuns;
};
