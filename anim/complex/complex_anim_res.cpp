/*
 * Builds, searches and frees the model that both file forms fill. The first constructor call sets
 * up the field table through which the object stream reads the binary form, whose functions wait
 * in a reading list until AdoptFunction moves them into the map. Lookups return pointers the
 * resource still owns. Players pair LoadResources with ReleaseResources, and the shared use count
 * decides which calls reach the textures.
 */
#include "anim/complex/complex_anim_res.h"

#include "core/streams/serializable_res_object_group.h"

zR_ComplexAnimRes::zR_ComplexAnimRes(zR_AnimImpl_Complex* pPlayer) : m_pPlayer(pPlayer)
{
    // The static runs for the first instance only, so whatever it registers must hold for every
    // later one.
    static const bool s_bTable = [this] {
        AddField(2, 1, MemberOffset(&m_nRawCalc));
        AddObjectField(3, &zR_SerializableResObjectGroup::Create, MemberOffset(&m_pResGroupSlot));
        AddObjectArrayField(4, &zR_ComplexAnimRes::NewObject, 13);
        AddObjectArrayField(5, &zR_ComplexAnimRes::NewFunction, 13);
        StoreField(6, zR_FieldDesc(31, 8, 1, MemberOffset(&m_mFonts)));
        return true;
    }();
    (void)s_bTable;
}

zR_ComplexAnimRes::~zR_ComplexAnimRes()
{
    // Objects first: their texts and particle systems may still refer to the
    // fonts and the group while they go.
    m_vObjects.clear();
    m_mFunctions.clear();
    m_vReading.clear();
    delete m_pResGroupSlot;
    m_pResGroupSlot = nullptr;
}

bool zR_ComplexAnimRes::Load(const std::string& /*sPath*/) { return false; }

zR_SerializableResObjectGroup* zR_ComplexAnimRes::GetResourceGroup() const
{
    // Null when the slot is empty or holds an object of another class.
    return dynamic_cast<zR_SerializableResObjectGroup*>(m_pResGroupSlot);
}

SAnimObject* zR_ComplexAnimRes::FindObjectByName(const std::string& sName, bool bDeep) const
{
    for (const auto& pObject : m_vObjects) {
        if (pObject->m_sName == sName)
            return pObject.get();
    }
    if (!bDeep)
        return nullptr;
    for (const auto& pObject : m_vObjects) {
        if (SAnimObject* pFound = pObject->FindChildByName(sName))
            return pFound;
    }
    return nullptr;
}

SAnimObject* zR_ComplexAnimRes::FindObjectById(int nId, bool bDeep) const
{
    for (const auto& pObject : m_vObjects) {
        if (pObject->m_nId == nId)
            return pObject.get();
    }
    if (!bDeep)
        return nullptr;
    for (const auto& pObject : m_vObjects) {
        if (SAnimObject* pFound = pObject->FindChildById(nId))
            return pFound;
    }
    return nullptr;
}

void zR_ComplexAnimRes::LoadResources(const std::string& sPrefix)
{
    // With two players the count goes 0, 1, 2 and only the first call loads; on release 2 to 1
    // keeps the textures and 1 to 0 frees them.
    if (m_nUseCount <= 0) {
        for (auto& pObject : m_vObjects)
            pObject->LoadResources(sPrefix);
    }
    ++m_nUseCount;
}

void zR_ComplexAnimRes::ReleaseResources()
{
    if (m_nUseCount <= 1) {
        for (auto& pObject : m_vObjects)
            pObject->ReleaseResources();
    }
    if (m_nUseCount > 0)
        --m_nUseCount;
}

void zR_ComplexAnimRes::AdoptFunction(SFunction* pFunction)
{
    for (auto it = m_vReading.begin(); it != m_vReading.end(); ++it) {
        if (it->get() == pFunction) {
            // Ownership moves out before the erase, which would otherwise destroy the function. A
            // pointer not in the list changes nothing.
            std::unique_ptr<SFunction> pOwned = std::move(*it);
            m_vReading.erase(it);
            m_mFunctions[pOwned->m_sName] = std::move(pOwned);
            return;
        }
    }
}
