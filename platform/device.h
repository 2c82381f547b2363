// What the frame loop asks of the graphics device. The renderer's device
// interface (platform/render_device.h) extends this one with textures,
// buffers and draw calls.
#pragma once

#include <cstdint>

class zR_RenderDevice;

enum class zR_DeviceState {
    Ok,
    Lost,     // nothing can be drawn until the device reports NotReset
    NotReset, // lost, and ready to be reset
};

class zR_Device {
public:
    virtual ~zR_Device() = default;

    virtual zR_DeviceState TestCooperativeLevel() = 0;
    // The caller releases everything held in device memory first.
    virtual bool Reset(bool bFullscreen, int32_t nWidth, int32_t nHeight) = 0;
    virtual void Present() = 0;

    // The full drawing interface, or null for a device that only runs the frame loop.
    virtual zR_RenderDevice* GetRenderDevice() { return nullptr; }
};
