// The kind "zoomview": holds one content object that the player pans by
// dragging, with inertia after the release, and zooms with the wheel, always
// keeping the scaled content over the whole window.
#pragma once

#include <vector>

#include "core/data/data_script_function.h"
#include "core/engine/input_listener.h"
#include "core/maths/vector2.h"
#include "scene/objects/object.h"

class zA_ZoomView : public zR_Object, public zR_InputListener {
public:
    // Logical units a pointer must move before a press becomes a drag.
    static constexpr float kDragThreshold = 15.0f;
    static constexpr int kHistory = 5;

    zA_ZoomView();
    ~zA_ZoomView() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    void Attach(zR_Object* pChild) override;
    zR_Object* Detach(zR_Object* pChild, bool bRecursive) override;
    void AttachChildren(const std::vector<zR_Object*>& vChildren) override { AttachEachInTurn(vChildren); }
    std::vector<zR_Object*> DetachChildren() override { return DetachEachInTurn(); }
    std::string GetTypeName() const override;
    void Init() override;
    void UnloadGraphic() override;
    void Process(const zR_FrameTime& frameTime) override;
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override;
    virtual void OnPointerDown(float fX, float fY);
    virtual void OnPointerUp(float fX, float fY);
    virtual void OnPointerMove(float fX, float fY);
    virtual void OnWheel(bool bForward);

    // zR_InputListener: a drag does not survive losing the focus.
    void OnDeactivate() override;

    // Keeps the content over the window; false when it is narrower or
    // shorter than the window.
    bool ClampPan();
    zR_Object* GetContent() const { return m_pContent; }
    const zR_Vector2& GetPan() const { return m_pan; }
    float GetScale() const { return m_fScale; }
    const zR_Vector2& GetVelocity() const { return m_velocity; }
    bool IsDragging() const { return m_bDragging; }
    bool IsSlotActive(int nSlot) const { return m_abSlotActive[nSlot]; }

private:
    void FreeSlots();
    // The slot whose touch point lies nearest; -1 when every one is 100000 or more away.
    int NearestSlot(const zR_Vector2& point, bool bActiveOnly) const;
    void DragStep(float fX, float fY);
    void ApplyToContent();

    bool m_bCanDrag = true;
    bool m_bCanZoom = true;
    bool m_bDragging = false;
    zR_Vector2 m_pan;
    float m_fScale = 1.0f;
    float m_fMinScale = 1.0f;
    float m_fMaxScale = 2.0f;
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
    zR_Vector2 m_aTouch[2];
    zR_Vector2 m_velocity;
    zR_Vector2 m_aHistory[kHistory];
    zR_Vector2 m_press;
    bool m_abSlotActive[2] = {false, false};
    zR_Object* m_pContent = nullptr;
    zR_DataScriptFunction m_beginDragTrigger;
    zR_DataScriptFunction m_endDragTrigger;
    zR_DataScriptFunction m_dragTrigger;
};
