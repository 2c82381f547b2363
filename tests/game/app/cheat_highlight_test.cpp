// The cheat highlight on a renderer over the recording device: the Tab key
// toggles it, input-taking objects get green or red frames at their world
// corners, pictures without an input rectangle an additive tint, and input
// off hides a whole subtree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/cheat_highlight.h"
#include "scene/objects/sprite.h"
#include "support/interface_support.h"

namespace {

using namespace interface_test;

constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

struct Line {
    float fX1, fY1, fX2, fY2;
    std::uint32_t nColour;
};

class CheatHighlightTest : public ::testing::Test {
protected:
    CheatHighlightTest()
    {
        m_pLevel = m_world.MakeObject("level");
        m_pHighlight = new zA_CheatHighlight("za_cheat_highlight");
        m_pLevel->Attach(m_pHighlight);
        m_pHighlight->SetLevel(m_pLevel);
    }

    void PressKey(int nKey)
    {
        zR_DataTable table;
        table.SetInt("key", nKey);
        m_world.Send(zA_Msg::Event_Level_CheatKeyPressed, table);
    }

    // An object with an input rectangle of 0, 0, 100, 50.
    zR_Object* MakeFramed(const std::string& sName, zR_Object* pParent, float fX, float fY)
    {
        zR_Object* pObject = m_world.MakeObject(sName, pParent, fX, fY);
        pObject->SetInputRect(zR_Rect(0.0f, 0.0f, 100.0f, 50.0f));
        pObject->SetInputRectInit(true);
        return pObject;
    }

    // The lines of one drawn frame.
    std::vector<Line> DrawnLines()
    {
        m_world.Kinds().Device().ClearCalls();
        m_world.Frame();
        return RecordedLines();
    }

    // The lines of the scene drawn once from the root with this state, as
    // the screenshot draws it.
    std::vector<Line> PassLines(const zR_DrawState& state)
    {
        m_world.Kinds().Device().ClearCalls();
        zR_Render* pRender = m_world.Kinds().Render();
        pRender->BeginFrame();
        pRender->BeginDraw();
        m_world.Kinds().Hub().GetOrigin()->Draw(pRender, state);
        pRender->EndDraw();
        pRender->EndFrame();
        return RecordedLines();
    }

    std::vector<Line> RecordedLines()
    {
        std::vector<Line> vLines;
        for (const zR_RecordedCall& call : m_world.Kinds().Device().GetCalls()) {
            if (call.sName != "DrawPrimitive" || call.vArgs.empty() ||
                call.vArgs[0] != static_cast<std::int64_t>(zR_DevPrimitive::LineStrip))
                continue;
            EXPECT_EQ(call.vVertices.size(), 2u);
            if (call.vVertices.size() < 2)
                continue;
            const zR_DevVertex& a = call.vVertices[0];
            const zR_DevVertex& b = call.vVertices[1];
            EXPECT_EQ(a.color, b.color);
            vLines.push_back({a.x, a.y, b.x, b.y, a.color});
        }
        return vLines;
    }

    InterfaceWorld m_world;
    zR_Object* m_pLevel = nullptr;
    zA_CheatHighlight* m_pHighlight = nullptr;
};

TEST_F(CheatHighlightTest, StartsOffOnTopWithoutInputAndTabToggles)
{
    EXPECT_FALSE(m_pHighlight->IsHighlightOn());
    EXPECT_FALSE(m_pHighlight->IsInputEnabled());
    EXPECT_EQ(m_pHighlight->GetPosZ(), 999999.0f);
    struct Step {
        int nKey;
        bool bWant;
    };
    for (const Step& step : {Step{9, true}, Step{13, true}, Step{8, true}, Step{9, false}, Step{65, false}}) {
        PressKey(step.nKey);
        EXPECT_EQ(m_pHighlight->IsHighlightOn(), step.bWant) << step.nKey;
    }
    m_world.Send(zA_Msg::Event_Level_CheatKeyPressed);
    EXPECT_FALSE(m_pHighlight->IsHighlightOn());
}

TEST_F(CheatHighlightTest, FramesInputObjectsAtTheirWorldCornersInGreenOrRed)
{
    zR_Object* pPanel = m_world.MakeObject("panel", m_pLevel, 200.0f, 100.0f);
    pPanel->SetScale(2.0f, 2.0f);
    MakeFramed("plain", pPanel, 10.0f, 20.0f);
    zR_Object* pClickable = MakeFramed("clickable", m_pLevel, 500.0f, 300.0f);
    pClickable->SetEventScript(zR_Event_MouseDown, m_world.Host().CompileFunction("Capture('down')"));

    EXPECT_TRUE(DrawnLines().empty());
    PressKey(9);
    const std::vector<Line> vLines = DrawnLines();
    ASSERT_EQ(vLines.size(), 8u);
    // "plain" sits at 200 + 2 x 10, 100 + 2 x 20 and is twice its size; the
    // device sees the renderer's half-pixel shift.
    const float fShift = vLines[0].fX1 - 220.0f;
    const Line want[8] = {
        {220, 140, 420, 140, kGreen}, {420, 140, 420, 240, kGreen}, {420, 240, 220, 240, kGreen},
        {220, 240, 220, 140, kGreen}, {500, 300, 600, 300, kRed},   {600, 300, 600, 350, kRed},
        {600, 350, 500, 350, kRed},   {500, 350, 500, 300, kRed},
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(vLines[i].fX1 - fShift, want[i].fX1, 1e-3f) << i;
        EXPECT_NEAR(vLines[i].fY1 - fShift, want[i].fY1, 1e-3f) << i;
        EXPECT_NEAR(vLines[i].fX2 - fShift, want[i].fX2, 1e-3f) << i;
        EXPECT_NEAR(vLines[i].fY2 - fShift, want[i].fY2, 1e-3f) << i;
        EXPECT_EQ(vLines[i].nColour, want[i].nColour) << i;
    }
    EXPECT_LE(std::abs(fShift), 0.5f);
}

TEST_F(CheatHighlightTest, FramesAndTintsLandOnTheObjectsInAPassFromAnotherRootMatrix)
{
    // The level shown at half size 40 pixels in, as in a window smaller than
    // the logical screen; the pass undoes the scale as the logical-size
    // screenshot does, so the object at 500, 300 is drawn at 2 x 290, 2 x 150.
    m_pLevel->SetScale(0.5f, 0.5f);
    m_pLevel->SetPosXY(40.0f, 0.0f);
    MakeFramed("framed", m_pLevel, 500.0f, 300.0f);
    kinds_test::PutSolidPicture(m_world.Kinds().Sandbox(), "pic");
    zR_DataTable res;
    res.SetString("res", "assets/pic");
    auto* pBare = m_world.Kinds().Make<zR_Sprite>("spr", "bare", res, m_pLevel);
    pBare->SetPosXY(200.0f, 100.0f);
    const std::uint32_t nPicture = kinds_test::DeviceId(pBare->GetTexture());
    ASSERT_NE(nPicture, 0u);
    PressKey(9);

    struct Case {
        const char* szPass;
        zR_DrawState state;
        float fLeft, fTop, fScale;
    };
    zR_DrawState logical;
    logical.m_matWorld.Scale(2.0f, 2.0f);
    for (const Case& pass : {Case{"window", zR_DrawState(), 290.0f, 150.0f, 0.5f}, Case{"logical", logical, 580.0f, 300.0f, 1.0f}}) {
        SCOPED_TRACE(pass.szPass);
        const std::vector<Line> vLines = PassLines(pass.state);
        ASSERT_EQ(vLines.size(), 4u);
        const float fShift = vLines[0].fX1 - pass.fLeft;
        EXPECT_LE(std::abs(fShift), 0.5f);
        const float fRight = pass.fLeft + 100.0f * pass.fScale;
        const float fBottom = pass.fTop + 50.0f * pass.fScale;
        const Line want[4] = {{pass.fLeft, pass.fTop, fRight, pass.fTop, kGreen},
                              {fRight, pass.fTop, fRight, fBottom, kGreen},
                              {fRight, fBottom, pass.fLeft, fBottom, kGreen},
                              {pass.fLeft, fBottom, pass.fLeft, pass.fTop, kGreen}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(vLines[i].fX1 - fShift, want[i].fX1, 1e-3f) << i;
            EXPECT_NEAR(vLines[i].fY1 - fShift, want[i].fY1, 1e-3f) << i;
            EXPECT_NEAR(vLines[i].fX2 - fShift, want[i].fX2, 1e-3f) << i;
            EXPECT_NEAR(vLines[i].fY2 - fShift, want[i].fY2, 1e-3f) << i;
        }

        // The tint covers the picture exactly where the pass drew it.
        std::vector<zR_DevVertex> vPlain;
        std::vector<zR_DevVertex> vTint;
        for (const zR_RecordedCall& call : m_world.Kinds().Device().GetCalls()) {
            if (call.sName != "DrawPrimitive" || call.nTexture != nPicture)
                continue;
            const bool bTint =
                call.aRenderStates[static_cast<int>(zR_DevRenderState::DestBlend)] == ZR_DEVBLEND_ONE;
            (bTint ? vTint : vPlain) = call.vVertices;
        }
        ASSERT_FALSE(vPlain.empty());
        ASSERT_EQ(vTint.size(), vPlain.size());
        for (std::size_t i = 0; i < vPlain.size(); ++i) {
            EXPECT_NEAR(vTint[i].x, vPlain[i].x, 1e-3f) << i;
            EXPECT_NEAR(vTint[i].y, vPlain[i].y, 1e-3f) << i;
        }
    }
}

TEST_F(CheatHighlightTest, InputOffHidesTheWholeSubtree)
{
    zR_Object* pClosed = MakeFramed("closed", m_pLevel, 0.0f, 0.0f);
    MakeFramed("inside", pClosed, 10.0f, 10.0f);
    PressKey(9);
    EXPECT_EQ(DrawnLines().size(), 8u);
    pClosed->SetInputEnabled(false);
    EXPECT_TRUE(DrawnLines().empty());
    // A level whose input is off (while it loads) shows nothing at all.
    pClosed->SetInputEnabled(true);
    m_pLevel->SetInputEnabled(false);
    EXPECT_TRUE(DrawnLines().empty());
}

// The tint adds the highlight colour itself in the picture's shape (the
// colour operation that selects the vertex colour), the picture as drawn
// keeps its own colours.
TEST_F(CheatHighlightTest, PicturesWithoutAnInputRectangleAreTintedAdditivelyInTheFlatColour)
{
    kinds_test::PutSolidPicture(m_world.Kinds().Sandbox(), "pic");
    zR_DataTable res;
    res.SetString("res", "assets/pic");
    auto* pBare = m_world.Kinds().Make<zR_Sprite>("spr", "bare", res, m_pLevel);
    auto* pFramed = m_world.Kinds().Make<zR_Sprite>("spr", "framed", res, m_pLevel);
    pFramed->SetPosXY(300.0f, 0.0f);
    pFramed->SetInputRect(zR_Rect(-16.0f, -16.0f, 32.0f, 32.0f));
    pFramed->SetInputRectInit(true);
    const std::uint32_t nPicture = kinds_test::DeviceId(pBare->GetTexture());
    ASSERT_NE(nPicture, 0u);

    PressKey(9);
    const std::vector<Line> vLines = DrawnLines();
    // The framed sprite gets only its outline.
    EXPECT_EQ(vLines.size(), 4u);
    int nTinted = 0;
    int nPlain = 0;
    for (const zR_RecordedCall& call : m_world.Kinds().Device().GetCalls()) {
        if (call.sName != "DrawPrimitive" || call.nTexture != nPicture || call.vVertices.empty())
            continue;
        const std::uint32_t nDest = call.aRenderStates[static_cast<int>(zR_DevRenderState::DestBlend)];
        const std::uint32_t nColourOp = call.aStageStates[static_cast<int>(zR_DevStageState::ColorOp)];
        if (nDest == ZR_DEVBLEND_ONE) {
            ++nTinted;
            for (const zR_DevVertex& vertex : call.vVertices)
                EXPECT_EQ(vertex.color, kGreen);
            EXPECT_LT(call.vVertices[0].x, 100.0f); // the bare one, at the origin
            EXPECT_EQ(nColourOp, ZR_DEVTOP_SELECTARG2);
        } else {
            ++nPlain;
            EXPECT_EQ(nColourOp, ZR_DEVTOP_MODULATE);
        }
    }
    EXPECT_EQ(nTinted, 1);
    EXPECT_GE(nPlain, 1);
}

} // namespace
