// The part of the renderer that the engine's frame drives. The renderer
// (zR_Render) derives from it; the engine owns it through this interface.
#pragma once

class zR_Render;

class zR_RenderSeam {
public:
    virtual ~zR_RenderSeam() = default;

    // The renderer as draw listeners and the scene see it.
    virtual zR_Render* AsRender() = 0;
    // Makes the device resources for a back buffer of that size.
    virtual void Init(float fWidth, float fHeight) = 0;
    // Drops every device resource, before a device reset.
    virtual void Shutdown() = 0;
    virtual void BeginFrame() = 0;
    virtual void BeginDraw() = 0;
    virtual void EndDraw() = 0;
    virtual void EndFrame() = 0;
};
