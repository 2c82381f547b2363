// The scene kind "spr": one picture, a texture or one frame of an atlas,
// named by the object's "res". Its input rectangle defaults to the frame's
// rectangle, and it is hit-tested pixel by pixel unless an input rectangle
// was given explicitly.
#pragma once

#include <string>

#include "scene/objects/object.h"
#include "scene/textures/texture.h"

class zR_Sprite : public zR_Object {
public:
    zR_Sprite();
    explicit zR_Sprite(const std::string& sName);
    ~zR_Sprite() override;

    zR_TexturePtr GetTexture() override;
    // The object's keys, then "frame".
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    // The texture's rectangle of the current frame; zero without a texture.
    zR_Rect GetRect() override;
    bool ContainsPoint(float fX, float fY, const zR_DrawState& state) override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;

    // Replaces the texture alone: the input rectangle and the graphic flag stay.
    virtual void SetTexture(const zR_TexturePtr& pTexture);
    // The frame index of the local draw state; the input rectangle follows the
    // frame unless it was given explicitly.
    virtual void SetFrame(int nFrame);
    virtual int GetFrame() const;

protected:
    // Empty until the graphic is loaded.
    zR_TexturePtr m_pTexture;
};
