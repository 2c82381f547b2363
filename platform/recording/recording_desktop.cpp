/*
 * Records each request, even one it answers with false.
 */
#include "platform/recording/recording_desktop.h"

bool zR_RecordingDesktop::RunProgram(const std::vector<std::string>& vArgs, bool bWait)
{
    m_vRuns.push_back({vArgs, bWait});
    return !vArgs.empty() && HasProgram(vArgs[0]);
}
