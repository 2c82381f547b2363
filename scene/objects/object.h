// The node of the scene tree and the base of every scene kind. A node owns its
// children, is described by a flat property table (Load / Save), computes its
// world draw state from its parent's, draws itself and its children, and takes
// part in the pointer hit test.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/maths/draw_state.h"
#include "core/engine/frame_time.h"
#include "core/engine/input_event.h"
#include "core/maths/matrix4.h"
#include "core/maths/rect.h"
#include "scene/objects/object_animator_base.h"
#include "scene/objects/property_table.h"
#include "scene/textures/texture.h"

class zR_DataTable;
class zR_Render;

// Indexes of the nine event scripts.
enum zR_ObjectEvent : int {
    zR_Event_MouseDown = 0,      // "event_mdown"
    zR_Event_MouseUp = 1,        // "event_mup"
    zR_Event_MouseEnter = 2,     // "event_menter"
    zR_Event_MouseLeave = 3,     // "event_mleave"
    zR_Event_MouseEnterDrag = 4, // "event_menter_drag"
    zR_Event_MouseLeaveDrag = 5, // "event_mleave_drag"
    zR_Event_StartDrag = 6,      // "event_startdrag"
    zR_Event_DragDrop = 7,       // "event_dragdrop"
    zR_Event_Drag = 8,           // "event_drag"
    zR_Event_Count = 9,
};

// How a child takes its parent's transform.
enum zR_AttachType : int {
    zR_Attach_Full = 0,        // the parent's whole world matrix
    zR_Attach_NoRotation = 1,  // the parent's scale and position, the grandparent's world
    zR_Attach_Position = 2,    // the parent's position, the grandparent's world
    zR_Attach_Grandparent = 3, // only the grandparent's world
    // Any other value: the local matrix alone.
};

// What the running property animators add to the object's own values this
// frame; reset at the start of every Process.
struct zR_AnimatorEffects {
    float fOffsetX = 0.0f;
    float fOffsetY = 0.0f;
    float fOffsetZ = 0.0f; // carried, never used
    float fOffsetAngle = 0.0f;
    float fScaleX = 1.0f;
    float fScaleY = 1.0f;
    // Alpha and colour multipliers.
    zR_DrawState drawState;
};

class zR_Object {
public:
    zR_Object();
    // The name is registered before Init runs.
    explicit zR_Object(const std::string& sName);
    zR_Object(const zR_Object&) = delete;
    zR_Object& operator=(const zR_Object&) = delete;

    // Virtual operations in slot order.
    virtual ~zR_Object();
    virtual std::string GetRes() const;
    // Reloads the resource (and the graphic, when it was loaded) for a new name.
    virtual void SetRes(const std::string& sRes);
    // Empty for a plain object.
    virtual zR_TexturePtr GetTexture();
    // Reads the property keys present; unconvertible values are logged and skipped.
    virtual void Load(const zR_DataTable& table);
    // Writes every property key; bWithRuntime adds "user_data", "draw_width"
    // and "draw_height".
    virtual void Save(zR_DataTable& table, bool bWithRuntime);
    // What this class's own Save writes, as visit(key, value) in the order it
    // writes it: each field as it is (a tree as a zR_Data), the name as a copy
    // that lives for the call. Kinds that override Save write more.
    template <class Visit>
    void VisitSaved(bool bWithRuntime, Visit visit);
    virtual void Update(const zR_FrameTime& frameTime);
    // Answers the hit object so far (pCurrentHit, this object or null).
    virtual zR_Object* HandleInput(const zR_InputEvent& event, zR_Object* pCurrentHit,
                                   const zR_DrawState& parentState);
    virtual void Draw(zR_Render* pRender, const zR_DrawState& parentState);
    // Ignored for null, for this object and for any of its ancestors.
    virtual void Attach(zR_Object* pChild);
    // Null past the end.
    virtual zR_Object* DetachAt(size_t nIndex);
    // Removes a direct child (or, recursive, one anywhere below) and answers
    // it with its parent cleared; null when it is not there. Never deletes.
    virtual zR_Object* Detach(zR_Object* pChild, bool bRecursive);
    virtual zR_Object* DetachByName(const std::string& sName, bool bRecursive);
    // Attach of each in turn, with one merge of the sibling order for the
    // objects that have no parent: many siblings cost linear time, not
    // quadratic. Kinds that override Attach override this too.
    virtual void AttachChildren(const std::vector<zR_Object*>& vChildren);
    // Every direct child at once, in list order, each with its parent cleared.
    virtual std::vector<zR_Object*> DetachChildren();
    // The one-by-one forms, for kinds that override Attach or Detach.
    void AttachEachInTurn(const std::vector<zR_Object*>& vChildren);
    std::vector<zR_Object*> DetachEachInTurn();
    virtual void DeleteChildren();
    virtual void DetachFromParent();
    virtual zR_Object* GetChild(size_t nIndex) const;
    // The first direct child of that name; then, when recursive, the first
    // hit of each child's own search in sibling order.
    virtual zR_Object* FindChild(const std::string& sName, bool bRecursive) const;
    virtual zR_Object* GetParent() const;
    virtual size_t GetChildCount(bool bRecursive) const;
    virtual std::string GetName() const;
    virtual void SetName(const std::string& sName);
    // "obj" for a plain object.
    virtual std::string GetTypeName() const;
    // The local drawing rectangle; (0, 0, 0, 0) for a plain object.
    virtual zR_Rect GetRect();
    // Whether the point lies in the input rectangle under the state's matrix.
    virtual bool ContainsPoint(float fX, float fY, const zR_DrawState& state);
    // Kinds with generated textures rebuild them here (after a device reset).
    virtual void UpdateTextures(bool bRecursive);
    // The defaults of every field; constructors call it.
    virtual void Init();
    virtual void LoadResource();
    virtual void UnloadResource();
    virtual void LoadGraphic();
    virtual void UnloadGraphic();
    // Runs the property animators.
    virtual void Process(const zR_FrameTime& frameTime);
    // Whether this object itself is hit; queues event_mdown / event_mup.
    virtual bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state);
    // The children from the topmost (last) to the first.
    virtual zR_Object* HandleChildrenInput(const zR_InputEvent& event, zR_Object* pCurrentHit,
                                           const zR_DrawState& state);
    virtual void DrawSelf(zR_Render* pRender, const zR_DrawState& state);
    virtual void DrawChildren(zR_Render* pRender, const zR_DrawState& state);
    // One log line; mode 0 short, mode 1 with the transform, others nothing.
    virtual void TraceInfo(int nMode, const std::string& sPrefix);

    // Graphics of a subtree; both stop at an object whose graphic lock is set.
    void LoadGraphicTree();
    void UnloadGraphicTree();
    void TraceObjsInfo(int nMode, bool bRecursive, int nDepth);

    // Transforms and drawing.
    // nMode 0 is the full computation; 1..3 the partial matrices that the
    // attach types ask of a parent.
    void ComputeDrawState(zR_DrawState& out, const zR_DrawState& parentState, int nMode);
    zR_Matrix4 GetWorldMatrix();
    // Whether the input rectangles overlap under the world matrices; false for null.
    bool Intersects(zR_Object* pOther);
    // Only while this object is the dragged object.
    void SetDragPos(float fX, float fY, float fZ);
    void SetDragged(bool bDragged);
    bool IsDragged() const;
    float GetDragPosX() const { return m_fDragX; }
    float GetDragPosY() const { return m_fDragY; }
    float GetDragPosZ() const { return m_fDragZ; }
    // The matrix of the last full draw-state computation.
    const zR_Matrix4& GetWorldMatrixCache() const { return m_matWorldCache; }
    // Scale x rotation x translation, current after a full computation.
    const zR_Matrix4& GetLocalMatrixCache() const { return m_matLocalCache; }
    void MarkDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }

    // Events. An index past 8 gives an empty script.
    zR_DataScriptFunction GetEventScript(int nIndex) const;
    void SetEventScript(int nIndex, const zR_DataScriptFunction& function);
    // Queues the event script of that index with this object's name as sender.
    void QueueEvent(int nIndex) const;

    // Property animators. The animator code builds the records (AddAnimator and
    // AddKeyAnimator are defined with it); the object keeps, runs, fires and
    // drops them.
    void AddAnimator(int nCode, bool bLoop, bool bRelative, const zR_DataScriptFunction& finishScript,
                     const float* pValues, int nCount);
    void AddKeyAnimator(const std::string& sKey, bool bLoop, bool bIgnored, const zR_DataScriptFunction& finishScript,
                        const float* pValues, int nCount);
    // Replaces an animator of the same code (and, for code 13, key) and
    // appends the new one.
    void InsertAnimator(std::unique_ptr<zR_ObjectAnimatorBase> pAnimator);
    // The first animator of that code (for code 13 also of that key); nothing
    // when there is none.
    void RemoveAnimator(int nCode, const std::string& sKey);
    size_t GetAnimatorCount() const { return m_vAnimators.size(); }
    zR_ObjectAnimatorBase* GetAnimator(size_t nIndex) const;
    zR_AnimatorEffects& GetAnimatorEffects() { return m_animatorEffects; }
    const zR_AnimatorEffects& GetAnimatorEffects() const { return m_animatorEffects; }

    // Position, angle and scale; every setter marks the local matrix dirty.
    float GetPosX() const { return m_fPosX; }
    float GetPosY() const { return m_fPosY; }
    float GetPosZ() const { return m_fPosZ; }
    void SetPos(float fX, float fY, float fZ);
    void SetPosX(float fX) { SetPos(fX, m_fPosY, m_fPosZ); }
    void SetPosY(float fY) { SetPos(m_fPosX, fY, m_fPosZ); }
    // Takes effect in the sibling order at the parent's next Update or Attach.
    void SetPosZ(float fZ) { SetPos(m_fPosX, m_fPosY, fZ); }
    void SetPosXY(float fX, float fY) { SetPos(fX, fY, m_fPosZ); }
    float GetAngle() const { return m_fAngle; }
    void SetAngle(float fAngle);
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    void SetScale(float fX, float fY);
    void SetScaleX(float fX) { SetScale(fX, m_fScaleY); }

    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsInputEnabled() const { return m_bInput; }
    void SetInputEnabled(bool bInput) { m_bInput = bInput; }
    bool IsDragEnabled() const { return m_bDrag; }
    void SetDragEnabled(bool bDrag) { m_bDrag = bDrag; }
    bool IsRealDrag() const { return m_bRealDrag; }
    void SetRealDrag(bool bRealDrag) { m_bRealDrag = bRealDrag; }
    bool IsUpdateChildren() const { return m_bUpdateChildren; }
    void SetUpdateChildren(bool bOn) { m_bUpdateChildren = bOn; }
    bool IsInputChildren() const { return m_bInputChildren; }
    void SetInputChildren(bool bOn) { m_bInputChildren = bOn; }
    bool IsDrawChildren() const { return m_bDrawChildren; }
    void SetDrawChildren(bool bOn) { m_bDrawChildren = bOn; }
    bool IsGraphicLocked() const { return m_bGraphicLock; }
    void SetGraphicLock(bool bLock) { m_bGraphicLock = bLock; }
    bool IsGraphicLoaded() const { return m_bGraphicLoaded; }
    bool IsResourceLoaded() const { return m_bResourceLoaded; }
    // Set on the objects that the engine or the game keeps a plain pointer
    // to: like the roots, such an object is never deleted, detached, moved or
    // renamed by a script, and no other object takes its name (the hub's
    // checks refuse it). Its holder alone places and frees it.
    bool IsHeld() const { return m_bHeld; }
    void SetHeld(bool bHeld) { m_bHeld = bHeld; }

    // SetInputRect leaves inputrect_init unchanged, so kinds can default the
    // rectangle to their graphic.
    const zR_Rect& GetInputRect() const { return m_inputRect; }
    void SetInputRect(const zR_Rect& rect) { m_inputRect = rect; }
    bool HasInputRect() const { return m_bInputRectInit; }
    void SetInputRectInit(bool bInit) { m_bInputRectInit = bInit; }
    const zR_Rect& GetCropRect() const { return m_cropRect; }
    void SetCropRect(const zR_Rect& rect) { m_cropRect = rect; }
    bool HasCropRect() const { return m_bCropRectInit; }
    void SetCropRectInit(bool bInit) { m_bCropRectInit = bInit; }

    float GetBlurRadius() const { return m_fBlurRadius; }
    void SetBlurRadius(float fRadius) { m_fBlurRadius = fRadius; }
    bool IsGrayscale() const { return m_bGrayscale; }
    void SetGrayscale(bool bGrayscale) { m_bGrayscale = bGrayscale; }
    int GetAttachType() const { return m_nAttachType; }
    void SetAttachType(int nType) { m_nAttachType = nType; }
    std::string GetAnimTag() const { return m_sAnimTag; }
    void SetAnimTag(const std::string& sTag) { m_sAnimTag = sTag; }

    zR_DrawState GetDrawState() const { return m_drawState; }
    zR_DrawState& GetDrawStateRef() { return m_drawState; }

    // Owned; null when there is none.
    zR_DataTable* GetUserData() const { return m_pUserData; }
    // Takes ownership and deletes the table it replaces.
    void SetUserData(zR_DataTable* pUserData);

    const std::vector<zR_Object*>& GetChildren() const { return m_vChildren; }

    // Expires when the object is destroyed: holders of a plain pointer that
    // may outlive the object check it before each use.
    std::weak_ptr<const void> GetLifeToken()
    {
        if (!m_pLifeToken)
            m_pLifeToken = std::make_shared<int>(0);
        return m_pLifeToken;
    }

protected:
    // The keys that Load reads and Save writes, in their order; name, res and
    // user_data have rules of their own.
    static const zR_PropertyTable<zR_Object>& GetPropertyTable();
    static bool* InputRectFlag(zR_Object& object);
    static bool* CropRectFlag(zR_Object& object);

    // Stable by pos_z ascending: equals keep their order. Sorts only when a
    // child came in out of order or changed its pos_z since the last sort.
    void SortChildren();
    static bool LessPosZ(const zR_Object* pA, const zR_Object* pB);
    // Tells the parent that its child list may be out of order.
    void OnPosZChanged();
    // The walks over many children wait on memory, not arithmetic: each asks
    // for the hot fields of the child a few places ahead.
    static constexpr std::size_t kPrefetchAhead = 8;
    static void PrefetchHotFields(const zR_Object* pObject)
    {
        // The members up to m_cropRect: nine cache lines.
        const char* p = reinterpret_cast<const char*>(pObject);
        for (std::size_t nAt = 0; nAt < 9 * 64; nAt += 64)
            __builtin_prefetch(p + nAt);
    }
    // The local matrix of a draw-state mode; mode 0 uses and refreshes the cache.
    zR_Matrix4 BuildLocalMatrix(int nMode);
    // This object's world matrix with its own local matrix replaced by the
    // partial one of nMode (1..3), as a child of that attach type sees it.
    zR_Matrix4 GetPartialWorldMatrix(int nMode);

    // The fields that the update, input and draw walks read of every object
    // come first and together: with thousands of objects those walks are
    // bound by cache misses, not by arithmetic.
    std::vector<zR_Object*> m_vChildren;
    zR_Object* m_pParent = nullptr;
    bool m_bActive = true;
    bool m_bInput = true;
    bool m_bVisible = true;
    bool m_bUpdateChildren = true;
    bool m_bInputChildren = true;
    bool m_bDrawChildren = true;
    // False once a child's pos_z may break the order of m_vChildren.
    bool m_bChildrenSorted = true;
    bool m_bDirty = true;
    bool m_bCropRectInit = false;
    bool m_bInputRectInit = false;
    bool m_bGrayscale = false;
    // Whether m_matWorldCache is exactly m_matLocalCache * m_matParentPart
    // (no drag position put in it), so an unchanged chain can reuse it.
    bool m_bWorldCacheKept = false;
    int m_nAttachType = 0;
    float m_fPosX = 0.0f;
    float m_fPosY = 0.0f;
    float m_fAngle = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fBlurRadius = 0.0f;
    std::vector<std::unique_ptr<zR_ObjectAnimatorBase>> m_vAnimators;
    zR_DrawState m_drawState;
    zR_AnimatorEffects m_animatorEffects;
    zR_Matrix4 m_matLocalCache;
    zR_Matrix4 m_matWorldCache;
    // What the local matrix was multiplied with in the last full computation:
    // a child with attach type 1..3 puts its parent's partial matrix in front
    // of it, so nested attach types keep the rest of the chain.
    zR_Matrix4 m_matParentPart;
    zR_Rect m_inputRect;
    zR_Rect m_cropRect;

    std::string m_sName;
    bool m_bResourceLoaded = false;
    bool m_bGraphicLoaded = false;
    bool m_bGraphicLock = false;
    bool m_bDrag = false;
    bool m_bRealDrag = false;
    bool m_bHeld = false;
    std::string m_sRes;
    float m_fPosZ = 0.0f;
    float m_fDragX = 0.0f;
    float m_fDragY = 0.0f;
    float m_fDragZ = 0.0f;
    zR_DataScriptFunction m_aEventScripts[zR_Event_Count];
    std::string m_sAnimTag;
    zR_DataTable* m_pUserData = nullptr;
    std::shared_ptr<const void> m_pLifeToken;
};

template <class Visit>
void zR_Object::VisitSaved(bool bWithRuntime, Visit visit)
{
    visit("name", GetName());
    ForEachProperty(GetPropertyTable(), *this, [&visit](const char* szKey, const auto& field) { visit(szKey, field); });
    visit("res", static_cast<const std::string&>(m_sRes));
    if (bWithRuntime) {
        if (m_pUserData)
            visit("user_data", static_cast<const zR_Data&>(*m_pUserData));
        const zR_Rect rect = GetRect();
        visit("draw_width", rect.w);
        visit("draw_height", rect.h);
    }
}
