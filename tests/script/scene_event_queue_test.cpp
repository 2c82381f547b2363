// Scene objects queue their event scripts in the host without knowing it.
#include "core/engine/frame_time.h"
#include "scene/objects/script_event_queue.h"
#include "scene/objects/timer_object.h"
#include "support/script_hub_support.h"

namespace {

using SceneEventQueueTest = ScriptHubTest;

// A script that no Lua state holds.
class NamedScript : public zR_ScriptInterface {
public:
    std::string GetSource() const override { return "Named()"; }
    bool IsEmpty() const override { return false; }
};

// Stands for a queue installed before the host, as a test double would be.
class OuterQueue : public zR_ScriptEventQueue {
public:
    void QueueEvent(const zR_DataScriptFunction&, const std::string& sSender) override { m_vSenders.push_back(sSender); }

    std::vector<std::string> m_vSenders;
};

TEST_F(SceneEventQueueTest, EventsFromTheSceneWaitForTheNextPassInQueueOrder)
{
    const zR_DataScriptFunction event = m_pHub->CompileFunction("Capture(zr_params.sender)");
    QueueScriptEvent(event, "door");
    QueueScriptEvent(zR_DataScriptFunction(), "ignored");
    QueueScriptEvent(event, "lamp");
    EXPECT_TRUE(Captured().empty());
    EXPECT_EQ(m_pHub->GetDeferredCallCount(), 2u);

    m_pHub->RunDeferredCalls();
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:door]", "[str:lamp]"}));
}

TEST_F(SceneEventQueueTest, ATimerEndTriggerRunsInTheHostWithTheTimerAsSender)
{
    zR_TimerObj timer("countdown");
    zR_DataTable table;
    table.SetClone("endtrig", m_pHub->CompileFunction("Capture(zr_params.sender)"));
    table.SetBool("playing", true);
    timer.Load(table);

    timer.Process(zR_FrameTime(0.016f, 0.016f, 0.0f));
    EXPECT_TRUE(Captured().empty());
    m_pHub->RunDeferredCalls();
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:countdown]"}));
}

TEST_F(SceneEventQueueTest, TheHostIsTheQueueForItsLifetimeOnly)
{
    EXPECT_EQ(zR_ScriptEventQueue::GetInstance(), m_pHub.get());
    m_pHub.reset();
    EXPECT_EQ(zR_ScriptEventQueue::GetInstance(), nullptr);

    OuterQueue outer;
    zR_ScriptEventQueue::SetInstance(&outer);
    m_pHub = std::make_unique<zR_ScriptHub>();
    EXPECT_EQ(zR_ScriptEventQueue::GetInstance(), m_pHub.get());
    m_pHub.reset();
    // Events fired after the host is gone reach the queue it replaced.
    QueueScriptEvent(zR_DataScriptFunction(std::make_shared<NamedScript>()), "late");
    zR_ScriptEventQueue::SetInstance(nullptr);
    EXPECT_EQ(outer.m_vSenders, std::vector<std::string>{"late"});
}

} // namespace
