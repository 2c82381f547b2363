// A picture the renderer can draw: its logical size, the size of the device
// texture behind it (larger when padded to powers of two), the rectangle and
// texture coordinates of a frame, and a pixel-exact hit test.
#pragma once

#include <memory>
#include <string>

#include "core/maths/draw_state.h"
#include "core/maths/rect.h"
#include "core/resource.h"
#include "platform/render_device.h"

class zR_Texture : public zR_Resource {
public:
    zR_Texture();
    ~zR_Texture() override;

    bool Load(const std::string& path) override = 0;
    virtual float GetWidth() const;
    virtual float GetHeight() const;
    virtual float GetTexWidth() const;
    virtual float GetTexHeight() const;
    // The picture centred on the object's origin; the frame is ignored.
    virtual zR_Rect GetFrameRect(int nFrame) const;
    virtual zR_Rect GetUVRect(int nFrame) const;
    virtual bool HitTest(float fX, float fY, const zR_DrawState& drawState) const;
    // HitTest of a point in the picture's own space (an identity draw state
    // showing nFrame), without the matrix inversion: for callers that test
    // many points, such as particle masks.
    virtual bool HitTestLocal(float fX, float fY, int nFrame) const;
    virtual bool IsTransparentAt(int nX, int nY) const;
    virtual zR_DevTexturePtr GetDeviceTexture(int nFrame) const = 0;

protected:
    // Whether the point of the frame's space, inside the frame's rectangle,
    // lies on a solid pixel.
    bool IsSolidInFrame(const zR_Rect& rect, float fX, float fY) const;

    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;
    float m_fTexWidth = 1.0f;
    float m_fTexHeight = 1.0f;
};

using zR_TexturePtr = std::shared_ptr<zR_Texture>;
