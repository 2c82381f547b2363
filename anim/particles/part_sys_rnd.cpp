/*
 * Loads, copies, warms up and restarts an effect made of emitter definitions. m_vEmitters owns the
 * definitions and m_vInstances the spawned emitters; m_lActive, m_lPending and the snapshots only
 * point to them. After a load, child definitions are tied to their parents, Preprocess simulates
 * the warm-up in fixed steps and, unless the player is embedded, its result is kept as snapshots.
 * Start clears the lists and puts the snapshots back, so a restart begins warmed up. The
 * definitions must not move in memory while any of those pointers are in use.
 */
#include "anim/particles/part_sys_rnd.h"

#include <algorithm>
#include <cctype>

#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_system.h"
#include "core/res_hub.h"
#include "core/streams/byte_reader.h"
#include "core/streams/serializable_res_object_group.h"

namespace {

std::string ForwardSlashes(std::string sPath)
{
    std::replace(sPath.begin(), sPath.end(), '\\', '/');
    return sPath;
}

bool Contains(const std::list<SEmitter*>& list, const SEmitter* pEmitter)
{
    return std::find(list.begin(), list.end(), pEmitter) != list.end();
}

} // namespace

// Reads only the first and third characters: "2.3" gives 2 and 3, and "1.12" gives 1 and 1. A
// character that is not a digit counts as 0. A text of fewer than three characters leaves nMinor
// as the caller set it.
void zR_PartSysImpl_Rnd::ParseVersion(const std::string& sText, int& nMajor, int& nMinor)
{
    // std::isdigit is undefined for negative values, which a plain char can have, hence the cast.
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0; };
    nMajor = sText.empty() ? 0 : digit(sText[0]);
    if (sText.size() > 2)
        nMinor = digit(sText[2]);
}

zR_PartSysImpl_Rnd::zR_PartSysImpl_Rnd(bool bEmbedded) : m_bEmbedded(bEmbedded)
{
    // The static makes the registration run only in the first construction. Fields are registered
    // by member offset, so the entries do not depend on that first object.
    static const bool s_bTable = [this] {
        AddField(1, 8, MemberOffset(&m_sName));
        AddField(3, 8, MemberOffset(&m_sVersion));
        AddField(4, 1, MemberOffset(&m_nRawFree));
        AddObjectField(5, &zR_SerializableResObjectGroup::Create, MemberOffset(&m_pResGroupSlot));
        AddObjectArrayField(6, &zR_PartSysImpl_Rnd::NewEmitter, 12);
        return true;
    }();
    (void)s_bTable;
}

// m_pResGroupSlot is not among the copied members: the destructor deletes it, and two players
// holding the same group would free it twice.
zR_PartSysImpl_Rnd::zR_PartSysImpl_Rnd(const zR_PartSysImpl_Rnd& other)
    : zR_PartSysImpl(other), zR_SerializableObjectImpl<zR_PartSysImpl_Rnd>(other),
      m_nVersionMajor(other.m_nVersionMajor), m_nVersionMinor(other.m_nVersionMinor), m_sName(other.m_sName),
      m_sFolder(other.m_sFolder), m_fScaleX(other.m_fScaleX), m_fScaleY(other.m_fScaleY),
      m_fElapsed(other.m_fElapsed), m_bFree(other.m_bFree), m_bEmbedded(other.m_bEmbedded),
      m_vEmitters(other.m_vEmitters), m_bPositionSet(other.m_bPositionSet)
{
    // The copied definitions still point into the source.
    for (SEmitter& definition : m_vEmitters) {
        // Origins are found again by ResolveLinkParents below, and link targets by index or name
        // among the copy's own definitions. The anchors are dropped because they are shared
        // pointers: moving one system would otherwise also move the other's anchors.
        definition.m_pOrigin = nullptr;
        definition.m_pResGroup = nullptr;
        definition.m_mask.m_pResGroup = nullptr;
        for (SParticle& particle : definition.m_vParticles) {
            if (particle.pLinkTarget)
                particle.pLinkTarget = FindDefinition(particle.pLinkTarget->m_nIndex, particle.pLinkTarget->m_sName);
            particle.pAnchor.reset();
        }
    }
    ResolveLinkParents();
    auto mapList = [&](const std::list<SEmitter*>& from, std::list<SEmitter*>& to) {
        for (const SEmitter* pEmitter : from) {
            if (SEmitter* pMapped = MapEmitter(other, pEmitter))
                to.push_back(pMapped);
        }
    };
    // The lists must be filled before SaveSnapshots, which walks them, so that the new snapshots
    // refer to the copy's emitters.
    mapList(other.m_lActive, m_lActive);
    mapList(other.m_lPending, m_lPending);
    SaveSnapshots();
}

// A definition of the source maps to the copy's definition at the same place;
// a spawned instance to a clone of it with its particles.
SEmitter* zR_PartSysImpl_Rnd::MapEmitter(const zR_PartSysImpl_Rnd& source, const SEmitter* pEmitter)
{
    // Whether an emitter is a definition is told by its address lying inside the source's vector.
    // Both vectors have the same order, so the source's third definition maps to m_vEmitters[2].
    const SEmitter* pBegin = source.m_vEmitters.data();
    if (pEmitter >= pBegin && pEmitter < pBegin + source.m_vEmitters.size())
        return &m_vEmitters[static_cast<std::size_t>(pEmitter - pBegin)];
    SEmitter* pDefinition = nullptr;
    if (pEmitter->m_pOrigin)
        pDefinition = FindDefinition(pEmitter->m_pOrigin->m_nIndex, pEmitter->m_pOrigin->m_sName);
    std::unique_ptr<SEmitter> pClone = pEmitter->Clone();
    pClone->m_vParticles = pEmitter->m_vParticles;
    for (SParticle& particle : pClone->m_vParticles) {
        particle.pAnchor.reset();
        if (particle.pLinkTarget)
            particle.pLinkTarget = FindDefinition(particle.pLinkTarget->m_nIndex, particle.pLinkTarget->m_sName);
    }
    pClone->m_bActive = pEmitter->m_bActive;
    pClone->m_fAge = pEmitter->m_fAge;
    pClone->m_fEmissionTimer = pEmitter->m_fEmissionTimer;
    pClone->m_fAccumulator = pEmitter->m_fAccumulator;
    pClone->m_fLoopTimer = pEmitter->m_fLoopTimer;
    // The clone gets an anchor of its own with the same values, not a share of the source's.
    if (pEmitter->m_pAnchor)
        pClone->m_pAnchor = std::make_shared<SAnchor>(*pEmitter->m_pAnchor);
    pClone->m_pOrigin = pDefinition;
    if (pDefinition) {
        pClone->m_pTexture = pDefinition->m_pTexture;
        pClone->m_mask.m_pTexture = pDefinition->m_mask.m_pTexture;
    }
    // The source may go before the copy: the clone reads the copy's curves
    // of the definition whose curves the source read.
    pClone->m_pSharedCurves = nullptr;
    // The curves are matched by address. If the source emitter read the curves of definition i,
    // the clone reads those of the copy's definition i.
    for (std::size_t i = 0; i < source.m_vEmitters.size(); ++i) {
        if (source.m_vEmitters[i].m_aCurves == pEmitter->Curves())
            pClone->m_pSharedCurves = m_vEmitters[i].m_aCurves;
    }
    // No definition owns these curves, so the clone takes its own copy of each one.
    if (!pClone->m_pSharedCurves) {
        for (int i = 0; i < RndCurve_Count; ++i)
            pClone->m_aCurves[i] = pEmitter->Curves()[i];
    }
    // The instances are held by unique_ptr, so the returned address stays valid when m_vInstances
    // grows.
    m_vInstances.push_back(std::move(pClone));
    return m_vInstances.back().get();
}

zR_PartSysImpl_Rnd::~zR_PartSysImpl_Rnd()
{
    // SetPosition walks m_lActive, so it has to run while the emitters still exist. The lists and
    // snapshots are then emptied before the instances they point to are destroyed.
    SetPosition(0.0f, 0.0f);
    m_lActive.clear();
    m_lPending.clear();
    m_vSnapshots.clear();
    m_vInstances.clear();
    ReleaseResources();
    delete m_pResGroupSlot;
}

zR_SerializableObject* zR_PartSysImpl_Rnd::NewEmitter(zR_SerializableObject* pOwner)
{
    auto* pSystem = dynamic_cast<zR_PartSysImpl_Rnd*>(pOwner);
    if (!pSystem)
        return nullptr;
    // Refusing the element fails the whole read.
    zR_ParticleReadLimits own(pSystem->m_sName);
    zR_ParticleReadLimits& limits = pSystem->m_pReadLimits ? *pSystem->m_pReadLimits : own;
    if (!limits.AllowEmitter(pSystem->m_vEmitters.size()))
        return nullptr;
    // Adding an element can move the earlier ones, so the returned pointer is good only until the
    // next emitter is added. Pointers between definitions are therefore set after the whole read,
    // in ResolveLinkParents.
    pSystem->m_vEmitters.emplace_back(pSystem->m_pResGroup);
    pSystem->m_vEmitters.back().m_pReadLimits = pSystem->m_pReadLimits;
    return &pSystem->m_vEmitters.back();
}

void zR_PartSysImpl_Rnd::EndReadChild(std::uint8_t id, zR_SerializableObject* pChild)
{
    // NewEmitter hands m_pResGroup to each emitter it makes, so the group has to be read before
    // the emitters that use it.
    if (id == 5)
        m_pResGroup = dynamic_cast<zR_SerializableResObjectGroup*>(pChild);
}

void zR_PartSysImpl_Rnd::EndRead()
{
    m_bFree = m_nRawFree != 0;
    ParseVersion(m_sVersion, m_nVersionMajor, m_nVersionMinor);
}

void zR_PartSysImpl_Rnd::ForgetRunState()
{
    // A player that was playing starts again from the new warm-up.
    m_bStartAfterLoad = m_bPlaying || !m_bEmbedded;
    // Start returns at once while this is true, so it has to be false for the start after the
    // load. The lists are emptied because reading emitters can move the definitions they point to.
    m_bPlaying = false;
    m_lActive.clear();
    m_lPending.clear();
    m_vSnapshots.clear();
    m_vInstances.clear();
    m_nLiveParticles = 0;
    for (SEmitter& definition : m_vEmitters) {
        definition.m_pOrigin = nullptr;
        definition.m_vParticles.clear();
        definition.m_bActive = false;
    }
}

bool zR_PartSysImpl_Rnd::LoadBinary(zR_ByteReader* pReader)
{
    ForgetRunState();
    if (!pReader)
        return false;
    zR_ParticleReadLimits limits(m_sName);
    m_pReadLimits = &limits;
    const bool bRead = pReader->ReadObject(static_cast<zR_SerializableObject*>(this));
    // The limits are a local object, so each pointer to them is cleared before this method
    // returns. This comes before the test of bRead so that a failed read leaves none behind
    // either.
    m_pReadLimits = nullptr;
    for (SEmitter& definition : m_vEmitters) {
        definition.m_pReadLimits = nullptr;
        for (SParam& curve : definition.m_aCurves)
            curve.m_pReadLimits = nullptr;
    }
    if (!bRead)
        return false;
    // The group was only needed to resolve the texture names.
    for (SEmitter& definition : m_vEmitters) {
        definition.m_pResGroup = nullptr;
        definition.m_mask.m_pResGroup = nullptr;
    }
    AfterLoad();
    return true;
}

// The order matters: Preprocess follows the origins that ResolveLinkParents sets, and Start
// restores the snapshots that Preprocess takes.
void zR_PartSysImpl_Rnd::AfterLoad()
{
    ResolveLinkParents();
    Preprocess();
    if (m_bStartAfterLoad)
        Start();
}

SEmitter* zR_PartSysImpl_Rnd::FindDefinition(int nIndex, const std::string& sName)
{
    for (SEmitter& definition : m_vEmitters) {
        // An index of 0 or more is compared alone and the name ignored; a negative one means
        // search by name. So 3 with "smoke" finds the definition numbered 3, whatever its name.
        // The first match wins, and null means none.
        if (nIndex >= 0 ? definition.m_nIndex == nIndex : definition.m_sName == sName)
            return &definition;
    }
    return nullptr;
}

void zR_PartSysImpl_Rnd::ResolveLinkParents()
{
    for (SEmitter& definition : m_vEmitters) {
        // Only links of level 0 definitions set an origin. When two of them link to the same
        // target, the later one in m_vEmitters becomes its origin.
        if (definition.m_nLevel != 0)
            continue;
        for (const SEmitterLink& link : definition.m_vLinks) {
            if (SEmitter* pTarget = FindDefinition(link.m_nTargetIndex, link.m_sTargetName))
                pTarget->m_pOrigin = &definition;
        }
    }
}

// The top of an origin chain; a chain that loops back (an emitter that links
// to itself) stops after as many steps as there are definitions.
SEmitter* zR_PartSysImpl_Rnd::FindTop(SEmitter* pEmitter)
{
    // The bound allows one step more than there are definitions, since a chain can begin at a
    // spawned instance outside m_vEmitters: with three definitions, at most four steps.
    for (std::size_t i = 0; i <= m_vEmitters.size() && pEmitter->m_pOrigin && pEmitter->m_pOrigin != pEmitter; ++i)
        pEmitter = pEmitter->m_pOrigin;
    return pEmitter;
}

void zR_PartSysImpl_Rnd::Start()
{
    // A playing effect is not restarted by a second call; LoadResources therefore calls Stop first
    // when it wants a fresh start.
    if (m_bPlaying)
        return;
    m_bPlaying = true;
    m_fElapsed = 0.0f;
    m_bPositionSet = false;
    ClearAll();
    for (SEmitter& definition : m_vEmitters) {
        definition.m_fOffsetX = definition.m_fOffsetY = 0.0f;
        definition.m_fSpeedX = definition.m_fSpeedY = 0.0f;
        definition.m_fDirection = 0.0f;
        definition.m_fAge = 0.0f;
        definition.m_fAccumulator = 0.0f;
        definition.m_fEmissionTimer = 0.0f;
        definition.m_fLoopTimer = 0.0f;
        definition.m_vParticles.clear();
        for (SEmitterLink& link : definition.m_vLinks) {
            link.m_fEmitted = 0.0f;
            link.m_nLinked = 0;
            link.m_nWaiting = 0;
        }
        // Definitions above level 0 are reset too, but are not made active here.
        if (definition.m_nLevel == 0) {
            definition.m_bActive = definition.m_bPlaying;
            if (definition.m_bActive)
                m_lActive.push_back(&definition);
        }
    }
    // Has to come last: it overwrites the zeroed ages, timers and accumulators and the emptied
    // particle lists with the warmed-up values.
    RestoreSnapshots();
}

void zR_PartSysImpl_Rnd::Stop(bool bClear)
{
    m_bPlaying = false;
    m_fElapsed = 0.0f;
    m_bPositionSet = false;
    // Without bClear the active emitters keep their particles, which this call shifts back by the
    // system's position.
    SetPosition(0.0f, 0.0f);
    if (bClear)
        ClearAll();
}

// Leaves the age, the accumulator and the timers alone; Start zeroes those of the definitions
// itself.
void zR_PartSysImpl_Rnd::ResetEmitter(SEmitter* pEmitter)
{
    for (SEmitterLink& link : pEmitter->m_vLinks) {
        link.m_fEmitted = 0.0f;
        link.m_nLinked = 0;
        link.m_nWaiting = 0;
    }
    pEmitter->m_fOffsetX = pEmitter->m_fOffsetY = 0.0f;
    pEmitter->m_fSpeedX = pEmitter->m_fSpeedY = 0.0f;
    pEmitter->m_vParticles.clear();
}

bool zR_PartSysImpl_Rnd::IsHeldBySnapshot(const SEmitter* pEmitter) const
{
    for (const auto& pSnapshot : m_vSnapshots) {
        if (pSnapshot->pEmitter == pEmitter)
            return true;
    }
    return false;
}

void zR_PartSysImpl_Rnd::ClearAll()
{
    for (SEmitter* pEmitter : m_lActive)
        ResetEmitter(pEmitter);
    for (SEmitter* pEmitter : m_lPending)
        ResetEmitter(pEmitter);
    m_lActive.clear();
    m_lPending.clear();
    // Spawned instances die with the lists unless a snapshot brings them back.
    m_vInstances.erase(std::remove_if(m_vInstances.begin(), m_vInstances.end(),
                                      [this](const std::unique_ptr<SEmitter>& pInstance) {
                                          // An instance held by a snapshot must survive even
                                          // though its particles were just cleared, because
                                          // RestoreSnapshots writes through the snapshot's raw
                                          // pointer. The lists were emptied first, so no entry is
                                          // left pointing to an erased instance.
                                          return !IsHeldBySnapshot(pInstance.get());
                                      }),
                       m_vInstances.end());
    // Set directly and not through SetPosition, as there are no listed particles left to shift.
    m_fPosX = 0.0f;
    m_fPosY = 0.0f;
}

void zR_PartSysImpl_Rnd::SetPosition(float fX, float fY)
{
    if (fX == m_fPosX && fY == m_fPosY)
        return;
    // Particles hold positions that include the system's, so they are moved by the difference:
    // going from (100, 0) to (110, 5) adds 10 and 5 to each. An anchor gets the same position, so
    // that its other holders see the move.
    const float fDx = fX - m_fPosX;
    const float fDy = fY - m_fPosY;
    for (SEmitter* pEmitter : m_lActive) {
        for (SParticle& particle : pEmitter->m_vParticles) {
            particle.fX += fDx;
            particle.fY += fDy;
            if (particle.pAnchor) {
                particle.pAnchor->fX = particle.fX;
                particle.pAnchor->fY = particle.fY;
            }
        }
    }
    m_fPosX = fX;
    m_fPosY = fY;
}

void zR_PartSysImpl_Rnd::Preprocess()
{
    ClearAll();
    // The warm-up runs with the player marked as playing; both ways out put the caller's value
    // back.
    const bool bWasPlaying = m_bPlaying;
    m_bPlaying = true;
    m_nPreprocessSteps = 0;
    for (SEmitter& definition : m_vEmitters) {
        if (definition.m_nLevel != 0)
            continue;
        definition.m_bActive = definition.m_bPlaying;
        if (definition.m_bActive && definition.m_fPreprocessTime > 0.0f) {
            definition.m_vParticles.clear();
            definition.m_fAge = 0.0f;
            definition.m_fAccumulator = 0.0f;
            // The list was emptied above, so the warmed-up definitions stand at its front.
            // PreprocessStep relies on this to tell them from spawned emitters by position.
            m_lActive.push_back(&definition);
        }
    }
    if (m_lActive.empty()) {
        m_bPlaying = bWasPlaying;
        return;
    }
    // A fixed copy of the starting set, because m_lActive can gain spawned emitters during the
    // steps while only the definitions' times decide how long to run.
    const std::vector<SEmitter*> vSet(m_lActive.begin(), m_lActive.end());
    float fTime = 0.0f;
    for (;;) {
        // The test uses the time before the step is added. A warm-up of 2.5 steps passes at 0, 1
        // and 2 steps and fails at 3, so three steps run.
        const bool bMore = std::any_of(vSet.begin(), vSet.end(),
                                       [fTime](const SEmitter* p) { return p->m_fPreprocessTime > fTime; });
        fTime += kPreprocessStep;
        if (!bMore)
            break;
        // The cap bounds how long a very long warm-up can take. What has been simulated up to then
        // is kept and saved as usual.
        if (m_nPreprocessSteps >= zR_ParticleLimits::kMaxPreprocessSteps) {
            WarnParticleLimit(m_bWarnedPreprocess, LimitName(), zR_ParticleLimits::kMaxPreprocessSteps,
                              "warm-up steps");
            break;
        }
        PreprocessStep(fTime, vSet.size());
        ++m_nPreprocessSteps;
    }
    m_bPlaying = bWasPlaying;
    if (!m_bEmbedded)
        SaveSnapshots();
}

void zR_PartSysImpl_Rnd::PreprocessStep(float fTime, std::size_t nPreprocessed)
{
    const float dt = kPreprocessStep;
    const zR_FrameTime frameTime(dt, dt, 0.0f);
    // Emitters that were waiting join at the end of the list, so the warmed-up definitions keep
    // the first nPreprocessed places.
    m_lActive.splice(m_lActive.end(), m_lPending);
    m_nLiveParticles = 0;
    for (const SEmitter* pEmitter : m_lActive)
        m_nLiveParticles += static_cast<int>(pEmitter->m_vParticles.size());
    std::size_t i = 0;
    for (auto it = m_lActive.begin(); it != m_lActive.end(); ++it, ++i) {
        SEmitter& emitter = **it;
        const float fPre = emitter.m_fPreprocessTime;
        if (fPre > 0.0f && emitter.m_fAge >= dt + fPre)
            continue;
        float fLimit = dt + fPre;
        // Past the warmed-up definitions stand emitters that joined later. They run for the
        // warm-up time of the top of their origin chain, not their own: under a top with 2
        // seconds, while fTime is below 2 seconds plus one step.
        if (i >= nPreprocessed) {
            SEmitter* pTop = FindTop(&emitter);
            const SEmitter* pDefinition = FindDefinition(pTop->m_nIndex, pTop->m_sName);
            if (!pDefinition)
                return;
            fLimit = dt + pTop->m_fPreprocessTime;
        }
        if (fTime < fLimit) {
            UpdateEmitter(emitter, frameTime);
            UpdateParticles(emitter, dt);
        }
    }
    DropFinishedInstances();
}

void zR_PartSysImpl_Rnd::SaveSnapshots()
{
    // Rebuilt from nothing, so no snapshot remains of an emitter that has left both lists. Active
    // emitters come first.
    m_vSnapshots.clear();
    for (SEmitter* pEmitter : m_lActive)
        TakeSnapshot(pEmitter, true);
    for (SEmitter* pEmitter : m_lPending)
        TakeSnapshot(pEmitter, false);
}

void zR_PartSysImpl_Rnd::TakeSnapshot(SEmitter* pEmitter, bool bWasActive)
{
    SEmitterSnapshot* pSnapshot = nullptr;
    // An emitter has at most one snapshot. If it is met a second time, only its particles are
    // replaced; its list, age and timers stay as first recorded.
    for (const auto& pExisting : m_vSnapshots) {
        if (pExisting->pEmitter == pEmitter)
            pSnapshot = pExisting.get();
    }
    if (!pSnapshot) {
        m_vSnapshots.push_back(std::make_unique<SEmitterSnapshot>());
        pSnapshot = m_vSnapshots.back().get();
        pSnapshot->pEmitter = pEmitter;
        pSnapshot->bWasActive = bWasActive;
        pSnapshot->fAccumulator = pEmitter->m_fAccumulator;
        pSnapshot->fAge = pEmitter->m_fAge;
        pSnapshot->fEmissionTimer = pEmitter->m_fEmissionTimer;
    }
    pSnapshot->vParticles = pEmitter->m_vParticles;
    for (SParticle& particle : pSnapshot->vParticles) {
        // The stored particles must not share an anchor with the live ones, or later moves would
        // reach into the snapshot.
        particle.pAnchor.reset();
        // Positions are stored as if the system stood at 0, 0: a particle at 130 in a system at
        // 100 is kept as 30. That fits Start, where ClearAll sets the position to 0 before the
        // restore.
        if (m_fPosX != 0.0f || m_fPosY != 0.0f) {
            particle.fX -= m_fPosX;
            particle.fY -= m_fPosY;
        }
    }
}

void zR_PartSysImpl_Rnd::RestoreSnapshots()
{
    for (const auto& pSnapshot : m_vSnapshots) {
        SEmitter* pEmitter = pSnapshot->pEmitter;
        // Copied, not moved, so that the same snapshot serves every later Start.
        pEmitter->m_vParticles = pSnapshot->vParticles;
        pEmitter->m_fAccumulator = pSnapshot->fAccumulator;
        pEmitter->m_fAge = pSnapshot->fAge;
        pEmitter->m_fEmissionTimer = pSnapshot->fEmissionTimer;
        std::list<SEmitter*>& list = pSnapshot->bWasActive ? m_lActive : m_lPending;
        // Start has already listed the active level 0 definitions; adding one again would make it
        // update twice per step.
        if (!Contains(list, pEmitter))
            list.push_back(pEmitter);
    }
}

std::string zR_PartSysImpl_Rnd::ResourcePath(const std::string& sRes) const
{
    const std::string sPath = ForwardSlashes(sRes);
    // Paths from "assets/" stand on their own and others are relative to the effect's folder: with
    // the folder "fx/", "a.png" becomes "fx/a.png", while "assets\a.png" becomes "assets/a.png". A
    // path shorter than seven characters simply does not match.
    if (sPath.compare(0, 7, "assets/") == 0)
        return sPath;
    return m_sFolder + sPath;
}

void zR_PartSysImpl_Rnd::LoadResources()
{
    if (m_pOwner) {
        const std::string sPath = ForwardSlashes(m_pOwner->GetRes());
        const std::size_t nSlash = sPath.rfind('/');
        // Keeps the slash, so that ResourcePath can append directly: "fx/fire/main.bin" gives
        // "fx/fire/". A path without a slash gives an empty folder.
        m_sFolder = nSlash == std::string::npos ? std::string() : sPath.substr(0, nSlash + 1);
    }
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    auto loadTexture = [&](const std::string& sRes) -> zR_TexturePtr {
        if (!pHub)
            return nullptr;
        return std::dynamic_pointer_cast<zR_Texture>(pHub->GetTexture(ResourcePath(sRes)));
    };
    bool bAgain = false;
    const bool bSnapshots = !m_vSnapshots.empty();
    for (SEmitter& definition : m_vEmitters) {
        if (!definition.m_sRes.empty()) {
            definition.m_pTexture = loadTexture(definition.m_sRes);
            // bAgain asks for a second warm-up. It is set only if snapshots exist and the
            // definition has a warm-up time, here when the system is scaled and below when a mask
            // is loaded for an unmasked definition.
            if (bSnapshots && definition.m_fPreprocessTime > 0.0f && (m_fScaleX != 1.0f || m_fScaleY != 1.0f))
                bAgain = true;
        }
        const bool bMask = definition.m_mask.m_bPresent && !definition.m_mask.m_sRes.empty();
        if (bMask) {
            definition.m_mask.m_pTexture = loadTexture(definition.m_mask.m_sRes);
            if (bSnapshots && !definition.m_bMasked && definition.m_fPreprocessTime > 0.0f)
                bAgain = true;
        }
        // Listed emitters hold their own texture pointers, so spawned ones have to be given the
        // newly loaded textures of the definition they match.
        for (SEmitter* pActive : m_lActive) {
            if (!definition.Matches(*pActive))
                continue;
            pActive->m_pTexture = definition.m_pTexture;
            if (bMask)
                pActive->m_mask.m_pTexture = definition.m_mask.m_pTexture;
            if (pActive->m_nLevel >= 1 && bMask && bSnapshots && !pActive->m_bMasked &&
                !pActive->m_vParticles.empty() && FindTop(pActive)->m_fPreprocessTime > 0.0f)
                bAgain = true;
        }
        for (SEmitter* pPending : m_lPending) {
            if (!definition.Matches(*pPending))
                continue;
            pPending->m_pTexture = definition.m_pTexture;
            if (bMask)
                pPending->m_mask.m_pTexture = definition.m_mask.m_pTexture;
        }
    }
    if (!bAgain)
        return;
    // Rebuilds the snapshots but leaves only warmed-up emitters in the lists. A playing system is
    // then stopped and started, which also brings back the active level 0 definitions without a
    // warm-up.
    Preprocess();
    if (!m_bEmbedded && m_bPlaying) {
        Stop(true);
        Start();
    }
}

void zR_PartSysImpl_Rnd::ReleaseResources()
{
    // Drops only the definitions' references; a texture lives on while another holder, such as a
    // spawned instance, still has it.
    for (SEmitter& definition : m_vEmitters) {
        definition.m_pTexture.reset();
        definition.m_mask.m_pTexture.reset();
    }
}

int zR_PartSysImpl_Rnd::GetParticleCount() const
{
    int nCount = 0;
    // Counts the particles of the definitions; those of spawned instances in m_vInstances are not
    // included.
    for (const SEmitter& definition : m_vEmitters)
        nCount += static_cast<int>(definition.m_vParticles.size());
    return nCount;
}

std::string zR_PartSysImpl_Rnd::LimitName() const
{
    // The name used in limit warnings: the owning object's, or the effect's own when the player
    // has no owner.
    return m_pOwner ? m_pOwner->GetName() : m_sName;
}
