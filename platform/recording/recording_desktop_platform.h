// A platform for unattended runs (CI, benchmarks): everything comes from the
// real platform except the desktop, which copies files only into the folders
// HOME and the XDG variables name and starts no program, so a game's desktop
// requests (a browser, the wallpaper) are written to stderr instead of run.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/recording/recording_desktop.h"

class zR_RecordingDesktopPlatform : public zR_Platform {
public:
    explicit zR_RecordingDesktopPlatform(std::unique_ptr<zR_Platform> pPlatform);

    zR_Clock& GetClock() override { return m_pPlatform->GetClock(); }
    std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                               const std::string& sTitle) override
    {
        return m_pPlatform->CreateAppWindow(bFullscreen, nWidth, nHeight, sTitle);
    }
    std::unique_ptr<zR_Device> CreateDevice(zR_Window& window, bool bFullscreen, int32_t nWidth,
                                            int32_t nHeight) override
    {
        return m_pPlatform->CreateDevice(window, bFullscreen, nWidth, nHeight);
    }
    std::string GetProgramFolder() override { return m_pPlatform->GetProgramFolder(); }
    int EnterFolder(const std::string& sFolder) override { return m_pPlatform->EnterFolder(sFolder); }
    bool HasFolder(const std::string& sPath) override { return m_pPlatform->HasFolder(sPath); }
    zR_Desktop& GetDesktop() override { return m_desktop; }
    zR_MessageBox& GetMessageBox() override { return m_pPlatform->GetMessageBox(); }
    std::unique_ptr<zR_AudioOutput> CreateAudioOutput() override { return m_pPlatform->CreateAudioOutput(); }
    zR_SystemCursor& GetSystemCursor() override { return m_pPlatform->GetSystemCursor(); }

private:
    // Reports every program it is asked to start.
    class Desktop : public zR_RecordingDesktop {
    public:
        bool RunProgram(const std::vector<std::string>& vArgs, bool bWait) override;
    };

    std::unique_ptr<zR_Platform> m_pPlatform;
    Desktop m_desktop;
};
