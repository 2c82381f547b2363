// The scene kind "grid": a textured triangle mesh whose vertex positions and
// texture coordinates are animated frame by frame, each step eased by the
// curve of the frame it leads into. The mesh comes from the XML grid file
// res + ".xml":
//   <grid texture="water" frame="0" loop="1" fps="10">
//     <frames>
//       <frame interp="3"><vertex pos_x="0" pos_y="0" tu="0" tv="0" id="0"/>...</frame>
//     </frames>
//     <triangles><triangle vertex_0="0" vertex_1="1" vertex_2="2"/>...</triangles>
//   </grid>
// The parsed file is shared through the resource cache under res + "_grd";
// every grid object copies its frames, so scripts can move the vertices of one
// object alone.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/resource.h"
#include "scene/render/index_list.h"
#include "scene/objects/object.h"
#include "scene/textures/texture.h"
#include "scene/render/vertex_list.h"

class zR_Grid : public zR_Object {
public:
    struct Vertex {
        float m_fPosX = 0.0f;
        float m_fPosY = 0.0f;
        float m_fZ = 0.0f;
        // Within the texture frame, 0..1.
        float m_fTu = 0.0f;
        float m_fTv = 0.0f;
        int m_nId = 0;
    };
    struct Frame {
        std::vector<Vertex> m_vVertices;
        // The curve code of the step that eases into this frame.
        int m_nInterp = 0;
    };

    class zR_GridRes : public zR_Resource {
    public:
        // Reads path + ".xml"; false (and an empty resource) when the file is
        // missing, does not parse or has no root "grid".
        bool Load(const std::string& path) override;

        const std::string& GetTexturePath() const { return m_sTexturePath; }
        float GetFps() const { return m_fFps; }
        bool IsLoop() const { return m_bLoop; }
        int GetTextureFrame() const { return m_nTextureFrame; }
        const std::vector<Frame>& GetFrames() const { return m_vFrames; }
        const std::vector<int>& GetTriangleIndices() const { return m_vTriangleIndices; }

    private:
        std::string m_sTexturePath;
        float m_fFps = 0.0f;
        bool m_bLoop = false;
        int m_nTextureFrame = 0;
        std::vector<Frame> m_vFrames;
        std::vector<int> m_vTriangleIndices;
    };

    zR_Grid();
    explicit zR_Grid(const std::string& sName);
    ~zR_Grid() override;

    zR_TexturePtr GetTexture() override;
    // The object's keys, then "frame", "playing" and "endtrig".
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void UpdateTextures(bool bRecursive) override;
    void Init() override;
    void LoadResource() override;
    void UnloadResource() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    // The object's animators, then at most one frame step.
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;

    // Restarts the frame animation from frame 0.
    void Play(const zR_DataScriptFunction& endTrigger);
    void Stop();
    // A value below 1 plays on; 1 or more holds the animation where it is.
    void Pause(int nValue);
    // A frame is taken without a range test; a new texture path reloads the
    // graphic when it is loaded.
    void SetImage(std::optional<int> frame, std::optional<std::string> texturePath);
    // Sets "pos_x", "pos_y", "tu" and "tv" present in the table on that vertex
    // of this object's copy of the frame; out-of-range indexes change nothing.
    void SetVertex(int nFrame, int nVertex, const zR_DataTable& table);
    // The mesh as drawn: the current frame, eased towards the next while playing.
    void BuildVertices();

    int GetCurrentFrame() const { return m_nCurrentFrame; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsLooped() const { return m_bLooped; }
    float GetTimeLeft() const { return m_fTimeLeft; }
    float GetFrameTime() const { return m_fFrameTime; }
    const std::string& GetTexturePath() const { return m_sTexturePath; }
    const std::vector<Frame>& GetFrames() const { return m_vFrames; }
    const std::vector<Vertex>& GetCurrentVertices() const { return m_vCurrent; }
    const zR_IndexList* GetIndexList() const { return m_pIndexList.get(); }
    const std::shared_ptr<zR_GridRes>& GetResource() const { return m_pResource; }
    const zR_DataScriptFunction& GetEndTrigger() const { return m_endTrigger; }

private:
    zR_TexturePtr m_pTexture;
    std::string m_sTexturePath;
    int m_nTextureFrame = 0;
    bool m_bPlaying = false;
    bool m_bLooped = false;
    int m_nCurrentFrame = 0;
    float m_fTimeLeft = 0.0f;
    float m_fFrameTime = 0.0f;
    zR_DataScriptFunction m_endTrigger;
    bool m_bRebuild = false;
    std::shared_ptr<zR_GridRes> m_pResource;
    std::vector<Frame> m_vFrames;
    std::vector<Vertex> m_vCurrent;
    std::unique_ptr<zR_IndexList> m_pIndexList;
    std::unique_ptr<zR_VertexList> m_pVertexList;
};
