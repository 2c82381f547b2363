// A level whose complex animation has two objects under one anim tag, and
// a script that takes the tagged child away again, from the level's Start()
// or later: deleted or moved, the child is no longer drawn or asked for input
// by the animation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "anim/animation/animation.h"
#include "anim/complex/anim_impl_complex.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "script/script_hub.h"
#include "support/complex_anim_support.h"
#include "support/game_app_support.h"

namespace {

using namespace complex_test;
using game_app_test::GameWorld;

bool RunLua(const std::string& sCode)
{
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    const zR_DataScriptFunction function = pScripts->CompileFunction(sCode);
    return !function.IsEmpty() && pScripts->CallFunction(function, nullptr);
}

// Two functions, so that the second play makes its objects anew with the
// child already attached.
const std::string kPair =
    Doc("<obj name=\"left\" anim_tag=\"hand\"/><obj name=\"right\" pos_x=\"50\" anim_tag=\"hand\"/>",
        Func("open", Track("left", Line("alpha", Key(0, 1))) + Track("right", Line("alpha", Key(0, 1)))) +
            Func("close", Track("left", Line("alpha", Key(0, 1))) + Track("right", Line("alpha", Key(0, 1)))));

const char* const kObjects = "<anim _name=\"pair\" res=\"assets/anims/pair\">"
                             "<obj _name=\"knob\" anim_tag=\"hand\" inputrect_init=\"1\" inputrect_x=\"-5\" "
                             "inputrect_y=\"-5\" inputrect_w=\"10\" inputrect_h=\"10\"/></anim>";

const char* const kPlayTwice = "zr.obj.Attach('pair', 'za_level_internal') "
                               "AnimPlay('pair', 'open') AnimPlay('pair', 'close') ";

struct Case {
    const char* szName;
    bool bFromStart;
    const char* szTakeAway;
};

void PrintTo(const Case& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

class TaggedChildLevelTest : public ::testing::TestWithParam<Case> {};

TEST_P(TaggedChildLevelTest, TheAnimationLetsGoOfTheChild)
{
    const Case& c = GetParam();
    GameWorld world;
    file_test::WriteHostFile(world.m_sandbox.Assets() / "anims" / "pair.xml", kPair);
    const std::string sTakeAway = std::string(kPlayTwice) + c.szTakeAway;
    game_app_test::WriteModule(world.m_sandbox, "assets/levels/first", "first", kObjects,
                               "function public.Start() " + (c.bFromStart ? sTakeAway : std::string()) + " end\n");
    world.Start();
    world.Frames(30);
    if (!c.bFromStart) {
        ASSERT_TRUE(RunLua(sTakeAway));
    }
    // Drawn and handed the pointer each frame.
    world.Frames(3);

    auto* pAnimation = dynamic_cast<zR_Animation*>(zR_ObjectHub::GetInstance()->FindObject("pair"));
    ASSERT_NE(pAnimation, nullptr);
    auto* pPlayer = dynamic_cast<zR_AnimImpl_Complex*>(pAnimation->GetPlayer());
    ASSERT_NE(pPlayer, nullptr);
    ASSERT_EQ(pPlayer->GetInstanceObjects().size(), 2u);
    for (const auto& pObject : pPlayer->GetInstanceObjects())
        EXPECT_EQ(pObject->m_pAttached, nullptr) << c.szName << ": " << pObject->m_sName;
    EXPECT_TRUE(pAnimation->GetTaggedChildren().empty()) << c.szName;
}

const Case kCases[] = {
    {"DeleteFromStart", true, "zr.obj.Delete('knob')"},
    {"DeleteLater", false, "zr.obj.Delete('knob')"},
    {"MoveFromStart", true, "zr.obj.Attach('knob', 'za_level_internal')"},
    {"MoveLater", false, "zr.obj.Attach('knob', 'za_level_internal')"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TaggedChildLevelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.szName); });

} // namespace
