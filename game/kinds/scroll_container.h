// The kind "scrollcontainer": its children in one row (or column) of equal
// cells, scrolled by dragging or by the wheel, gliding back onto whole cells.
// The crop rectangle is the visible window; the scroll position is the index
// of the first cell shown.
#pragma once

#include "core/data/data_script_function.h"
#include "scene/objects/object.h"

class zA_ScrollContainer : public zR_Object {
public:
    // A move must pass this many logical units before it starts a drag.
    static constexpr float kDragThreshold = 5.0f;

    zA_ScrollContainer();
    ~zA_ScrollContainer() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void Init() override;
    void Process(const zR_FrameTime& frameTime) override;
    // Never counts as hit: the event goes on to the child or what lies below.
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;

    void Snap();
    // The last scroll position; never below 0.
    int32_t GetMaxPos() const;
    int32_t GetScrollPos() const { return m_nScrollPos; }
    float GetOffset() const { return m_fOffset; }
    bool IsPressed() const { return m_bPressed; }
    bool IsDragging() const { return m_bDragging; }

private:
    // Moves the children half the way to their cells (all the way the first time).
    void Layout();
    float GetViewLength() const;
    float GetViewStart() const;
    // The end of a press or drag: the glide to the nearest cell and the trigger.
    void EndPress();

    bool m_bHorizontal = true;
    float m_fCellSize = 64.0f;
    int32_t m_nScrollPos = 0;
    float m_fOffset = 0.0f;
    zR_DataScriptFunction m_beginDragTrigger;
    zR_DataScriptFunction m_endDragTrigger;
    float m_fLastCoord = 0.0f;
    bool m_bPressed = false;
    bool m_bDragging = false;
    float m_fPendingMove = 0.0f;
    bool m_bFirstLayout = true;
    bool m_bDragEnabled = true;
};
