/*
 * Holds the parts of the drawing device that do not depend on an implementation: the pointer to
 * the current device, result names, colour packing and the identity matrix. Constructing a device
 * publishes it if none is current, and destroying it withdraws it.
 */
#include "platform/render_device.h"

namespace {

zR_RenderDevice* g_pCurrent = nullptr;

std::uint32_t ChannelByte(float fValue)
{
    // NaN fails both comparisons and counts as 0.
    if (!(fValue > 0.0f))
        return 0;
    if (fValue >= 1.0f)
        return 255;
    // Truncates: 0.5 gives 127.5, so 127.
    return static_cast<std::uint32_t>(fValue * 255.0f);
}

} // namespace

const char* GetDevResultName(zR_DevResult result)
{
    struct Name {
        zR_DevResult result;
        const char* szName;
    };
    static const Name kNames[] = {
        {ZR_DEV_OK, "D3D_OK"},
        {ZR_DEVERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {ZR_DEVERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {ZR_DEVERR_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {ZR_DEVERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {ZR_DEVERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {ZR_DEVERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    };
    for (const Name& name : kNames) {
        if (name.result == result)
            return name.szName;
    }
    // Reached by any code not in the table. All returned names are string literals, so callers
    // need not copy or free them.
    return "Unknown";
}

zR_DevResult DevResultOf(zR_DeviceState state)
{
    switch (state) {
    case zR_DeviceState::Ok:
        return ZR_DEV_OK;
    case zR_DeviceState::Lost:
        return ZR_DEVERR_DEVICELOST;
    case zR_DeviceState::NotReset:
        return ZR_DEVERR_DEVICENOTRESET;
    }
    // Only a value outside the enumerators gets here.
    return ZR_DEVERR_INVALIDCALL;
}

std::uint32_t DevColorFromFloats(float fR, float fG, float fB, float fA)
{
    // Opaque orange (1, 0.5, 0, 1) packs to 0xFFFF7F00.
    return ChannelByte(fA) << 24 | ChannelByte(fR) << 16 | ChannelByte(fG) << 8 | ChannelByte(fB);
}

zR_DevMatrix zR_DevMatrix::Identity()
{
    zR_DevMatrix matrix{};
    for (int i = 0; i < 4; ++i)
        matrix.m[i][i] = 1.0f;
    return matrix;
}

zR_RenderDevice* zR_RenderDevice::GetCurrent()
{
    return g_pCurrent;
}

void zR_RenderDevice::SetCurrent(zR_RenderDevice* pDevice)
{
    // Stores a bare pointer without taking ownership.
    g_pCurrent = pDevice;
}

zR_RenderDevice::zR_RenderDevice()
{
    if (!g_pCurrent)
        g_pCurrent = this;
}

zR_RenderDevice::~zR_RenderDevice()
{
    // Another device may have been published meanwhile, and it must stay current.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}
