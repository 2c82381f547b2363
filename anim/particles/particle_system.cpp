/*
 * Finds the definition of a particle effect, builds the player that its type asks for and passes
 * the object's calls on to that player. LoadResource creates the player, LoadGraphic then lets it
 * load its resources, and Process and DrawSelf run it each frame. Two flags, m_bResourceLoaded and
 * m_bGraphicLoaded, make repeated loads and unloads harmless. Without a player the object still
 * works as a plain scene object.
 */
#include "anim/particles/particle_system.h"

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/part_sys_vell.h"
#include "core/files/file_manager.h"
#include "core/files/file_mode.h"
#include "core/formats/xml_file.h"
#include "core/log.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "scene/objects/object_factory.h"

zR_ParticleSystem::zR_ParticleSystem()
{
    Init();
}

zR_ParticleSystem::zR_ParticleSystem(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_ParticleSystem::~zR_ParticleSystem()
{
    // Graphics go first, because ReleaseResources needs the player that the second block destroys.
    if (m_bGraphicLoaded) {
        if (m_pPlayer)
            m_pPlayer->ReleaseResources();
        m_bGraphicLoaded = false;
    }
    if (m_bResourceLoaded) {
        m_pPlayer.reset();
        m_bResourceLoaded = false;
    }
}

void zR_ParticleSystem::Init()
{
    zR_Object::Init();
    m_pPlayer.reset();
}

std::string zR_ParticleSystem::GetTypeName() const
{
    return "partsys";
}

void zR_ParticleSystem::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    // The play state is read only into a player that already exists; without one it is left in the
    // table.
    if (m_pPlayer)
        m_pPlayer->LoadState(table);
}

void zR_ParticleSystem::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    if (m_pPlayer)
        m_pPlayer->SaveState(table);
}

void zR_ParticleSystem::LoadResource()
{
    if (m_bResourceLoaded)
        return;
    // Set before anything is read, so a missing or broken definition is not tried again until
    // UnloadResource clears the flag.
    m_bResourceLoaded = true;
    m_pPlayer.reset();
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return;
    const std::string sBinary = m_sRes + ".prst";
    if (pFiles->FindFile(sBinary) == 0 && LoadBinaryDefinition(sBinary))
        return;
    LoadXmlDefinition(m_sRes + ".xml");
}

// True when the binary form decided the outcome (with or without a player):
// an existing ".prst" that cannot be read never falls back to the XML.
bool zR_ParticleSystem::LoadBinaryDefinition(const std::string& sPath)
{
    zR_ByteBuffer buffer;
    // A file that cannot be fetched into the buffer answers false, and LoadResource goes on to the
    // XML. Past this point each outcome answers true.
    if (zR_FileManager::GetInstance()->ReadToBuffer(sPath, buffer) != 0)
        return false;
    zR_ByteReader reader(&buffer);
    std::string sType;
    if (!reader.ReadHeaderString(&sType) || sType != "rnd")
        return true;
    auto pPlayer = std::make_unique<zR_PartSysImpl_Rnd>(false);
    pPlayer->SetOwner(this);
    // The player is handed over only after a complete read, so a failed one is destroyed here and
    // m_pPlayer stays null.
    if (pPlayer->LoadBinary(&reader))
        m_pPlayer = std::move(pPlayer);
    else if (reader.WasTooDeep())
        LogPrintf("Error: particle system %s nests its objects deeper than %d levels.", sPath.c_str(),
                  zR_ByteReader::kMaxDepth);
    return true;
}

void zR_ParticleSystem::LoadXmlDefinition(const std::string& sPath)
{
    std::vector<std::uint8_t> vBytes;
    if (zR_FileManager::GetInstance()->ReadFile(sPath, vBytes, zR_FileMode_Plain) != zR_FileManager::Read_Ok)
        return;
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()) != tinyxml2::XML_SUCCESS) {
        LogXmlParseError(sPath, document);
        return;
    }
    const tinyxml2::XMLElement* pRoot = document.FirstChildElement("ps");
    if (!pRoot)
        return;
    const char* szType = pRoot->Attribute("type");
    // A root without a type attribute means "complex"; an unknown type leaves the object without a
    // player.
    const std::string sType = szType ? szType : "complex";
    std::unique_ptr<zR_PartSysImpl> pPlayer;
    if (sType == "complex")
        pPlayer = std::make_unique<zR_PartSysImpl_Complex>();
    else if (sType == "vell")
        pPlayer = std::make_unique<zR_PartSysImpl_Vell>();
    else if (sType == "rnd")
        pPlayer = std::make_unique<zR_PartSysImpl_Rnd>(false);
    else
        return;
    pPlayer->SetOwner(this);
    m_pPlayer = std::move(pPlayer);
    // The document is a local that dies on return, so the player must not keep pointers to its
    // elements.
    m_pPlayer->LoadXml(pRoot);
}

// UnloadGraphic belongs before this call, since afterwards there is no player left to release.
void zR_ParticleSystem::UnloadResource()
{
    if (!m_bResourceLoaded)
        return;
    m_pPlayer.reset();
    m_bResourceLoaded = false;
}

void zR_ParticleSystem::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // Set even without a player, so a call made before LoadResource does nothing and also blocks
    // the later one until UnloadGraphic.
    m_bGraphicLoaded = true;
    if (m_pPlayer)
        m_pPlayer->LoadResources();
}

void zR_ParticleSystem::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    if (m_pPlayer)
        m_pPlayer->ReleaseResources();
    m_bGraphicLoaded = false;
}

void zR_ParticleSystem::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    if (m_pPlayer)
        m_pPlayer->Update(frameTime);
}

void zR_ParticleSystem::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (m_pPlayer)
        m_pPlayer->Draw(pRender, state);
}

void zR_ParticleSystem::TraceInfo(int nMode, const std::string& sPrefix)
{
    zR_Object::TraceInfo(nMode, sPrefix);
    LogPrintf("%s  - ; playing=%d", sPrefix.c_str(), m_pPlayer && m_pPlayer->IsPlaying() ? 1 : 0);
}

zR_ObjectMaker ParticleObjectMaker()
{
    return MakerOf<zR_ParticleSystem>();
}

void RegisterParticleObjectKinds()
{
    // The same name as GetTypeName returns; the two must stay equal.
    RegisterObjectType("partsys", ParticleObjectMaker());
}
