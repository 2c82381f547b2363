// An atlas: one logical texture whose numbered frames are rectangles cut
// from one or more page pictures, each with its own pivot. Described by
// path + ".xml" beside its pages:
//   <frametexture>
//     <frame texture="page" left="0" top="0" widht="40" height="50" x="10" y="20" alias="7"/>
//   </frametexture>
// The width key is spelt "widht" in every file made for the engine; "width"
// is not read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scene/textures/texture.h"

class zR_ResHub;

class zR_FrameTexture : public zR_Texture {
public:
    struct Frame {
        float m_fLeft = 0.0f;
        float m_fTop = 0.0f;
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
        // The pivot inside the frame: the frame is drawn from (-x, -y).
        float m_fX = 0.0f;
        float m_fY = 0.0f;
        zR_TexturePtr m_pPage;
    };

    zR_FrameTexture() = default;
    ~zR_FrameTexture() override;

    // Lets the resource cache make frame textures (resource kind 1).
    static void RegisterKind(zR_ResHub& hub);

    bool Load(const std::string& path) override;
    // (-x, -y, width, height); all zero when no frame is selected.
    zR_Rect GetFrameRect(int nFrame) const override;
    // The frame's rectangle in its page's texture coordinates; all zero
    // without a frame or a page.
    zR_Rect GetUVRect(int nFrame) const override;
    bool HitTest(float fX, float fY, const zR_DrawState& drawState) const override;
    bool HitTestLocal(float fX, float fY, int nFrame) const override;
    zR_DevTexturePtr GetDeviceTexture(int nFrame) const override;
    // The selected frame's page, empty when none.
    zR_TexturePtr GetFrameTexture(int nFrame) const;

    // An alias number selects its frame; any other number is the index itself.
    // Null when the index is out of range.
    const Frame* SelectFrame(int nFrame) const;
    std::size_t GetFrameCount() const { return m_vFrames.size(); }

private:
    // Whether the point of the frame's space lies on a solid pixel of its page.
    static bool IsSolidInPage(const Frame& frame, float fX, float fY);

    std::vector<Frame> m_vFrames;
    std::map<int, int> m_mAliases;
};
