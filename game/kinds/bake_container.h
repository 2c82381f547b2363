// The kind "bakecontainer": draws its content child, or, with "bake" 1, one
// texture that a render-target pass made of the content at the end of a
// frame. A device reset drops the texture and it is made again before the
// next scene draw.
#pragma once

#include <vector>

#include "core/engine/draw_listener.h"
#include "game/kinds/bake_state.h"
#include "scene/objects/object.h"

class zA_BakeContainer : public zR_Object, public zR_DrawListener {
public:
    zA_BakeContainer();
    ~zA_BakeContainer() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    void Attach(zR_Object* pChild) override;
    zR_Object* Detach(zR_Object* pChild, bool bRecursive) override;
    void AttachChildren(const std::vector<zR_Object*>& vChildren) override { AttachEachInTurn(vChildren); }
    std::vector<zR_Object*> DetachChildren() override { return DetachEachInTurn(); }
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
    zR_Object* GetContent() const { return m_pContent; }
    const zA_BakeState& GetBakeState() const { return m_bakeState; }

private:
    zA_BakeState m_bakeState;
    zR_Object* m_pContent = nullptr;
};
