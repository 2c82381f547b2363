// The engine cursor on the recording device: the list and its selection, the
// desktop pointer in and out of system mode, the drawing on top of the frame
// and the hook for animated cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine/zerova.h"
#include "core/res_hub.h"
#include "platform/null/null_system_cursor.h"
#include "scene/cursor/cursor_impl.h"
#include "scene/objects/object.h"
#include "scene/render/render_impl.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "support/render_support.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;

// Counts its updates and draws.
class CountingObject : public zR_Object {
public:
    // Reached through the cursor's own Update, so the count tells whether the cursor passed the
    // frame on.
    void Update(const zR_FrameTime&) override { ++m_nUpdates; }
    void Draw(zR_Render*, const zR_DrawState&) override { ++m_nDraws; }
    int m_nUpdates = 0;
    int m_nDraws = 0;
};

class CursorTest : public ::testing::Test {
protected:
    // The initialisers run in the order the members are declared: the sandbox comes before the
    // renderer, which takes its device, and m_system before the cursor that is built on it.
    CursorTest() : m_sandbox(1024, 768), m_engine(zR_EngineSeams{}), m_cursor(m_system), m_render(m_sandbox.Device())
    {
        // Both texture kinds are registered here, before any test body can load a cursor through
        // the hub.
        zR_Texture_Impl::RegisterKind(m_hub);
        zR_FrameTexture::RegisterKind(m_hub);
        // 10 x 6: drawn from (-5, -3) around the pointer.
        m_sandbox.Put("assets/arrow.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(10, 6, 0xff0000)));
        m_sandbox.Put("assets/hand.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(4, 4, 0x00ff00)));
        m_render.Init(1024.0f, 768.0f);
    }
    // The maker is set through a static function and so outlives the fixture. A test's maker may
    // hold references to that test's locals, so it is removed before the next test can load a
    // cursor.
    ~CursorTest() override { zR_Cursor::SetAnimationMaker(nullptr); }

    // One frame of the renderer; answers the triangle draws of its end.
    std::vector<zR_RecordedCall> Frame()
    {
        m_render.BeginFrame();
        m_render.BeginDraw();
        m_render.EndDraw();
        // Clearing the calls after EndDraw leaves only what EndFrame itself draws: the gamma
        // overlay, if there is one, and the cursor.
        m_sandbox.Device().ClearCalls();
        m_render.EndFrame();
        std::vector<zR_RecordedCall> vDraws;
        for (const zR_RecordedCall& call : m_sandbox.Device().GetCalls()) {
            // The first argument of a draw call is its primitive type; the check for empty
            // arguments has to come before the index.
            const bool bTriangles =
                !call.vArgs.empty() && call.vArgs[0] == static_cast<std::int64_t>(zR_DevPrimitive::TriangleList);
            if ((call.sName == "DrawPrimitive" || call.sName == "DrawIndexedPrimitive") && bTriangles)
                vDraws.push_back(call);
        }
        return vDraws;
    }

    // Keep this order: m_render uses the sandbox's device and m_cursor uses m_system, so each must
    // be built after, and destroyed before, what it uses.
    TextureSandbox m_sandbox;
    zR_ResHub m_hub;
    render_test::TestEngine m_engine;
    zR_NullSystemCursor m_system;
    zR_Cursor_Impl m_cursor;
    zR_Render_Impl m_render;
};

// A failed load still takes an index, so later entries keep the number of their Load call: arrow
// is 0, the missing file is 1 with a null object, hand is 2.
TEST_F(CursorTest, IndicesFollowTheLoadsAndOnlyAChangeSelects)
{
    EXPECT_EQ(zR_Cursor::GetInstance(), &m_cursor);
    m_cursor.Load("assets/arrow", 2);
    m_cursor.Load("assets/missing", 4);
    m_cursor.Load("assets/hand", 4);
    ASSERT_EQ(m_cursor.GetCount(), 3u);
    EXPECT_NE(m_cursor.GetObject(0), nullptr);
    EXPECT_EQ(m_cursor.GetObject(1), nullptr);
    EXPECT_FALSE(m_cursor.IsAnimated(0));

    m_cursor.Select(2);
    EXPECT_EQ(m_cursor.GetCurrent(), 2);
    EXPECT_EQ(m_system.GetCursor(), zR_CursorShape::None);
    // The set count, not the shape, is compared: setting None a second time would leave the shape
    // equal and go unnoticed.
    const int nCalls = m_system.GetSetCount();
    m_cursor.Select(2);
    // With three entries, 3 is the first index past the end; it and -1 are ignored and the
    // selection stays at 2.
    m_cursor.Select(3);
    m_cursor.Select(-1);
    EXPECT_EQ(m_cursor.GetCurrent(), 2);
    EXPECT_EQ(m_system.GetSetCount(), nCalls);
}

// Arrow is loaded with kind 4, the hand shape, and the hand picture with kind 0, no shape. The
// desktop shape therefore comes from the kind number and not from the picture's name.
TEST_F(CursorTest, SystemModeShowsTheEntrysShapeFromTheNextSelectOrMove)
{
    m_cursor.Load("assets/arrow", 4);
    m_cursor.Load("assets/hand", 0);
    m_cursor.Select(0);
    // Switching the mode does not touch the desktop pointer by itself; the shape appears with the
    // SetPosition below.
    m_cursor.SetSystem(true);
    EXPECT_EQ(m_system.GetCursor(), zR_CursorShape::None);
    m_cursor.SetPosition(3, 4);
    EXPECT_EQ(m_system.GetCursor(), zR_CursorShape::Hand);
    // The same shape is not set again on every move.
    const int nCalls = m_system.GetSetCount();
    m_cursor.SetPosition(5, 6);
    EXPECT_EQ(m_system.GetSetCount(), nCalls);
    // An entry without a shape leaves the pointer alone when selected, and hides it on the next move.
    m_cursor.Select(1);
    EXPECT_EQ(m_system.GetCursor(), zR_CursorShape::Hand);
    m_cursor.SetPosition(7, 8);
    EXPECT_EQ(m_system.GetCursor(), zR_CursorShape::None);
    // Entry 0 still has the hand kind, but outside system mode selecting it leaves the desktop
    // pointer hidden.
    m_cursor.SetSystem(false);
    m_cursor.Select(0);
    EXPECT_EQ(m_system.GetCursor(), zR_CursorShape::None);
}

// Kinds 1 to 15 each have a shape; 0 and the numbers just outside the range, -1 and 16, give None.
TEST_F(CursorTest, KindsNumberTheFifteenDesktopShapes)
{
    const std::vector<std::pair<int, zR_CursorShape>> vRows = {
        {-1, zR_CursorShape::None},        {0, zR_CursorShape::None},      {1, zR_CursorShape::AppStarting},
        {2, zR_CursorShape::Arrow},        {3, zR_CursorShape::Cross},     {4, zR_CursorShape::Hand},
        {5, zR_CursorShape::Help},         {6, zR_CursorShape::IBeam},     {7, zR_CursorShape::Icon},
        {8, zR_CursorShape::No},           {9, zR_CursorShape::Size},      {10, zR_CursorShape::SizeAll},
        {11, zR_CursorShape::SizeNesw},    {12, zR_CursorShape::SizeNs},   {13, zR_CursorShape::SizeWe},
        {14, zR_CursorShape::UpArrow},     {15, zR_CursorShape::Wait},     {16, zR_CursorShape::None},
    };
    for (const auto& [nKind, shape] : vRows)
        EXPECT_EQ(zR_Cursor_Impl::ShapeOfKind(nKind), shape) << nKind;
}

// A gamma other than the default makes EndFrame draw a full-screen overlay, so one triangle draw
// means the overlay alone and two mean overlay and cursor.
TEST_F(CursorTest, TheCursorIsDrawnAboveTheOverlayAtThePointer)
{
    m_cursor.Load("assets/arrow", 2);
    m_cursor.Select(0);
    m_engine.SetGamma(1.5f);
    EXPECT_EQ(Frame().size(), 1u) << "nothing is drawn before the pointer moved into the window";

    m_cursor.SetPosition(100, 50);
    const std::vector<zR_RecordedCall> vDraws = Frame();
    ASSERT_EQ(vDraws.size(), 2u);
    // The overlay covers the screen; the cursor comes after it.
    float fOverlayRight = 0.0f;
    for (const zR_DevVertex& vertex : vDraws.front().vVertices)
        fOverlayRight = std::max(fOverlayRight, vertex.x);
    EXPECT_FLOAT_EQ(fOverlayRight, 1024.0f);
    const zR_RecordedCall& cursor = vDraws.back();
    // The bounds start inside out, so the first vertex replaces all four.
    float fLeft = 1e9f, fTop = 1e9f, fRight = -1e9f, fBottom = -1e9f;
    for (const zR_DevVertex& vertex : cursor.vVertices) {
        fLeft = std::min(fLeft, vertex.x);
        fTop = std::min(fTop, vertex.y);
        fRight = std::max(fRight, vertex.x);
        fBottom = std::max(fBottom, vertex.y);
    }
    // The 10 x 6 picture is centred on (100, 50): x runs from 100 - 5 = 95 to 105 and y from 50 -
    // 3 = 47 to 53.
    EXPECT_FLOAT_EQ(fLeft, 95.0f);
    EXPECT_FLOAT_EQ(fTop, 47.0f);
    EXPECT_FLOAT_EQ(fRight, 105.0f);
    EXPECT_FLOAT_EQ(fBottom, 53.0f);
}

// Gamma is left at its default here, so there is no overlay and the one draw counted is the
// cursor's.
TEST_F(CursorTest, NothingIsDrawnOutsideTheWindowOrInSystemMode)
{
    m_cursor.Load("assets/arrow", 2);
    m_cursor.Select(0);
    m_cursor.SetPosition(10, 10);
    EXPECT_EQ(Frame().size(), 1u);
    m_cursor.SetOutside();
    EXPECT_TRUE(Frame().empty());
    // A new position brings the pointer back inside, so the empty frame below is due to system
    // mode alone.
    m_cursor.SetPosition(11, 10);
    EXPECT_FALSE(m_cursor.IsOutside());
    m_cursor.SetSystem(true);
    EXPECT_TRUE(Frame().empty());
}

// The same name is loaded twice, before and after the hook is set: entry 0 stays a picture and
// entry 1 becomes the animation.
TEST_F(CursorTest, AnAnimatedCursorIsMadeByTheHookAndUpdatedOnlyWhileDrawn)
{
    m_sandbox.Put("assets/anim.xml", std::vector<std::uint8_t>{'<', 'a', '/', '>'});
    m_sandbox.Put("assets/anim.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(4, 4, 0xffffff)));
    m_cursor.Load("assets/anim", 2);
    EXPECT_FALSE(m_cursor.IsAnimated(0)) << "without the hook it loads as a picture";

    std::vector<std::string> vMade;
    // The maker writes to vMade by reference, so it must not be called after this test body ends;
    // the fixture's destructor removes it.
    zR_Cursor::SetAnimationMaker([&](const std::string& sName) {
        vMade.push_back(sName);
        return std::make_unique<CountingObject>();
    });
    m_cursor.Load("assets/anim", 2);
    m_cursor.Load("assets/arrow", 2);
    // Arrow has no xml file beside its picture, and the maker is not asked for it.
    EXPECT_EQ(vMade, std::vector<std::string>{"assets/anim"});
    ASSERT_TRUE(m_cursor.IsAnimated(1));
    // The cast holds because entry 1 is known to be animated and the maker above returns nothing
    // but CountingObject.
    auto* pAnimation = static_cast<CountingObject*>(m_cursor.GetObject(1));

    m_cursor.Select(1);
    // No position has been set yet, and still this update counts; it is system mode that holds
    // back the second one.
    m_cursor.Update(zR_FrameTime(0.1f, 0.1f, 1.0f));
    m_cursor.SetSystem(true);
    m_cursor.Update(zR_FrameTime(0.1f, 0.1f, 1.1f));
    EXPECT_EQ(pAnimation->m_nUpdates, 1);
    m_cursor.SetSystem(false);
    // Drawing, unlike updating, needs the pointer inside the window, hence the position before the
    // frame.
    m_cursor.SetPosition(1, 1);
    Frame();
    EXPECT_EQ(pAnimation->m_nDraws, 1);
}

} // namespace
