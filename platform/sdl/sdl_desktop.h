// The desktop under SDL: the POSIX desktop with the primary display's modes.
#pragma once

#include "platform/posix/posix_desktop.h"

class zR_SdlDesktop : public zR_PosixDesktop {
public:
    zR_DesktopMode GetDesktopMode() override;
    std::vector<zR_DesktopMode> GetScreenModes() override;
};
