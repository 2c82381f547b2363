/*
 * Reports a healthy device at all times, so callers never enter recovery.
 */
#include "platform/null/null_device.h"

zR_DeviceState zR_NullDevice::TestCooperativeLevel()
{
    return zR_DeviceState::Ok;
}

bool zR_NullDevice::Reset(bool, int32_t, int32_t)
{
    return true;
}

void zR_NullDevice::Present() {}
