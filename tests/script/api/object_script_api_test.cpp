#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages/message_names.h"
#include "scene/objects/object_animator_base.h"
#include "scene/objects/object_factory.h"
#include "support/log_support.h"
#include "support/script_api_support.h"

namespace {

using Texts = std::vector<std::string>;

TEST_F(ScriptApiTest, CreateMakesANamedObjectOfARegisteredKindInStorage)
{
    Run("ObjCreate('door', 'spr')");
    ASSERT_NE(Find("door"), nullptr);
    EXPECT_EQ(Find("door")->GetTypeName(), "spr");
    EXPECT_EQ(ParentOf("door"), "zr_storage");
    // Swapped: "door" is no kind.
    Run("zr.obj.Create('spr', 'door')");
    EXPECT_EQ(Find("spr"), nullptr);
    Run("ObjCreate('x')");
    EXPECT_EQ(Find("x"), nullptr);
}

TEST_F(ScriptApiTest, SetGetAndMultiSet)
{
    Run("ObjCreate('a', 'obj') ObjCreate('b', 'obj')");
    Run("ObjSet('a', {pos_x = 12, visible = false}) ObjSet('a') ObjSet('absent', {pos_x = 1})");
    EXPECT_FLOAT_EQ(Find("a")->GetPosX(), 12.0f);
    EXPECT_FALSE(Find("a")->IsVisible());
    EXPECT_EQ(Eval("local t = ObjGet('a') Capture(t.pos_x, t.visible, t.name, t.draw_width ~= nil) Capture(ObjGet('no'))"),
              (Texts{"[int:12,bool:false,str:a,bool:true]", "[]"}));

    LogCapture log;
    Run("ObjMultiSet({{'a', {pos_y = 3}}, {'absent', {pos_y = 4}}, {'b', {pos_y = 5}}, 7})");
    EXPECT_FLOAT_EQ(Find("a")->GetPosY(), 3.0f);
    EXPECT_FLOAT_EQ(Find("b")->GetPosY(), 5.0f);
    EXPECT_TRUE(log.Lines().empty());
    Run("ObjMultiSet({})");
    EXPECT_TRUE(log.Lines().empty()) << "an empty list is still an argument";
    Run("ObjMultiSet()");
    EXPECT_EQ(log.Lines(), Texts{"Error: empty table in ObjMultiSet"});
}

TEST_F(ScriptApiTest, RelationsAttachDetachAndTheRoots)
{
    Run("ObjCreate('p', 'obj') ObjCreate('c1', 'obj') ObjCreate('c2', 'obj') ObjAttach('c1', 'p') ObjAttach('c2', "
        "'p') ObjAttach('p', 'zr_origin')");
    EXPECT_EQ(Eval("local r = ObjGetRelations('p') Capture(r.parent, r.childs)"),
              Texts{"[str:zr_origin,[str:c1,str:c2]]"});
    EXPECT_EQ(Eval("Capture(ObjGetRelations('zr_origin').parent, ObjGetRelations('absent'))"),
              Texts{"[str:null,{}]"});

    LogCapture log;
    Run("ObjDelete('zr_origin') ObjDetach('zr_storage') ObjAttach('zr_storage', 'c1') ObjAttach('zr_origin', 'p') "
        "ObjAttach('p', 'c1')");
    ASSERT_NE(Find("zr_origin"), nullptr);
    EXPECT_EQ(ParentOf("zr_origin"), "none");
    EXPECT_EQ(ParentOf("p"), "zr_origin") << "no object goes under its own child";
    EXPECT_EQ(log.Lines(), (Texts{"Error: Can not delete the root object 'zr_origin'",
                                  "Error: Can not detach the root object 'zr_storage'",
                                  "Error: Can not attach the root object 'zr_storage'"}));

    Run("ObjDetach('c1')");
    EXPECT_EQ(ParentOf("c1"), "zr_storage");
    EXPECT_FALSE(Find("c1")->IsGraphicLoaded());
    Run("ObjDelete('p')");
    EXPECT_EQ(Find("p"), nullptr);
    EXPECT_EQ(Find("c2"), nullptr);
    EXPECT_NE(Find("c1"), nullptr);
}

struct AnimateCase {
    std::string property;
    int code;
    std::string key;
};

TEST_F(ScriptApiTest, AnimatePropertyCodes)
{
    const std::vector<AnimateCase> cases = {
        {"'pos_x'", 0, ""},      {"'pos_y'", 1, ""},       {"'pos_xy'", 3, ""},      {"'scale_x'", 4, ""},
        {"'scale_y'", 5, ""},    {"'scale_xy'", 6, ""},    {"'ang'", 7, ""},         {"'alp'", 8, ""},
        {"'color_r'", 9, ""},    {"'color_g'", 10, ""},    {"'color_b'", 11, ""},    {"'color_rgb'", 12, ""},
        {"'text'", 13, "text"},  {"2", 2, ""},             {"13", 13, ""},           {"'2'", 13, "2"},
    };
    Run("ObjCreate('a', 'obj')");
    zR_Object* pObject = Find("a");
    for (const AnimateCase& c : cases) {
        Run("ObjAnimate('a', " + c.property + ", 0, 1, '', {0, 0, 1, 1, 0, 2})");
        ASSERT_EQ(pObject->GetAnimatorCount(), 1u) << c.property;
        EXPECT_EQ(pObject->GetAnimator(0)->GetCode(), c.code) << c.property;
        EXPECT_EQ(pObject->GetAnimator(0)->GetKey(), c.key) << c.property;
        Run("ObjStopAnimate('a', " + c.property + ")");
        EXPECT_EQ(pObject->GetAnimatorCount(), 0u) << c.property;
    }
    Run("ObjAnimate('absent', 'pos_x', 0, 0, '', {0, 0, 1})");
}

TEST_F(ScriptApiTest, UnloadGraphicLocksUntilLoadGraphic)
{
    Run("ObjCreate('a', 'obj') ObjAttach('a', 'zr_origin')");
    ASSERT_TRUE(Find("a")->IsGraphicLoaded());
    Run("zr.obj.UnloadGraphic('a', true) ObjDetach('a') ObjAttach('a', 'zr_origin')");
    EXPECT_FALSE(Find("a")->IsGraphicLoaded()) << "the lock holds through the attach";
    Run("zr.obj.LoadGraphic('a')");
    EXPECT_TRUE(Find("a")->IsGraphicLoaded());
    for (const char* lock : {"nil", "false", "0", "0.5", "'1'"}) {
        Run(std::string("zr.obj.UnloadGraphic('a', ") + lock + ") ObjDetach('a') ObjAttach('a', 'zr_origin')");
        EXPECT_TRUE(Find("a")->IsGraphicLoaded()) << lock;
    }
    Run("zr.obj.UnloadGraphic('a', 2) ObjDetach('a') ObjAttach('a', 'zr_origin')");
    EXPECT_FALSE(Find("a")->IsGraphicLoaded());
    Run("zr.obj.LoadGraphic() zr.obj.UnloadGraphic()");
}

TEST_F(ScriptApiTest, CloneOutsideTheTreesThenAttach)
{
    Run("ObjCreate('a', 'spr') ObjCreate('k', 'obj') ObjAttach('k', 'a') ObjSet('a', {pos_x = 7})");
    Run("ObjClone('a', '_2', 1, 'nobody')");
    ASSERT_NE(Find("a_2"), nullptr);
    EXPECT_EQ(ParentOf("a_2"), "none");
    EXPECT_EQ(ParentOf("k_2"), "a_2");
    EXPECT_FLOAT_EQ(Find("a_2")->GetPosX(), 7.0f);
    Run("ObjAttach('a_2', 'zr_origin')");
    EXPECT_EQ(ParentOf("a_2"), "zr_origin");

    Run("ObjClone('a', '_3', 0, 'zr_storage') ObjClone('absent', '_4', 1, 'zr_origin')");
    EXPECT_EQ(ParentOf("a_3"), "zr_storage");
    EXPECT_EQ(Find("k_3"), nullptr);
    EXPECT_EQ(Find("absent_4"), nullptr);
}

TEST_F(ScriptApiTest, DragAndWaitForMouseUp)
{
    Run("ObjCreate('a', 'obj') ObjAttach('a', 'zr_origin') ObjStartDrag('a')");
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), Find("a"));
    Run("ObjStopDrag() ObjDoNotDrop()");
    EXPECT_TRUE(m_objects.IsDropPending());
    EXPECT_TRUE(m_objects.IsDoNotDrop());
    m_objects.Update(zR_FrameTime{});
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), Find("a")) << "the drop was cancelled";

    Run("ObjWaitForMouseUp('a', function() end) ObjWaitForMouseUp('b', 'Capture(1)') ObjWaitForMouseUp('c')");
    EXPECT_EQ(m_objects.GetWaitForMouseUp().size(), 1u);
    EXPECT_EQ(m_objects.GetWaitForMouseUp().count("a"), 1u);
}

TEST_F(ScriptApiTest, IntersectNeedsBothObjects)
{
    Run("ObjCreate('a', 'obj') ObjCreate('b', 'obj')");
    EXPECT_EQ(Eval("Capture(ObjIntersect('a', 'absent'), ObjIntersect())"), Texts{"[bool:false,bool:false]"});
}

// An object whose update sends a message, as a video sends its subtitles.
class SendingObject : public zR_Object {
public:
    std::string GetTypeName() const override { return "sending"; }
    void Process(const zR_FrameTime&) override
    {
        zR_DataTable payload;
        payload.SetString("text", "hello");
        zR_Mediator::GetInstance()->Send(Command_ShowSubtitles, &payload);
        m_nSends++;
    }
    int m_nSends = 0;
};

TEST_F(ScriptApiTest, AnObjectDeletedFromInsideTheUpdateIsFreedAfterIt)
{
    zR_ObjectFactory::Register("sending", MakerOf<SendingObject>());
    Run("ObjCreate('v', 'sending') ObjCreate('after', 'obj') ObjAttach('v', 'zr_origin') ObjAttach('after', "
        "'zr_origin') zr.msg.Subscribe('Command_ShowSubtitles', function(name, t) ObjDelete('v') Capture(t.text, "
        "ObjGetRelations('v')) end)");
    m_objects.Update(zR_FrameTime{});
    EXPECT_EQ(Captured(), Texts{"[str:hello,{}]"}) << "the name is gone at once";
    EXPECT_EQ(Find("v"), nullptr);
    EXPECT_EQ(m_objects.GetOrigin()->GetChildCount(false), 1u);
    m_objects.Update(zR_FrameTime{});
    EXPECT_EQ(Captured().size(), 1u) << "a deleted object sends nothing more";
}

} // namespace
