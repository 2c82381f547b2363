// What the animation tests share: an install folder with a file manager, a
// resource cache that makes pictures and atlases, a queue that records the
// end triggers, a renderer that records every sprite it is asked to draw, and
// an atlas fixture whose frames have distinct sizes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "scene/render/render.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "support/file_support.h"
#include "support/object_support.h"
#include "support/script_hub_support.h"
#include "support/texture_support.h"

namespace anim_test {
namespace {

struct RecordedSprite {
    zR_TexturePtr pTexture;
    zR_DrawState state;
};

// Keeps the sprites instead of batching them.
class SpriteRecorder : public zR_Render {
public:
    void DrawSprite(const zR_TexturePtr& pTexture, const zR_DrawState& state) override
    {
        m_vSprites.push_back({pTexture, state});
    }
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}

    std::vector<RecordedSprite> Take() { return std::exchange(m_vSprites, {}); }

private:
    std::vector<RecordedSprite> m_vSprites;
};

class AnimationSandbox {
public:
    AnimationSandbox()
    {
        zR_Texture_Impl::RegisterKind(m_cache);
        zR_FrameTexture::RegisterKind(m_cache);
    }

    void Put(const std::string& sName, const std::string& sText) { m_files.Put(sName, file_test::Bytes(sText)); }
    void Put(const std::string& sName, const std::vector<std::uint8_t>& vBytes) { m_files.Put(sName, vBytes); }

    // An atlas at sPath (+ ".xml") with nFrames frames on one page; frame n
    // is (n + 1) * 10 wide and 8 high, pivot at its top-left corner.
    void PutAtlas(const std::string& sPath, int nFrames)
    {
        const std::string sPage = sPath + "_page";
        Put(sPage + ".png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(64, 64, 0xffffff)));
        const std::string sPageName = sPage.substr(sPage.rfind('/') + 1);
        std::string sXml = "<frametexture>";
        for (int i = 0; i < nFrames; ++i)
            sXml += "<frame texture=\"" + sPageName + "\" left=\"0\" top=\"0\" widht=\"" + std::to_string((i + 1) * 10) +
                    "\" height=\"8\" x=\"0\" y=\"0\"/>";
        Put(sPath + ".xml", sXml + "</frametexture>");
    }

    // A named animation object with that res, its resource loaded.
    std::unique_ptr<zR_Animation> Make(const std::string& sRes, const std::string& sName = "anim")
    {
        auto pAnimation = std::make_unique<zR_Animation>(sName);
        zR_DataTable table;
        table.SetString("res", sRes);
        pAnimation->Load(table);
        return pAnimation;
    }

    zR_ResHub& Cache() { return m_cache; }
    LogCapture& Log() { return m_files.Log(); }
    zR_RecordingDevice& Device() { return m_files.Device(); }
    RecordingEventQueue& Events() { return m_events; }

private:
    texture_test::TextureSandbox m_files;
    zR_ResHub m_cache;
    NamingHost m_scripts;
    RecordingEventQueue m_events;
};

inline zR_FrameTime Step(float fSeconds)
{
    return zR_FrameTime(fSeconds, fSeconds, 0.0f);
}

} // namespace
} // namespace anim_test
