// The frame animation: the frames of one atlas shown one after another. Its
// definition, an XML file of type "frame", names the atlas and a set of
// functions, each a list of frame indices with a frame time, a loop flag and
// an optional cross-fade into the next frame. The definition is shared
// through the resource cache by every animation object of the same res.
//   <animation type="frame" frame_texture="door_atlas">
//     <function name="open" frametime="100" loop="1" alpha="1">
//       <frame idx="0"/> <frame idx="1"/>
//     </function>
//   </animation>
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl.h"
#include "core/resource.h"

class zR_AnimImpl_Frame : public zR_AnimImpl {
public:
    struct SFunction {
        std::string sName;
        // Seconds; the file gives milliseconds.
        float fFrameTime = 0.0f;
        bool bLoop = false;
        // Cross-fades into the next frame while the current one runs out.
        bool bAlpha = false;
        std::vector<int> vFrames;
    };

    // Only ever filled from XML: the cache cannot load one by path.
    class zR_FrameAnimRes : public zR_Resource {
    public:
        bool Load(const std::string& /*path*/) override { return false; }
        void ReadXml(const tinyxml2::XMLElement* pRoot);

        std::string m_sFrameTexture;
        std::vector<SFunction> m_vFunctions;
    };

    ~zR_AnimImpl_Frame() override;
    // "frame" (through SetFrame), then the base keys.
    void LoadState(const zR_DataTable& table) override;
    void SaveState(zR_DataTable& table, bool bWithRuntime) override;
    void SetResource(std::shared_ptr<zR_Resource> pResource) override;
    bool LoadBinary(zR_ByteReader* /*pReader*/) override { return false; }
    void LoadXml(const tinyxml2::XMLElement* pRoot) override;
    zR_TexturePtr GetTexture() override { return m_pTexture; }
    void LoadResources() override;
    void ReleaseResources() override;
    // At most one frame step per update; the overshoot is carried.
    void Update(const zR_FrameTime& frameTime) override;
    void Draw(zR_Render* pRender, const zR_DrawState& state) override;
    // An unknown name, or a function without frames, leaves the current
    // function going on.
    void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger) override;
    // The owner keeps showing its frame.
    void Stop() override;
    void SetFrame(int nFrame) override;
    zR_Rect GetRect() override;

    const std::shared_ptr<zR_FrameAnimRes>& GetDefinition() const { return m_pDefinition; }
    const std::string& GetFrameTexturePath() const { return m_sFrameTexturePath; }
    int GetCurrentFunction() const { return m_nFunction; }
    int GetPosition() const { return m_nPosition; }
    int GetCurrentFrame() const { return m_nFrame; }
    float GetRemaining() const { return m_fRemaining; }

private:
    const SFunction* CurrentFunction() const;

    std::shared_ptr<zR_FrameAnimRes> m_pDefinition;
    std::vector<SFunction> m_vFunctions;
    std::string m_sFrameTexturePath;
    zR_TexturePtr m_pTexture;
    int m_nFunction = -1;
    int m_nPosition = 0;
    int m_nFrame = 0;
    float m_fRemaining = 0.0f;
};
