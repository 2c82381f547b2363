// What the scene-object tests share: scripts that are only their names, a
// queue that records the events objects queue, a host that "compiles" a text
// into such a script, an object kind that records what is done to it, and a
// renderer that records its clip rectangles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data_array.h"
#include "core/data/data_script_function.h"
#include "core/data/data_table.h"
#include "core/data/script_interface.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render.h"
#include "scene/objects/script_event_queue.h"

namespace {

// A script that names itself by its source text.
class NamedScript : public zR_ScriptInterface {
public:
    explicit NamedScript(std::string sName) : m_sName(std::move(sName)) {}
    std::string GetSource() const override { return m_sName; }
    bool IsEmpty() const override { return false; }

private:
    std::string m_sName;
};

inline zR_DataScriptFunction MakeScript(const std::string& sName)
{
    return zR_DataScriptFunction(std::make_shared<NamedScript>(sName));
}

// Compiles every non-empty text into a NamedScript.
class NamingHost : public zR_ScriptInterface::Host {
public:
    NamingHost() { m_pPrevious = zR_ScriptInterface::SetHost(this); }
    ~NamingHost() override { zR_ScriptInterface::SetHost(m_pPrevious); }
    std::shared_ptr<zR_ScriptInterface> CompileScript(const std::string& sSource) override
    {
        return sSource.empty() ? nullptr : std::make_shared<NamedScript>(sSource);
    }
    bool CallScript(const zR_DataScriptFunction&, const zR_DataArray*) override { return false; }
    bool IsSameScript(const zR_ScriptInterface& a, const zR_ScriptInterface& b) override { return &a == &b; }
    void SetGlobal(const std::string&, const zR_Data&) override {}

private:
    zR_ScriptInterface::Host* m_pPrevious = nullptr;
};

// Each queued event as "<script source>@<sender>".
class RecordingEventQueue : public zR_ScriptEventQueue {
public:
    RecordingEventQueue() { m_pPrevious = zR_ScriptEventQueue::SetInstance(this); }
    ~RecordingEventQueue() override { zR_ScriptEventQueue::SetInstance(m_pPrevious); }
    void QueueEvent(const zR_DataScriptFunction& function, const std::string& sSender) override
    {
        m_vCalls.push_back(function.GetString() + "@" + sSender);
    }
    // The calls so far; forgets them.
    std::vector<std::string> Take() { return std::exchange(m_vCalls, {}); }
    const std::vector<std::string>& Calls() const { return m_vCalls; }

private:
    std::vector<std::string> m_vCalls;
    zR_ScriptEventQueue* m_pPrevious = nullptr;
};

// Every event script of the object is a script named after the object and
// the event key, such as "a.mdown".
inline void GiveEventScripts(zR_Object& object)
{
    static const char* const kNames[zR_Event_Count] = {"mdown",      "mup",       "menter",   "mleave", "menter_drag",
                                                       "mleave_drag", "startdrag", "dragdrop", "drag"};
    for (int i = 0; i < zR_Event_Count; ++i)
        object.SetEventScript(i, MakeScript(object.GetName() + "." + kNames[i]));
}

// Records into a shared journal what is drawn, what it is drawn with, and
// the resource and graphic calls.
class TracedObject : public zR_Object {
public:
    TracedObject(const std::string& sName, std::vector<std::string>* pJournal)
        : zR_Object(sName), m_pJournal(pJournal)
    {
    }
    ~TracedObject() override { Note("deleted"); }

    void DrawSelf(zR_Render*, const zR_DrawState& state) override
    {
        m_lastDrawn = state;
        Note("draw");
    }
    void Process(const zR_FrameTime& frameTime) override
    {
        Note("process");
        zR_Object::Process(frameTime);
    }
    void LoadResource() override { Note("LoadResource"); zR_Object::LoadResource(); }
    void UnloadResource() override { Note("UnloadResource"); zR_Object::UnloadResource(); }
    void LoadGraphic() override { Note("LoadGraphic"); zR_Object::LoadGraphic(); }
    void UnloadGraphic() override { Note("UnloadGraphic"); zR_Object::UnloadGraphic(); }
    zR_Rect GetRect() override { return m_rect; }

    zR_DrawState m_lastDrawn;
    zR_Rect m_rect;

private:
    void Note(const char* szWhat)
    {
        if (m_pJournal)
            m_pJournal->push_back(GetName() + " " + szWhat);
    }

    std::vector<std::string>* m_pJournal;
};

class ClipRecordingRender : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float*, const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}
    bool PushClipRect(const zR_Rect& rect) override
    {
        const bool bPushed = zR_Render::PushClipRect(rect);
        if (bPushed)
            m_vPushed.push_back(rect);
        return bPushed;
    }
    void PopClipRect() override
    {
        ++m_nPops;
        zR_Render::PopClipRect();
    }

    std::vector<zR_Rect> m_vPushed;
    int m_nPops = 0;
};

// Starts every test with an empty registry, no pointer state and a recording queue.
class SceneTest : public ::testing::Test {
protected:
    SceneTest()
    {
        zR_NameRegistry::Clear();
        zR_ObjectHub::SetDraggedObject(nullptr);
        zR_ObjectHub::SetHoveredObject(nullptr);
    }
    ~SceneTest() override
    {
        zR_ObjectHub::SetDraggedObject(nullptr);
        zR_ObjectHub::SetHoveredObject(nullptr);
        zR_NameRegistry::Clear();
    }

    RecordingEventQueue m_events;
};

} // namespace
