// A tester's overlay of every level: while on (the Tab cheat key), every
// object of the level that takes input is framed, green without a mouse-down
// script and red with one, so the clickable areas of a scene show.
#pragma once

#include <string>

#include "core/maths/matrix4.h"
#include "core/messages/listener_base.h"
#include "game/app/object_handle.h"
#include "scene/objects/object.h"

class zA_CheatHighlight : public zR_Object, public zR_ListenerBase {
public:
    static constexpr int kToggleKey = 9;
    static constexpr float kDepth = 999999.0f;

    explicit zA_CheatHighlight(const std::string& sName);
    ~zA_CheatHighlight() override;

    void Init() override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;

    // The tree to frame. A script may move the highlight out of its level,
    // which can then go before it: null once the level is gone.
    void SetLevel(zR_Object* pLevel) { m_level = zA_ObjectHandle<zR_Object>(pLevel); }
    zR_Object* GetLevel() const { return m_level.Get(); }
    bool IsHighlightOn() const { return m_bHighlight; }

    // Frames the object and its subtree; an object with input off hides its
    // whole subtree. toPass takes window coordinates to those of the pass
    // being drawn.
    static void HighlightTree(zR_Render* pRender, zR_Object* pObject, const zR_Matrix4& toPass = zR_Matrix4());

private:
    zA_ObjectHandle<zR_Object> m_level;
    bool m_bHighlight = false;
};
