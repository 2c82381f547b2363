// The kind "spr_gm": a sprite that, with "bake" 1, draws one texture made of
// its own picture and its children by a render-target pass at the end of a
// frame, and is re-made after a device reset.
#pragma once

#include "core/engine/draw_listener.h"
#include "game/kinds/bake_state.h"
#include "scene/objects/sprite.h"

class zA_SpriteGm : public zR_Sprite, public zR_DrawListener {
public:
    zA_SpriteGm();
    ~zA_SpriteGm() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    zR_Object* Detach(zR_Object* pChild, bool bRecursive) override;
    std::string GetTypeName() const override;
    zR_Rect GetRect() override;
    bool ContainsPoint(float fX, float fY, const zR_DrawState& state) override;
    void UpdateTextures(bool bRecursive) override;
    void Init() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    void DrawChildren(zR_Render* pRender, const zR_DrawState& state) override;

    // zR_DrawListener
    bool PreDraw(zR_Render* pRender) override;
    void PostDraw(zR_Render* pRender) override;
    void UpdateTextures() override;

    void CreateBakeTexture(zR_Render* pRender);
    const zA_BakeState& GetBakeState() const { return m_bakeState; }

private:
    zA_BakeState m_bakeState;
};
