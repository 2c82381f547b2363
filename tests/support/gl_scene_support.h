// What the GL tests that draw a scene share: a window of the offscreen driver
// with its OpenGL device and a renderer over it, for tests that draw objects
// themselves; the whole engine running its main loop over a sandboxed install
// folder, for tests that load a module and let the loop draw it; and the
// probes that check a few pixels of the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/engine/application.h"
#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/messages/mediator.h"
#include "core/res_hub.h"
#include "platform/gl/gl_device.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "scene/render/render_impl.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "script/module_loader.h"
#include "script/script_hub.h"
#include "support/file_support.h"
#include "support/gl_support.h"
#include "support/log_support.h"
#include "support/render_support.h"
#include "support/sandbox_platform_support.h"
#include "tools/fixtures/image_writer.h"

namespace gl_test {

// The colours of the test pictures, as the probes give them.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00, kWhite = 0xFFFFFF, kBlack = 0x000000;

// A square picture of one colour written as a PNG file (folders made).
inline ::testing::AssertionResult WriteSolidPng(const std::filesystem::path& path, int nSide, std::uint32_t nRgb)
{
    std::filesystem::create_directories(path.parent_path());
    if (zR_ImageWriter::WriteFile(path.string(), zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(nSide, nSide, nRgb))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot write " << path;
}

// A module file whose one root object holds the objects given as XML.
inline std::string ModuleXml(const std::string& sModule, const std::string& sRoot, const std::string& sObjects)
{
    return "<?xml version=\"1.0\"?>\n<module name=\"" + sModule + "\">\n  <objs>\n    <obj _name=\"" + sRoot +
           "\">\n" + sObjects + "\n    </obj>\n  </objs>\n</module>\n";
}

// A module script that hands each named object to AttachToOrigin (see
// EngineLoopTest).
inline std::string AttachingScript(const std::vector<std::string>& vNames)
{
    std::string sList;
    for (const std::string& sName : vNames)
        sList += (sList.empty() ? "\"" : ", \"") + sName + "\"";
    return "for _, name in ipairs({" + sList + "}) do\n    AttachToOrigin(name)\nend\n";
}

// One pixel of the back buffer and the red, green and blue it must have.
struct Probe {
    const char* szWhat;
    int nX;
    int nY;
    std::uint32_t nRgb;
};

inline void PrintTo(const Probe& probe, std::ostream* os)
{
    *os << probe.szWhat << " at " << probe.nX << ", " << probe.nY;
}

// Each probe against the pixels (A << 24 | R << 16 | G << 8 | B, rows top
// first), each channel within the tolerance.
inline void ExpectProbes(const std::vector<std::uint32_t>& vArgb, int nWidth, const std::vector<Probe>& vProbes,
                         int nTolerance = 0)
{
    for (const Probe& probe : vProbes) {
        const std::size_t nAt = static_cast<std::size_t>(probe.nY) * static_cast<std::size_t>(nWidth) + probe.nX;
        ASSERT_LT(nAt, vArgb.size()) << ::testing::PrintToString(probe);
        for (int nShift : {16, 8, 0}) {
            const int nGot = static_cast<int>(vArgb[nAt] >> nShift & 0xFF);
            const int nWant = static_cast<int>(probe.nRgb >> nShift & 0xFF);
            EXPECT_LE(std::abs(nGot - nWant), nTolerance)
                << ::testing::PrintToString(probe) << ", channel at bit " << nShift << ": " << nGot;
        }
    }
}

// A window with its GL device, published as the current device, and a
// renderer over it on an engine whose scene is a stand-in. The test draws
// with DrawFrame and releases its own objects before Close.
class GlRenderWindow {
public:
    ~GlRenderWindow() { Close(); }

    // False, with the reason reported, when there is no window or context.
    bool Open(int nWidth, int nHeight, const char* szTitle)
    {
        if (!Platform().IsVideoReady()) {
            ADD_FAILURE() << SDL_GetError();
            return false;
        }
        OpenGlWindow(nWidth, nHeight, szTitle, m_pWindow, m_pDevice);
        if (!m_pDevice) {
            ADD_FAILURE() << "no OpenGL device";
            return false;
        }
        // A sandbox may have published its recording device; this test draws on GL.
        zR_RenderDevice::SetCurrent(m_pDevice.get());
        zR_EngineSeams seams;
        seams.pScene = &m_scene;
        m_pEngine = std::make_unique<render_test::TestEngine>(seams);
        m_pRender = std::make_unique<zR_Render_Impl>(*m_pDevice);
        m_pRender->Init(static_cast<float>(nWidth), static_cast<float>(nHeight));
        return m_pRender->IsInitialised();
    }

    // Renderer, engine, device and window, in that order.
    void Close()
    {
        m_pRender.reset();
        m_pEngine.reset();
        if (m_pDevice)
            zR_RenderDevice::SetCurrent(nullptr);
        m_pDevice.reset();
        m_pWindow.reset();
    }

    // One frame of what draw draws, as the engine frames it.
    void Frame(const std::function<void(zR_Render*)>& draw)
    {
        m_pRender->BeginFrame();
        m_pRender->BeginDraw();
        draw(m_pRender.get());
        m_pRender->EndDraw();
        m_pRender->EndFrame();
    }
    // The same, answering the back buffer.
    std::vector<std::uint32_t> DrawFrame(const std::function<void(zR_Render*)>& draw)
    {
        Frame(draw);
        return ReadBackBuffer(*m_pDevice);
    }

    zR_Render_Impl& Render() { return *m_pRender; }
    zR_GlDevice& Device() { return *m_pDevice; }
    render_test::TestEngine& Engine() { return *m_pEngine; }
    // What the engine's own frames draw.
    render_test::SceneStandIn& Scene() { return m_scene; }

private:
    render_test::SceneStandIn m_scene;
    std::unique_ptr<zR_Window> m_pWindow;
    std::unique_ptr<zR_GlDevice> m_pDevice;
    std::unique_ptr<render_test::TestEngine> m_pEngine;
    std::unique_ptr<zR_Render_Impl> m_pRender;
};

// The set-up of the tests that draw objects themselves: a window of the given
// size over a sandboxed install folder with its file manager, a resource
// cache that makes pictures and atlases, and a log capture. A test releases
// its objects in ReleaseObjects, which runs before the textures and the
// window go.
class GlSceneTest : public ::testing::Test {
protected:
    GlSceneTest(int nWidth, int nHeight, const char* szTitle)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_szTitle(szTitle)
    {
    }

    void SetUp() override
    {
        m_sandbox.DropEngine();
        ASSERT_TRUE(m_gl.Open(m_nWidth, m_nHeight, m_szTitle));
        m_files.Init();
        zR_Texture_Impl::RegisterKind(m_resources);
        zR_FrameTexture::RegisterKind(m_resources);
        zR_NameRegistry::Clear();
    }
    void TearDown() override
    {
        ReleaseObjects();
        m_resources.ClearUsedRes(true);
        m_gl.Close();
        zR_NameRegistry::Clear();
    }
    virtual void ReleaseObjects() {}

    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_ResHub m_resources;
    LogCapture m_log;
    GlRenderWindow m_gl;

private:
    int m_nWidth;
    int m_nHeight;
    const char* m_szTitle;
};

// Opens a window of the size and quits after a number of frames.
class FramesApplication : public zR_Application {
public:
    FramesApplication(int nWidth, int nHeight, int nFrames, const char* szTitle)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_nQuitAfter(nFrames), m_szTitle(szTitle)
    {
    }
    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = m_nWidth;
        mode.height = m_nHeight;
        mode.title = m_szTitle;
        return mode;
    }
    void PostProcess(const zR_FrameTime&) override
    {
        // The loop draws the frame after this update, then sees the close.
        if (++m_nFrames == m_nQuitAfter)
            Zerova::GetInstance()->Quit();
    }

    int m_nFrames = 0;

private:
    int m_nWidth;
    int m_nHeight;
    int m_nQuitAfter;
    const char* m_szTitle;
};

// The engine on the GL device with the real object hub and script host over
// a temporary install folder. SetUp opens it; a test writes its assets under
// Assets() and runs a module, whose script can call AttachToOrigin(name).
class EngineLoopTest : public ::testing::Test {
protected:
    EngineLoopTest(int nWidth, int nHeight, int nFrames, const char* szTitle)
        : m_application(nWidth, nHeight, nFrames, szTitle)
    {
    }

    void SetUp() override
    {
        zR_SdlPlatform& sdl = Platform();
        ASSERT_TRUE(sdl.IsVideoReady()) << SDL_GetError();
        m_pPlatform = std::make_unique<SandboxPlatform>(sdl);
        // Only the engine below names the save folder.
        m_sandbox.DropEngine();
        m_files.Init();
        zR_Texture_Impl::RegisterKind(m_resources);
        zR_FrameTexture::RegisterKind(m_resources);
        zR_NameRegistry::Clear();
        RegisterEngineObjectKinds();
        m_scripts.RegisterFunction("AttachToOrigin", &EngineLoopTest::AttachToOrigin, nullptr);

        zR_EngineSeams seams;
        seams.pScene = &m_objects;
        seams.pScripts = &m_scripts;
        seams.pRenderFactory = &m_renderFactory;
        m_pEngine = std::make_unique<Zerova_Impl>(*m_pPlatform, seams);
        ASSERT_TRUE(m_pEngine->Init(&m_application));
        ASSERT_NE(m_pEngine->GetRender(), nullptr);
    }
    void TearDown() override
    {
        if (m_pEngine) {
            m_pEngine->Done();
            m_pEngine->SetApplication(nullptr);
            m_pEngine.reset();
        }
        zR_NameRegistry::Clear();
    }

    // Loads the module and runs the main loop until the application quits.
    void RunModule(const std::string& sModule)
    {
        LoadModule(sModule);
        m_pEngine->RunMainLoop();
    }

    std::filesystem::path Assets() const { return m_sandbox.Assets(); }

    // Red, green and blue of every pixel of the back buffer, rows top first.
    std::vector<std::uint32_t> BackBuffer()
    {
        zR_RenderDevice* pDevice = zR_RenderDevice::GetCurrent();
        if (!pDevice)
            return {};
        std::vector<std::uint32_t> vRgb = ReadBackBuffer(*pDevice);
        for (std::uint32_t& nPixel : vRgb)
            nPixel &= 0xFFFFFFu;
        return vRgb;
    }

    static void AttachToOrigin(zR_DataArray& args, void*, zR_DataArray&)
    {
        zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
        if (args.GetSize() > 0)
            pHub->AttachToOrigin(pHub->FindObject(args.AtIndex(0)->GetString()));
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
    // Goes first, as at shutdown: the scene's textures outlive the device.
    std::unique_ptr<Zerova_Impl> m_pEngine;
};

} // namespace gl_test
