// The particle player: loads one effect definition, simulates its particles
// and draws them. The "partsys" object owns one; complex animations hold
// curve-driven players directly.
#pragma once

#include <memory>

#include "core/engine/frame_time.h"
#include "core/maths/draw_state.h"

namespace tinyxml2 {
class XMLElement;
}

class zR_ByteReader;
class zR_DataTable;
class zR_Object;
class zR_ParticleSystem;
class zR_Render;

class zR_PartSysImpl {
public:
    zR_PartSysImpl() = default;
    zR_PartSysImpl(const zR_PartSysImpl&) = default;
    zR_PartSysImpl& operator=(const zR_PartSysImpl&) = default;

    virtual ~zR_PartSysImpl() = default;
    // The reader stands after the type string.
    virtual bool LoadBinary(zR_ByteReader* pReader) = 0;
    virtual void LoadXml(const tinyxml2::XMLElement* pRoot) = 0;
    // "clear" (default true), then "playing" and "pause", each when present.
    virtual void LoadState(const zR_DataTable& table);
    // "playing" and "pause"; "clear" is never written.
    virtual void SaveState(zR_DataTable& table);
    virtual void LoadResources() = 0;
    virtual void ReleaseResources() = 0;
    virtual void Update(const zR_FrameTime& frameTime) = 0;
    virtual void Draw(zR_Render* pRender, const zR_DrawState& state) = 0;
    virtual void Start();
    // bClear also discards the live particles.
    virtual void Stop(bool bClear);
    virtual void SetPause(bool bPause);
    virtual bool IsPlaying() const;
    virtual int GetParticleCount() const = 0;

    zR_ParticleSystem* GetOwner() const { return m_pOwner; }
    void SetOwner(zR_ParticleSystem* pOwner) { m_pOwner = pOwner; }
    bool IsPaused() const { return m_bPause; }

    // The object whose picture gives the emission shape. The player notices
    // when that object is destroyed: GetMaskObject then answers null.
    void SetMaskObject(zR_Object* pObject);
    zR_Object* GetMaskObject() const;

protected:
    zR_ParticleSystem* m_pOwner = nullptr;
    zR_Object* m_pMaskObject = nullptr;
    std::weak_ptr<const void> m_pMaskLife;
    bool m_bPlaying = false;
    bool m_bPause = false;
};
