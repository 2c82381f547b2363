// The XML form of a curve-driven effect, including the old format (no "ver")
// that gave part_count per second and one "speed" curve for both axes.
#include <tinyxml2.h>

#include <cstdio>
#include <string>

#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/particle_limits.h"

namespace {

using tinyxml2::XMLElement;

// Makes a missing attribute and an empty one look the same, so callers need one null test. The
// pointer refers to text held by the XML document and must not outlive it.
const char* Text(const XMLElement* pElement, const char* szName)
{
    const char* szValue = pElement->Attribute(szName);
    return szValue && *szValue ? szValue : nullptr;
}

// Unparsable or absent text leaves the value as it was.
void ReadInt(const XMLElement* pElement, const char* szName, int& nOut)
{
    if (const char* szValue = Text(pElement, szName))
        std::sscanf(szValue, "%d", &nOut);
}

// The number is read up to the first character that does not fit, so "1.5x" gives 1.5. The decimal
// point follows the C locale in force.
void ReadReal(const XMLElement* pElement, const char* szName, float& fOut)
{
    if (const char* szValue = Text(pElement, szName))
        std::sscanf(szValue, "%f", &fOut);
}

// Only a number that parses to 1 is true: a missing attribute, "0", "2" and "true" all give false.
bool ReadFlag(const XMLElement* pElement, const char* szName)
{
    int nValue = 0;
    ReadInt(pElement, szName, nValue);
    return nValue == 1;
}

// Missing and empty both end as an empty string. The null test is needed because building a
// std::string from a null pointer is undefined.
std::string ReadString(const XMLElement* pElement, const char* szName)
{
    const char* szValue = pElement->Attribute(szName);
    return szValue ? szValue : std::string();
}

// Returns false and leaves the curve untouched when the element is missing. Points are appended in
// document order without sorting, so the curve is expected to arrive empty.
bool ReadCurve(SParam& curve, const char* szName, const XMLElement* pParent, zR_ParticleReadLimits& limits)
{
    const XMLElement* pElement = pParent->FirstChildElement(szName);
    if (!pElement)
        return false;
    curve.m_bConstant = true;
    curve.m_fDelta = 0.0f;
    ReadReal(pElement, "delta", curve.m_fDelta);
    curve.m_bLoop = ReadFlag(pElement, "loop");
    for (const XMLElement* pPoint = pElement->FirstChildElement("p"); pPoint;
         pPoint = pPoint->NextSiblingElement("p")) {
        // The limit gets the number of keys read so far. On refusal the remaining points are
        // dropped, while those already read stay in use.
        if (!limits.AllowKey(curve.m_vPoints.size()))
            break;
        SPoint point;
        ReadReal(pPoint, "t", point.m_fT);
        ReadReal(pPoint, "v", point.m_fV);
        ReadReal(pPoint, "mf_v", point.m_fMfV);
        ReadReal(pPoint, "mf_t", point.m_fMfT);
        ReadReal(pPoint, "mb_v", point.m_fMbV);
        ReadReal(pPoint, "mb_t", point.m_fMbT);
        curve.m_vPoints.push_back(point);
    }
    // Exactly one point makes the curve constant. With none, or with two or more, the flag is
    // false.
    curve.m_bConstant = curve.m_vPoints.size() == 1;
    return true;
}

// The first "mask" after "delta" among its siblings; without "delta" the
// first "mask" child.
const XMLElement* FindMask(const XMLElement* pEmit)
{
    // There is no fallback once "delta" exists: for the order mask, delta the result is null, and
    // for mask, delta, mask it is the second one.
    if (const XMLElement* pDelta = pEmit->FirstChildElement("delta"))
        return pDelta->NextSiblingElement("mask");
    return pEmit->FirstChildElement("mask");
}

} // namespace

// A null root returns before any state is touched. Otherwise each emitter is built completely in a
// local object and then appended, so a limit that stops the loop never leaves a half-read emitter
// in the list.
void zR_PartSysImpl_Rnd::LoadXml(const XMLElement* pRoot)
{
    if (!pRoot)
        return;
    ForgetRunState();
    if (const char* szName = Text(pRoot, "name"))
        m_sName = szName;
    const char* szVersion = Text(pRoot, "ver");
    // Any non-empty "ver" selects the new format, even one whose text is not a proper version.
    const bool bOldFormat = szVersion == nullptr;
    if (szVersion) {
        ParseVersion(szVersion, m_nVersionMajor, m_nVersionMinor);
    }
    // The outer test keeps m_bFree as it was when the attribute is missing; ReadFlag alone would
    // turn it to false.
    if (Text(pRoot, "free"))
        m_bFree = ReadFlag(pRoot, "free");

    zR_ParticleReadLimits limits(m_sName);
    for (const XMLElement* pEmit = pRoot->FirstChildElement("emit"); pEmit; pEmit = pEmit->NextSiblingElement("emit")) {
        if (!limits.AllowEmitter(m_vEmitters.size()))
            break;
        SEmitter emitter;
        emitter.m_nIndex = -1;
        emitter.m_bPlaying = ReadFlag(pEmit, "playing");
        emitter.m_bLoop = ReadFlag(pEmit, "loop");
        emitter.m_sName = ReadString(pEmit, "name");
        emitter.m_sRes = ReadString(pEmit, "res");
        ReadInt(pEmit, "pos_mode", emitter.m_nPosMode);
        ReadInt(pEmit, "level", emitter.m_nLevel);
        ReadInt(pEmit, "frame_index", emitter.m_nFrameIndex);
        ReadReal(pEmit, "lifetime", emitter.m_fLifetime);
        ReadReal(pEmit, "preprocess_time", emitter.m_fPreprocessTime);
        ReadInt(pEmit, "blendmode", emitter.m_nBlendMode);

        if (const XMLElement* pDelta = pEmit->FirstChildElement("delta")) {
            for (int i = 0; i < RndSpread_Count; ++i)
                ReadReal(pDelta, kRndSpreadNames[i], emitter.m_afSpreads[i]);
        }
        if (const XMLElement* pMask = FindMask(pEmit)) {
            SEmitterMask& mask = emitter.m_mask;
            mask.m_bPresent = true;
            mask.m_sRes = ReadString(pMask, "res");
            ReadReal(pMask, "angle", mask.m_fAngle);
            ReadReal(pMask, "scale_x", mask.m_fScaleX);
            ReadReal(pMask, "scale_y", mask.m_fScaleY);
            ReadInt(pMask, "frame_index", mask.m_nFrameIndex);
            ReadInt(pMask, "blendmode", mask.m_nBlendMode);
            mask.m_bMatrixDirty = true;
        }
        // Curves below RndCurve_FirstParticle are direct children of "emit"; the others sit under
        // "particles" and are read further down.
        for (int i = 0; i < RndCurve_FirstParticle; ++i)
            ReadCurve(emitter.m_aCurves[i], kRndCurveNames[i], pEmit, limits);
        // Turns a rate into a count per lifetime: 20 per second with a lifetime of 1.5 becomes 30.
        // The value parts of the tangents are scaled too, and the times are not, so the curve
        // keeps its shape. The lifetime must have been read before this point.
        if (bOldFormat) {
            for (SPoint& point : emitter.m_aCurves[RndCurve_PartCount].m_vPoints) {
                point.m_fV *= emitter.m_fLifetime;
                point.m_fMfV *= emitter.m_fLifetime;
                point.m_fMbV *= emitter.m_fLifetime;
            }
        }
        if (const XMLElement* pParticles = pEmit->FirstChildElement("particles")) {
            for (const XMLElement* pLink = pParticles->FirstChildElement("emit_link"); pLink;
                 pLink = pLink->NextSiblingElement("emit_link")) {
                if (!limits.AllowLink(emitter.m_vLinks.size()))
                    break;
                SEmitterLink link;
                // A link may name an emitter that comes later in the document, so only the name is
                // stored here.
                link.m_nTargetIndex = -1;
                link.m_sTargetName = ReadString(pLink, "name");
                ReadInt(pLink, "startup_mode", link.m_nStartupMode);
                ReadReal(pLink, "fraction", link.m_fFraction);
                ReadReal(pLink, "start_time", link.m_fStartTime);
                ReadReal(pLink, "period_time", link.m_fPeriodTime);
                emitter.m_vLinks.push_back(link);
            }
            for (int i = RndCurve_FirstParticle; i < RndCurve_Count; ++i) {
                if (bOldFormat && i == RndCurve_SpeedY)
                    continue;
                const char* szName = bOldFormat && i == RndCurve_SpeedX ? "speed" : kRndCurveNames[i];
                ReadCurve(emitter.m_aCurves[i], szName, pParticles, limits);
            }
            // Copied after the loop, so the result does not depend on the order of the two speed
            // entries in the enumeration.
            if (bOldFormat)
                emitter.m_aCurves[RndCurve_SpeedY] = emitter.m_aCurves[RndCurve_SpeedX];
        }
        m_vEmitters.push_back(emitter);
    }
    AfterLoad();
}
