// The curve-driven particle player (type "rnd"): a list of emitters whose
// every quantity is a keyed curve plus a random spread. Read from XML or from
// a ".prst" object stream; warmed up at load time and restarted from that
// warm state. Complex animations own such players directly (embedded).
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_impl.h"
#include "anim/particles/rnd_records.h"
#include "core/streams/serializable_object.h"

class zR_ParticleReadLimits;
class zR_SerializableResObjectGroup;

class zR_PartSysImpl_Rnd : public zR_PartSysImpl, public zR_SerializableObjectImpl<zR_PartSysImpl_Rnd> {
public:
    static constexpr float kPreprocessStep = 0.041666668f;

    explicit zR_PartSysImpl_Rnd(bool bEmbedded);
    // Copies the definitions and the live state; restarting the copy returns
    // to the state it was copied in.
    zR_PartSysImpl_Rnd(const zR_PartSysImpl_Rnd& other);
    zR_PartSysImpl_Rnd& operator=(const zR_PartSysImpl_Rnd&) = delete;
    ~zR_PartSysImpl_Rnd() override;

    // zR_PartSysImpl
    bool LoadBinary(zR_ByteReader* pReader) override;
    void LoadXml(const tinyxml2::XMLElement* pRoot) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Update(const zR_FrameTime& frameTime) override;
    void Draw(zR_Render* pRender, const zR_DrawState& state) override;
    void Start() override;
    void Stop(bool bClear) override;
    int GetParticleCount() const override;

    // zR_SerializableObject
    void EndReadChild(std::uint8_t id, zR_SerializableObject* pChild) override;
    void EndRead() override;
    static zR_SerializableObject* NewEmitter(zR_SerializableObject* pOwner);

    // Moves the origin and every particle of the active emitters along.
    void SetPosition(float fX, float fY);
    // Moves only the origin: particles already born stay where they are.
    void SetOrigin(float fX, float fY)
    {
        m_fPosX = fX;
        m_fPosY = fY;
    }
    void DrawWith(zR_Render* pRender, const zR_DrawState& state, const zR_DrawState& extra, bool bUseExtra);
    void SetScale(float fX, float fY)
    {
        m_fScaleX = fX;
        m_fScaleY = fY;
    }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    // An embedded system gets its texture folder from its animation.
    void SetFolder(const std::string& sFolder) { m_sFolder = sFolder; }
    // An embedded system reads its emitters against its animation's path
    // group, which it uses without owning.
    void SetResourceGroup(zR_SerializableResObjectGroup* pGroup) { m_pResGroup = pGroup; }

    // The steps of one frame, also run during warm-up.
    void UpdateEmitter(SEmitter& emitter, const zR_FrameTime& frameTime);
    void UpdateParticles(SEmitter& emitter, float fDt);
    bool LinkParticle(SEmitter& emitter, SParticle& particle, bool bAtDeath);
    SEmitter* SpawnInstance(SEmitter& definition, SParticle& particle);

    // Read access for tests and owners.
    const std::string& GetName() const { return m_sName; }
    const std::string& GetVersionText() const { return m_sVersion; }
    int GetVersionMajor() const { return m_nVersionMajor; }
    int GetVersionMinor() const { return m_nVersionMinor; }
    bool IsFree() const { return m_bFree; }
    bool IsEmbedded() const { return m_bEmbedded; }
    float GetPositionX() const { return m_fPosX; }
    float GetPositionY() const { return m_fPosY; }
    float GetElapsed() const { return m_fElapsed; }
    const std::string& GetFolder() const { return m_sFolder; }
    std::vector<SEmitter>& GetEmitters() { return m_vEmitters; }
    const std::vector<SEmitter>& GetEmitters() const { return m_vEmitters; }
    const std::list<SEmitter*>& GetActive() const { return m_lActive; }
    const std::list<SEmitter*>& GetPending() const { return m_lPending; }
    const std::vector<std::unique_ptr<SEmitterSnapshot>>& GetSnapshots() const { return m_vSnapshots; }
    zR_SerializableResObjectGroup* GetResourceGroup() const { return m_pResGroup; }
    // Steps the last warm-up ran.
    int GetPreprocessSteps() const { return m_nPreprocessSteps; }

private:
    // "1.3" gives 1 and 3; a character that is not a digit counts as 0.
    static void ParseVersion(const std::string& sText, int& nMajor, int& nMinor);
    void AfterLoad();
    // Before a (second) load: the lists, snapshots, instances and particles
    // point into the emitter block that the load may reallocate.
    void ForgetRunState();
    void ResolveLinkParents();
    void Preprocess();
    void PreprocessStep(float fTime, std::size_t nPreprocessed);
    void ClearAll();
    void ResetEmitter(SEmitter* pEmitter);
    void SaveSnapshots();
    void TakeSnapshot(SEmitter* pEmitter, bool bWasActive);
    void RestoreSnapshots();
    bool IsHeldBySnapshot(const SEmitter* pEmitter) const;
    void DeleteInstance(SEmitter* pEmitter);
    void DropFinishedInstances();
    SEmitter* FindDefinition(int nIndex, const std::string& sName);
    SEmitter* FindTop(SEmitter* pEmitter);
    SEmitter* MapEmitter(const zR_PartSysImpl_Rnd& source, const SEmitter* pEmitter);
    void EmitParticle(SEmitter& emitter, float fEx, float fEy, float fSx, float fSy, float fLife, float fDir,
                      float fHalf);
    bool HasRoomForParticle();
    std::string ResourcePath(const std::string& sRes) const;
    std::string LimitName() const;
    float BaseX(const SEmitter& emitter) const;
    float BaseY(const SEmitter& emitter) const;

    int m_nVersionMajor = 1;
    int m_nVersionMinor = 0;
    std::string m_sName;
    std::string m_sFolder;
    std::string m_sVersion;
    float m_fPosX = 0.0f;
    float m_fPosY = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fElapsed = 0.0f;
    bool m_bFree = false;
    bool m_bEmbedded = false;
    zR_SerializableResObjectGroup* m_pResGroup = nullptr;
    // The counts of the stream being read, only during LoadBinary.
    zR_ParticleReadLimits* m_pReadLimits = nullptr;
    // The stream's slot for field 5; owns the group.
    zR_SerializableObject* m_pResGroupSlot = nullptr;
    std::uint8_t m_nRawFree = 0;
    std::vector<SEmitter> m_vEmitters;
    std::list<SEmitter*> m_lActive;
    std::list<SEmitter*> m_lPending;
    std::vector<std::unique_ptr<SEmitterSnapshot>> m_vSnapshots;
    // Spawned instances, owned here; the lists point at them.
    std::vector<std::unique_ptr<SEmitter>> m_vInstances;
    bool m_bPositionSet = false;
    bool m_bStartAfterLoad = false;
    int m_nPreprocessSteps = 0;
    int m_nLiveParticles = 0;
    bool m_bWarnedParticles = false;
    bool m_bWarnedEmitters = false;
    bool m_bWarnedPreprocess = false;
};
