// One step of a complex animation's time line: every object back to its
// settings, every line's key frame written into its object, particle systems
// started and stopped, then the transforms.
#include <memory>

#include "anim/complex/anim_complex_eval.h"
#include "anim/complex/anim_impl_complex.h"
#include "scene/text/text.h"

namespace {

// Each write replaces what Reset or an earlier line left, so of two lines for the same parameter
// the later one wins. Parameters without a case are ignored.
void WriteValue(SAnimObject& object, int nParam, float fValue)
{
    switch (nParam) {
    case ZR_ANIM_POS_X:
        object.m_vAnimOffset.x = fValue;
        break;
    case ZR_ANIM_POS_Y:
        object.m_vAnimOffset.y = fValue;
        break;
    case ZR_ANIM_SCALE_X:
        object.m_vAnimScale.x = fValue;
        break;
    case ZR_ANIM_SCALE_Y:
        object.m_vAnimScale.y = fValue;
        break;
    case ZR_ANIM_ANGLE:
        object.m_fAngle = fValue;
        break;
    case ZR_ANIM_ALPHA:
        object.m_currentState.m_fAlpha = fValue;
        break;
    case ZR_ANIM_COLOR_R:
        object.m_currentState.m_fColorR = fValue;
        break;
    case ZR_ANIM_COLOR_G:
        object.m_currentState.m_fColorG = fValue;
        break;
    case ZR_ANIM_COLOR_B:
        object.m_currentState.m_fColorB = fValue;
        break;
    case ZR_ANIM_FRAME:
        object.m_currentState.m_nFrame = ComplexFrameIndex(fValue);
        break;
    default:
        break;
    }
}

// A key without a rectangle leaves the object's crop as it is.
void WriteCrop(SAnimObject& object, const SFrame& key, const SFrame& next, bool bAtKey, float fU)
{
    // Between two keys both need a rectangle, as there is nothing to blend towards otherwise; at a
    // key its own rectangle is enough.
    if (!key.m_pCropRect || (!bAtKey && !next.m_pCropRect))
        return;
    const zR_Rect& a = *key.m_pCropRect;
    if (bAtKey) {
        // The object gets its own copy, so the key's rectangle in the track stays unchanged.
        object.m_pAnimCropRect = std::make_unique<zR_Rect>(a);
        return;
    }
    const zR_Rect& b = *next.m_pCropRect;
    // The key already reached sets the curve for the whole stretch up to the next one.
    const int n = key.m_nInterpolation;
    object.m_pAnimCropRect =
        std::make_unique<zR_Rect>(ComplexSegmentCurve(n, a.x, b.x, fU), ComplexSegmentCurve(n, a.y, b.y, fU),
                                  ComplexSegmentCurve(n, a.w, b.w, fU), ComplexSegmentCurve(n, a.h, b.h, fU));
}

float GridComponent(int nInterpolation, float fA, float fB, float fU)
{
    // Equal ends bypass the curve, so a component that does not move keeps its exact value.
    return fA == fB ? fA : ComplexSegmentCurve(nInterpolation, fA, fB, fU);
}

// A key without vertices gives an empty mesh; vertices the next key lacks
// keep the reached key's values.
void WriteGrid(SAnimObject& object, const SFrame& key, const SFrame& next, bool bAtKey, float fU)
{
    auto pMesh = std::make_unique<SVertexList>();
    if (key.m_pGridVertices) {
        const SVertexList& a = *key.m_pGridVertices;
        const SVertexList* pB = bAtKey ? nullptr : next.m_pGridVertices.get();
        pMesh->reserve(a.size());
        for (std::size_t j = 0; j < a.size(); ++j) {
            const SVertex& va = *a[j];
            // With six vertices here and four in the next key, vertices 4 and 5 are paired with
            // themselves and stay put. Surplus vertices of the next key are ignored, because the
            // loop follows this key's count.
            const SVertex& vb = (pB && j < pB->size()) ? *(*pB)[j] : va;
            auto pVertex = std::make_unique<SVertex>();
            const int n = key.m_nInterpolation;
            pVertex->m_fX = GridComponent(n, va.m_fX, vb.m_fX, fU);
            pVertex->m_fY = GridComponent(n, va.m_fY, vb.m_fY, fU);
            pVertex->m_fTu = GridComponent(n, va.m_fTu, vb.m_fTu, fU);
            pVertex->m_fTv = GridComponent(n, va.m_fTv, vb.m_fTv, fU);
            pMesh->push_back(std::move(pVertex));
        }
    }
    object.m_pGridVertices = std::move(pMesh);
}

} // namespace

void zR_AnimImpl_Complex::Evaluate(const zR_FrameTime& frameTime)
{
    if (!m_pInstance)
        return;
    // Lines write only the parameters they animate, so without this reset values from the previous
    // step would linger.
    for (auto& pObject : m_vObjects)
        pObject->Reset();

    for (auto& [nId, pTrack] : m_pInstance->m_mTracks) {
        SAnimObject* pObject = GetInstanceObject(nId);
        if (!pObject)
            continue;
        SAnimObject& object = *pObject;
        bool bLastEnded = false;
        for (auto& pLine : pTrack->m_vLines) {
            SAnimLine& line = *pLine;
            const auto& vFrames = line.m_vFrames;
            const zR_ComplexKeyPick pick = PickComplexKey(
                static_cast<int>(vFrames.size()),
                [&vFrames](int i) { return vFrames[static_cast<std::size_t>(i)]->m_fT; }, m_fTime, line.m_bLoop,
                line.m_nLoopFrame, line.m_fLoopOffset);
            // Taken before the check for a key, so a line without one counts too. Each line
            // overwrites the flag, which leaves the verdict to the track's last line.
            bLastEnded = pick.bEnded;
            // A line with no key to show writes nothing and does not make its object visible.
            if (pick.nKey < 0)
                continue;

            const SFrame& key = *vFrames[static_cast<std::size_t>(pick.nKey)];
            const SFrame& next = *vFrames[static_cast<std::size_t>(pick.nNext)];
            // Equal indices mean there is no second key to blend with, so the key's value is used
            // as it stands.
            const bool bAtKey = pick.nKey == pick.nNext;
            switch (line.m_nParam) {
            case ZR_ANIM_CROP_RECT:
                WriteCrop(object, key, next, bAtKey, pick.fU);
                break;
            case ZR_ANIM_TEXT:
                // Texts are not interpolated: the key reached shows.
                if (object.m_pText) {
                    if (const auto* pText = dynamic_cast<const STextFrame*>(&key))
                        object.m_pText->SetText(pText->m_sText);
                }
                break;
            case ZR_ANIM_GRID:
                WriteGrid(object, key, next, bAtKey, pick.fU);
                break;
            default:
                WriteValue(object, line.m_nParam, bAtKey ? key.m_fValue : ComplexKeyValue(key, next, pick.fU));
                break;
            }

            object.m_bShown = true;
            // The comparison is between key indices, not times: with m_nPsFrIndex 2 the flag waits
            // until a line reaches its third key.
            if (!object.m_bParticlesStarted && object.m_pParticleSystem && pick.nKey >= object.m_nPsFrIndex)
                object.m_bParticlesStarted = true;
        }
        // With bAtEnd true a system stops only if this object is a sub function or the system's
        // parent is a sub function that does not loop.
        if (bLastEnded && !object.m_bPsProcessLoop)
            StopParticles(object, true, object.m_bSubFunc, true);
    }

    // Transforms wait until all tracks are written, since the id map also holds children and a
    // later track may change one below an earlier object. The roots start from a neutral state;
    // the caller's state comes in with Draw.
    const zR_DrawState identity;
    for (auto& pObject : m_vObjects)
        pObject->UpdateTransform(identity, m_bCalc, frameTime);
}
