// Makes the renderer on a freshly created device.
#pragma once

#include <memory>

#include "core/engine/render_seam.h"

class zR_Device;

class zR_RenderFactorySeam {
public:
    virtual ~zR_RenderFactorySeam() = default;

    // Null when no renderer can be made; the engine calls Init on the result.
    virtual std::unique_ptr<zR_RenderSeam> MakeRender(zR_Device& device) = 0;
};
