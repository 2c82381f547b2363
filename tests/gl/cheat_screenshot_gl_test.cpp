// The cheat screenshot on the OpenGL device: a window smaller than the
// logical picture, the application's root scaled into it, and the JPEG file
// read back at a few pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/engine/zerova.h"
#include "core/files/data_provider_save.h"
#include "core/messages/listener_base.h"
#include "core/messages/message_names.h"
#include "game/app/cheat_highlight.h"
#include "game/app/screenshot_writer.h"
#include "scene/objects/sprite.h"
#include "scene/textures/image_decode.h"
#include "support/gl_scene_support.h"
#include "support/object_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

// A quarter of the logical picture.
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr float kScale = 0.25f;

// Answers the screenshot's questions as the game's application does.
class ApplicationAnswers : public zR_ListenerBase {
public:
    explicit ApplicationAnswers(zR_Object* pRoot) : m_pRoot(pRoot) { InitializeListener(); }
    ~ApplicationAnswers() override { DestroyListener(); }
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        if (HandlesMessage(id, zA_Msg::Request_Application_GetWidht))
            pTable->SetFloat("width", 1024.0f);
        if (HandlesMessage(id, Request_Application_GetMatrix)) {
            const zR_Matrix4 world = m_pRoot->GetWorldMatrix();
            zR_DataArray* pMatrix = pTable->AddArray("matrix");
            for (const auto& row : world.m)
                for (float fValue : row)
                    pMatrix->PushBack(new zR_DataFloat(fValue));
        }
    }

private:
    zR_Object* m_pRoot;
};

class CheatScreenshotTest : public ::testing::Test {
protected:
    CheatScreenshotTest()
    {
        m_sandbox.DropEngine();
        m_files.Init();
        zR_Texture_Impl::RegisterKind(m_resources);
        zR_FrameTexture::RegisterKind(m_resources);
        m_previousClock = zA_ScreenshotWriter::SetClock([] { return zA_LocalTime{2016, 7, 21, 14, 5, 9}; });
    }
    ~CheatScreenshotTest() override
    {
        zA_ScreenshotWriter::SetClock(m_previousClock);
        zR_DataProviderSave::SetFolderNames("", "");
        m_objects.GetOrigin()->DeleteChildren();
        m_window.Close();
    }

    void AddBox(zR_Object* pParent, const char* szName, std::uint32_t nRgb, float fX, float fY)
    {
        const std::string sFile = std::string(szName) + ".png";
        ASSERT_TRUE(zR_ImageWriter::WriteFile((m_sandbox.Assets() / sFile).string(),
                                              zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(32, 32, nRgb))));
        auto* pSprite = new zR_Sprite();
        pSprite->SetName(szName);
        zR_DataTable table;
        table.SetString("res", std::string("assets/") + szName);
        pSprite->Load(table);
        pSprite->SetPosXY(fX, fY);
        pParent->Attach(pSprite);
    }

    // The application's root at a quarter size in the quarter-size window,
    // answering the screenshot's questions.
    zR_Object* OpenScaledWindow()
    {
        if (!m_window.Open(kWidth, kHeight, "cheat screenshot test"))
            return nullptr;
        Zerova::GetInstance()->SetGameName("Shot Test");
        zR_DataProviderSave::SetFolderNames("Pub", "Shot Test");
        auto* pRoot = new zR_Object("za_application");
        pRoot->SetScale(kScale, kScale);
        m_objects.AttachToOrigin(pRoot);
        m_pAnswers = std::make_unique<ApplicationAnswers>(pRoot);
        return pRoot;
    }

    // One frame, and the screenshot as the application's post-draw takes it:
    // after the frame's scene. The picture comes back as 0xRRGGBB pixels.
    void TakeShot(std::vector<std::uint32_t>& vArgb)
    {
        m_objects.GetOrigin()->LoadGraphicTree();
        bool bWritten = false;
        m_window.DrawFrame([&](zR_Render* pRender) {
            m_objects.DrawScene(pRender);
            bWritten = zA_ScreenshotWriter::Save(pRender);
        });
        ASSERT_TRUE(bWritten);
        const fs::path shot =
            m_sandbox.DataHome() / "Pub" / "Shot Test" / "screens_ShotTest_2016_07_21" / "ShotTest_14_05_09.jpg";
        const std::string sBytes = file_test::ReadHostFile(shot);
        ASSERT_FALSE(sBytes.empty()) << shot;
        zR_ImageHelper::SImageFile image;
        ASSERT_TRUE(
            zR_ImageHelper::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(sBytes.data()), sBytes.size(), image));
        ASSERT_EQ(image.m_nWidth, 1024);
        ASSERT_EQ(image.m_nHeight, 768);
        vArgb.resize(image.m_vPixels.size() / 4);
        for (std::size_t i = 0; i < vArgb.size(); ++i) {
            const std::uint8_t* pPixel = image.m_vPixels.data() + i * 4;
            vArgb[i] =
                static_cast<std::uint32_t>(pPixel[2]) << 16 | static_cast<std::uint32_t>(pPixel[1]) << 8 | pPixel[0];
        }
    }

    zR_Mediator m_mediator;
    LogCapture m_log;
    file_test::Sandbox m_sandbox{"Pub", "Shot Test"};
    zR_FileManager m_files;
    zR_ResHub m_resources;
    zR_ObjectHub m_objects;
    gl_test::GlRenderWindow m_window;
    std::unique_ptr<ApplicationAnswers> m_pAnswers;
    zA_ScreenshotWriter::Clock m_previousClock;
};

TEST_F(CheatScreenshotTest, TheWholeLogicalPictureIsWrittenThoughTheWindowIsSmaller)
{
    zR_Object* pRoot = OpenScaledWindow();
    ASSERT_NE(pRoot, nullptr);
    AddBox(pRoot, "green", 0x00FF00, 100.0f, 100.0f);
    AddBox(pRoot, "red", 0xFF0000, 900.0f, 700.0f);
    std::vector<std::uint32_t> vArgb;
    ASSERT_NO_FATAL_FAILURE(TakeShot(vArgb));
    // The red box lies far outside the window's 256 x 192: only a pass over
    // the whole picture shows it. JPEG is lossy, hence the tolerance.
    gl_test::ExpectProbes(vArgb, 1024,
                          {{"green box, upper left", 100, 100, 0x00FF00},
                           {"red box, lower right", 900, 700, 0xFF0000},
                           {"background", 500, 400, 0x000000}},
                          24);
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

TEST_F(CheatScreenshotTest, TheCheatHighlightTintsThePicturesWhereTheScreenshotShowsThem)
{
    zR_Object* pRoot = OpenScaledWindow();
    ASSERT_NE(pRoot, nullptr);
    AddBox(pRoot, "grey", 0x606060, 900.0f, 700.0f);
    // The demo menu's button: dark blue, and clickable.
    AddBox(pRoot, "button", 0x2B4A6F, 100.0f, 700.0f);
    m_objects.FindObject("button")->SetEventScript(zR_Event_MouseDown, MakeScript("press"));
    auto* pHighlight = new zA_CheatHighlight("za_cheat_highlight");
    pRoot->Attach(pHighlight);
    pHighlight->SetLevel(pRoot);
    zR_DataTable key;
    key.SetInt("key", zA_CheatHighlight::kToggleKey);
    m_mediator.Send(zA_Msg::Event_Level_CheatKeyPressed, &key);
    ASSERT_TRUE(pHighlight->IsHighlightOn());
    std::vector<std::uint32_t> vArgb;
    ASSERT_NO_FATAL_FAILURE(TakeShot(vArgb));
    // The tint adds its colour in full onto each box, so red reads as red on
    // dark blue, and nothing lands where the window shows a box (a quarter of
    // its logical position).
    gl_test::ExpectProbes(vArgb, 1024,
                          {{"grey box tinted green", 900, 700, 0x60FF60},
                           {"dark blue button tinted red", 100, 700, 0xFF4A6F},
                           {"the box's window position", 225, 175, 0x000000}},
                          24);
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
