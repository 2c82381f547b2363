// Positions in the game's logical space, sizes and the game kinds' queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "core/engine/display_mode.h"
#include "core/engine/zerova.h"
#include "core/messages/message_names.h"
#include "game/kinds/puzzle_mask.h"
#include "scene/cursor/cursor.h"
#include "support/game_script_api_support.h"
#include "support/log_support.h"
#include "support/anim_player_support.h"

namespace {

using Texts = std::vector<std::string>;

// The game shown at half size with no offset, answered on both matrix ids as
// the application does.
class PositionScriptApiTest : public GameScriptApiTest {
protected:
    // Until a test calls this nobody answers the matrix requests, which lets the first test
    // compare the results before and after.
    void ShowAtHalfSize()
    {
        // The sixteen values are a 4x4 matrix written row by row. The two 0.5 entries scale x and
        // y and the last row holds no offset, so a window coordinate is divided by 0.5 to get the
        // logical one: 100 becomes 200.
        const auto answer = [](zR_DataTable& table) {
            zR_DataArray* pMatrix = table.AddArray("matrix");
            for (float f : {0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f})
                pMatrix->AddFloat(f);
        };
        m_application.Listen(Request_Application_GetMatrix, answer);
        m_application.Listen(zA_Msg::Request_Application_GetMatrix, answer);
    }
    // Without a parent the object goes directly below the origin. The returned pointer lets a test
    // go on changing the object after it has been attached.
    zR_Object* Place(const std::string& sName, float fX, float fY, zR_Object* pParent = nullptr)
    {
        auto* pObject = new zR_Object(sName);
        pObject->SetPosXY(fX, fY);
        if (pParent)
            pParent->Attach(pObject);
        else
            m_objects.AttachToOrigin(pObject);
        return pObject;
    }

    MessageRecorder m_application;
};

TEST_F(PositionScriptApiTest, ObjectsAndTheCursorInTheLogicalSpace)
{
    // The object and the cursor share one point, so both ways of asking must give the same numbers
    // in each state of the view.
    Place("a", 100, 50);
    zR_Cursor cursor;
    cursor.SetPosition(100.0f, 50.0f);
    // Nothing answers: window coordinates.
    EXPECT_EQ(Eval("Capture(GetObjPosByObj('a'), GetGameCursorPos())"), Texts{"[[int:100,int:50],[int:100,int:50]]"});
    ShowAtHalfSize();
    // (100, 50) divided by 0.5 gives (200, 100). An empty second name counts as no second name.
    EXPECT_EQ(Eval("Capture(GetObjPosByObj('a'), GetObjPosByObj('a', ''), GetGameCursorPos(), GetZoomCursorPos())"),
              Texts{"[[int:200,int:100],[int:200,int:100],[int:200,int:100],[int:200,int:100]]"});
}

TEST_F(PositionScriptApiTest, AnObjectInAnotherObjectsSpace)
{
    ShowAtHalfSize();
    zR_Object* pB = Place("b", 300, 200);
    // The scale of 2 on b shows that a position in its space is divided by its scale as well as
    // shifted by its place.
    pB->SetScale(2.0f, 2.0f);
    Place("a", 0, 0, pB);
    Place("c", 400, 260);
    // For c the offset from b is (400 - 300, 260 - 200) = (100, 60), and b's scale halves it to
    // (50, 30). With an unknown second name the answer is (300, 200), the place in window
    // coordinates not divided by the view's 0.5. An unknown or missing first name gives an empty
    // table.
    EXPECT_EQ(Eval("Capture(GetObjPosByObj('a', 'b'), GetObjPosByObj('c', 'b'), GetObjPosByObj('a', 'nobody'), "
                   "GetObjPosByObj('nobody'), GetObjPosByObj())"),
              Texts{"[[int:0,int:0],[int:50,int:30],[int:300,int:200],{},{}]"});
}

TEST_F(PositionScriptApiTest, SizesAskTheApplicationAndTheEngine)
{
    // With no listener the width falls back to 0 and the fullscreen question to false.
    EXPECT_EQ(Eval("Capture(GetAppWidth(), IsForceFullscreen())"), Texts{"[int:0,bool:false]"});
    // The fraction is chosen to tell truncation from rounding: 1365.6 must arrive in the script as
    // 1365, not 1366.
    m_application.Listen(zA_Msg::Request_Application_GetWidht, [](zR_DataTable& t) { t.SetFloat("width", 1365.6f); });
    m_application.Listen(zA_Msg::Request_Application_IsForceFullscreen, [](zR_DataTable& t) { t.SetInt("result", 1); });
    zR_DisplayMode mode;
    mode.width = 1366;
    mode.height = 768;
    // The screen size is read from the engine's display mode, so its width of 1366 stands apart
    // from the 1365 answered by the application.
    Zerova::GetInstance()->SetDisplayMode(mode);
    EXPECT_EQ(Eval("Capture(GetAppWidth(), IsForceFullscreen(), GetScreenSize())"),
              Texts{"[int:1365,bool:true,{h=int:768,w=int:1366}]"});
}

TEST_F(PositionScriptApiTest, LoadMaskRegistersAFreshMaskForThePath)
{
    // Registered masks outlive a single script call and are reached through free functions, so the
    // test clears them before and after itself to stay independent of others.
    ClearPuzzleMasks();
    LogCapture log;
    // The two calls fail differently: no argument logs an error, an empty path is ignored in
    // silence. That is why one line is expected for two calls.
    Run("za.LoadMask() za.LoadMask('')");
    EXPECT_EQ(log.Lines(), Texts{"Error: za.LoadMask must be args"});
    EXPECT_FALSE(GetPuzzleMask(""));
    Run("za.LoadMask('assets/puzzle/mask1')");
    const zA_PuzzleMaskPtr pFirst = GetPuzzleMask("assets/puzzle/mask1");
    ASSERT_TRUE(pFirst);
    // Registering a path does not load the mask yet, and no file has been put there for this test.
    EXPECT_FALSE(pFirst->IsLoaded());
    Run("za.LoadMask('assets/puzzle/mask1')");
    const zA_PuzzleMaskPtr pSecond = GetPuzzleMask("assets/puzzle/mask1");
    ASSERT_TRUE(pSecond);
    // A second call for the same path puts a new mask in place of the first instead of handing
    // back the one already registered.
    EXPECT_NE(pFirst, pSecond);
    ClearPuzzleMasks();
}

// A complex player that knows the matrices of its tags and nothing else.
class TaggedPlayer : public anim_test::EmptyAnimPlayer {
public:
    // Returning false for an unknown tag makes the caller fall back to the object's ordinary
    // position and report the tag.
    bool GetObjectMatrix(const std::string& sTag, zR_Matrix4& matrix) override
    {
        if (sTag != "hand")
            return false;
        // Starting from a default matrix leaves just the offset (40, 10) to take effect; it sits
        // in the fourth row.
        matrix = zR_Matrix4();
        matrix.m[3][0] = 40.0f;
        matrix.m[3][1] = 10.0f;
        return true;
    }
};

TEST_F(PositionScriptApiTest, AnObjectEmbeddedInAComplexAnimationStandsWhereItsTagIs)
{
    // The hook has to be installed before the animation gets its resource, because the player for
    // a complex animation is created through it.
    zR_Animation::SetComplexPlayerHook({[] { return std::make_unique<TaggedPlayer>(); },
                                        [](const zR_Resource&) { return false; }});
    file_test::WriteHostFile(m_sandbox.Assets() / "walker.xml", R"(<animation type="complex"/>)");
    auto* pAnimation = new zR_Animation("walker");
    pAnimation->SetRes("assets/walker");
    pAnimation->SetPosXY(100.0f, 0.0f);
    m_objects.AttachToOrigin(pAnimation);
    // Without a player the tag lookups below would prove nothing, so the test stops here if none
    // was made.
    ASSERT_NE(pAnimation->GetPlayer(), nullptr);
    auto* pHeld = new zR_Object("held");
    pHeld->SetAnimTag("hand");
    pAnimation->Attach(pHeld);
    auto* pLost = new zR_Object("lost");
    // The player does not know this tag. The position of its own set next is what the answer must
    // fall back on.
    pLost->SetAnimTag("foot");
    pLost->SetPosXY(5.0f, 5.0f);
    pAnimation->Attach(pLost);
    auto* pLoose = Place("loose", 7.0f, 8.0f);
    // This object carries a known tag but is not attached to the animation, so the tag must have
    // no effect and cause no complaint.
    pLoose->SetAnimTag("hand");

    ShowAtHalfSize();
    LogCapture log;
    // The held object stands at (100 + 40, 0 + 10) = (140, 10), which the half-size view turns
    // into (280, 20). The lost one falls back to (100 + 5, 0 + 5) and gives (210, 10), and the
    // loose one gives (14, 16) from (7, 8).
    EXPECT_EQ(Eval("Capture(GetObjPosByObj('held'), GetObjPosByObj('lost'), GetObjPosByObj('loose'))"),
              Texts{"[[int:280,int:20],[int:210,int:10],[int:14,int:16]]"});
    EXPECT_EQ(log.Lines(), (Texts{"GetObjPosByObj .....",
                                  "Error: object having anim tag \"foot\" is not found in complex anim. Name of anim "
                                  "object is \"walker\". Name of embed object is \"lost\""}));
    // The hook is static and would otherwise go on supplying this test's player to animations made
    // by later tests.
    zR_Animation::SetComplexPlayerHook({});
}

} // namespace
