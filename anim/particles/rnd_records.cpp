/*
 * Describes the records of a "rnd" effect to the stream reader and turns what was read into the
 * values used at run time. Each constructor registers its field ids once per class, BeginReadChild
 * prepares a nested record before its fields arrive, and EndRead converts the raw values after the
 * last field. Points, curves, links and a mask nest inside SEmitter, which passes its read limits
 * and resource group down to them. SParam::EvaluateKeys then gives a curve's value at a time, and
 * SEmitter::Clone makes further emitters from a definition.
 */
#include "anim/particles/rnd_records.h"

#include <cmath>

#include "anim/particles/particle_limits.h"
#include "core/streams/serializable_res_object_group.h"

// Indexed by curve number, so the order must follow the RndCurve values. A name too few would
// compile and leave a null pointer at the end.
const char* const kRndCurveNames[RndCurve_Count] = {
    "pos_x", "pos_y", "emitter_speed_x", "emitter_speed_y", "emitter_acceleration_x", "emitter_acceleration_y",
    "emitter_direction", "emitter_torsion", "scope_x", "scope_y", "direction", "spread", "part_count",
    "part_lifetime", "torsion", "delay", "speed_x", "speed_y", "acceleration_x", "acceleration_y", "gravity",
    "scale_x", "scale_y", "angle", "rotate_speed", "alpha", "color_r", "color_g", "color_b",
};

const char* const kRndSpreadNames[RndSpread_Count] = {
    "pos", "scope", "speed", "acceleration", "scale", "emitter_speed", "emitter_acceleration",
};

// Scale, alpha and colour multiply, so their neutral value is 1; the other curves start from 0.
// The last test takes in each curve from alpha on, so one appended after the colours would also
// default to 1.
bool IsRndCurveDefaultOne(int nCurve)
{
    return nCurve == RndCurve_ScaleX || nCurve == RndCurve_ScaleY || nCurve >= RndCurve_Alpha;
}

namespace {

// Stream ids of the curves: the emitter's from 31, the particles' from 51.
std::uint8_t CurveFieldId(int nCurve)
{
    // Emitter curves have ids 31 to 50 and particle curves 51 to 70 to themselves, as 71 is the
    // link array. Ids follow from curve numbers, so renumbering the curves changes what existing
    // files mean.
    return static_cast<std::uint8_t>(nCurve < RndCurve_FirstParticle ? 31 + nCurve
                                                                      : 51 + (nCurve - RndCurve_FirstParticle));
}

int CurveOfFieldId(std::uint8_t id)
{
    if (id >= 31 && id < 31 + RndCurve_FirstParticle)
        return id - 31;
    if (id >= 51 && id < 51 + (RndCurve_Count - RndCurve_FirstParticle))
        return RndCurve_FirstParticle + (id - 51);
    return -1;
}

} // namespace

// Markers --------------------------------------------------------------------

DSParticlePointMarkerBuf::DSParticlePointMarkerBuf()
{
    // The initializer of a local static runs once, so only the first marker constructed adds the
    // fields.
    static const bool s_bTable = [this] {
        AddFloatField(1, MemberOffset(&m_fT));
        AddFloatField(2, MemberOffset(&m_fV));
        return true;
    }();
    (void)s_bTable;
}

zR_SerializableObject* DSParticlePointMarkerBuf::Create(zR_ByteReader*, zR_SerializableObject*)
{
    return new DSParticlePointMarkerBuf();
}

// Points ---------------------------------------------------------------------

SPoint::SPoint(float fCreatedWith)
    : m_fV(fCreatedWith), m_fMfV(fCreatedWith), m_fMbV(fCreatedWith), m_fCreatedWith(fCreatedWith)
{
    static const bool s_bTable = [this] {
        AddFloatField(1, MemberOffset(&m_fT));
        AddFloatField(2, MemberOffset(&m_fV));
        AddObjectField(3, &DSParticlePointMarkerBuf::Create, MemberOffset(&m_pForward));
        AddObjectField(4, &DSParticlePointMarkerBuf::Create, MemberOffset(&m_pBackward));
        return true;
    }();
    (void)s_bTable;
}

// Marker objects are not copied, because each point deletes its own and a shared pointer would be
// deleted twice. The m_fMf and m_fMb values carry what EndRead took from them.
SPoint::SPoint(const SPoint& other)
    : zR_SerializableObjectImpl<SPoint>(other), m_fT(other.m_fT), m_fV(other.m_fV), m_fMfV(other.m_fMfV),
      m_fMfT(other.m_fMfT), m_fMbV(other.m_fMbV), m_fMbT(other.m_fMbT), m_fCreatedWith(other.m_fCreatedWith)
{
}

SPoint& SPoint::operator=(const SPoint& other)
{
    if (this != &other) {
        DropMarkers();
        m_fT = other.m_fT;
        m_fV = other.m_fV;
        m_fMfV = other.m_fMfV;
        m_fMfT = other.m_fMfT;
        m_fMbV = other.m_fMbV;
        m_fMbT = other.m_fMbT;
        m_fCreatedWith = other.m_fCreatedWith;
    }
    return *this;
}

SPoint::~SPoint()
{
    DropMarkers();
}

void SPoint::DropMarkers()
{
    delete m_pForward;
    delete m_pBackward;
    m_pForward = nullptr;
    m_pBackward = nullptr;
}

// Gives a new marker the key's own time and value, so a marker that stores only one of them keeps
// the key's other one. This works only if the key's fields 1 and 2 come before its markers in the
// stream.
void SPoint::BeginReadChild(std::uint8_t id, zR_SerializableObject* pChild)
{
    auto* pMarker = dynamic_cast<DSParticlePointMarkerBuf*>(pChild);
    if ((id != 3 && id != 4) || !pMarker)
        return;
    if (m_fT != 0.0f)
        pMarker->m_fT = m_fT;
    // A value equal to the creation default is not taken over: the marker
    // then keeps 0, which pulls the curve towards 0 between the keys.
    if (m_fV != m_fCreatedWith)
        pMarker->m_fV = m_fV;
}

void SPoint::EndRead()
{
    const auto* pForward = dynamic_cast<const DSParticlePointMarkerBuf*>(m_pForward);
    const auto* pBackward = dynamic_cast<const DSParticlePointMarkerBuf*>(m_pBackward);
    // Without a marker the handle falls on the key itself, which makes the curve leave or reach
    // that key flat. The markers have served their purpose once these four numbers are stored.
    m_fMfV = pForward ? pForward->m_fV : m_fV;
    m_fMfT = pForward ? pForward->m_fT : m_fT;
    m_fMbV = pBackward ? pBackward->m_fV : m_fV;
    m_fMbT = pBackward ? pBackward->m_fT : m_fT;
    DropMarkers();
}

// Curves ---------------------------------------------------------------------

SParam::SParam()
{
    static const bool s_bTable = [this] {
        AddFloatField(1, MemberOffset(&m_fDelta));
        AddField(2, 1, MemberOffset(&m_nRawLoop));
        AddObjectArrayField(3, &SParam::NewPoint, 12);
        return true;
    }();
    (void)s_bTable;
}

// Called for each element of the point array. The point is built with m_fDefault, so the curve's
// default must be set before its keys are read.
zR_SerializableObject* SParam::NewPoint(zR_SerializableObject* pOwner)
{
    auto* pParam = dynamic_cast<SParam*>(pOwner);
    if (!pParam)
        return nullptr;
    // Refusing the element fails the whole read. A curve read outside an
    // effect still holds its own bound.
    const std::string sNoName;
    // The limits keep a reference to the name, so the string has to be a local that outlives them.
    // This object is new on each call and its total starts at 0, so only the bound on one curve
    // can refuse here.
    zR_ParticleReadLimits own(sNoName);
    if (!(pParam->m_pReadLimits ? *pParam->m_pReadLimits : own).AllowKey(pParam->m_vPoints.size()))
        return nullptr;
    pParam->m_vPoints.emplace_back(pParam->m_fDefault);
    return &pParam->m_vPoints.back();
}

void SParam::EndRead()
{
    m_bLoop = m_nRawLoop != 0;
    // A curve stored without keys still ends up with one, because EvaluateKeys indexes the last
    // key without checking for an empty list.
    if (m_vPoints.empty()) {
        ResetToDefault();
        return;
    }
    m_bConstant = m_vPoints.size() == 1;
}

void SParam::ResetToDefault()
{
    m_vPoints.clear();
    m_vPoints.emplace_back(m_fDefault);
    m_fDelta = 0.0f;
    m_bLoop = false;
    m_nRawLoop = 0;
    m_bConstant = true;
}

// Expects at least one key and times in ascending order. Before the first key the result is 0, not
// that key's value; from the last key on it is the last value.
float SParam::EvaluateKeys(float t) const
{
    const std::size_t n = m_vPoints.size();
    // Wraps the time at the last key: with that key at 2, a time of 5 becomes 1 and a time of 2
    // becomes 0.
    if (m_bLoop)
        t = static_cast<float>(std::fmod(static_cast<double>(t), static_cast<double>(m_vPoints[n - 1].m_fT)));
    std::size_t i = 0;
    bool bFound = false;
    // Stops at the first key later than t. Of two keys at the same time the second one counts, and
    // the keys a and b below have different times, so the division has a divisor other than zero.
    while (i < n && t >= m_vPoints[i].m_fT) {
        bFound = true;
        ++i;
    }
    if (!bFound)
        return 0.0f;
    --i;
    if (i == n - 1)
        return m_vPoints[n - 1].m_fV;
    const SPoint& a = m_vPoints[i];
    const SPoint& b = m_vPoints[i + 1];
    const float u = (t - a.m_fT) / (b.m_fT - a.m_fT);
    const float e = 1.0f - u;
    // A cubic Bezier over the values only; u runs evenly in time and the handles' times play no
    // part. From value 0 to 1 with handles on the keys, u = 0.25 gives 3 x 0.75 x 0.0625 +
    // 0.015625 = 0.15625, a slow start.
    return e * e * e * a.m_fV + 3.0f * e * e * u * a.m_fMfV + 3.0f * e * u * u * b.m_fMbV + u * u * u * b.m_fV;
}

// Links ----------------------------------------------------------------------

SEmitterLink::SEmitterLink()
{
    static const bool s_bTable = [this] {
        AddField(1, 4, MemberOffset(&m_nRawTarget));
        AddFloatField(2, MemberOffset(&m_fFraction));
        AddFloatField(3, MemberOffset(&m_fStartTime));
        AddFloatField(4, MemberOffset(&m_fPeriodTime));
        AddField(5, 1, MemberOffset(&m_nRawStartupMode));
        return true;
    }();
    (void)s_bTable;
}

void SEmitterLink::EndRead()
{
    // The raw members have the width of the stream fields; the rest of the code uses these copies.
    m_nTargetIndex = m_nRawTarget;
    m_nStartupMode = m_nRawStartupMode;
}

// Masks ----------------------------------------------------------------------

SEmitterMask::SEmitterMask()
{
    static const bool s_bTable = [this] {
        AddField(1, 4, MemberOffset(&m_nRawResIndex));
        AddField(2, 4, MemberOffset(&m_nRawFrame));
        AddFloatField(3, MemberOffset(&m_fAngle));
        AddFloatField(4, MemberOffset(&m_fScaleX));
        AddFloatField(5, MemberOffset(&m_fScaleY));
        AddField(6, 1, MemberOffset(&m_nRawBlend));
        return true;
    }();
    (void)s_bTable;
}

void SEmitterMask::EndRead()
{
    m_nResIndex = m_nRawResIndex;
    m_nFrameIndex = m_nRawFrame;
    m_nBlendMode = m_nRawBlend;
    // The angle and scales may have just changed, so a matrix built earlier no longer fits.
    m_bMatrixDirty = true;
    // The group is set by SEmitter::BeginReadChild before the mask's fields are read; without one
    // the path stays as it was.
    if (m_pResGroup)
        m_sRes = m_pResGroup->GetPath(m_nResIndex);
}

// Builds the matrix on first use and keeps it. Code that changes the angle or a scale must set
// m_bMatrixDirty, or the old matrix is returned. Scale and rotation do not commute when the two
// scales differ, so their order matters.
const zR_Matrix4& SEmitterMask::GetMatrix()
{
    if (m_bMatrixDirty) {
        m_matMask.SetIdentity();
        m_matMask.Scale(m_fScaleX, m_fScaleY);
        m_matMask.Rotate(m_fAngle);
        m_bMatrixDirty = false;
    }
    return m_matMask;
}

// Emitters -------------------------------------------------------------------

SEmitter::SEmitter(zR_SerializableResObjectGroup* pGroup) : m_pResGroup(pGroup)
{
    static const bool s_bTable = [this] {
        AddField(1, 4, MemberOffset(&m_raw.nIndex));
        AddField(2, 1, MemberOffset(&m_raw.nPosMode));
        AddField(3, 1, MemberOffset(&m_raw.nLevel));
        AddField(4, 4, MemberOffset(&m_raw.nResIndex));
        AddField(5, 4, MemberOffset(&m_raw.nFrame));
        AddFloatField(6, MemberOffset(&m_fLifetime));
        AddField(7, 1, MemberOffset(&m_raw.nPlaying));
        AddField(8, 1, MemberOffset(&m_raw.nLoop));
        AddFloatField(9, MemberOffset(&m_fPreprocessTime));
        AddField(10, 1, MemberOffset(&m_raw.nBlend));
        // Spread ids count up from 21 and must stay below 31, where the curve ids begin.
        for (int i = 0; i < RndSpread_Count; ++i)
            AddFloatField(static_cast<std::uint8_t>(21 + i), MemberOffset(&m_afSpreads[i]));
        // Curves and mask are members, not separately created objects. The cast makes the offset
        // that of their zR_SerializableObject part, which need not lie at the start of the member.
        for (int i = 0; i < RndCurve_Count; ++i)
            AddField(CurveFieldId(i), 15, MemberOffset(static_cast<zR_SerializableObject*>(&m_aCurves[i])));
        AddObjectArrayField(71, &SEmitter::NewLink, 12);
        AddField(72, 15, MemberOffset(static_cast<zR_SerializableObject*>(&m_mask)));
        return true;
    }();
    (void)s_bTable;
}

SEmitter::SEmitter(const SEmitter& other) = default;
SEmitter& SEmitter::operator=(const SEmitter& other) = default;

// Works like SParam::NewPoint: null refuses the link, and an emitter read outside an effect is
// held to the bound by a temporary limits object.
zR_SerializableObject* SEmitter::NewLink(zR_SerializableObject* pOwner)
{
    auto* pEmitter = dynamic_cast<SEmitter*>(pOwner);
    if (!pEmitter)
        return nullptr;
    const std::string sNoName;
    zR_ParticleReadLimits own(sNoName);
    if (!(pEmitter->m_pReadLimits ? *pEmitter->m_pReadLimits : own).AllowLink(pEmitter->m_vLinks.size()))
        return nullptr;
    pEmitter->m_vLinks.emplace_back();
    pEmitter->m_vLinks.back().m_nTargetIndex = 0xFFFF;
    return &pEmitter->m_vLinks.back();
}

void SEmitter::BeginReadChild(std::uint8_t id, zR_SerializableObject* pChild)
{
    const int nCurve = CurveOfFieldId(id);
    if (nCurve >= 0 && pChild == &m_aCurves[nCurve]) {
        // This has to happen before the curve's first key, since NewPoint passes the default to
        // each key it makes and SPoint compares against it.
        if (IsRndCurveDefaultOne(nCurve))
            m_aCurves[nCurve].m_fDefault = 1.0f;
        // All curves share the effect's one limits object, so their keys add up to a single total.
        m_aCurves[nCurve].m_pReadLimits = m_pReadLimits;
    }
    if (id == 72 && pChild == &m_mask) {
        m_mask.m_pResGroup = m_pResGroup;
        // Set only when the stream holds the mask field, which tells a stored mask from an
        // untouched one.
        m_mask.m_bPresent = true;
    }
}

void SEmitter::EndRead()
{
    m_nIndex = m_raw.nIndex;
    m_nPosMode = m_raw.nPosMode;
    m_nLevel = m_raw.nLevel;
    m_nResIndex = m_raw.nResIndex;
    m_nFrameIndex = m_raw.nFrame;
    m_bPlaying = m_raw.nPlaying != 0;
    m_bLoop = m_raw.nLoop != 0;
    m_nBlendMode = m_raw.nBlend;
    if (m_pResGroup)
        m_sRes = m_pResGroup->GetPath(m_nResIndex);
    for (int i = 0; i < RndCurve_Count; ++i) {
        SParam& curve = m_aCurves[i];
        // A curve missing from the stream never had its own EndRead called and is still empty. It
        // gets a single key here, at 1 for a scale, alpha or colour curve and at 0 otherwise.
        if (!curve.m_vPoints.empty())
            continue;
        curve.m_fDefault = IsRndCurveDefaultOne(i) ? 1.0f : 0.0f;
        curve.ResetToDefault();
    }
}

// Copies member by member, so a field added to SEmitter has to be added here as well. The read
// limits are not carried over.
std::unique_ptr<SEmitter> SEmitter::Clone() const
{
    auto pClone = std::make_unique<SEmitter>(m_pResGroup);
    pClone->m_nIndex = m_nIndex;
    pClone->m_sName = m_sName;
    pClone->m_nLevel = m_nLevel;
    pClone->m_nFrameIndex = m_nFrameIndex;
    pClone->m_sRes = m_sRes;
    pClone->m_nResIndex = m_nResIndex;
    pClone->m_fLifetime = m_fLifetime;
    pClone->m_fPreprocessTime = m_fPreprocessTime;
    pClone->m_bPlaying = m_bPlaying;
    pClone->m_bLoop = m_bLoop;
    pClone->m_nBlendMode = m_nBlendMode;
    pClone->m_nPosMode = m_nPosMode;
    // The clone takes the curves its source uses instead of copying m_aCurves, so the keys are not
    // duplicated for each clone.
    pClone->m_pSharedCurves = Curves();
    for (int i = 0; i < RndSpread_Count; ++i)
        pClone->m_afSpreads[i] = m_afSpreads[i];
    pClone->m_vLinks = m_vLinks;
    pClone->m_mask = m_mask;
    pClone->m_pTexture = m_pTexture;
    pClone->m_raw = m_raw;
    return pClone;
}

bool SEmitter::Matches(const SEmitter& other) const
{
    // An index of 0 or more decides alone, even if the names differ; names count only while this
    // emitter's index is negative.
    return m_nIndex >= 0 ? m_nIndex == other.m_nIndex : m_sName == other.m_sName;
}
