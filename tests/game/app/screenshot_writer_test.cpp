// The cheat aid's screenshot on the recording device: the file's dated name
// from an injected clock, the scene drawn at logical size, the event only
// for a written file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/files/data_provider_save.h"
#include "core/messages/listener_base.h"
#include "game/app/screenshot_writer.h"
#include "scene/objects/sprite.h"
#include "scene/textures/image_decode.h"
#include "support/interface_support.h"

namespace {

namespace fs = std::filesystem;
using namespace interface_test;

const zA_LocalTime kJuly21{2016, 7, 21, 14, 5, 9};

// Answers the screenshot's questions as the application does, and counts
// the saved events.
class ApplicationStandIn : public zR_ListenerBase {
public:
    ApplicationStandIn() { InitializeListener(); }
    ~ApplicationStandIn() override { DestroyListener(); }
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        // The answer is written into the sender's own table. With m_bAnswer off the table stays as
        // it came, which is how the tests act out a missing application.
        if (HandlesMessage(id, zA_Msg::Request_Application_GetWidht) && m_bAnswer)
            pTable->SetFloat("width", m_fWidth);
        if (HandlesMessage(id, Request_Application_GetMatrix) && m_bAnswer) {
            // Sixteen floats in row order, so element [3][0], the x offset, is the thirteenth
            // value.
            zR_DataArray* pMatrix = pTable->AddArray("matrix");
            for (int nRow = 0; nRow < 4; ++nRow)
                for (int nColumn = 0; nColumn < 4; ++nColumn)
                    pMatrix->PushBack(new zR_DataFloat(m_matrix.m[nRow][nColumn]));
        }
        // Counted whatever m_bAnswer says, so an event sent after unanswered requests would still
        // be noticed.
        if (HandlesMessage(id, zA_Msg::Event_Level_ScreenshotSaved))
            ++m_nSaved;
    }

    bool m_bAnswer = true;
    float m_fWidth = 1366.0f;
    zR_Matrix4 m_matrix;
    int m_nSaved = 0;
};

class ScreenshotTest : public ::testing::Test {
public:
    ScreenshotTest()
    {
        m_dataHome = m_world.Kinds().Sandbox().Root() / "data";
        fs::create_directories(m_dataHome);
        // The old value is copied before setenv replaces it. An optional keeps "not set" apart
        // from "set but empty", and the destructor restores whichever it was.
        if (const char* szPrevious = std::getenv("XDG_DATA_HOME"))
            m_previousDataHome = szPrevious;
        setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
        m_world.Kinds().Engine().SetGameName("My Game");
        zR_DataProviderSave::SetFolderNames("Pub", "My Game");
        // SetClock hands back the clock it replaces, kept here for the destructor. The lambda
        // reads m_now at each call, so a test moves time by changing that field.
        m_previousClock = zA_ScreenshotWriter::SetClock([this] { return m_now; });
    }
    ~ScreenshotTest() override
    {
        // The installed clock captures this fixture, so it has to be taken out before the fixture
        // is gone.
        zA_ScreenshotWriter::SetClock(m_previousClock);
        zR_DataProviderSave::SetFolderNames("", "");
        if (m_previousDataHome)
            setenv("XDG_DATA_HOME", m_previousDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    fs::path SaveFolder() const { return m_dataHome / "Pub" / "My Game"; }
    // The space of "My Game" is dropped in the screenshot's names but kept in the save folder.
    // 14:05:09 becomes 14_05_09.
    fs::path ShotPath() const { return SaveFolder() / "screens_MyGame_2016_07_21" / "MyGame_14_05_09.jpg"; }
    // As the application's post-draw takes it: inside the frame, after the scene.
    bool TakeShot()
    {
        zR_Render* pRender = m_world.Kinds().Render();
        pRender->BeginFrame();
        pRender->BeginDraw();
        // The result is held until the frame is closed, so a failed shot still leaves the begin
        // and end calls paired for the next one.
        const bool bWritten = zA_ScreenshotWriter::Save(pRender);
        pRender->EndDraw();
        pRender->EndFrame();
        return bWritten;
    }

    InterfaceWorld m_world;
    // Declared after m_world and therefore destroyed before it, so it stops listening while the
    // world still stands.
    ApplicationStandIn m_application;
    fs::path m_dataHome;
    std::optional<std::string> m_previousDataHome;
    zA_ScreenshotWriter::Clock m_previousClock;
    zA_LocalTime m_now = kJuly21;
};

TEST(ScreenshotNames, FolderAndFileCarryTheDateAndTime)
{
    // FolderName gives only the dated folder; FileName puts that folder in front of the timed
    // name. The doubled slash counts as one separator, so the file is still found at ShotPath.
    EXPECT_EQ(zA_ScreenshotWriter::FolderName("MyGame", kJuly21), "screens_MyGame_2016_07_21");
    EXPECT_EQ(zA_ScreenshotWriter::FileName("screens_MyGame_2016_07_21", "MyGame", kJuly21),
              "screens_MyGame_2016_07_21//MyGame_14_05_09.jpg");
    const zA_LocalTime late{2031, 12, 3, 23, 59, 0};
    EXPECT_EQ(zA_ScreenshotWriter::FolderName("G", late), "screens_G_2031_12_03");
    EXPECT_EQ(zA_ScreenshotWriter::FileName("f", "G", late), "f//G_23_59_00.jpg");
}

TEST_F(ScreenshotTest, WritesTheSceneAtLogicalSizeIntoTheDatedFolderOfTheSaveFolder)
{
    kinds_test::PutSolidPicture(m_world.Kinds().Sandbox(), "pic");
    zR_Object* pRoot = m_world.MakeObject("za_application");
    // The application shows the logical scene at 3/4 size, 20 pixels in.
    pRoot->SetScale(0.75f, 0.75f);
    pRoot->SetPosXY(20.0f, 0.0f);
    zR_DataTable res;
    res.SetString("res", "assets/pic");
    auto* pSprite = m_world.Kinds().Make<zR_Sprite>("spr", "pic", res, pRoot);
    pSprite->SetPosXY(200.0f, 100.0f);
    m_application.m_matrix = pRoot->GetWorldMatrix();
    const std::uint32_t nPicture = kinds_test::DeviceId(pSprite->GetTexture());
    ASSERT_NE(nPicture, 0u);

    // Drops the calls recorded during set-up, so the loop below sees only those of the shot.
    m_world.Kinds().Device().ClearCalls();
    ASSERT_TRUE(TakeShot());
    EXPECT_EQ(m_application.m_nSaved, 1);
    ASSERT_TRUE(fs::is_regular_file(ShotPath())) << ShotPath();
    std::ifstream in(ShotPath(), std::ios::binary);
    const std::vector<std::uint8_t> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zR_ImageHelper::SImageFile image;
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image));
    EXPECT_EQ(image.m_nWidth, 1366);
    EXPECT_EQ(image.m_nHeight, 768);

    // Drawn into the target at logical size: the scale is undone, and the
    // root's offset of 20 window pixels stays as 20 / 0.75 logical units
    // (the margin of a widescreen picture).
    bool bSeen = false;
    // Of all recorded calls only draws of this sprite's texture into a target other than the back
    // buffer count.
    for (const zR_RecordedCall& call : m_world.Kinds().Device().GetCalls()) {
        if (call.sName != "DrawPrimitive" || call.nTexture != nPicture || call.nTarget == m_world.Kinds().BackBufferId())
            continue;
        float fMinX = 1e9f;
        float fMaxX = -1e9f;
        for (const zR_DevVertex& vertex : call.vVertices) {
            fMinX = std::min(fMinX, vertex.x);
            fMaxX = std::max(fMaxX, vertex.x);
        }
        // The sprite's centre lies at 200 x 0.75 + 20 = 170 window pixels, and 170 / 0.75 = 226.67
        // logical units.
        EXPECT_NEAR((fMinX + fMaxX) / 2.0f, 200.0f + 20.0f / 0.75f, 1.0f);
        // With the root's scale still applied the picture would be 24 wide instead of 32.
        EXPECT_NEAR(fMaxX - fMinX, 32.0f, 1.0f);
        // The whole target, not the renderer's 1024-wide window.
        EXPECT_EQ(call.viewport.width, 1366u);
        EXPECT_EQ(call.viewport.height, 768u);
        bSeen = true;
    }
    // Without this the test would pass when no call matched and the loop checked nothing.
    EXPECT_TRUE(bSeen);
    // The frame goes on in the window's clip.
    EXPECT_EQ(m_world.Kinds().Render()->GetClipRect(), zR_Rect(0.0f, 0.0f, 1024.0f, 768.0f));
}

TEST_F(ScreenshotTest, ASecondShotInTheSameSecondReplacesTheFirst)
{
    ASSERT_TRUE(TakeShot());
    ASSERT_TRUE(TakeShot());
    m_now.nSecond = 10;
    ASSERT_TRUE(TakeShot());
    // The replaced shot has its event as well: three shots, three events, but only two files.
    EXPECT_EQ(m_application.m_nSaved, 3);
    size_t nFiles = 0;
    for (const auto& entry : fs::directory_iterator(ShotPath().parent_path())) {
        (void)entry;
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 2u);
}

TEST_F(ScreenshotTest, NothingWrittenMeansNoEvent)
{
    struct Case {
        const char* szWhat;
        std::function<void(ScreenshotTest&)> arrange;
    };
    const std::vector<Case> vCases = {
        {"no application answers", [](ScreenshotTest& t) { t.m_application.m_bAnswer = false; }},
        {"a width of zero", [](ScreenshotTest& t) { t.m_application.m_fWidth = 0.0f; }},
        {"no read-back surface",
         [](ScreenshotTest& t) {
             t.m_world.Kinds().Device().SetCreateFailure(zR_RecordedCreate::OffscreenSurface, ZR_DEVERR_INVALIDCALL);
         }},
        {"a lock that fails", [](ScreenshotTest& t) { t.m_world.Kinds().Device().SetLockFailure(true); }},
        {"a folder that cannot be made",
         [](ScreenshotTest& t) {
             fs::create_directories(t.SaveFolder());
             // A plain file takes the name of the dated folder, so that folder cannot be created.
             // The save folder is made first because the stream does not create parent folders.
             std::ofstream(t.SaveFolder() / "screens_MyGame_2016_07_21") << "in the way";
         }},
    };
    for (const Case& c : vCases) {
        c.arrange(*this);
        EXPECT_FALSE(TakeShot()) << c.szWhat;
        // Never reset between rounds, so one wrong event also fails the rounds after it.
        EXPECT_EQ(m_application.m_nSaved, 0) << c.szWhat;
        EXPECT_FALSE(fs::exists(ShotPath())) << c.szWhat;
        // Back to a world where the shot works.
        m_application.m_bAnswer = true;
        m_application.m_fWidth = 1366.0f;
        m_world.Kinds().Device().SetCreateFailure(zR_RecordedCreate::OffscreenSurface, ZR_DEV_OK);
        m_world.Kinds().Device().SetLockFailure(false);
        // Removes the blocking file, or an empty folder left by a failed shot; it does nothing if
        // neither is there.
        fs::remove(SaveFolder() / "screens_MyGame_2016_07_21");
    }
    // Shows that the arrangements were fully undone and that they, not the set-up, caused the
    // failures above.
    EXPECT_TRUE(TakeShot());
    EXPECT_EQ(m_application.m_nSaved, 1);
}

} // namespace
