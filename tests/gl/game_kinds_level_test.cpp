// A level of the game's kinds end to end: one object of each kind in a module
// (XML and Lua written into a temporary install folder), loaded by the module
// loader, attached by its own script, drawn by the engine's main loop on the
// OpenGL device, and checked at a few pixels of the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine/application.h"
#include "core/data/data_tree.h"
#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "support/sandbox_platform_support.h"
#include "core/messages/mediator.h"
#include "core/res_hub.h"
#include "core/engine/zerova_impl.h"
#include "game/kinds/bake_container.h"
#include "game/kinds/game_kinds.h"
#include "game/kinds/puzzle_mask.h"
#include "game/kinds/sprite_gm.h"
#include "support/gl_support.h"
#include "scene/textures/frame_texture.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "scene/render/render_impl.h"
#include "scene/textures/texture_impl.h"
#include "script/module_loader.h"
#include "script/script_hub.h"
#include "support/log_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr int kFrames = 3;

class FramesApplication : public zR_Application {
public:
    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = kWidth;
        mode.height = kHeight;
        mode.title = "game kinds level test";
        return mode;
    }
    void PostProcess(const zR_FrameTime&) override
    {
        if (++m_nFrames == kFrames)
            Zerova::GetInstance()->Quit();
    }

    int m_nFrames = 0;
};

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// Every box is 16 x 16 around its position. The puzzle piece is cut from a
// white picture by a mask whose left half is clear.
const char* const kModuleXml = R"(<?xml version="1.0"?>
<module name="level">
  <objs>
    <obj _name="level_root">
    <bakecontainer _name="baked" bake="1" pos_x="24" pos_y="24">
      <spr _name="baked_red" res="assets/level/red"/>
    </bakecontainer>
    <spr_gm _name="gm" bake="1" res="assets/level/blue" pos_x="24" pos_y="72"/>
    <zoomview _name="view" candrag="0" canzoom="0">
      <obj _name="layer">
        <spr _name="green_box" res="assets/level/green" pos_x="72" pos_y="24"/>
      </obj>
    </zoomview>
    <scrollcontainer _name="row" cellsize="16" croprect_init="1" croprect_x="64" croprect_y="56" croprect_w="64" croprect_h="32">
      <spr _name="cell0" res="assets/level/blue" pos_y="72"/>
      <spr _name="cell1" res="assets/level/blue" pos_y="72"/>
    </scrollcontainer>
    <puzzle _name="piece" res="assets/level/picture" mask="assets/level/mask" offset_x="8" offset_y="8" pos_x="104" pos_y="24"/>
    <transparentobject _name="glass">
      <spr _name="glass_red" res="assets/level/red" pos_x="8" pos_y="88"/>
    </transparentobject>
    </obj>
  </objs>
</module>
)";

const char* const kModuleLua = R"(for _, name in ipairs({"baked", "gm", "view", "row", "piece", "glass"}) do
    AttachToOrigin(name)
end
)";

struct Probe {
    const char* szWhat;
    int nX;
    int nY;
    std::uint32_t nRgb;
};

void PrintTo(const Probe& probe, std::ostream* os)
{
    *os << probe.szWhat << " at " << probe.nX << ", " << probe.nY;
}

const std::vector<Probe> kProbes = {
    {"bake container's baked content", 24, 24, kRed},
    {"beside the bake", 36, 24, kBlack},
    {"baked sprite", 24, 72, kBlue},
    {"zoom view's content", 72, 24, kGreen},
    {"first scroll cell, centred in the view", 88, 72, kBlue},
    {"second scroll cell", 104, 72, kBlue},
    {"left of the centred row", 76, 72, kBlack},
    {"puzzle piece's clear half", 100, 24, kBlack},
    {"puzzle piece's solid half", 108, 24, kWhite},
    {"transparent object's child", 8, 88, kRed},
    {"background", 120, 4, kBlack},
};

class GameKindsLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zR_SdlPlatform& sdl = gl_test::Platform();
        ASSERT_TRUE(sdl.IsVideoReady()) << SDL_GetError();
        m_pPlatform = std::make_unique<SandboxPlatform>(sdl);
        m_sandbox.DropEngine();
        m_files.Init();
        zR_Texture_Impl::RegisterKind(m_resources);
        zR_FrameTexture::RegisterKind(m_resources);
        zR_NameRegistry::Clear();
        ClearPuzzleMasks();
        RegisterEngineObjectKinds();
        RegisterGameObjectKinds();
        m_scripts.RegisterFunction("AttachToOrigin", &GameKindsLevelTest::AttachToOrigin, nullptr);

        zR_EngineSeams seams;
        seams.pScene = &m_objects;
        seams.pScripts = &m_scripts;
        seams.pRenderFactory = &m_renderFactory;
        m_pEngine = std::make_unique<Zerova_Impl>(*m_pPlatform, seams);
        ASSERT_TRUE(m_pEngine->Init(&m_application));
        ASSERT_NE(m_pEngine->GetRender(), nullptr);

        WriteAssets();
        ASSERT_TRUE(LoadPuzzleMask("assets/level/mask"));
        LoadModule("assets/level/level");
        m_pEngine->RunMainLoop();
    }
    void TearDown() override
    {
        if (m_pEngine) {
            m_pEngine->Done();
            m_pEngine->SetApplication(nullptr);
            m_pEngine.reset();
        }
        zR_NameRegistry::Clear();
        ClearPuzzleMasks();
    }

    void WriteAssets()
    {
        const fs::path folder = m_sandbox.Assets() / "level";
        fs::create_directories(folder);
        file_test::WriteHostFile(folder / "level.xml", std::string(kModuleXml));
        file_test::WriteHostFile(folder / "level.lua", std::string(kModuleLua));
        for (const auto& [szName, nRgb] : {std::pair<const char*, std::uint32_t>{"red", kRed},
                                           {"green", kGreen}, {"blue", kBlue}}) {
            ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / (std::string(szName) + ".png")).string(),
                                                  zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(16, 16, nRgb))));
        }
        ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / "picture.png").string(),
                                              zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(64, 64, kWhite))));
        zR_FixtureImage mask = zR_ImageWriter::MakeSolid(16, 16, kBlack);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x)
                mask.At(x, y)[3] = 0;
        }
        ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / "mask.png").string(), zR_ImageWriter::Png(mask)));
    }

    static void AttachToOrigin(zR_DataArray& args, void*, zR_DataArray&)
    {
        zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
        if (args.GetSize() > 0)
            pHub->AttachToOrigin(pHub->FindObject(args.AtIndex(0)->GetString()));
    }

    std::vector<std::uint32_t> BackBuffer()
    {
        zR_RenderDevice* pDevice = zR_RenderDevice::GetCurrent();
        if (!pDevice)
            return {};
        std::vector<std::uint32_t> vRgb = gl_test::ReadBackBuffer(*pDevice);
        for (std::uint32_t& nPixel : vRgb)
            nPixel &= 0xFFFFFFu;
        return vRgb;
    }

    // Declared first: the bus outlives the script host.
    zR_Mediator m_mediator;
    LogCapture m_log;
    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_ResHub m_resources;
    zR_ObjectHub m_objects;
    zR_ScriptHub m_scripts;
    zR_Render_Impl::Factory m_renderFactory;
    std::unique_ptr<SandboxPlatform> m_pPlatform;
    FramesApplication m_application;
    std::unique_ptr<Zerova_Impl> m_pEngine;
};

TEST_F(GameKindsLevelTest, EveryKindDrawsInTheLevel)
{
    EXPECT_EQ(m_application.m_nFrames, kFrames);
    auto* pBaked = dynamic_cast<zA_BakeContainer*>(m_objects.FindObject("baked"));
    ASSERT_NE(pBaked, nullptr);
    EXPECT_TRUE(pBaked->GetBakeState().m_bValid);
    auto* pGm = dynamic_cast<zA_SpriteGm*>(m_objects.FindObject("gm"));
    ASSERT_NE(pGm, nullptr);
    EXPECT_TRUE(pGm->GetBakeState().m_bValid);

    const std::vector<std::uint32_t> vPixels = BackBuffer();
    ASSERT_EQ(vPixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    for (const Probe& probe : kProbes) {
        EXPECT_EQ(vPixels[static_cast<std::size_t>(probe.nY) * kWidth + probe.nX], probe.nRgb)
            << ::testing::PrintToString(probe);
    }
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
