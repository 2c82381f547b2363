// The owner of the two roots of the object tree, "zr_origin" (the live scene)
// and "zr_storage" (objects that exist but are off stage), and the router of
// pointer input into the scene: hit tests, hover, press and release, both
// kinds of drag and drop, and the scripts waiting for the next release.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/engine/scene_hub_seam.h"

class zR_Object;

class zR_ObjectHub : public zR_SceneHubSeam {
public:
    // Makes both roots (their names registered) with the origin live, and
    // becomes the instance. One hub at a time.
    zR_ObjectHub();
    // Deletes both roots with their subtrees.
    ~zR_ObjectHub() override;
    zR_ObjectHub(const zR_ObjectHub&) = delete;
    zR_ObjectHub& operator=(const zR_ObjectHub&) = delete;

    // Null outside the hub's lifetime.
    static zR_ObjectHub* GetInstance();

    zR_Object* GetOrigin() const { return m_pOrigin; }
    zR_Object* GetStorage() const { return m_pStorage; }
    void AttachToOrigin(zR_Object* pObject);
    // Null when the name is absent or its object has gone.
    zR_Object* FindObject(const std::string& sName) const;

    // True for either root of the running hub.
    static bool IsRoot(const zR_Object* pObject);
    // For the calls that delete, re-parent or rename objects: answers false
    // and logs "Error: Can not <szAction> the root object '<name>'" for a root
    // and for an object held by pointer (zR_Object::IsHeld), whose holder
    // would otherwise be left with a freed or misplaced object.
    static bool CheckNotRoot(const zR_Object* pObject, const char* szAction);
    // For anything that names an object: answers false and logs "Error: Can
    // not give the name '<name>' of a root object to another object" when the
    // name is a root's of the running hub, or a held object's, and the object
    // is not that one. Another object under that name would hide it for the
    // rest of the run.
    static bool CheckNotRootName(const zR_Object* pObject, const std::string& sName);

    // Deletes the object with its subtree; a root or a held object is refused
    // (CheckNotRoot). During any walk of the tree (update, input and its hit
    // test, draw, texture update) the object leaves its tree and its names at
    // once and is freed when the walk is done: the walk (or a message sent
    // from inside it) never returns into a freed object.
    void DeleteObject(zR_Object* pObject);

    void OnInput(const zR_InputEvent& event);
    // Completes a pending drop, then updates the scene.
    void Update(const zR_FrameTime& frameTime);
    void StartDrag(zR_Object* pObject);
    // Requests the drop of the dragged object; it completes at the next Update.
    void StopDrag();
    // Queues every waiting script (ascending name order) and forgets them.
    void RunWaitForMouseUp();
    // The next drop completion is cancelled and the drag goes on.
    void SetDoNotDrop() { m_bDoNotDrop = true; }
    // Stores or replaces the script waiting under that name.
    void SetWaitForMouseUp(const std::string& sName, const zR_DataScriptFunction& script);

    zR_Object* GetPressedObject() const { return m_pPressed; }
    bool IsDropPending() const { return m_bDropPending; }
    bool IsDoNotDrop() const { return m_bDoNotDrop; }
    const std::map<std::string, zR_DataScriptFunction>& GetWaitForMouseUp() const { return m_mWaitForMouseUp; }

    // The dragged and the hovered object belong to the process, not to a hub:
    // objects clear them when they die, with or without a hub.
    static zR_Object* GetDraggedObject() { return s_pDragged; }
    static void SetDraggedObject(zR_Object* pObject) { s_pDragged = pObject; }
    static zR_Object* GetHoveredObject() { return s_pHovered; }
    static void SetHoveredObject(zR_Object* pObject) { s_pHovered = pObject; }
    // A dying object leaves the pointer state (hover, drag, press).
    static void ForgetObject(zR_Object* pObject);

    // zR_SceneHubSeam
    void HandleInput(zR_InputEvent& event) override { OnInput(event); }
    void UpdateScene(const zR_FrameTime& frameTime) override { Update(frameTime); }
    void DrawScene(zR_Render* pRender) override;
    void UpdateSceneTextures() override;

private:
    static zR_ObjectHub* s_pInstance;
    static zR_Object* s_pDragged;
    static zR_Object* s_pHovered;

    zR_Object* m_pOrigin = nullptr;
    zR_Object* m_pStorage = nullptr;
    zR_Object* m_pPressed = nullptr;
    float m_fPressX = 0.0f;
    float m_fPressY = 0.0f;
    // Where the last pointer event was; the drag starts there when no cursor exists.
    float m_fPointerX = 0.0f;
    float m_fPointerY = 0.0f;
    bool m_bDropPending = false;
    bool m_bDoNotDrop = false;
    std::map<std::string, zR_DataScriptFunction> m_mWaitForMouseUp;
    class WalkScope;

    bool IsPendingDelete(const zR_Object* pObject) const;
    void DeletePending();

    int m_nWalkDepth = 0;
    std::vector<zR_Object*> m_vDeleteAfterWalk;
};
