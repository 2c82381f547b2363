/*
 * Drives the object functions of the script interface and checks the scene tree, object fields,
 * animators and log lines that result. Scripts create objects by name and kind, which puts them in
 * the root zr_storage; attaching moves them under another object or under zr_origin. Roots and
 * held objects refuse to be deleted, moved or renamed. Objects deleted during an update or an
 * input walk lose their name at once but stay in memory until that pass ends, and two kinds
 * defined here send messages from inside those passes so that a script can delete them there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/messages/message_names.h"
#include "scene/objects/object_animator.h"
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
    // A missing table and an unknown name are both accepted without effect, so the values set by
    // the first call stand.
    Run("ObjSet('a', {pos_x = 12, visible = false}) ObjSet('a') ObjSet('absent', {pos_x = 1})");
    EXPECT_FLOAT_EQ(Find("a")->GetPosX(), 12.0f);
    EXPECT_FALSE(Find("a")->IsVisible());
    // The position is read as a float in native code but reaches the script as the integer 12. An
    // unknown object returns no value at all, which Capture shows as [] rather than null.
    EXPECT_EQ(Eval("local t = ObjGet('a') Capture(t.pos_x, t.visible, t.name, t.draw_width ~= nil) Capture(ObjGet('no'))"),
              (Texts{"[int:12,bool:false,str:a,bool:true]", "[]"}));

    LogCapture log;
    // The unknown name and the bare 7 are passed over in silence, and b, listed after the unknown
    // one, still gets its value.
    Run("ObjMultiSet({{'a', {pos_y = 3}}, {'absent', {pos_y = 4}}, {'b', {pos_y = 5}}, 7})");
    EXPECT_FLOAT_EQ(Find("a")->GetPosY(), 3.0f);
    EXPECT_FLOAT_EQ(Find("b")->GetPosY(), 5.0f);
    EXPECT_TRUE(log.Lines().empty());
    Run("ObjMultiSet({})");
    EXPECT_TRUE(log.Lines().empty()) << "an empty list is still an argument";
    Run("ObjMultiSet()");
    EXPECT_EQ(log.Lines(), Texts{"Error: empty table in ObjMultiSet"});
}

// A text set as an object's script that does not compile is said once, with
// the object; a function value or a text that compiles says nothing.
TEST_F(ScriptApiTest, SetSaysOnceWhichObjectsScriptTextDoesNotCompile)
{
    Run("ObjCreate('a', 'obj') ObjCreate('b', 'obj')");
    LogCapture log;
    // Four sets carry a text that does not compile, but two lines come out. What counts is the
    // text, not the object: 'Close(1,' is reported for b, and setting it on a afterwards adds
    // nothing.
    Run("ObjSet('a', {event_mdown = 'Open('}) ObjSet('a', {event_mdown = 'Open('}) "
        "ObjSet('a', {event_mup = 'Open()', event_menter = function() end}) "
        "ObjMultiSet({{'b', {event_mleave = 'Close(1,'}}, {'a', {event_mleave = 'Close(1,'}}})");
    EXPECT_EQ(log.Lines(),
              (Texts{"Error: the script \"Open(\" of object a does not compile: [string \"Open(\"]:1: unexpected "
                     "symbol near <eof>",
                     "Error: the script \"Close(1,\" of object b does not compile: [string \"Close(1,\"]:1: "
                     "unexpected symbol near <eof>"}));
    // Setting such a text is no script error, so Run still succeeds.
    EXPECT_TRUE(Run("ObjSet('a', {event_mdown = 'Open('})"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

// ObjGet writes the plain kind's table straight from its fields; every kind
// must still get the table its saved data tree converts to, key for key, value
// for value and in the same traversal order.
TEST_F(ScriptApiTest, GetAnswersTheSavedTableOfEveryKind)
{
    // Lists the pairs in the order pairs() gives, without sorting, because that order is compared
    // too. Numbers carry their kind and 17 digits, so 3 and 3.0 or two neighbouring doubles come
    // out different.
    Run("function Describe(t) "
        "  local s = {} "
        "  for k, v in pairs(t) do "
        "    local text = type(v) == 'table' and '{' .. Describe(v) .. '}' or tostring(v) "
        "    if type(v) == 'number' then text = math.type(v) .. string.format(':%.17g', v) end "
        "    s[#s + 1] = k .. '=' .. type(v) .. ':' .. text "
        "  end "
        "  return table.concat(s, ',') "
        "end");
    // The states build on one another on the same object. The empty one checks it as created, the
    // second fills many fields, and the third turns the input rectangle off and empties
    // event_mdown and user_data while the other fields keep what the second gave them.
    const std::vector<std::string> vStates = {
        "",
        "{pos_x = 0.7, pos_y = -3, ang = 33.3, scale_x = 1e-3, alp = 0.5, color_g = 2, blendmode = 3, "
        "grayscale = true, attachtype = 2, anim_tag = 'tag', visible = false, inputrect_init = true, "
        "inputrect_x = 1.5, inputrect_w = 20, croprect_init = true, croprect_h = 7.25, drawoff_x = 0.1, "
        "event_mdown = 'x = 1', event_dragdrop = 'x = 2', user_data = {a = 1, b = {c = 'd', e = 0.3}}}",
        "{inputrect_init = false, event_mdown = '', user_data = {}}",
    };
    const std::vector<std::string>& vKinds = zR_ObjectFactory::GetKindOrder();
    // The loop below takes its kinds from the factory, so this makes sure that the plain kind is
    // among them.
    ASSERT_NE(std::find(vKinds.begin(), vKinds.end(), "obj"), vKinds.end());
    for (const std::string& sKind : vKinds) {
        const std::string sName = "k_" + sKind;
        Run("ObjCreate('" + sName + "', '" + sKind + "')");
        zR_Object* pObject = Find(sName);
        ASSERT_NE(pObject, nullptr) << sKind;
        for (const std::string& sState : vStates) {
            if (!sState.empty())
                Run("ObjSet('" + sName + "', " + sState + ")");
            zR_DataTable saved;
            pObject->Save(saved, true);
            // PushData leaves the converted tree on the Lua stack, and lua_setglobal pops it into
            // the global saved, which puts both tables within reach of the same Describe.
            zR_ScriptHub::PushData(&saved, L());
            lua_setglobal(L(), "saved");
            const std::vector<std::string> vTexts =
                Eval("Capture(Describe(ObjGet('" + sName + "'))) Capture(Describe(saved))");
            ASSERT_EQ(vTexts.size(), 2u) << sKind;
            EXPECT_EQ(vTexts[0], vTexts[1]) << sKind << " " << sState;
        }
    }
}

TEST_F(ScriptApiTest, RelationsAttachDetachAndTheRoots)
{
    Run("ObjCreate('p', 'obj') ObjCreate('c1', 'obj') ObjCreate('c2', 'obj') ObjAttach('c1', 'p') ObjAttach('c2', "
        "'p') ObjAttach('p', 'zr_origin')");
    EXPECT_EQ(Eval("local r = ObjGetRelations('p') Capture(r.parent, r.childs)"),
              Texts{"[str:zr_origin,[str:c1,str:c2]]"});
    // A root reports its parent as the text null, not as a missing value, while an unknown object
    // gives an empty table.
    EXPECT_EQ(Eval("Capture(ObjGetRelations('zr_origin').parent, ObjGetRelations('absent'))"),
              Texts{"[str:null,{}]"});

    LogCapture log;
    // Five calls are refused but three are logged. zr_origin under p and p under c1 would both
    // make a loop in the tree, and these are turned down without a line.
    Run("ObjDelete('zr_origin') ObjDetach('zr_storage') ObjAttach('zr_storage', 'c1') ObjAttach('zr_origin', 'p') "
        "ObjAttach('p', 'c1')");
    ASSERT_NE(Find("zr_origin"), nullptr);
    EXPECT_EQ(ParentOf("zr_origin"), "none");
    EXPECT_EQ(ParentOf("p"), "zr_origin") << "no object goes under its own child";
    EXPECT_EQ(log.Lines(), (Texts{"Error: Can not delete the root object 'zr_origin'",
                                  "Error: Can not detach the root object 'zr_storage'",
                                  "Error: Can not attach the root object 'zr_storage'"}));

    // Detaching does not delete: c1 moves to the storage and has no graphic loaded there. It is
    // therefore out of reach when p is deleted, which takes the remaining child c2 with it.
    Run("ObjDetach('c1')");
    EXPECT_EQ(ParentOf("c1"), "zr_storage");
    EXPECT_FALSE(Find("c1")->IsGraphicLoaded());
    Run("ObjDelete('p')");
    EXPECT_EQ(Find("p"), nullptr);
    EXPECT_EQ(Find("c2"), nullptr);
    EXPECT_NE(Find("c1"), nullptr);
}

// property is Lua source pasted into the call, so the quotes matter: 2 is a number and '2' a text.
// code and key are what the animator must then report.
struct AnimateCase {
    std::string property;
    int code;
    std::string key;
};

// The flags and the finish script of one call, with what the finish script
// captures when it runs ("" for an empty script).
struct AnimateCall {
    // loop and relative are passed as numbers, and the 1, 2 and 3 used below all count as true;
    // finish is Lua source, either a quoted text or a function.
    int loop;
    int relative;
    std::string finish;
    std::string captured;
};

TEST_F(ScriptApiTest, AnimatePropertyCodes)
{
    // A number is taken as the code itself. A text that is no known property name, such as 'text'
    // or '2', becomes the key of an animator with code 13.
    const std::vector<AnimateCase> cases = {
        {"'pos_x'", 0, ""},      {"'pos_y'", 1, ""},       {"'pos_xy'", 3, ""},      {"'scale_x'", 4, ""},
        {"'scale_y'", 5, ""},    {"'scale_xy'", 6, ""},    {"'ang'", 7, ""},         {"'alp'", 8, ""},
        {"'color_r'", 9, ""},    {"'color_g'", 10, ""},    {"'color_b'", 11, ""},    {"'color_rgb'", 12, ""},
        {"'text'", 13, "text"},  {"2", 2, ""},             {"13", 13, ""},           {"'2'", 13, "2"},
    };
    const std::vector<AnimateCall> calls = {
        {0, 1, "''", ""},
        {1, 0, "'Capture(7)'", "[int:7]"},
        {2, 3, "function() Capture('fn') end", "[str:fn]"},
    };
    // The same six numbers as in the script call below. A key takes a time, one more number that
    // is not checked here, and its values. With one value per key that is 3 numbers, so two keys:
    // time 0 with 1.5, and time 2.5 with 3.5. With two values a key takes 4 numbers, so one key
    // holds 1.5 and 2.5 and the last two numbers are left over.
    const std::vector<float> vList = {0.0f, 0.0f, 1.5f, 2.5f, 0.0f, 3.5f};
    Run("ObjCreate('a', 'obj')");
    zR_Object* pObject = Find("a");
    for (const AnimateCase& c : cases) {
        for (const AnimateCall& call : calls) {
            const std::string sWhere = c.property + " loop " + std::to_string(call.loop);
            Run("ObjAnimate('a', " + c.property + ", " + std::to_string(call.loop) + ", " +
                std::to_string(call.relative) + ", " + call.finish + ", {0, 0, 1.5, 2.5, 0, 3.5})");
            // From the second call on, the animation started before is still there, so a count of
            // one shows that a new one on the same property replaces it.
            ASSERT_EQ(pObject->GetAnimatorCount(), 1u) << sWhere;
            const auto* pAnimator = dynamic_cast<const zR_ObjectAnimator*>(pObject->GetAnimator(0));
            ASSERT_NE(pAnimator, nullptr) << sWhere;
            EXPECT_EQ(pAnimator->GetCode(), c.code) << sWhere;
            EXPECT_EQ(pAnimator->GetKey(), c.key) << sWhere;
            // A key animator is never relative.
            EXPECT_EQ(pAnimator->IsRelative(), call.relative != 0 && c.code != 13) << sWhere;

            const zR_KeyframeTrack* pTrack = pAnimator->GetTrack();
            ASSERT_NE(pTrack, nullptr) << sWhere;
            EXPECT_EQ(pTrack->IsLoop(), call.loop != 0) << sWhere;
            const int nPerKey = zR_ObjectAnimator::GetValueCount(c.code);
            ASSERT_EQ(pTrack->GetValuesPerKey(), nPerKey) << sWhere;
            ASSERT_EQ(pTrack->GetKeyCount(), static_cast<int>(vList.size()) / (nPerKey + 2)) << sWhere;
            for (int k = 0; k < pTrack->GetKeyCount(); ++k) {
                const zR_KeyframeTrack::Key& key = pTrack->GetKeys()[static_cast<size_t>(k)];
                const size_t nBase = static_cast<size_t>(k * (nPerKey + 2));
                EXPECT_FLOAT_EQ(key.m_fTime, vList[nBase]) << sWhere << " key " << k;
                for (int j = 0; j < nPerKey; ++j)
                    EXPECT_FLOAT_EQ(key.m_afValues[j], vList[nBase + 2 + static_cast<size_t>(j)]) << sWhere;
            }

            const zR_DataScriptFunction finish = pAnimator->GetFinishScript();
            EXPECT_EQ(finish.IsEmpty(), call.captured.empty()) << sWhere;
            // Emptied first, as texts captured earlier would otherwise be counted. The finish
            // script is then called directly, without waiting for the animation to end.
            m_vCaptured.clear();
            if (!finish.IsEmpty())
                m_pHub->CallFunction(finish, nullptr);
            EXPECT_EQ(Captured(), call.captured.empty() ? Texts{} : Texts{call.captured}) << sWhere;
        }
        Run("ObjStopAnimate('a', " + c.property + ")");
        EXPECT_EQ(pObject->GetAnimatorCount(), 0u) << c.property;
    }
    Run("ObjAnimate('absent', 'pos_x', 0, 0, '', {0, 0, 1})");
}

TEST_F(ScriptApiTest, AnimateWithoutAPropertyChangesNothing)
{
    Run("ObjCreate('a', 'obj') ObjAnimate('a', 'alp', 0, 0, '', {0, 0, 1})");
    ASSERT_EQ(Find("a")->GetAnimatorCount(), 1u);
    for (const char* call : {"ObjAnimate('a')", "ObjAnimate('a', nil, 0, 1, '', {0, 0, 5})"}) {
        Run(call);
        ASSERT_EQ(Find("a")->GetAnimatorCount(), 1u) << call;
        EXPECT_EQ(Find("a")->GetAnimator(0)->GetCode(), 8) << call;
    }
}

TEST_F(ScriptApiTest, NoObjectTakesTheNameOfARoot)
{
    // zr_ is accepted as a name; cloning it with the suffix origin would produce zr_origin.
    Run("ObjCreate('box', 'obj') ObjCreate('zr_', 'obj')");
    LogCapture log;
    Run("ObjCreate('zr_origin', 'spr') ObjSet('box', {name = 'zr_storage', pos_x = 3}) ObjClone('zr_', 'origin', 0, "
        "'zr_storage')");
    EXPECT_EQ(log.Lines(), (Texts{"Error: Can not give the name 'zr_origin' of a root object to another object",
                                  "Error: Can not give the name 'zr_storage' of a root object to another object",
                                  "Error: Can not give the name 'zr_origin' of a root object to another object"}));
    EXPECT_EQ(Find("zr_origin"), m_objects.GetOrigin());
    EXPECT_EQ(Find("zr_storage"), m_objects.GetStorage());
    ASSERT_NE(Find("box"), nullptr) << "the refused rename keeps the old name";
    EXPECT_FLOAT_EQ(Find("box")->GetPosX(), 3.0f) << "and the rest of the table still applies";
    EXPECT_EQ(m_objects.GetStorage()->GetChildCount(false), 2u) << "nothing was created or cloned";
    // The roots keep their own names when a script sets them.
    log.Clear();
    Run("ObjSet('zr_origin', {name = 'zr_origin'})");
    EXPECT_TRUE(log.Lines().empty());
}

// What the engine or the game keeps a plain pointer to is marked held: every
// script call that would free, move or rename it, or give its name to another
// object, is refused with the roots' lines, and only the mark itself counts.
TEST_F(ScriptApiTest, HeldObjectsAreRefusedLikeTheRoots)
{
    // he is cloned with the suffix ld below, so the clone would be called held.
    Run("ObjCreate('held', 'obj') ObjCreate('kid', 'obj') ObjAttach('kid', 'held') ObjAttach('held', 'zr_origin') "
        "ObjCreate('p', 'obj') ObjCreate('he', 'obj')");
    zR_Object* pHeld = Find("held");
    ASSERT_NE(pHeld, nullptr);
    pHeld->SetHeld(true);
    LogCapture log;
    // Nine calls give eight lines, in the order of the calls. The last one, ObjDelete('kid'),
    // succeeds, as the mark protects held alone and not what hangs under it.
    Run("ObjDelete('held') ObjDetach('held') ObjAttach('held', 'p') ObjSet('held', {name = 'other', pos_x = 5}) "
        "ObjCreate('held', 'obj') ObjClone('he', 'ld', 0, 'p') ObjSet('p', {name = 'held'}) "
        "ObjSet('zr_origin', {name = 'scene'}) ObjDelete('kid')");
    EXPECT_EQ(log.Lines(), (Texts{"Error: Can not delete the root object 'held'",
                                  "Error: Can not detach the root object 'held'",
                                  "Error: Can not attach the root object 'held'",
                                  "Error: Can not rename the root object 'held'",
                                  "Error: Can not give the name 'held' of a root object to another object",
                                  "Error: Can not give the name 'held' of a root object to another object",
                                  "Error: Can not give the name 'held' of a root object to another object",
                                  "Error: Can not rename the root object 'zr_origin'"}));
    EXPECT_EQ(Find("held"), pHeld);
    EXPECT_EQ(ParentOf("held"), "zr_origin");
    EXPECT_FLOAT_EQ(pHeld->GetPosX(), 5.0f) << "the rest of the table still applies";
    EXPECT_EQ(Find("zr_origin"), m_objects.GetOrigin());
    EXPECT_EQ(Find("other"), nullptr);
    EXPECT_EQ(ParentOf("p"), "zr_storage");
    EXPECT_EQ(Find("p")->GetChildCount(false), 0u) << "nothing was cloned";
    EXPECT_EQ(Find("kid"), nullptr) << "its children are not held";

    pHeld->SetHeld(false);
    Run("ObjDelete('held')");
    EXPECT_EQ(Find("held"), nullptr);
}

TEST_F(ScriptApiTest, UnloadGraphicLocksUntilLoadGraphic)
{
    Run("ObjCreate('a', 'obj') ObjAttach('a', 'zr_origin')");
    ASSERT_TRUE(Find("a")->IsGraphicLoaded());
    // Attaching under zr_origin normally loads the graphic, as the check above shows. Going out
    // and back in tells whether the true passed to UnloadGraphic still prevents it.
    Run("zr.obj.UnloadGraphic('a', true) ObjDetach('a') ObjAttach('a', 'zr_origin')");
    EXPECT_FALSE(Find("a")->IsGraphicLoaded()) << "the lock holds through the attach";
    Run("zr.obj.LoadGraphic('a')");
    EXPECT_TRUE(Find("a")->IsGraphicLoaded());
    // None of these values locks, so the attach loads the graphic again and leaves the object
    // ready for the next round. The number 2 further down does lock, while 0.5 and the text '1' do
    // not.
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
    // The 1 asks for the children too, and the suffix is added to their names as well: k becomes
    // k_2. The parent nobody does not exist, so the copy hangs in no tree but can still be found
    // by name.
    Run("ObjClone('a', '_2', 1, 'nobody')");
    ASSERT_NE(Find("a_2"), nullptr);
    EXPECT_EQ(ParentOf("a_2"), "none");
    EXPECT_EQ(ParentOf("k_2"), "a_2");
    EXPECT_FLOAT_EQ(Find("a_2")->GetPosX(), 7.0f);
    Run("ObjAttach('a_2', 'zr_origin')");
    EXPECT_EQ(ParentOf("a_2"), "zr_origin");

    // With 0 the children are left out, and an unknown source makes no object.
    Run("ObjClone('a', '_3', 0, 'zr_storage') ObjClone('absent', '_4', 1, 'zr_origin')");
    EXPECT_EQ(ParentOf("a_3"), "zr_storage");
    EXPECT_EQ(Find("k_3"), nullptr);
    EXPECT_EQ(Find("absent_4"), nullptr);
}

TEST_F(ScriptApiTest, DragAndWaitForMouseUp)
{
    Run("ObjCreate('a', 'obj') ObjAttach('a', 'zr_origin') ObjStartDrag('a')");
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), Find("a"));
    // Neither call settles the drag at once: both leave a mark for the next Update. As the drop is
    // forbidden by then, the object stays the dragged one.
    Run("ObjStopDrag() ObjDoNotDrop()");
    EXPECT_TRUE(m_objects.IsDropPending());
    EXPECT_TRUE(m_objects.IsDoNotDrop());
    m_objects.Update(zR_FrameTime{});
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), Find("a")) << "the drop was cancelled";

    // Only the call that names an existing object and passes a function leaves an entry.
    Run("ObjWaitForMouseUp('a', function() end) ObjWaitForMouseUp('b', 'Capture(1)') ObjWaitForMouseUp('c')");
    EXPECT_EQ(m_objects.GetWaitForMouseUp().size(), 1u);
    EXPECT_EQ(m_objects.GetWaitForMouseUp().count("a"), 1u);
}

TEST_F(ScriptApiTest, IntersectNeedsBothObjects)
{
    Run("ObjCreate('a', 'obj') ObjCreate('b', 'obj')");
    // a covers 0 to 10 and b, moved by 5, covers 5 to 15, so they overlap; at 50 b starts well
    // beyond a.
    Run("ObjSet('a', {inputrect_init = true, inputrect_w = 10, inputrect_h = 10}) "
        "ObjSet('b', {pos_x = 5, inputrect_init = true, inputrect_w = 10, inputrect_h = 10})");
    EXPECT_EQ(Eval("Capture(ObjIntersect('a', 'b'), ObjIntersect('b', 'a'))"), Texts{"[bool:true,bool:true]"});
    EXPECT_EQ(Eval("Capture(ObjIntersect('a', 'absent'), ObjIntersect('absent', 'a'), ObjIntersect('a'), "
                   "ObjIntersect())"),
              Texts{"[bool:false,bool:false,bool:false,bool:false]"});
    Run("ObjSet('b', {pos_x = 50})");
    EXPECT_EQ(Eval("Capture(ObjIntersect('a', 'b'), ObjIntersect('b', 'a'))"), Texts{"[bool:false,bool:false]"});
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
        // This touches the object after the send, when a subscriber may already have deleted it,
        // so its memory has to last until the update is over.
        m_nSends++;
    }
    int m_nSends = 0;
};

TEST_F(ScriptApiTest, AnObjectDeletedFromInsideTheUpdateIsFreedAfterIt)
{
    zR_ObjectFactory::Register("sending", MakerOf<SendingObject>());
    // The subscriber deletes the very object whose Process is still running, and after stays
    // behind as the one remaining child.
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

// An object whose input handling sends a message, as the level sends its
// cheat keys from inside the input walk.
class KeyMessageObject : public zR_Object {
public:
    std::string GetTypeName() const override { return "keysender"; }
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override
    {
        if (event.type == zR_Input_KeyDown) {
            zR_DataTable payload;
            payload.SetInt("key", event.key);
            zR_Mediator::GetInstance()->Send(zR_Mediator::GetInstance()->GetMessageId("Event_Test_Key"), &payload);
        }
        // The base class goes on working with this object after the send, so a delete from the
        // subscriber must not free it before the walk ends.
        return zR_Object::OnInput(event, pCurrentHit, state);
    }
};

TEST_F(ScriptApiTest, AnObjectDeletedFromInsideTheInputWalkIsFreedAfterIt)
{
    zR_ObjectFactory::Register("keysender", MakerOf<KeyMessageObject>());
    // The walk goes from the last child to the first: "before" is reached after the sender.
    Run("ObjCreate('before', 'obj') ObjCreate('inner', 'obj') ObjAttach('inner', 'before') ObjCreate('k', "
        "'keysender') ObjAttach('before', 'zr_origin') ObjAttach('k', 'zr_origin') "
        "zr.msg.Subscribe('Event_Test_Key', function(name, t) ObjDelete('before') ObjDelete('k') Capture(t.key, "
        "ObjGetRelations('before')) end)");
    m_objects.OnInput(zR_InputEvent(zR_Input_KeyDown, 65, 0, 0.0f, 0.0f));
    EXPECT_EQ(Captured(), Texts{"[int:65,{}]"});
    EXPECT_EQ(Find("before"), nullptr);
    EXPECT_EQ(Find("inner"), nullptr);
    EXPECT_EQ(Find("k"), nullptr);
    EXPECT_EQ(m_objects.GetOrigin()->GetChildCount(false), 0u);
    m_objects.OnInput(zR_InputEvent(zR_Input_KeyDown, 66, 0, 0.0f, 0.0f));
    EXPECT_EQ(Captured().size(), 1u) << "a deleted object sends nothing more";
}

} // namespace
