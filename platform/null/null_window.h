// A window that is never shown: no messages, always in the foreground, and
// closed only by its close request.
#pragma once

#include "platform/window.h"

class zR_NullWindow : public zR_Window {
public:
    bool PumpMessages() override;
    bool IsForeground() override;
    void ApplyMode(bool bFullscreen, int32_t nWidth, int32_t nHeight) override;
    void Close() override;

private:
    bool m_bClosed = false;
};
