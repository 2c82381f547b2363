#include "platform/platform.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/null/null_audio_output.h"
#include "platform/null/null_system_cursor.h"
#include "platform/posix/posix_instance_channel.h"
#include "platform/recording/recording_desktop.h"

int zR_Platform::EnterFolder(const std::string& sFolder)
{
    // The working directory belongs to the whole process, so later relative paths change
    // everywhere.
    return chdir(sFolder.c_str()) == 0 ? 0 : errno;
}

bool zR_Platform::HasFolder(const std::string& sPath)
{
    std::error_code error;
    // With the error code passed in, a failed lookup returns false instead of throwing.
    return std::filesystem::is_directory(sPath, error);
}

zR_Desktop& zR_Platform::GetDesktop()
{
    static zR_RecordingDesktop s_desktop;
    return s_desktop;
}

std::unique_ptr<zR_AudioOutput> zR_Platform::CreateAudioOutput()
{
    // Passing a clock selects the mode without a device.
    return std::make_unique<zR_NullAudioOutput>(&GetClock());
}

zR_SystemCursor& zR_Platform::GetSystemCursor()
{
    static zR_NullSystemCursor s_cursor;
    return s_cursor;
}

zR_MessageBox& zR_Platform::GetMessageBox()
{
    static zR_StderrMessageBox s_box;
    return s_box;
}

std::unique_ptr<zR_InstanceChannel> zR_Platform::CreateInstanceChannel()
{
    return std::make_unique<zR_PosixInstanceChannel>();
}
