/*
 * Parses an XML mesh animation into a cached resource, then plays each object's own copy of the
 * frames as a textured mesh. LoadResource copies frames, triangle indices and timing and works out
 * the texture path that LoadGraphic then needs, so the resource comes first. Process counts
 * m_fTimeLeft down and steps the frame, BuildVertices turns the current frame into m_vCurrent, and
 * DrawSelf transforms that list and passes triangles to the renderer. SetImage and SetVertex only
 * set m_bRebuild; the next Process or DrawSelf rebuilds the mesh once and clears it.
 */
#include "scene/objects/grid.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "core/formats/leading_int.h"
#include "core/formats/xml_file.h"
#include "core/maths/curves.h"
#include "scene/render/render.h"
#include "scene/objects/script_event_queue.h"

namespace {

// Integers are read from their leading digits ("12px" is 12); a missing
// attribute is 0, and values beyond the int range are clamped.
int IntAttribute(const tinyxml2::XMLElement* pElement, const char* szName)
{
    return ReadLeadingInt(pElement->Attribute(szName));
}

float FloatAttribute(const tinyxml2::XMLElement* pElement, const char* szName)
{
    const char* szValue = pElement->Attribute(szName);
    // strtof must not be given null, so a missing attribute is caught first. Text without a
    // leading number also gives 0, and "0.5x" gives 0.5.
    return szValue ? std::strtof(szValue, nullptr) : 0.0f;
}

std::vector<zR_Grid::Frame> ReadFrames(const tinyxml2::XMLElement* pFrames)
{
    std::vector<zR_Grid::Frame> vFrames;
    if (!pFrames)
        return vFrames;
    for (const tinyxml2::XMLElement* pFrame = pFrames->FirstChildElement("frame"); pFrame;
         pFrame = pFrame->NextSiblingElement("frame")) {
        zR_Grid::Frame frame;
        frame.m_nInterp = IntAttribute(pFrame, "interp");
        for (const tinyxml2::XMLElement* pVertex = pFrame->FirstChildElement("vertex"); pVertex;
             pVertex = pVertex->NextSiblingElement("vertex")) {
            // No depth is read from the file: m_fZ keeps its default 0, so the z terms in DrawSelf
            // add nothing for these vertices.
            zR_Grid::Vertex vertex;
            vertex.m_fPosX = FloatAttribute(pVertex, "pos_x");
            vertex.m_fPosY = FloatAttribute(pVertex, "pos_y");
            vertex.m_fTu = FloatAttribute(pVertex, "tu");
            vertex.m_fTv = FloatAttribute(pVertex, "tv");
            vertex.m_nId = IntAttribute(pVertex, "id");
            frame.m_vVertices.push_back(vertex);
        }
        vFrames.push_back(std::move(frame));
    }
    return vFrames;
}

std::vector<int> ReadTriangles(const tinyxml2::XMLElement* pTriangles)
{
    std::vector<int> vIndices;
    if (!pTriangles)
        return vIndices;
    for (const tinyxml2::XMLElement* pTriangle = pTriangles->FirstChildElement("triangle"); pTriangle;
         pTriangle = pTriangle->NextSiblingElement("triangle")) {
        // Corners are stored flat, and a missing one is stored as 0, so the length stays a
        // multiple of 3 and DrawSelf can walk the list in threes.
        vIndices.push_back(IntAttribute(pTriangle, "vertex_0"));
        vIndices.push_back(IntAttribute(pTriangle, "vertex_1"));
        vIndices.push_back(IntAttribute(pTriangle, "vertex_2"));
    }
    return vIndices;
}

// The folder of a resource name, with its last '/': the grid file names its
// texture relative to itself.
std::string FolderOf(std::string sPath)
{
    // One separator style lets a single rfind do the work: "gfx\pond\water" gives "gfx/pond/", and
    // a bare "water" gives an empty folder.
    std::replace(sPath.begin(), sPath.end(), '\\', '/');
    const std::size_t nSlash = sPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : sPath.substr(0, nSlash + 1);
}

float EaseComponent(int nCurve, float fA, float fB, float fT)
{
    // Equal values stay bit for bit, whatever the curve does at t.
    return fA == fB ? fA : InterpolateByCurve(nCurve, fA, fB, fT);
}

} // namespace

bool zR_Grid::zR_GridRes::Load(const std::string& path)
{
    // The reset comes before the file is opened, so that the early returns below leave nothing of
    // an earlier load behind.
    m_sTexturePath.clear();
    m_fFps = 0.0f;
    m_bLoop = false;
    m_nTextureFrame = 0;
    m_vFrames.clear();
    m_vTriangleIndices.clear();

    tinyxml2::XMLDocument document;
    if (!LoadXmlFile(path + ".xml", document))
        return false;
    const tinyxml2::XMLElement* pRoot = document.RootElement();
    if (!pRoot || std::string(pRoot->Name()) != "grid")
        return false;

    // A std::string must not be assigned a null pointer, so the path stays empty when the
    // attribute is missing.
    if (const char* szTexture = pRoot->Attribute("texture"))
        m_sTexturePath = szTexture;
    m_nTextureFrame = IntAttribute(pRoot, "frame");
    // Only the value 1 loops; "2" or "true" plays once.
    m_bLoop = IntAttribute(pRoot, "loop") == 1;
    m_fFps = FloatAttribute(pRoot, "fps");
    m_vFrames = ReadFrames(pRoot->FirstChildElement("frames"));
    m_vTriangleIndices = ReadTriangles(pRoot->FirstChildElement("triangles"));
    return true;
}

zR_Grid::zR_Grid()
{
    Init();
}

zR_Grid::zR_Grid(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_Grid::~zR_Grid() = default;

void zR_Grid::Init()
{
    zR_Object::Init();
    m_nTextureFrame = 0;
    m_bPlaying = false;
    m_bLooped = false;
    m_nCurrentFrame = 0;
    m_fTimeLeft = 0.0f;
    m_fFrameTime = 0.0f;
    m_bRebuild = false;
    // Init can run again on a living object, so the vertex list is made once and then kept.
    if (!m_pVertexList)
        m_pVertexList = zR_VertexList::Create();
}

zR_TexturePtr zR_Grid::GetTexture()
{
    return m_pTexture;
}

void zR_Grid::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    int32_t nFrame = m_nCurrentFrame;
    if (table.ReadInt("frame", nFrame))
        m_nCurrentFrame = nFrame;
    // The upper bound is held at 0 because std::clamp needs its low bound not to exceed its high
    // one, and without frames it would be -1. With 4 frames a stored 7 becomes 3.
    const int nLast = std::max(static_cast<int>(m_vFrames.size()) - 1, 0);
    m_nCurrentFrame = std::clamp(m_nCurrentFrame, 0, nLast);
    const bool bPlayingRead = table.ReadBool("playing", m_bPlaying);
    table.ReadScriptFunction("endtrig", m_endTrigger);
    // A table that says the grid is playing restarts the animation, which overrides the "frame"
    // value just read; that value only lasts for a grid that stands still.
    if (bPlayingRead && m_bPlaying) {
        m_fTimeLeft = m_fFrameTime;
        m_nCurrentFrame = 0;
    }
    BuildVertices();
}

void zR_Grid::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteInt("frame", m_nCurrentFrame);
    table.WriteBool("playing", m_bPlaying);
    table.WriteScriptFunction("endtrig", m_endTrigger);
}

std::string zR_Grid::GetTypeName() const
{
    return "grid";
}

void zR_Grid::UpdateTextures(bool bRecursive)
{
    zR_Object::UpdateTextures(bRecursive);
    m_bRebuild = true;
}

void zR_Grid::LoadResource()
{
    if (m_bResourceLoaded)
        return;
    // Set before the hub is looked up, so a grid without a hub also counts as loaded and later
    // calls return at once until UnloadResource clears the flag.
    m_bResourceLoaded = true;

    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (!pHub)
        return;
    const std::string sCacheName = m_sRes + "_grd";
    m_pResource = std::dynamic_pointer_cast<zR_GridRes>(pHub->FindResource(sCacheName));
    if (!m_pResource) {
        // A failed load is cached too, so later grids of this res share the
        // empty result instead of reading the file again.
        m_pResource = std::make_shared<zR_GridRes>();
        m_pResource->Load(m_sRes);
        pHub->AddResource(sCacheName, m_pResource);
    }

    // The texture is named relative to the grid file: res "gfx/pond" with texture "water" gives
    // "gfx/water".
    m_sTexturePath = FolderOf(m_sRes) + m_pResource->GetTexturePath();
    m_nTextureFrame = m_pResource->GetTextureFrame();
    m_bLooped = m_pResource->IsLoop();
    // An fps of 10 gives steps of 0.1. The test keeps a missing fps, which reads as 0, out of the
    // division.
    if (m_pResource->GetFps() > 0.0f)
        m_fFrameTime = 1.0f / m_pResource->GetFps();
    m_drawState.m_nFrame = m_nTextureFrame;

    m_pIndexList = std::make_unique<zR_IndexList>();
    for (const int nIndex : m_pResource->GetTriangleIndices())
        m_pIndexList->Add(static_cast<std::uint16_t>(nIndex));
    m_vFrames = m_pResource->GetFrames();
}

void zR_Grid::UnloadResource()
{
    if (!m_bResourceLoaded)
        return;
    m_vFrames.clear();
    m_pIndexList.reset();
    // With the built mesh gone too, DrawSelf returns early instead of drawing vertices of a
    // resource that is no longer loaded.
    m_vCurrent.clear();
    m_bResourceLoaded = false;
}

void zR_Grid::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // Set even when no picture is found, so the lookup is not repeated until UnloadGraphic clears
    // the flag. DrawSelf draws nothing while m_pTexture is null.
    m_bGraphicLoaded = true;
    // A grid file that names no texture (or did not load) leaves its folder
    // alone, which is no picture to look for.
    if (m_sTexturePath.empty() || m_sTexturePath.back() == '/')
        return;
    if (zR_ResHub* pHub = zR_ResHub::GetInstance())
        m_pTexture = std::dynamic_pointer_cast<zR_Texture>(pHub->GetTexture(m_sTexturePath));
}

void zR_Grid::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    m_pTexture.reset();
    m_bGraphicLoaded = false;
}

void zR_Grid::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    if (m_bPlaying) {
        // At most one frame is stepped per call. With a frame time of 0.1 and 0.1 left, a dt of
        // 0.12 leaves -0.02, and adding the frame time gives 0.08, so the overshoot is carried
        // into the next step. After a long dt the time stays negative and later calls catch up one
        // frame at a time.
        m_fTimeLeft -= frameTime.dt;
        if (m_fTimeLeft <= 0.0f) {
            const int nCount = static_cast<int>(m_vFrames.size());
            // SetImage takes any frame: compare before stepping so a huge one
            // cannot overflow.
            if (m_nCurrentFrame < nCount - 1) {
                ++m_nCurrentFrame;
                m_fTimeLeft += m_fFrameTime;
            } else if (m_bLooped) {
                m_nCurrentFrame = 0;
                m_fTimeLeft += m_fFrameTime;
            } else {
                // The last frame is held for a full frame time before this branch ends the
                // animation, so 3 frames take 3 frame times. The end trigger is queued once,
                // because m_bPlaying is now false.
                m_nCurrentFrame = std::max(nCount - 1, 0);
                m_bPlaying = false;
                QueueScriptEvent(m_endTrigger, GetName());
            }
        }
        // While playing the mesh changes between steps as well, so it is rebuilt on each call.
        // This also covers the call that ends the animation, which leaves the plain last frame.
        m_bRebuild = true;
    }
    if (m_bRebuild) {
        BuildVertices();
        m_bRebuild = false;
    }
}

void zR_Grid::BuildVertices()
{
    if (m_vFrames.empty())
        return;
    m_vCurrent.clear();
    const int nCount = static_cast<int>(m_vFrames.size());
    // SetImage takes any frame; the mesh is built from the nearest one.
    const int nA = std::clamp(m_nCurrentFrame, 0, nCount - 1);
    // With 4 frames, frame 3 leads into frame 0 when looping. Otherwise it leads into itself, and
    // the test below copies it unchanged.
    int nB = nA + 1;
    if (nB >= nCount)
        nB = m_bLooped ? 0 : nA;
    const Frame& a = m_vFrames[static_cast<std::size_t>(nA)];
    if (!m_bPlaying || nA == nB) {
        m_vCurrent = a.m_vVertices;
        return;
    }

    const Frame& b = m_vFrames[static_cast<std::size_t>(nB)];
    // Without "fps" the step has no length: it is complete at once.
    const float fT = m_fFrameTime > 0.0f ? 1.0f - std::max(m_fTimeLeft, 0.0f) / m_fFrameTime : 1.0f;
    m_vCurrent.reserve(a.m_vVertices.size());
    for (std::size_t i = 0; i < a.m_vVertices.size(); ++i) {
        const Vertex& from = a.m_vVertices[i];
        // Frames may differ in vertex count. A vertex without a partner in the next frame stays
        // where it is, so the triangle indices still fit the current frame.
        if (i >= b.m_vVertices.size()) {
            m_vCurrent.push_back(from);
            continue;
        }
        const Vertex& to = b.m_vVertices[i];
        Vertex vertex;
        vertex.m_fPosX = EaseComponent(b.m_nInterp, from.m_fPosX, to.m_fPosX, fT);
        vertex.m_fPosY = EaseComponent(b.m_nInterp, from.m_fPosY, to.m_fPosY, fT);
        vertex.m_fTu = EaseComponent(b.m_nInterp, from.m_fTu, to.m_fTu, fT);
        vertex.m_fTv = EaseComponent(b.m_nInterp, from.m_fTv, to.m_fTv, fT);
        m_vCurrent.push_back(vertex);
    }
}

void zR_Grid::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    // SetImage or SetVertex may have been called since the last Process, so a pending rebuild is
    // done here before drawing.
    if (m_bRebuild) {
        BuildVertices();
        m_bRebuild = false;
    }
    if (m_vCurrent.empty() || !m_pTexture || !pRender)
        return;

    const zR_Rect uv = m_pTexture->GetUVRect(state.m_nFrame);
    const float(&m)[4][4] = state.m_matWorld.m;
    m_pVertexList->Clear();
    for (const Vertex& vertex : m_vCurrent) {
        // Row-vector transform with the translation in row 3: x = 2 under a scale of 3 and a shift
        // of 10 lands at 16.
        const float fX = vertex.m_fPosX * m[0][0] + vertex.m_fPosY * m[1][0] + vertex.m_fZ * m[2][0] + m[3][0];
        const float fY = vertex.m_fPosX * m[0][1] + vertex.m_fPosY * m[1][1] + vertex.m_fZ * m[2][1] + m[3][1];
        // Mesh coordinates run over the texture frame and are mapped into its rectangle: tu 0.5
        // with uv.x 0.5 and uv.w 0.25 becomes 0.625.
        m_pVertexList->AddVertex(fX, fY, vertex.m_fTu * uv.w + uv.x, vertex.m_fTv * uv.h + uv.y, state.m_fColorR,
                                 state.m_fColorG, state.m_fColorB, state.m_fAlpha);
    }

    zR_VertexList triangles;
    if (m_pIndexList) {
        const std::vector<std::uint16_t>& vIndices = m_pIndexList->GetIndices();
        const std::size_t nVertices = m_pVertexList->GetVertexCount();
        // A triangle with an index outside the mesh is left out whole: dropping
        // single indices would shift every later triangle's corners.
        for (std::size_t i = 0; i + 3 <= vIndices.size(); i += 3) {
            if (vIndices[i] >= nVertices || vIndices[i + 1] >= nVertices || vIndices[i + 2] >= nVertices)
                continue;
            // Shared vertices are written out per corner, so a quad of 4 vertices and 6 indices
            // becomes 6 vertices.
            for (std::size_t k = 0; k < 3; ++k)
                m_pVertexList->CopyVertexTo(vIndices[i + k], triangles);
        }
    }
    pRender->AddTriangles(m_pTexture, triangles, state);
}

void zR_Grid::Play(const zR_DataScriptFunction& endTrigger)
{
    // A full frame time left means fT is 0, so playing starts exactly on frame 0. The mesh itself
    // is rebuilt by the next Process.
    m_fTimeLeft = m_fFrameTime;
    m_bPlaying = true;
    m_nCurrentFrame = 0;
    m_endTrigger = endTrigger;
}

void zR_Grid::Stop()
{
    m_bPlaying = false;
    // Process no longer asks for rebuilds once playing is off, so the half-eased mesh is replaced
    // here by the plain current frame.
    BuildVertices();
}

void zR_Grid::Pause(int nValue)
{
    // The frame and m_fTimeLeft are kept, so a resumed animation goes on in the middle of its
    // step. No rebuild is asked for, so the eased mesh stays until something else sets m_bRebuild.
    m_bPlaying = nValue < 1;
}

void zR_Grid::SetImage(std::optional<int> frame, std::optional<std::string> texturePath)
{
    if (frame) {
        m_nCurrentFrame = *frame;
        m_bRebuild = true;
    }
    if (texturePath) {
        // The old graphic has to be unloaded first, because LoadGraphic returns at once while
        // m_bGraphicLoaded is set.
        const bool bWasLoaded = m_bGraphicLoaded;
        if (bWasLoaded)
            UnloadGraphic();
        // This path is used whole; the folder of the res is not put in front as it is in
        // LoadResource.
        m_sTexturePath = *texturePath;
        if (bWasLoaded)
            LoadGraphic();
    }
}

void zR_Grid::SetVertex(int nFrame, int nVertex, const zR_DataTable& table)
{
    // Negative values are refused before the casts, which would turn them into huge unsigned
    // indexes.
    if (nFrame < 0 || nVertex < 0 || static_cast<std::size_t>(nFrame) >= m_vFrames.size())
        return;
    std::vector<Vertex>& vVertices = m_vFrames[static_cast<std::size_t>(nFrame)].m_vVertices;
    if (static_cast<std::size_t>(nVertex) >= vVertices.size())
        return;
    Vertex& vertex = vVertices[static_cast<std::size_t>(nVertex)];
    table.ReadFloat("pos_x", vertex.m_fPosX);
    table.ReadFloat("pos_y", vertex.m_fPosY);
    table.ReadFloat("tu", vertex.m_fTu);
    table.ReadFloat("tv", vertex.m_fTv);
    // The rebuild is put off, so moving many vertices in a row costs one rebuild.
    m_bRebuild = true;
}
