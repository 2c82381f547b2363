// The kind "puzzle": a piece of a picture cut out by a mask. Its texture is
// the picture's region at (offset_x, offset_y) sampled at the mask's
// resolution times the mask scale, with the mask's alpha; the piece is hit
// only where that alpha is not 0.
#pragma once

#include <memory>
#include <string>

#include "game/kinds/puzzle_mask.h"
#include "scene/objects/object.h"

class zA_Puzzle : public zR_Object {
public:
    zA_Puzzle();
    ~zA_Puzzle() override;

    zR_TexturePtr GetTexture() override;
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    bool ContainsPoint(float fX, float fY, const zR_DrawState& state) override;
    void Init() override;
    void LoadResource() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;

    // The cache key of a picture.
    static std::string PictureKey(const std::string& sRes) { return sRes + "__pzres"; }
    const std::shared_ptr<zA_PuzzleRes>& GetPicture() const { return m_pPicture; }

private:
    std::shared_ptr<zA_PuzzleRes> m_pPicture;
    zR_TexturePtr m_pTexture;
    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    std::string m_sMask;
    float m_fMaskScaleX = 1.0f;
    float m_fMaskScaleY = 1.0f;
};
