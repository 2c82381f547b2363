/*
 * Finds, copies and changes the parts of a loaded animation, and translates parameter names to
 * codes and back. An object tree carries the pictures, texts and particle systems, while functions
 * hold tracks by object id, tracks hold lines and lines hold key frames. Copying runs down both
 * structures, each level cloning the one below; textures stay shared between the copies. Tagged
 * changes take the same paths: object setters walk the subtree below the receiver, and key values
 * pass from a track through its lines to the matching keys. Resources are loaded and released
 * recursively, from an object down to its children.
 */
#include "anim/complex/complex_anim_model.h"

#include <cstdio>

#include "anim/particles/part_sys_rnd.h"
#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"

namespace {

struct ParamName {
    const char* szName;
    int nCode;
};

// Names are compared exactly, including case. ComplexAnimParamName searches this table before the
// other one.
const ParamName kLineNames[] = {
    {"pos_x", ZR_ANIM_POS_X},     {"pos_y", ZR_ANIM_POS_Y},     {"scale_x", ZR_ANIM_SCALE_X},
    {"scale_y", ZR_ANIM_SCALE_Y}, {"angle", ZR_ANIM_ANGLE},     {"alpha", ZR_ANIM_ALPHA},
    {"color_r", ZR_ANIM_COLOR_R}, {"color_g", ZR_ANIM_COLOR_G}, {"color_b", ZR_ANIM_COLOR_B},
    {"frame", ZR_ANIM_FRAME},     {"grid", ZR_ANIM_GRID},       {"text", ZR_ANIM_TEXT},
    {"crop_rect", ZR_ANIM_CROP_RECT},
};

// Dependent parameters know the draw-state values a free particle system can
// take over, but not the grid, text and crop.
const ParamName kDependNames[] = {
    {"alpha", ZR_ANIM_ALPHA},     {"scale_x", ZR_ANIM_SCALE_X},       {"scale_y", ZR_ANIM_SCALE_Y},
    {"angle", ZR_ANIM_ANGLE},     {"pos_x", ZR_ANIM_POS_X},           {"pos_y", ZR_ANIM_POS_Y},
    {"color_r", ZR_ANIM_COLOR_R}, {"color_g", ZR_ANIM_COLOR_G},       {"color_b", ZR_ANIM_COLOR_B},
    {"frame", ZR_ANIM_FRAME},     {"blend_mode", ZR_ANIM_BLEND_MODE}, {"offset_x", ZR_ANIM_OFFSET_X},
    {"offset_y", ZR_ANIM_OFFSET_Y},
};

// The size is deduced from the array, so entries can be added to a table without keeping a count.
// The first match wins, and an unknown name yields the caller's fallback code.
template <std::size_t N>
int FindCode(const ParamName (&names)[N], const std::string& sName, int nOther)
{
    for (const ParamName& entry : names) {
        if (sName == entry.szName)
            return entry.nCode;
    }
    return nOther;
}

} // namespace

int ComplexAnimLineCode(const std::string& sName) { return FindCode(kLineNames, sName, ZR_ANIM_OTHER_LINE); }

// The two tables differ in what they accept: "blend_mode" gives ZR_ANIM_BLEND_MODE here but
// ZR_ANIM_OTHER_LINE from ComplexAnimLineCode, and "grid" is known just to the latter.
int ComplexAnimDependCode(const std::string& sName) { return FindCode(kDependNames, sName, ZR_ANIM_OTHER_DEPEND); }

// The second table supplies the codes that lines lack, such as the blend mode. The result points
// to a string literal, so the caller must not free it; an unknown code gives an empty string, not
// null.
const char* ComplexAnimParamName(int nCode)
{
    for (const ParamName& entry : kLineNames) {
        if (entry.nCode == nCode)
            return entry.szName;
    }
    for (const ParamName& entry : kDependNames) {
        if (entry.nCode == nCode)
            return entry.szName;
    }
    return "";
}

// A deep copy, so changing a vertex by tag in one key leaves its clones alone. The list must not
// contain null entries.
std::unique_ptr<SVertexList> CloneVertices(const SVertexList& vertices)
{
    auto pCopy = std::make_unique<SVertexList>();
    pCopy->reserve(vertices.size());
    for (const auto& pVertex : vertices) {
        auto pNew = std::make_unique<SVertex>();
        pNew->m_fX = pVertex->m_fX;
        pNew->m_fY = pVertex->m_fY;
        pNew->m_fTu = pVertex->m_fTu;
        pNew->m_fTv = pVertex->m_fTv;
        pCopy->push_back(std::move(pNew));
    }
    return pCopy;
}

// ---- SAnimObject ----

SAnimObject::SAnimObject() = default;

// Defaulted here, where the included headers give the complete types that the owned pointers need
// for deletion.
SAnimObject::~SAnimObject() = default;

// Tests all direct children before going deeper, so a direct child wins over a nested one listed
// earlier. With children A, which contains X, and another X, the direct X is returned. The object
// itself is not tested.
SAnimObject* SAnimObject::FindChildByName(const std::string& sName) const
{
    for (const auto& pChild : m_vChildren) {
        if (pChild->m_sName == sName)
            return pChild.get();
    }
    for (const auto& pChild : m_vChildren) {
        if (SAnimObject* pFound = pChild->FindChildByName(sName))
            return pFound;
    }
    return nullptr;
}

// Same search order as FindChildByName: direct children first, then each subtree in turn.
SAnimObject* SAnimObject::FindChildById(int nId) const
{
    for (const auto& pChild : m_vChildren) {
        if (pChild->m_nId == nId)
            return pChild.get();
    }
    for (const auto& pChild : m_vChildren) {
        if (SAnimObject* pFound = pChild->FindChildById(nId))
            return pFound;
    }
    return nullptr;
}

// Unlike the searches above, this finishes a child's whole subtree before moving to the next
// sibling. For children A, which contains a match, and B, which also matches, the one inside A is
// returned.
template <class Match>
SAnimObject* SAnimObject::FindChildPreOrder(const Match& match) const
{
    for (const auto& pChild : m_vChildren) {
        if (match(*pChild))
            return pChild.get();
        if (SAnimObject* pFound = pChild->FindChildPreOrder(match))
            return pFound;
    }
    return nullptr;
}

SAnimObject* SAnimObject::FindChildByAnimTag(const std::string& sTag) const
{
    return FindChildPreOrder([&](const SAnimObject& object) { return object.m_sAnimTag == sTag; });
}

SAnimObject* SAnimObject::FindChildByTextWidthTag(const std::string& sTag) const
{
    return FindChildPreOrder([&](const SAnimObject& object) { return object.m_sTextWidthTag == sTag; });
}

SAnimObject* SAnimObject::FindChildByTextHeightTag(const std::string& sTag) const
{
    return FindChildPreOrder([&](const SAnimObject& object) { return object.m_sTextHeightTag == sTag; });
}

void SAnimObject::HasScaleDependencies(bool& bScaleX, bool& bScaleY) const
{
    bScaleX = false;
    bScaleY = false;
    for (const auto& pParam : m_vDependParams) {
        if (pParam->m_nParam == ZR_ANIM_SCALE_X)
            bScaleX = true;
        else if (pParam->m_nParam == ZR_ANIM_SCALE_Y)
            bScaleY = true;
    }
}

// An axis that depends on the object takes its scale from the world matrix, the other keeps the
// argument. With a dependency on scale_x alone, a world scale of (2, 3) and arguments (1, 1), the
// system gets (2, 1). Without any dependency its scale is not touched. The world matrix must be
// current.
void SAnimObject::ApplyDependentScale(float fScaleX, float fScaleY)
{
    if (!m_pParticleSystem)
        return;
    bool bScaleX = false;
    bool bScaleY = false;
    HasScaleDependencies(bScaleX, bScaleY);
    if (!bScaleX && !bScaleY)
        return;
    float fX = 0.0f, fY = 0.0f, fAngle = 0.0f, fSx = 1.0f, fSy = 1.0f;
    m_currentState.m_matWorld.Decompose(fX, fY, fAngle, fSx, fSy);
    m_pParticleSystem->SetScale(bScaleX ? fSx : fScaleX, bScaleY ? fSy : fScaleY);
}

void SAnimObject::LoadResources(const std::string& sPrefix)
{
    LoadTexture(sPrefix);
    if (m_pText)
        m_pText->LoadGraphicTree();
    if (m_pParticleSystem) {
        // The system loads with the scale the object gives it, then keeps its own.
        const float fScaleX = m_pParticleSystem->GetScaleX();
        const float fScaleY = m_pParticleSystem->GetScaleY();
        ApplyDependentScale(fScaleX, fScaleY);
        // The folder has to be set before the system loads its resources from it.
        m_pParticleSystem->SetFolder(sPrefix);
        m_pParticleSystem->LoadResources();
        m_pParticleSystem->SetScale(fScaleX, fScaleY);
    }
    for (auto& pChild : m_vChildren)
        pChild->LoadResources(sPrefix);
}

void SAnimObject::LoadTexture(const std::string& sPrefix)
{
    if (m_sRes.empty())
        return;
    // A path that starts with "assets" is used as it stands, others get the prefix: "gfx/" and
    // "hero.png" give "gfx/hero.png". No separator is inserted, so the prefix must bring its own.
    const std::string sPath = m_sRes.compare(0, 6, "assets") == 0 ? m_sRes : sPrefix + m_sRes;
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    // The texture becomes null if there is no hub or if the hub returns something that is not a
    // zR_Texture.
    m_pTexture = pHub ? std::dynamic_pointer_cast<zR_Texture>(pHub->GetTexture(sPath)) : nullptr;
}

// Drops the loaded data but keeps m_sRes and the rest of the description, so LoadResources can be
// called again.
void SAnimObject::ReleaseResources()
{
    m_pTexture.reset();
    if (m_pText)
        m_pText->UnloadGraphicTree();
    if (m_pParticleSystem)
        m_pParticleSystem->ReleaseResources();
    for (auto& pChild : m_vChildren)
        pChild->ReleaseResources();
}

// Copies the object and its subtree into plain SAnimObject nodes, even when the source was made by
// the stream reader. Members are copied one by one, so a new member has to be added here too. The
// copy has no parent; whoever inserts it into a tree must set one.
std::unique_ptr<SAnimObject> SAnimObject::Clone() const
{
    auto pCopy = std::make_unique<SAnimObject>();
    pCopy->m_sName = m_sName;
    pCopy->m_nId = m_nId;
    pCopy->m_sRes = m_sRes;
    pCopy->m_sResTag = m_sResTag;
    pCopy->m_nFrame = m_nFrame;
    pCopy->m_vDrawOffset = m_vDrawOffset;
    pCopy->m_vPosition = m_vPosition;
    pCopy->m_nBlendMode = m_nBlendMode;
    pCopy->m_fBlur = m_fBlur;
    pCopy->m_bGrayscale = m_bGrayscale;
    pCopy->m_sBlurTag = m_sBlurTag;
    pCopy->m_sGrayscaleTag = m_sGrayscaleTag;
    pCopy->m_sTextWidthTag = m_sTextWidthTag;
    pCopy->m_sTextHeightTag = m_sTextHeightTag;
    pCopy->m_bSubFunc = m_bSubFunc;
    pCopy->m_bSbfLoop = m_bSbfLoop;
    // Shared, not duplicated: both objects refer to the same texture.
    pCopy->m_pTexture = m_pTexture;
    pCopy->m_bParticleFree = m_bParticleFree;
    pCopy->m_bPsProcessLoop = m_bPsProcessLoop;
    pCopy->m_nPsFrIndex = m_nPsFrIndex;
    pCopy->m_fTextOffsetX = m_fTextOffsetX;
    pCopy->m_fTextOffsetY = m_fTextOffsetY;
    pCopy->m_pOwnerRes = m_pOwnerRes;
    pCopy->m_sAnimTag = m_sAnimTag;
    if (m_bCropRectInit) {
        pCopy->m_bCropRectInit = true;
        pCopy->m_cropRect = m_cropRect;
    }
    for (const auto& pParam : m_vDependParams) {
        auto pNew = std::make_unique<SDependendParam>();
        pNew->m_nParam = pParam->m_nParam;
        pNew->m_bFlag = pParam->m_bFlag;
        pCopy->m_vDependParams.push_back(std::move(pNew));
    }
    pCopy->m_bHasParticleSystem = m_bHasParticleSystem;
    if (m_bHasParticleSystem && m_pParticleSystem)
        pCopy->m_pParticleSystem = std::make_unique<zR_PartSysImpl_Rnd>(*m_pParticleSystem);
    if (m_pGridTriangles)
        pCopy->m_pGridTriangles = std::make_unique<zR_IndexList>(*m_pGridTriangles);
    if (m_pGridVertices)
        pCopy->m_pGridVertices = CloneVertices(*m_pGridVertices);
    if (m_pText) {
        // The text is copied by way of its saved properties. A text rebuilt from them still lacks
        // its graphics, hence the LoadGraphicTree call at the end.
        zR_DataTable properties;
        m_pText->Save(properties, false);
        pCopy->m_pText = std::make_unique<zR_Text>();
        pCopy->m_pText->Load(properties);
        pCopy->m_pText->LoadGraphicTree();
    }
    pCopy->m_bDirty = true;
    for (const auto& pChild : m_vChildren) {
        std::unique_ptr<SAnimObject> pChildCopy = pChild->Clone();
        // The parent must be the new object, otherwise the copied child would point into the
        // source tree.
        pChildCopy->m_pParent = pCopy.get();
        pCopy->m_vChildren.push_back(std::move(pChildCopy));
    }
    return pCopy;
}

// Visits parents before their children and leaves out the receiver itself. The visitor may change
// an object but must not add or remove children, since the loops are running over those lists.
template <class Visit>
void SAnimObject::VisitBelow(const Visit& visit)
{
    for (auto& pChild : m_vChildren) {
        visit(*pChild);
        pChild->VisitBelow(visit);
    }
}

void SAnimObject::SetResByTag(const std::string& sTag, const std::string& sRes, const std::string& sPrefix,
                              int nFrame)
{
    VisitBelow([&](SAnimObject& object) {
        if (object.m_sResTag != sTag)
            return;
        // A negative frame number means the frame stays as it is.
        if (nFrame >= 0 && nFrame != object.m_nFrame) {
            object.m_nFrame = nFrame;
            object.m_bDirty = true;
        }
        if (sRes != object.m_sRes) {
            object.m_sRes = sRes;
            // Released first because LoadTexture returns early on an empty path, which would
            // otherwise leave the old picture in place.
            object.m_pTexture.reset();
            object.LoadTexture(sPrefix);
        }
    });
}

void SAnimObject::SetFrameByTag(const std::string& sTag, int nFrame)
{
    VisitBelow([&](SAnimObject& object) {
        // Unlike SetResByTag, this gives negative numbers no special meaning and stores them as
        // they are.
        if (object.m_sResTag == sTag && object.m_nFrame != nFrame) {
            object.m_nFrame = nFrame;
            object.m_bDirty = true;
        }
    });
}

void SAnimObject::SetBlurByTag(const std::string& sTag, float fBlur)
{
    VisitBelow([&](SAnimObject& object) {
        if (object.m_sBlurTag == sTag)
            object.m_fBlur = fBlur;
    });
}

void SAnimObject::SetGrayscaleByTag(const std::string& sTag, bool bGrayscale)
{
    VisitBelow([&](SAnimObject& object) {
        if (object.m_sGrayscaleTag == sTag)
            object.m_bGrayscale = bGrayscale;
    });
}

// ---- key frames, lines, tracks, functions ----

SFrame::~SFrame() = default;

// The part that numeric and text keys have in common. Each Clone adds what is specific to its own
// kind.
void SFrame::CopyInto(SFrame& copy) const
{
    copy.m_fT = m_fT;
    copy.m_nInterpolation = m_nInterpolation;
    if (m_pGridVertices)
        copy.m_pGridVertices = CloneVertices(*m_pGridVertices);
    if (!m_sTag.empty())
        copy.m_sTag = m_sTag;
}

std::unique_ptr<SFrame> SFrame::Clone() const
{
    auto pCopy = std::make_unique<SFrame>();
    CopyInto(*pCopy);
    pCopy->m_fValue = m_fValue;
    pCopy->m_fFmT = m_fFmT;
    pCopy->m_fFmV = m_fFmV;
    pCopy->m_fBmT = m_fBmT;
    pCopy->m_fBmV = m_fBmV;
    if (m_pCropRect)
        pCopy->m_pCropRect = std::make_unique<zR_Rect>(*m_pCropRect);
    return pCopy;
}

// Returns the base type so that both kinds of key fit into one list. Value, handles and crop stay
// at their defaults, as a text key is described by its string.
std::unique_ptr<SFrame> STextFrame::Clone() const
{
    auto pCopy = std::make_unique<STextFrame>();
    CopyInto(*pCopy);
    pCopy->m_sText = m_sText;
    return pCopy;
}

SAnimLine::~SAnimLine() = default;

std::unique_ptr<SAnimLine> SAnimLine::Clone() const
{
    auto pCopy = std::make_unique<SAnimLine>();
    pCopy->m_nParam = m_nParam;
    for (const auto& pTriangle : m_vTriangles) {
        auto pNew = std::make_unique<STriangle>();
        pNew->m_nV0 = pTriangle->m_nV0;
        pNew->m_nV1 = pTriangle->m_nV1;
        pNew->m_nV2 = pTriangle->m_nV2;
        pCopy->m_vTriangles.push_back(std::move(pNew));
    }
    for (const auto& pFrame : m_vFrames)
        pCopy->m_vFrames.push_back(pFrame->Clone());
    pCopy->m_bLoop = m_bLoop;
    // Still valid in the copy, because the keys were cloned in the same order.
    pCopy->m_nLoopFrame = m_nLoopFrame;
    pCopy->m_fLoopOffset = m_fLoopOffset;
    return pCopy;
}

void SAnimLine::ApplyValueByTag(const std::string& sTag, float fValue)
{
    for (auto& pFrame : m_vFrames) {
        SFrame& frame = *pFrame;
        if (!frame.m_sTag.empty() && frame.m_sTag == sTag) {
            // A Bezier key keeps the shape of its handles.
            if (frame.m_nInterpolation == 4) {
                // The handles move by the same amount as the value, so the difference must be
                // taken before the value is overwritten. A key at 10 with handle values 12 and 7,
                // set to 15, gets 17 and 12.
                const float fDelta = fValue - frame.m_fValue;
                frame.m_fFmV += fDelta;
                frame.m_fBmV += fDelta;
            }
            frame.m_fValue = fValue;
        }
        // For grids the key's tag is the beginning of the requested tag, which goes on to name a
        // vertex and a component. On a key tagged "grid_flag", the tag "grid_flag_3_x" sets m_fX
        // of vertex 3.
        if (frame.m_pGridVertices && !frame.m_sTag.empty() && sTag.compare(0, frame.m_sTag.size(), frame.m_sTag) == 0) {
            int nIndex = -1;
            char cComponent = 0;
            // The name between the first two underscores is skipped and not counted, so a full
            // match yields 2. A tag without an index, such as "grid_flag" alone, changes no
            // vertex.
            if (std::sscanf(sTag.c_str(), "grid_%*[^_]_%d_%c", &nIndex, &cComponent) != 2)
                continue;
            if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= frame.m_pGridVertices->size())
                continue;
            SVertex& vertex = *(*frame.m_pGridVertices)[static_cast<std::size_t>(nIndex)];
            switch (cComponent) {
            case 'x': vertex.m_fX = fValue; break;
            case 'y': vertex.m_fY = fValue; break;
            case 'u': vertex.m_fTu = fValue; break;
            case 'v': vertex.m_fTv = fValue; break;
            default: break;
            }
        }
    }
}

// Just text lines hold STextFrame keys, so other lines are left at once. Keys without a tag are
// never matched, even for an empty sTag.
void SAnimLine::ApplyTextByTag(const std::string& sTag, const std::string& sText)
{
    if (m_nParam != ZR_ANIM_TEXT)
        return;
    for (auto& pFrame : m_vFrames) {
        auto* pText = dynamic_cast<STextFrame*>(pFrame.get());
        if (pText && !pText->m_sTag.empty() && pText->m_sTag == sTag)
            pText->m_sText = sText;
    }
}

SAnimFunctionObject::~SAnimFunctionObject() = default;

std::unique_ptr<SAnimFunctionObject> SAnimFunctionObject::Clone() const
{
    auto pCopy = std::make_unique<SAnimFunctionObject>();
    pCopy->m_nObjectId = m_nObjectId;
    for (const auto& pLine : m_vLines)
        pCopy->m_vLines.push_back(pLine->Clone());
    return pCopy;
}

void SAnimFunctionObject::ApplyValueByTag(const std::string& sTag, float fValue)
{
    for (auto& pLine : m_vLines)
        pLine->ApplyValueByTag(sTag, fValue);
}

void SAnimFunctionObject::ApplyTextByTag(const std::string& sTag, const std::string& sText)
{
    for (auto& pLine : m_vLines)
        pLine->ApplyTextByTag(sTag, sText);
}

SFunction::~SFunction() = default;

std::unique_ptr<SFunction> SFunction::Clone() const
{
    auto pCopy = std::make_unique<SFunction>();
    // The tracks keep their object ids. Since SAnimObject::Clone keeps ids as well, a copied
    // function fits a copied object tree.
    for (const auto& track : m_mTracks)
        pCopy->m_mTracks[track.first] = track.second->Clone();
    pCopy->m_bLoop = m_bLoop;
    pCopy->m_fLength = m_fLength;
    return pCopy;
}
