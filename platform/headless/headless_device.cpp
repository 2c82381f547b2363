/*
 * Stands in for a display device that is never lost and draws nothing.
 */
#include "platform/headless/headless_device.h"

zR_DeviceState zR_HeadlessDevice::TestCooperativeLevel()
{
    return zR_DeviceState::Ok;
}

bool zR_HeadlessDevice::Reset(bool, int32_t, int32_t)
{
    return true;
}

void zR_HeadlessDevice::Present() {}
