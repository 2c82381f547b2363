// The world of the game-kind tests: a sandboxed install folder with a file
// manager, the resource cache, an engine of 1024 x 768 whose renderer draws
// on a recording device, the real object hub as its scene, and a queue that
// records the scripts the kinds fire.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/engine/display_mode.h"
#include "core/engine/engine_seams.h"
#include "core/engine/zerova.h"
#include "core/res_hub.h"
#include "game/kinds/game_kinds.h"
#include "platform/recording/recording_resources.h"
#include "scene/objects/object_factory.h"
#include "scene/objects/object_kinds.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render_impl.h"
#include "scene/text/font.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "support/font_support.h"
#include "support/object_support.h"
#include "support/texture_support.h"

namespace {
namespace kinds_test {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class KindsEngine : public Zerova {
public:
    explicit KindsEngine(const zR_EngineSeams& seams) : Zerova(seams) { SetSize(kWidth, kHeight); }
    void RunMainLoop() override {}
    void CreateRender() override {}
    void OnReleaseRender() override {}

    void SetSize(int nWidth, int nHeight)
    {
        zR_DisplayMode mode;
        mode.width = nWidth;
        mode.height = nHeight;
        SetDisplayMode(mode);
    }
    void UseRender(std::unique_ptr<zR_RenderSeam> pRender) { SetRenderSeam(std::move(pRender)); }
};

// The id of the device texture behind frame 0 of a texture; 0 for none.
inline std::uint32_t DeviceId(const zR_TexturePtr& pTexture)
{
    if (!pTexture)
        return 0;
    const auto* pRec = dynamic_cast<const zR_RecTexture*>(pTexture->GetDeviceTexture(0).get());
    return pRec ? pRec->GetObjectId() : 0;
}

inline const zR_RecTexture* DeviceTexture(const zR_TexturePtr& pTexture)
{
    return pTexture ? dynamic_cast<const zR_RecTexture*>(pTexture->GetDeviceTexture(0).get()) : nullptr;
}

class KindsWorld {
public:
    KindsWorld() : m_sandbox(kWidth, kHeight)
    {
        zR_EngineSeams seams;
        seams.pScene = &m_hub;
        m_pEngine = std::make_unique<KindsEngine>(seams);
        auto pRender = std::make_unique<zR_Render_Impl>(m_sandbox.Device());
        pRender->Init(static_cast<float>(kWidth), static_cast<float>(kHeight));
        m_pRender = pRender.get();
        m_pEngine->UseRender(std::move(pRender));
        zR_ObjectHub::SetDraggedObject(nullptr);
        zR_ObjectHub::SetHoveredObject(nullptr);
        zR_Texture_Impl::RegisterKind(m_resources);
        zR_FrameTexture::RegisterKind(m_resources);
        // The live scene shows its objects; parked ones stay unloaded.
        m_hub.GetOrigin()->LoadGraphicTree();
        zR_DevSurfacePtr pBackBuffer;
        m_sandbox.Device().GetRenderTarget(0, pBackBuffer);
        if (const auto* pSurface = dynamic_cast<const zR_RecSurface*>(pBackBuffer.get()))
            m_nBackBuffer = pSurface->GetObjectId();
        RegisterEngineObjectKinds();
        RegisterGameObjectKinds();
    }
    ~KindsWorld()
    {
        zR_ObjectHub::SetDraggedObject(nullptr);
        zR_ObjectHub::SetHoveredObject(nullptr);
        m_hub.GetOrigin()->DeleteChildren();
        m_hub.GetStorage()->DeleteChildren();
    }

    // "assets/fonts/mono", DejaVu Sans Mono packed as the game ships fonts.
    // At size 17 every glyph is 10 pixels wide, at 16 nine, at 20 twelve;
    // a one-line texture is the glyphs plus half the size, made even.
    void UseMonoFont()
    {
        zR_Font::RegisterKind(m_resources);
        m_sandbox.Put("assets/fonts/mono.zrfnt", font_test::PackedFont("DejaVu Sans Mono"));
    }

    // A new object of a registered kind, loaded from the table and attached
    // under the parent (the scene root by default).
    template <class T>
    T* Make(const std::string& sKind, const std::string& sName, const zR_DataTable& table = zR_DataTable(),
            zR_Object* pParent = nullptr)
    {
        zR_Object* pObject = zR_ObjectFactory::Create(sKind);
        EXPECT_NE(pObject, nullptr) << sKind;
        T* pTyped = dynamic_cast<T*>(pObject);
        EXPECT_NE(pTyped, nullptr) << sKind;
        if (!pTyped) {
            delete pObject;
            return nullptr;
        }
        pObject->SetName(sName);
        pObject->Load(table);
        (pParent ? pParent : m_hub.GetOrigin())->Attach(pObject);
        return pTyped;
    }

    // One frame as the engine runs it: the scene's update, then the draw
    // between the draw listeners.
    void Frame(float fDt = 1.0f / 60.0f)
    {
        m_hub.Update(zR_FrameTime(fDt, fDt, 0.0f));
        m_pEngine->Draw();
    }
    void Input(const zR_InputEvent& event)
    {
        zR_InputEvent copy = event;
        m_pEngine->HandleInput(copy);
    }

    // The textures of the triangle draws into the window since the calls were cleared.
    std::vector<std::uint32_t> WindowDraws() const
    {
        std::vector<std::uint32_t> vTextures;
        for (const zR_RecordedCall& call : Device().GetCalls()) {
            if ((call.sName == "DrawPrimitive" || call.sName == "DrawIndexedPrimitive") && call.nTarget == m_nBackBuffer &&
                !call.vArgs.empty() && call.vArgs[0] == static_cast<std::int64_t>(zR_DevPrimitive::TriangleList))
                vTextures.push_back(call.nTexture);
        }
        return vTextures;
    }

    texture_test::TextureSandbox& Sandbox() { return m_sandbox; }
    zR_RecordingDevice& Device() const { return m_sandbox.Device(); }
    LogCapture& Log() { return m_sandbox.Log(); }
    KindsEngine& Engine() { return *m_pEngine; }
    zR_ObjectHub& Hub() { return m_hub; }
    zR_Render* Render() { return m_pRender; }
    zR_ResHub& Resources() { return m_resources; }
    RecordingEventQueue& Events() { return m_events; }
    std::uint32_t BackBufferId() const { return m_nBackBuffer; }

private:
    mutable texture_test::TextureSandbox m_sandbox;
    zR_ResHub m_resources;
    NamingHost m_host;
    RecordingEventQueue m_events;
    zR_ObjectHub m_hub;
    std::unique_ptr<KindsEngine> m_pEngine;
    zR_Render* m_pRender = nullptr;
    std::uint32_t m_nBackBuffer = 0;
};

// A 32 x 32 picture of one colour, written as "assets/<name>.png".
inline void PutSolidPicture(texture_test::TextureSandbox& sandbox, const std::string& sName, int nSide = 32)
{
    sandbox.Put("assets/" + sName + ".png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(nSide, nSide, 0x336699)));
}

inline zR_DataTable Props(std::initializer_list<std::pair<const char*, float>> values)
{
    zR_DataTable table;
    for (const auto& value : values)
        table.WriteFloat(value.first, value.second);
    return table;
}

} // namespace kinds_test
} // namespace
