#include "platform/recording/recording_desktop_platform.h"

#include <cstdio>
#include <cstring>
#include <string>

zR_RecordingDesktopPlatform::zR_RecordingDesktopPlatform(std::unique_ptr<zR_Platform> pPlatform)
    : m_pPlatform(std::move(pPlatform))
{
    // The parameter has been moved from, so the member is used; it must not be null.
    zR_Desktop& real = m_pPlatform->GetDesktop();
    m_desktop.SetDesktopMode(real.GetDesktopMode());
    m_desktop.SetScreenModes(real.GetScreenModes());
    // The programs the desktop services use, so requests reach the record.
    for (const char* szProgram : {"xdg-open", "gsettings"})
        m_desktop.AddProgram(szProgram);
}

bool zR_RecordingDesktopPlatform::Desktop::RunProgram(const std::vector<std::string>& vArgs, bool bWait)
{
    std::string sLine;
    for (const std::string& sArg : vArgs)
        sLine += (sLine.empty() ? "" : " ") + sArg;
    std::fprintf(stderr, "Desktop request not run: %s\n", sLine.c_str());
    return zR_RecordingDesktop::RunProgram(vArgs, bWait);
}

bool zR_RecordingDesktopPlatform::Desktop::MakeFolders(const std::string& sFolder)
{
    std::fprintf(stderr, "Desktop request not run: make %s\n", sFolder.c_str());
    return true;
}

bool zR_RecordingDesktopPlatform::Desktop::CopyPath(const std::string& sSource, const std::string& sTarget)
{
    std::fprintf(stderr, "Desktop request not run: copy %s to %s\n", sSource.c_str(), sTarget.c_str());
    return true;
}

bool zR_RecordingDesktopPlatform::Desktop::MakeEmptyFile(const std::string& sPath)
{
    std::fprintf(stderr, "Desktop request not run: make the file %s\n", sPath.c_str());
    return true;
}

bool zR_RecordingDesktopPlatform::Desktop::RemovePath(const std::string& sPath)
{
    std::fprintf(stderr, "Desktop request not run: remove %s\n", sPath.c_str());
    return true;
}

bool UsesRecordingDesktop(const char* szDesktop, const char* szAutoplay)
{
    // szDesktop decides first: "system" with autoplay "1" gives false. Null or other text leaves
    // it to szAutoplay, where only "1" gives true.
    if (szDesktop && std::strcmp(szDesktop, "recording") == 0)
        return true;
    if (szDesktop && std::strcmp(szDesktop, "system") == 0)
        return false;
    return szAutoplay && std::strcmp(szAutoplay, "1") == 0;
}
