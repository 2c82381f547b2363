// A platform for unattended runs (CI, benchmarks, a game playing itself):
// everything comes from the real platform except the desktop, which neither
// copies into the player's folders nor starts a program: a game's desktop
// requests (copies into Documents, a browser, the wallpaper) are written to
// stderr instead of done.
#pragma once

#include <memory>
#include <string>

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
    // Reports every program it is asked to start and every change it is
    // asked to make to the player's folders, and answers as if it was done.
    class Desktop : public zR_RecordingDesktop {
    public:
        bool RunProgram(const std::vector<std::string>& vArgs, bool bWait) override;
        bool MakeFolders(const std::string& sFolder) override;
        bool CopyPath(const std::string& sSource, const std::string& sTarget) override;
        bool MakeEmptyFile(const std::string& sPath) override;
        bool RemovePath(const std::string& sPath) override;
    };

    std::unique_ptr<zR_Platform> m_pPlatform;
    Desktop m_desktop;
};

// Whether the program runs on this platform: $ZEROVA_DESKTOP decides when it
// is "recording" or "system"; else a run with $ZEROVA_AUTOPLAY=1 is
// unattended and must leave the player's desktop alone.
bool UsesRecordingDesktop(const char* szDesktop, const char* szAutoplay);
