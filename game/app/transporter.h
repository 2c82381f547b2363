// Flies an object between two places of the screen: from the scene into the
// inventory or the task panel, from the inventory to the cursor and back, and
// a hint marker to what it points at. The object is re-parented under the
// transporter, moved, scaled, faded and turned along curves every frame, and
// the script's end trigger is queued when the flight is over (or earlier).
#pragma once

#include <string>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/maths/vector3.h"
#include "core/messages/listener_base.h"
#include "game/app/object_handle.h"
#include "scene/objects/object.h"

enum zA_FlightKind : int {
    zA_Trans_SceneToInventory = 0,
    zA_Trans_SceneToTaskPanel = 1,
    zA_Trans_InventoryToCursor = 2,
    zA_Trans_CursorToInventory = 3,
    zA_Trans_HintFly = 4,
};

struct zA_Flight {
    int nType = zA_Trans_SceneToInventory;
    float fElapsed = 0.0f;
    float fDuration = 0.0f;
    // Held by handle: a script may delete either in mid-flight. The flight
    // is dropped when its object goes, or its target for the kinds that fly
    // to it; its end trigger still runs.
    zA_ObjectHandle<zR_Object> object;
    zA_ObjectHandle<zR_Object> target;
    zR_DataScriptFunction endTrigger;
    // When positive, the trigger fires once at most this much time is left.
    float fRedTime = 0.0f;
    // In the interface's space; in world space for the flight to the cursor,
    // which moves the dragged object's drag position.
    zR_Vector3 start;
    float fStartScale = 1.0f;
    float fEndScale = 1.0f;
    bool bShow = true;
};

class zA_Transporter : public zR_Object, public zR_ListenerBase {
public:
    // A flight of a kind outside 0..4 does not move; it lasts this long.
    static constexpr float kUnknownKindDuration = 0.4f;

    explicit zA_Transporter(const std::string& sName);
    ~zA_Transporter() override;

    // Sets the flight kinds as script globals.
    void Init() override;
    void Process(const zR_FrameTime& frameTime) override;
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;

    void OnMoveObject(const zR_DataTable& table);
    void OnStopAnim(const zR_DataTable& table);

    const std::vector<zA_Flight>& GetFlights() const { return m_vFlights; }

    // The kind's duration over a distance d in the interface's space.
    static float GetDuration(int nType, float fDistance);

private:
    // A world matrix's position in the space of the transporter's parent.
    zR_Vector3 ToInterfaceSpace(const zR_Matrix4& world);
    zR_Vector3 PointToInterfaceSpace(const zR_Vector3& point);
    zR_Vector3 CursorPosition() const;
    // False when the flight's objects are gone: it must be dropped.
    bool Fly(zA_Flight& flight);
    void FlySceneToInventory(zA_Flight& flight, zR_Object& object, zR_Object& target, const zR_Vector3& to);
    void FlySceneToTaskPanel(zA_Flight& flight, zR_Object& object, const zR_Vector3& to, bool bTurn);
    void FlyInventoryToCursor(zA_Flight& flight, zR_Object& object, float fK);
    void FlyCursorToInventory(zA_Flight& flight, zR_Object& object, const zR_Vector3& to, float fK);
    void FireTrigger(zA_Flight& flight);

    std::vector<zA_Flight> m_vFlights;
};
