/*
 * Connects a scene object to the player that its definition calls for. LoadResource finds the
 * definition in the cache, a binary file or an XML file and makes the player; LoadGraphic then has
 * it fetch its textures, and Process, DrawSelf and HandleChildrenInput pass the work on. Children
 * with an animation tag are handed to the player and recorded in m_mTagged, so that the ordinary
 * child passes leave them out. Complex players come from a hook that has to be set before such a
 * definition is loaded.
 */
#include "anim/animation/animation.h"

#include <tinyxml2.h>

#include <cstdint>
#include <utility>

#include "anim/animation/anim_impl_flash.h"
#include "anim/animation/anim_impl_frame.h"
#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/files/file_mode.h"
#include "core/formats/xml_file.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "scene/cursor/cursor.h"
#include "scene/objects/object_factory.h"

namespace {

zR_Animation::ComplexPlayerHook& ComplexHookSlot()
{
    // Built on first use, so the hook can be set at any point of start-up, whatever the order of
    // static initialisation.
    static zR_Animation::ComplexPlayerHook hook;
    return hook;
}

// Turns the flag of each object off and puts the old values back when it goes.
class FlagsOff {
public:
    // The getter and setter are passed in, so one class serves both the input and the visibility
    // flag. It keeps plain pointers: the objects have to outlive it.
    FlagsOff(const std::map<std::string, zR_Object*>& mObjects, bool (zR_Object::*get)() const,
             void (zR_Object::*set)(bool))
        : m_set(set)
    {
        m_vSaved.reserve(mObjects.size());
        for (const auto& entry : mObjects) {
            m_vSaved.emplace_back(entry.second, (entry.second->*get)());
            (entry.second->*set)(false);
        }
    }
    ~FlagsOff()
    {
        // Restores the saved value rather than true, so an object that was already off stays off.
        // As a destructor it also runs when the guarded call throws.
        for (const auto& saved : m_vSaved)
            (saved.first->*m_set)(saved.second);
    }
    // A copy would put the old values back a second time, at a moment of its own.
    FlagsOff(const FlagsOff&) = delete;
    FlagsOff& operator=(const FlagsOff&) = delete;

private:
    void (zR_Object::*m_set)(bool);
    std::vector<std::pair<zR_Object*, bool>> m_vSaved;
};

} // namespace

void zR_Animation::SetComplexPlayerHook(ComplexPlayerHook hook)
{
    // Replaces any earlier hook; players already made stay as they are.
    ComplexHookSlot() = std::move(hook);
}

zR_Animation::zR_Animation()
{
    Init();
}

zR_Animation::zR_Animation(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_Animation::~zR_Animation()
{
    // Done here and not left to the base destructor, where virtual calls no longer reach this
    // class. Textures are released while the player still exists.
    if (m_bGraphicLoaded) {
        if (m_pPlayer)
            m_pPlayer->ReleaseResources();
        m_bGraphicLoaded = false;
    }
    if (m_bResourceLoaded) {
        m_pPlayer.reset();
        m_bResourceLoaded = false;
    }
    m_mTagged.clear();
}

void zR_Animation::Init()
{
    zR_Object::Init();
    m_pPlayer.reset();
}

zR_TexturePtr zR_Animation::GetTexture()
{
    return m_pPlayer ? m_pPlayer->GetTexture() : zR_TexturePtr();
}

void zR_Animation::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    if (!m_pPlayer)
        return;
    m_pPlayer->LoadState(table);
    // Comes after the state is in, so the player receives the children and tags as they now stand.
    ReattachTaggedChildren();
}

void zR_Animation::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    if (m_pPlayer)
        m_pPlayer->SaveState(table, bWithRuntime);
}

void zR_Animation::Attach(zR_Object* pChild)
{
    zR_Object::Attach(pChild);
    // Asks for the parent after the base call, so a child that did not end up here is not tagged.
    // Without a player nothing is recorded; ReattachTaggedChildren picks the child up later from
    // m_vChildren.
    if (m_pPlayer && pChild && pChild->GetParent() == this)
        AttachTagged(pChild);
}

zR_Object* zR_Animation::Detach(zR_Object* pChild, bool bRecursive)
{
    // Before the base call, while the child still names this object as its parent.
    if (pChild && pChild->GetParent() == this)
        DetachTagged(pChild);
    return zR_Object::Detach(pChild, bRecursive);
}

std::string zR_Animation::GetTypeName() const
{
    // GetTaggedObjectMatrix compares against this name and the factory registers it, so the three
    // must change together.
    return "anim";
}

zR_Rect zR_Animation::GetRect()
{
    return m_pPlayer ? m_pPlayer->GetRect() : zR_Rect();
}

void zR_Animation::LoadResource()
{
    if (m_bResourceLoaded)
        return;
    // Set before the attempt, so a definition that fails to load is not tried again until
    // UnloadResource clears the flag.
    m_bResourceLoaded = true;
    m_pPlayer.reset();

    if (zR_ResHub* pCache = zR_ResHub::GetInstance()) {
        // A hit needs no file access: the new player works from the definition another object of
        // the same res has stored.
        if (std::shared_ptr<zR_Resource> pCached = pCache->FindResource(zR_AnimImpl::GetDefinitionKey(m_sRes))) {
            m_pPlayer = LoadCachedDefinition(pCached);
            return;
        }
    }
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return;
    // An ".anm" that exists decides, readable or not: the ".xml" is not tried.
    const std::string sBinary = m_sRes + ".anm";
    if (pFiles->FindFile(sBinary) == 0) {
        m_pPlayer = LoadBinaryDefinition(sBinary);
        return;
    }
    m_pPlayer = LoadXmlDefinition(m_sRes + ".xml");
}

std::unique_ptr<zR_AnimImpl> zR_Animation::LoadCachedDefinition(const std::shared_ptr<zR_Resource>& pDefinition)
{
    std::unique_ptr<zR_AnimImpl> pPlayer;
    const ComplexPlayerHook& complex = ComplexHookSlot();
    // The definition's class picks the player. Flash has no case, since its LoadXml stores nothing
    // in the cache.
    if (std::dynamic_pointer_cast<zR_AnimImpl_Frame::zR_FrameAnimRes>(pDefinition))
        pPlayer = std::make_unique<zR_AnimImpl_Frame>();
    else if (complex.isDefinition && complex.isDefinition(*pDefinition))
        pPlayer = MakeComplexPlayer();
    if (!pPlayer)
        return nullptr;
    // Owner first: the frame player's SetResource takes the atlas folder from the owner's res.
    pPlayer->SetOwner(this);
    pPlayer->SetResource(pDefinition);
    return pPlayer;
}

std::unique_ptr<zR_AnimImpl> zR_Animation::LoadBinaryDefinition(const std::string& sPath)
{
    zR_ByteBuffer buffer;
    // The file manager is used without a test because LoadResource, the caller, has already
    // checked it.
    if (zR_FileManager::GetInstance()->ReadToBuffer(sPath, buffer) != 0)
        return nullptr;
    zR_ByteReader reader(&buffer);
    std::string sType;
    // "complex" is the one type accepted in binary form; the frame and flash players refuse
    // LoadBinary. Reading the type also leaves the reader where LoadBinary expects it.
    if (!reader.ReadHeaderString(&sType) || sType != "complex")
        return nullptr;
    std::unique_ptr<zR_AnimImpl> pPlayer = MakeComplexPlayer();
    if (!pPlayer)
        return nullptr;
    pPlayer->SetOwner(this);
    // A player that could not read its definition is dropped whole, so the object has no player
    // rather than a half-filled one.
    if (!pPlayer->LoadBinary(&reader)) {
        if (reader.WasTooDeep())
            LogPrintf("Error: animation %s nests its objects deeper than %d levels.", sPath.c_str(),
                      zR_ByteReader::kMaxDepth);
        return nullptr;
    }
    return pPlayer;
}

std::unique_ptr<zR_AnimImpl> zR_Animation::LoadXmlDefinition(const std::string& sPath)
{
    std::vector<std::uint8_t> vBytes;
    if (zR_FileManager::GetInstance()->ReadFile(sPath, vBytes, zR_FileMode_Plain) != zR_FileManager::Read_Ok)
        return nullptr;
    // The document lives only for this call, so a player's LoadXml must copy what it needs and
    // keep no element pointers.
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()) != tinyxml2::XML_SUCCESS) {
        // The XML library's own words: a syntax error, or elements nested
        // past its depth, with the line. The terminal shows the line every
        // XML file gives; the log keeps both.
        LogFilePrintf("Error: animation %s could not be read: %s", sPath.c_str(), document.ErrorStr());
        LogXmlParseError(sPath, document);
        return nullptr;
    }
    const tinyxml2::XMLElement* pRoot = document.FirstChildElement("animation");
    if (!pRoot)
        return nullptr;
    const char* szType = pRoot->Attribute("type");
    // A missing attribute and an empty one count alike. Without a type, both "version" and "fps"
    // must be present for the file to be taken as flash; anything else gives no player.
    const std::string sType = szType ? szType : "";
    std::unique_ptr<zR_AnimImpl> pPlayer;
    if (sType == "frame")
        pPlayer = std::make_unique<zR_AnimImpl_Frame>();
    else if (sType == "complex")
        pPlayer = MakeComplexPlayer();
    else if (sType.empty() && pRoot->Attribute("version") && pRoot->Attribute("fps"))
        pPlayer = std::make_unique<zR_AnimImpl_Flash>();
    if (!pPlayer)
        return nullptr;
    // LoadXml already asks the owner for its res, to build picture paths and the cache key.
    pPlayer->SetOwner(this);
    pPlayer->LoadXml(pRoot);
    return pPlayer;
}

std::unique_ptr<zR_AnimImpl> zR_Animation::MakeComplexPlayer()
{
    const ComplexPlayerHook& complex = ComplexHookSlot();
    // Null without a hook; the callers then go on as for an unknown type.
    return complex.makePlayer ? complex.makePlayer() : nullptr;
}

void zR_Animation::UnloadResource()
{
    if (!m_bResourceLoaded)
        return;
    m_pPlayer.reset();
    // The player that knew them is gone; a new one gets them on the next reattach.
    m_mTagged.clear();
    // The graphic flag is not touched, so UnloadGraphic belongs before this call: with that flag
    // still set, LoadGraphic would return at once and the next player would get no textures.
    m_bResourceLoaded = false;
}

void zR_Animation::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // Set even when there is no player, so LoadResource has to come first for the textures to be
    // fetched.
    m_bGraphicLoaded = true;
    if (m_pPlayer)
        m_pPlayer->LoadResources();
}

void zR_Animation::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    if (m_pPlayer)
        m_pPlayer->ReleaseResources();
    m_bGraphicLoaded = false;
}

void zR_Animation::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    if (m_pPlayer)
        m_pPlayer->Update(frameTime);
}

zR_Object* zR_Animation::HandleChildrenInput(const zR_InputEvent& event, zR_Object* pCurrentHit,
                                             const zR_DrawState& state)
{
    // The player is asked first, and its answer is the hit that the children start from.
    if (m_pPlayer)
        pCurrentHit = m_pPlayer->HandleInput(event, pCurrentHit, state);
    // Tagged children are the player's concern, so the base pass runs with their input off. The
    // guard needs a name: an unnamed temporary would restore the flags before the next line.
    const FlagsOff off(m_mTagged, &zR_Object::IsInputEnabled, &zR_Object::SetInputEnabled);
    return zR_Object::HandleChildrenInput(event, pCurrentHit, state);
}

void zR_Animation::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (m_pPlayer)
        m_pPlayer->Draw(pRender, state);
}

void zR_Animation::DrawChildren(zR_Render* pRender, const zR_DrawState& state)
{
    // The same split for drawing: tagged children are hidden just for the base pass and get their
    // own visibility back on return.
    const FlagsOff off(m_mTagged, &zR_Object::IsVisible, &zR_Object::SetVisible);
    zR_Object::DrawChildren(pRender, state);
}

void zR_Animation::TraceInfo(int nMode, const std::string& sPrefix)
{
    zR_Object::TraceInfo(nMode, sPrefix);
    LogPrintf("%s  - ; playing=%d", sPrefix.c_str(), m_pPlayer && m_pPlayer->IsPlaying() ? 1 : 0);
}

void zR_Animation::AttachTagged(zR_Object* pChild)
{
    // Expects a player; both callers test for one. A child without a tag stays an ordinary child.
    const std::string sTag = pChild->GetAnimTag();
    if (sTag.empty())
        return;
    m_pPlayer->AttachObject(sTag, pChild);
    // One child per tag: a later child with the same tag takes over the entry.
    m_mTagged[sTag] = pChild;
}

void zR_Animation::DetachTagged(zR_Object* pChild)
{
    // By the entries that hold the child, not by its tag now: a tag changed
    // since the attach must not leave a pointer to a departed child behind.
    for (auto it = m_mTagged.begin(); it != m_mTagged.end();) {
        if (it->second != pChild) {
            ++it;
            continue;
        }
        if (m_pPlayer)
            m_pPlayer->DetachObject(it->first);
        // Erasing invalidates the iterator, so the loop continues from the one erase returns. It
        // does not stop at the first match, as a child can stand under more than one tag.
        it = m_mTagged.erase(it);
    }
}

void zR_Animation::ReattachTaggedChildren()
{
    if (!m_pPlayer)
        return;
    // Uses the recorded tags, which are the ones the player was given; the loop below reads the
    // present ones. That is how a changed tag reaches the player.
    for (const auto& entry : m_mTagged)
        m_pPlayer->DetachObject(entry.first);
    m_mTagged.clear();
    for (zR_Object* pChild : m_vChildren)
        AttachTagged(pChild);
}

bool zR_Animation::GetTaggedObjectMatrix(const std::string& sTag, zR_Matrix4& matrix)
{
    // The player answers a matrix within this animation; the rest of the method takes it out to
    // the world.
    if (!m_pPlayer || !m_pPlayer->GetObjectMatrix(sTag, matrix))
        return false;
    // A tag on this object means it is itself placed by an enclosing animation, so its position
    // there comes from that animation's player.
    if (GetTypeName() == "anim" && !m_sAnimTag.empty()) {
        zR_Object* pUp = GetParent();
        // Objects of other types may stand between the two; the nearest "anim" above is the one
        // asked.
        while (pUp && pUp->GetTypeName() != "anim")
            pUp = pUp->GetParent();
        if (auto* pOuter = dynamic_cast<zR_Animation*>(pUp)) {
            zR_Matrix4 outer(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            if (pOuter->GetTaggedObjectMatrix(m_sAnimTag, outer)) {
                // The recursive answer already reaches the world, so no world matrix follows. By
                // positions alone: a tag at 5 here, this object at 20 in the outer animation and
                // the outer one at 100 in the world give 125.
                matrix = matrix * outer;
                return true;
            }
            LogPrintf("Error: object having anim tag \"%s\" is not found in complex anim. Name of anim object is "
                      "\"%s\". Name of embed object is \"%s\"",
                      m_sAnimTag.c_str(), pOuter->GetName().c_str(), m_sName.c_str());
        }
    }
    // Reached without a tag, without an outer animation, or after the logged failure: the object's
    // own world matrix is used instead.
    matrix = matrix * GetWorldMatrix();
    return true;
}

void RegisterAnimationObjectKinds()
{
    // Has to run before objects of type "anim" are created by name or a cursor asks for an
    // animation.
    RegisterObjectType("anim", MakerOf<zR_Animation>());
    zR_Cursor::SetAnimationMaker([](const std::string& sName) -> std::unique_ptr<zR_Object> {
        auto pAnimation = std::make_unique<zR_Animation>();
        // The res must be set before loading, because the definition's path and cache key are
        // built from it.
        pAnimation->SetRes(sName);
        pAnimation->LoadGraphicTree();
        // No player means the definition did not load; the object is still returned, without
        // anything to play.
        if (zR_AnimImpl* pPlayer = pAnimation->GetPlayer()) {
            // A frame definition needs a function of this name to start; a flash one ignores it.
            // The empty trigger queues nothing at the end.
            pPlayer->Play("DoAnim", zR_DataScriptFunction());
            pAnimation->ReattachTaggedChildren();
        }
        return pAnimation;
    });
}
