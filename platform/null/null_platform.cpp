/*
 * Supplies the platform's own clock along with null windows and devices, which take no notice of
 * the size, mode or title asked for.
 */
#include "platform/null/null_platform.h"

#include "platform/null/null_device.h"
#include "platform/null/null_window.h"

zR_Clock& zR_NullPlatform::GetClock()
{
    return m_clock;
}

std::unique_ptr<zR_Window> zR_NullPlatform::CreateAppWindow(bool, int32_t, int32_t, const std::string&)
{
    return std::make_unique<zR_NullWindow>();
}

std::unique_ptr<zR_Device> zR_NullPlatform::CreateDevice(zR_Window&, bool, int32_t, int32_t)
{
    return std::make_unique<zR_NullDevice>();
}
