/*
 * Advances a time value by the frame's dt in Process, downwards or upwards depending on one flag.
 * Time and flags come from the property table, so a loaded "playing" starts the timer with the
 * next Process. The end trigger is handed to the script event queue and is not run inside Process.
 */
#include "scene/objects/timer_object.h"

#include "core/data/data_table.h"
#include "scene/objects/script_event_queue.h"

zR_TimerObj::zR_TimerObj()
{
    Init();
}

zR_TimerObj::zR_TimerObj(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_TimerObj::~zR_TimerObj() = default;

void zR_TimerObj::Init()
{
    zR_Object::Init();
    m_fTime = 0.0f;
    m_bInfinite = false;
    m_bPlaying = false;
}

void zR_TimerObj::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    // Kept in a table of its own because these rows take a zR_TimerObj as owner.
    LoadProperties(GetTimerPropertyTable(), *this, table);
}

void zR_TimerObj::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    SaveProperties(GetTimerPropertyTable(), *this, table);
}

const zR_PropertyTable<zR_TimerObj>& zR_TimerObj::GetTimerPropertyTable()
{
    using Field = zR_PropertyRow<zR_TimerObj>::Field;
    static const zR_PropertyTable<zR_TimerObj> kRows = {
        {"infinite", [](zR_TimerObj& o) -> Field { return &o.m_bInfinite; }},
        {"endtrig", [](zR_TimerObj& o) -> Field { return &o.m_endTrigger; }},
        {"playing", [](zR_TimerObj& o) -> Field { return &o.m_bPlaying; }},
        {"time", [](zR_TimerObj& o) -> Field { return &o.m_fTime; }},
    };
    return kRows;
}

std::string zR_TimerObj::GetTypeName() const
{
    return "timer";
}

void zR_TimerObj::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    if (!m_bPlaying)
        return;
    if (m_bInfinite) {
        m_fTime += frameTime.dt;
        return;
    }
    // From 0.04 with a dt of 0.03 the time goes to 0.01, then to -0.02, which is stored as 0 and
    // ends the run.
    m_fTime -= frameTime.dt;
    if (m_fTime <= 0.0f) {
        m_fTime = 0.0f;
        // Clearing the flag makes the trigger fire once per run; later frames return early.
        m_bPlaying = false;
        QueueScriptEvent(m_endTrigger, GetName());
    }
}
