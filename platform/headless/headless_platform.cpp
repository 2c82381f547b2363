/*
 * Hands out one clock held by the platform, and makes windows and devices that ignore the
 * requested mode, size and title; neither factory returns null.
 */
#include "platform/headless/headless_platform.h"

#include "platform/headless/headless_device.h"
#include "platform/headless/headless_window.h"

zR_Clock& zR_HeadlessPlatform::GetClock()
{
    return m_clock;
}

std::unique_ptr<zR_Window> zR_HeadlessPlatform::CreateAppWindow(bool, int32_t, int32_t, const std::string&)
{
    return std::make_unique<zR_HeadlessWindow>();
}

std::unique_ptr<zR_Device> zR_HeadlessPlatform::CreateDevice(zR_Window&, bool, int32_t, int32_t)
{
    return std::make_unique<zR_HeadlessDevice>();
}
