#include "platform/platform.h"

#include "platform/recording/recording_desktop.h"

zR_Desktop& zR_Platform::GetDesktop()
{
    static zR_RecordingDesktop s_desktop;
    return s_desktop;
}
