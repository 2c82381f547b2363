// What the complex-animation player tests share: definitions written as XML
// text, players made from them (with or without an animation object as
// owner), and a renderer that records the geometry, sprites and clip
// rectangles it is handed.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/complex/anim_impl_complex.h"
#include "core/engine/frame_time.h"
#include "scene/render/render.h"

namespace complex_test {

// An "animation" element of the complex kind.
inline std::string Doc(const std::string& sObjects, const std::string& sFunctions,
                       const std::string& sAttributes = "")
{
    return "<animation type=\"complex\" " + sAttributes + "><objs>" + sObjects + "</objs><funcs>" + sFunctions +
           "</funcs></animation>";
}

// A function holding the given tracks.
inline std::string Func(const std::string& sName, const std::string& sTracks, bool bLoop = false)
{
    return "<func name=\"" + sName + "\" loop=\"" + (bLoop ? "1" : "0") + "\">" + sTracks + "</func>";
}

inline std::string Track(const std::string& sObject, const std::string& sLines)
{
    return "<obj name=\"" + sObject + "\">" + sLines + "</obj>";
}

// One line; sKeys are "fr" elements.
inline std::string Line(const std::string& sParam, const std::string& sKeys, const std::string& sAttributes = "")
{
    return "<anim tp=\"" + sParam + "\" " + sAttributes + ">" + sKeys + "</anim>";
}

inline std::string Key(float fT, float fV, int nInterpolation = 0, const std::string& sMore = "")
{
    return "<fr t=\"" + std::to_string(fT) + "\" v=\"" + std::to_string(fV) + "\" i=\"" +
           std::to_string(nInterpolation) + "\" " + sMore + "/>";
}

inline std::unique_ptr<zR_AnimImpl_Complex> MakePlayer(const std::string& sXml, zR_Animation* pOwner = nullptr)
{
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS) << sXml;
    auto pPlayer = std::make_unique<zR_AnimImpl_Complex>();
    pPlayer->SetOwner(pOwner);
    pPlayer->LoadXml(document.FirstChildElement("animation"));
    return pPlayer;
}

inline zR_FrameTime Step(float fSeconds)
{
    return zR_FrameTime(fSeconds, fSeconds, 0.0f);
}

struct RecordedCall {
    zR_TexturePtr pTexture;
    std::vector<float> vValues; // eight floats a vertex; empty for sprites
    zR_DrawState state;
};

class DrawRecorder : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}
    void AddTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                      const zR_BatchState& state) override
    {
        RecordedCall call{pTexture, vertices.GetValues(), zR_DrawState()};
        static_cast<zR_BatchState&>(call.state) = state;
        m_vTriangles.push_back(std::move(call));
    }
    void DrawSprite(const zR_TexturePtr& pTexture, const zR_DrawState& state) override
    {
        m_vSprites.push_back({pTexture, {}, state});
    }
    bool PushClipRect(const zR_Rect& rect) override
    {
        m_vClips.push_back(rect);
        return zR_Render::PushClipRect(rect);
    }
    void PopClipRect() override
    {
        ++m_nPops;
        zR_Render::PopClipRect();
    }

    std::vector<RecordedCall> m_vTriangles;
    std::vector<RecordedCall> m_vSprites;
    std::vector<zR_Rect> m_vClips;
    int m_nPops = 0;
};

} // namespace complex_test
