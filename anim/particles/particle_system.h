// The scene kind "partsys": one particle effect named by the object's "res".
// The definition file picks the player; the object owns it and forwards its
// loading, frames, drawing, play state and properties to it.
#pragma once

#include <memory>
#include <string>

#include "anim/particles/part_sys_impl.h"
#include "scene/objects/object.h"
#include "scene/objects/object_factory.h"

class zR_ParticleSystem : public zR_Object {
public:
    zR_ParticleSystem();
    explicit zR_ParticleSystem(const std::string& sName);
    ~zR_ParticleSystem() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void Init() override;
    // res + ".prst" when that file exists, else res + ".xml".
    void LoadResource() override;
    void UnloadResource() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    void TraceInfo(int nMode, const std::string& sPrefix) override;

    // Null until the resource is loaded and when the definition failed.
    zR_PartSysImpl* GetPlayer() const { return m_pPlayer.get(); }

private:
    bool LoadBinaryDefinition(const std::string& sPath);
    void LoadXmlDefinition(const std::string& sPath);

    std::unique_ptr<zR_PartSysImpl> m_pPlayer;
};

// The maker of "partsys", for the bootstrap's ordered list of kinds.
zR_ObjectMaker ParticleObjectMaker();
// Registers "partsys" with the object kinds.
void RegisterParticleObjectKinds();
