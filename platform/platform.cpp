#include "platform/platform.h"

#include "platform/null/null_audio_output.h"
#include "platform/null/null_system_cursor.h"
#include "platform/recording/recording_desktop.h"

zR_Desktop& zR_Platform::GetDesktop()
{
    static zR_RecordingDesktop s_desktop;
    return s_desktop;
}

std::unique_ptr<zR_AudioOutput> zR_Platform::CreateAudioOutput()
{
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
