// A device without pixels: never lost, every reset succeeds, presenting does nothing.
#pragma once

#include "platform/device.h"

class zR_NullDevice : public zR_Device {
public:
    zR_DeviceState TestCooperativeLevel() override;
    bool Reset(bool bFullscreen, int32_t nWidth, int32_t nHeight) override;
    void Present() override;
};
