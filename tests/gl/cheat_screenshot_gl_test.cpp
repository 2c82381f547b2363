// The cheat screenshot end to end on the OpenGL device: a window smaller
// than the logical picture, the application's root scaled into it, and the
// JPEG file read back at a few pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/engine/application.h"
#include "core/engine/zerova_impl.h"
#include "core/files/data_provider_save.h"
#include "core/files/file_manager.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "core/res_hub.h"
#include "game/app/screenshot_writer.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "scene/objects/sprite.h"
#include "scene/render/render_impl.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/image_decode.h"
#include "scene/textures/texture_impl.h"
#include "support/file_support.h"
#include "support/gl_support.h"
#include "support/log_support.h"
#include "support/sandbox_platform_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

// A quarter of the logical picture.
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr float kScale = 0.25f;

// Answers the screenshot's questions as the game's application does and
// takes one screenshot after the second frame's scene.
class ShotApplication : public zR_Application, public zR_ListenerBase {
public:
    ShotApplication() { InitializeListener(); }
    ~ShotApplication() override { DestroyListener(); }

    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = kWidth;
        mode.height = kHeight;
        mode.title = "cheat screenshot test";
        return mode;
    }
    void PostDraw(zR_Render* pRender) override
    {
        if (++m_nFrames == 2)
            m_bWritten = zA_ScreenshotWriter::Save(pRender);
    }
    void PostProcess(const zR_FrameTime&) override
    {
        if (m_nFrames >= 2)
            Zerova::GetInstance()->Quit();
    }
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        if (HandlesMessage(id, zA_Msg::Request_Application_GetWidht))
            pTable->SetFloat("width", 1024.0f);
        if (HandlesMessage(id, Request_Application_GetMatrix) && m_pRoot) {
            const zR_Matrix4 world = m_pRoot->GetWorldMatrix();
            zR_DataArray* pMatrix = pTable->AddArray("matrix");
            for (const auto& row : world.m)
                for (float fValue : row)
                    pMatrix->PushBack(new zR_DataFloat(fValue));
        }
    }

    zR_Object* m_pRoot = nullptr;
    int m_nFrames = 0;
    bool m_bWritten = false;
};

class CheatScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zR_SdlPlatform& sdl = gl_test::Platform();
        ASSERT_TRUE(sdl.IsVideoReady()) << SDL_GetError();
        m_pPlatform = std::make_unique<SandboxPlatform>(sdl);
        m_files.Init();
        zR_Texture_Impl::RegisterKind(m_resources);
        zR_FrameTexture::RegisterKind(m_resources);
        zR_NameRegistry::Clear();
        RegisterEngineObjectKinds();

        zR_EngineSeams seams;
        seams.pScene = &m_objects;
        seams.pRenderFactory = &m_renderFactory;
        m_sandbox.DropEngine();
        m_pEngine = std::make_unique<Zerova_Impl>(*m_pPlatform, seams);
        ASSERT_TRUE(m_pEngine->Init(&m_application));
        ASSERT_NE(m_pEngine->GetRender(), nullptr);
        m_pEngine->SetGameName("Shot Test");
        zR_DataProviderSave::SetFolderNames("Pub", "Shot Test");
        m_previousClock = zA_ScreenshotWriter::SetClock([] { return zA_LocalTime{2016, 7, 21, 14, 5, 9}; });
    }
    void TearDown() override
    {
        zA_ScreenshotWriter::SetClock(m_previousClock);
        if (m_pEngine) {
            m_pEngine->Done();
            m_pEngine->SetApplication(nullptr);
            m_pEngine.reset();
        }
        zR_DataProviderSave::SetFolderNames("", "");
        zR_NameRegistry::Clear();
    }

    zR_Object* AddBox(zR_Object* pParent, const char* szName, std::uint32_t nRgb, float fX, float fY)
    {
        const std::string sFile = std::string(szName) + ".png";
        EXPECT_TRUE(zR_ImageWriter::WriteFile((m_sandbox.Assets() / sFile).string(),
                                              zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(32, 32, nRgb))));
        auto* pSprite = new zR_Sprite();
        pSprite->SetName(szName);
        zR_DataTable table;
        table.SetString("res", std::string("assets/") + szName);
        pSprite->Load(table);
        pSprite->SetPosXY(fX, fY);
        pParent->Attach(pSprite);
        return pSprite;
    }

    zR_Mediator m_mediator;
    LogCapture m_log;
    file_test::Sandbox m_sandbox{"Pub", "Shot Test"};
    zR_FileManager m_files;
    zR_ResHub m_resources;
    zR_ObjectHub m_objects;
    zR_Render_Impl::Factory m_renderFactory;
    std::unique_ptr<SandboxPlatform> m_pPlatform;
    ShotApplication m_application;
    std::unique_ptr<Zerova_Impl> m_pEngine;
    zA_ScreenshotWriter::Clock m_previousClock;
};

TEST_F(CheatScreenshotTest, TheWholeLogicalPictureIsWrittenThoughTheWindowIsSmaller)
{
    auto* pRoot = new zR_Object("za_application");
    pRoot->SetScale(kScale, kScale);
    m_objects.AttachToOrigin(pRoot);
    m_application.m_pRoot = pRoot;
    AddBox(pRoot, "green", 0x00FF00, 100.0f, 100.0f);
    AddBox(pRoot, "red", 0xFF0000, 900.0f, 700.0f);
    m_objects.GetOrigin()->LoadGraphicTree();

    m_pEngine->RunMainLoop();
    ASSERT_TRUE(m_application.m_bWritten);
    const fs::path shot = m_sandbox.DataHome() / "Pub" / "Shot Test" / "screens_ShotTest_2016_07_21" / "ShotTest_14_05_09.jpg";
    const std::string sBytes = file_test::ReadHostFile(shot);
    ASSERT_FALSE(sBytes.empty()) << shot;
    zR_ImageHelper::SImageFile image;
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(sBytes.data()), sBytes.size(), image));
    ASSERT_EQ(image.m_nWidth, 1024);
    ASSERT_EQ(image.m_nHeight, 768);

    struct Probe {
        const char* szWhat;
        int nX, nY;
        int nRed, nGreen, nBlue;
    };
    // The red box lies far outside the window's 256 x 192: only an
    // unclipped pass of the whole picture shows it.
    for (const Probe& probe : {Probe{"green box, upper left", 100, 100, 0, 255, 0},
                               Probe{"red box, lower right", 900, 700, 255, 0, 0},
                               Probe{"background", 500, 400, 0, 0, 0}}) {
        const std::uint8_t* pPixel =
            image.m_vPixels.data() + (static_cast<std::size_t>(probe.nY) * image.m_nWidth + probe.nX) * 4;
        EXPECT_NEAR(pPixel[2], probe.nRed, 24) << probe.szWhat;
        EXPECT_NEAR(pPixel[1], probe.nGreen, 24) << probe.szWhat;
        EXPECT_NEAR(pPixel[0], probe.nBlue, 24) << probe.szWhat;
    }
}

} // namespace
