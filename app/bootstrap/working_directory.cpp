#include "app/bootstrap/working_directory.h"

#include "platform/platform.h"

void FixWorkingDirectory(zR_Platform& platform)
{
    if (platform.GetDesktop().GetWorkingFolder() == "/")
        platform.EnterProgramFolder();
}
