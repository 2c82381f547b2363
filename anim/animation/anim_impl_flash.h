// The flash animation: a list of pictures and a list of frames played at a
// fixed rate, as a vector animation tool exports them. Each frame places some
// of the pictures, each with a 2 x 2 matrix, a position, colour, alpha,
// picture frame and blend mode; what a frame's entry leaves out it takes from
// the picture's last appearance. Scene children tied to a picture follow its
// position whenever the frame changes.
//   <animation version="1" fps="25" loop="1" loop_frame="0" alp="1">
//     <objects><object res="wing" type="texture" w="64" h="32" id="wing"/></objects>
//     <frames><frame><object id="0" pos_x="10" m00="1" m11="1"/></frame></frames>
//   </animation>
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl.h"

class zR_AnimImpl_Flash : public zR_AnimImpl {
public:
    struct SPicture {
        zR_TexturePtr pTexture;
        // The animation's folder + the object's "res".
        std::string sResPath;
        std::string sType;
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        std::string sId;
        // Owns nothing; the token tells when the object is gone.
        zR_Object* pAttached = nullptr;
        std::weak_ptr<const void> attachedLife;
    };
    struct SEntry {
        // Frame index, blend mode, alpha, colour and matrix.
        zR_DrawState state;
        size_t nPicture = 0;
    };

    ~zR_AnimImpl_Flash() override;
    // The base keys (a true "playing" restarts at frame 0), then "frame".
    void LoadState(const zR_DataTable& table) override;
    void SaveState(zR_DataTable& table, bool bWithRuntime) override;
    bool LoadBinary(zR_ByteReader* /*pReader*/) override { return false; }
    void LoadXml(const tinyxml2::XMLElement* pRoot) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Update(const zR_FrameTime& frameTime) override;
    void Draw(zR_Render* pRender, const zR_DrawState& state) override;
    // Starts at frame 0; the name selects nothing.
    void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger) override;
    void AttachChildToObj(const std::string& sChild, const std::string& sObjectId) override;

    int GetCurrentFrame() const { return m_nFrame; }
    int GetLoop() const { return m_nLoop; }
    int GetLoopFrame() const { return m_nLoopFrame; }
    float GetTime() const { return m_fTime; }
    float GetPeriod() const { return m_fPeriod; }
    const zR_DrawState& GetGlobalState() const { return m_globalState; }
    const std::vector<SPicture>& GetPictures() const { return m_vPictures; }
    const std::vector<std::vector<SEntry>>& GetFrames() const { return m_vFrames; }

private:
    void MoveAttachedObjects();

    int m_nFrame = 0;
    int m_nLoop = 0;
    int m_nLoopFrame = 0;
    float m_fTime = 0.0f;
    float m_fPeriod = 0.0f;
    zR_DrawState m_globalState;
    std::vector<SPicture> m_vPictures;
    std::vector<std::vector<SEntry>> m_vFrames;
};
