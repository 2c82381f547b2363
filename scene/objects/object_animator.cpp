/*
 * Turns keyframe tracks into changes on a scene object, one record per animated property. The two
 * add methods at the end build a track and a record and hand the record to the object through
 * InsertAnimator. On each Apply the track is evaluated with the frame's dt, and up to three
 * resulting floats go one of two ways: relative records combine into the object's per-frame
 * animator effects, the others overwrite its own values. TakeFire and IsFinished report the
 * track's state to the code that runs the records.
 */
#include "scene/objects/object_animator.h"

#include <algorithm>
#include <utility>

#include "core/data/data_float.h"
#include "core/data/data_table.h"
#include "scene/objects/object.h"

namespace {

struct NamedCode {
    const char* szName;
    int nCode;
};

const NamedCode kNamedCodes[] = {
    {"pos_x", zR_Anim_PosX},       {"pos_y", zR_Anim_PosY},     {"pos_xy", zR_Anim_PosXY},
    {"scale_x", zR_Anim_ScaleX},   {"scale_y", zR_Anim_ScaleY}, {"scale_xy", zR_Anim_ScaleXY},
    {"ang", zR_Anim_Angle},        {"alp", zR_Anim_Alpha},      {"color_r", zR_Anim_ColorR},
    {"color_g", zR_Anim_ColorG},   {"color_b", zR_Anim_ColorB}, {"color_rgb", zR_Anim_ColorRGB},
};

bool ChangesTransform(int nCode)
{
    // The range test relies on the position, scale and angle codes being contiguous in the enum,
    // with one unused code among them that has to be excluded.
    return (nCode >= zR_Anim_PosX && nCode <= zR_Anim_Angle) && nCode != zR_Anim_Unused;
}

float Clamp01(float fValue)
{
    return std::clamp(fValue, 0.0f, 1.0f);
}

// Each key takes the code's value count plus two more floats, and the integer division drops an
// incomplete last key. For pos_xy that is 4 floats a key, so 9 floats give 2 keys and the ninth is
// ignored. A code with no values gives a track of zero keys.
std::unique_ptr<zR_KeyframeTrack> MakeTrack(int nCode, bool bLoop, const float* pValues, int nCount)
{
    const int nValues = zR_ObjectAnimator::GetValueCount(nCode);
    const int nKeys = nValues > 0 ? nCount / (nValues + 2) : 0;
    return std::make_unique<zR_KeyframeTrack>(bLoop, pValues, nKeys, nValues);
}

} // namespace

// The load-by-key code is forced to absolute because ApplyRelative has no case for it and would
// drop the value.
zR_ObjectAnimator::zR_ObjectAnimator(int nCode, const std::string& sKey, const zR_DataScriptFunction& finishScript,
                                     bool bRelative, std::unique_ptr<zR_KeyframeTrack> pTrack)
    : m_nCode(nCode),
      m_sKey(sKey),
      m_finishScript(finishScript),
      m_bRelative(bRelative && nCode != zR_Anim_LoadKey),
      m_pTrack(std::move(pTrack))
{
}

int zR_ObjectAnimator::GetValueCount(int nCode)
{
    switch (nCode) {
    case zR_Anim_PosXY:
    case zR_Anim_ScaleXY:
        return 2;
    case zR_Anim_ColorRGB:
        return 3;
    default:
        return nCode >= zR_Anim_PosX && nCode <= zR_Anim_LoadKey ? 1 : 0;
    }
}

// Names match exactly. Any name outside the table, such as "pos_z", becomes the load-by-key code,
// so the caller has to keep the name itself as the key.
int zR_ObjectAnimator::CodeFromName(const std::string& sName)
{
    for (const NamedCode& named : kNamedCodes) {
        if (sName == named.szName)
            return named.nCode;
    }
    return zR_Anim_LoadKey;
}

void zR_ObjectAnimator::Apply(zR_Object& object, const zR_FrameTime& frameTime)
{
    // A refused or ended track writes nothing; applying its zero values would
    // move or hide the object for no reason.
    if (!m_pTrack || m_pTrack->IsFinished())
        return;
    float fA = 0.0f;
    float fB = 0.0f;
    float fC = 0.0f;
    // The finished test comes before this call, so the values from the step that ends the track
    // are still written.
    m_pTrack->Evaluate(frameTime.dt, &fA, &fB, &fC);
    if (m_bRelative)
        ApplyRelative(object, fA, fB, fC);
    else
        ApplyAbsolute(object, fA, fB, fC);
    // Relative offsets and scales bypass the object's setters, so the cached local matrix has to
    // be marked stale here. Alpha and colour leave the matrix alone.
    if (ChangesTransform(m_nCode))
        object.MarkDirty();
}

void zR_ObjectAnimator::ApplyRelative(zR_Object& object, float fA, float fB, float fC) const
{
    // Offsets add and factors multiply, so several animators on one property combine: scale
    // factors 2 and 1.5 give 3. The effects are reset at every Process, so nothing accumulates
    // across frames.
    zR_AnimatorEffects& effects = object.GetAnimatorEffects();
    switch (m_nCode) {
    case zR_Anim_PosX:
        effects.fOffsetX += fA;
        break;
    case zR_Anim_PosY:
        effects.fOffsetY += fA;
        break;
    case zR_Anim_PosXY:
        effects.fOffsetX += fA;
        effects.fOffsetY += fB;
        break;
    case zR_Anim_ScaleX:
        effects.fScaleX *= fA;
        break;
    case zR_Anim_ScaleY:
        effects.fScaleY *= fA;
        break;
    case zR_Anim_ScaleXY:
        effects.fScaleX *= fA;
        effects.fScaleY *= fB;
        break;
    case zR_Anim_Angle:
        effects.fOffsetAngle += fA;
        break;
    case zR_Anim_Alpha:
        effects.drawState.m_fAlpha *= fA;
        break;
    case zR_Anim_ColorR:
        effects.drawState.m_fColorR *= fA;
        break;
    case zR_Anim_ColorG:
        effects.drawState.m_fColorG *= fA;
        break;
    case zR_Anim_ColorB:
        effects.drawState.m_fColorB *= fA;
        break;
    case zR_Anim_ColorRGB:
        effects.drawState.m_fColorR *= fA;
        effects.drawState.m_fColorG *= fB;
        effects.drawState.m_fColorB *= fC;
        break;
    default:
        break;
    }
}

void zR_ObjectAnimator::ApplyAbsolute(zR_Object& object, float fA, float fB, float fC) const
{
    // These writes replace the object's own values and stay after the animator is gone. Alpha and
    // colour are clamped, so 1.4 is stored as 1.
    zR_DrawState& drawState = object.GetDrawStateRef();
    switch (m_nCode) {
    case zR_Anim_PosX:
        object.SetPosX(fA);
        break;
    case zR_Anim_PosY:
        object.SetPosY(fA);
        break;
    case zR_Anim_PosXY:
        object.SetPosXY(fA, fB);
        break;
    case zR_Anim_ScaleX:
        object.SetScale(fA, object.GetScaleY());
        break;
    case zR_Anim_ScaleY:
        object.SetScale(object.GetScaleX(), fA);
        break;
    case zR_Anim_ScaleXY:
        object.SetScale(fA, fB);
        break;
    case zR_Anim_Angle:
        object.SetAngle(fA);
        break;
    case zR_Anim_Alpha:
        drawState.m_fAlpha = Clamp01(fA);
        break;
    case zR_Anim_ColorR:
        drawState.m_fColorR = Clamp01(fA);
        break;
    case zR_Anim_ColorG:
        drawState.m_fColorG = Clamp01(fA);
        break;
    case zR_Anim_ColorB:
        drawState.m_fColorB = Clamp01(fA);
        break;
    case zR_Anim_ColorRGB:
        drawState.m_fColorR = Clamp01(fA);
        drawState.m_fColorG = Clamp01(fB);
        drawState.m_fColorB = Clamp01(fC);
        break;
    case zR_Anim_LoadKey: {
        // A table holding just this key makes Load change that one property and leave the others
        // as they are.
        zR_DataTable table;
        table.Set(m_sKey, new zR_DataFloat(fA));
        object.Load(table);
        break;
    }
    default:
        break;
    }
}

// Reading the fire also clears it, so one firing is reported once.
bool zR_ObjectAnimator::TakeFire()
{
    if (!m_pTrack || !m_pTrack->IsFired())
        return false;
    m_pTrack->ClearFire();
    return true;
}

bool zR_ObjectAnimator::IsFinished() const
{
    // A record without a track counts as finished, matching Apply, which does nothing for it.
    return !m_pTrack || m_pTrack->IsFinished();
}

// The object keeps, runs and drops its animators; building them lives here
// with the records.
void zR_Object::AddAnimator(int nCode, bool bLoop, bool bRelative, const zR_DataScriptFunction& finishScript,
                            const float* pValues, int nCount)
{
    InsertAnimator(std::make_unique<zR_ObjectAnimator>(nCode, std::string(), finishScript, bRelative,
                                                       MakeTrack(nCode, bLoop, pValues, nCount)));
}

void zR_Object::AddKeyAnimator(const std::string& sKey, bool bLoop, bool /*bIgnored*/,
                               const zR_DataScriptFunction& finishScript, const float* pValues, int nCount)
{
    // The key tells these records apart, since they all share one code. One value per key means 3
    // floats each, so 7 floats make 2 keys.
    InsertAnimator(std::make_unique<zR_ObjectAnimator>(zR_Anim_LoadKey, sKey, finishScript, false,
                                                       MakeTrack(zR_Anim_LoadKey, bLoop, pValues, nCount)));
}
