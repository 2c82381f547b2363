/*
 * Maps kind names to maker functions and builds objects through that map. Register fills the map
 * and a separate order list, while Create looks a maker up and calls it. CloneObject builds on
 * Create, then carries the source's properties over by a Save and Load through a data table.
 */
#include "scene/objects/object_factory.h"

#include <map>
#include <utility>

#include "core/data/data_table.h"
#include "scene/objects/object.h"

namespace {

// Built on first use, so a kind registered from another translation unit's
// static initialisation still finds the map.
std::map<std::string, zR_ObjectMaker>& Makers()
{
    static std::map<std::string, zR_ObjectMaker> mMakers;
    return mMakers;
}

// A separate list, since the map iterates in sorted key order.
std::vector<std::string>& Order()
{
    static std::vector<std::string> vOrder;
    return vOrder;
}

} // namespace

void zR_ObjectFactory::Register(const std::string& sKind, zR_ObjectMaker maker)
{
    // Tested before the assignment below inserts the key, so a repeated kind keeps its first
    // place.
    if (Makers().find(sKind) == Makers().end())
        Order().push_back(sKind);
    Makers()[sKind] = std::move(maker);
}

zR_Object* zR_ObjectFactory::Create(const std::string& sKind)
{
    const auto it = Makers().find(sKind);
    // Calling an empty std::function would throw, so an empty maker answers null too.
    if (it == Makers().end() || !it->second)
        return nullptr;
    return it->second();
}

bool zR_ObjectFactory::IsRegistered(const std::string& sKind)
{
    const auto it = Makers().find(sKind);
    return it != Makers().end() && it->second;
}

size_t zR_ObjectFactory::GetKindCount()
{
    return Makers().size();
}

const std::vector<std::string>& zR_ObjectFactory::GetKindOrder()
{
    return Order();
}

void RegisterObjectType(const std::string& sKind, zR_ObjectMaker maker)
{
    zR_ObjectFactory::Register(sKind, std::move(maker));
}

zR_Object* CloneObject(zR_Object* pSource, const std::string& sSuffix, bool bRecursive)
{
    if (!pSource)
        return nullptr;
    zR_Object* pClone = zR_ObjectFactory::Create(pSource->GetTypeName());
    if (!pClone)
        return nullptr;
    pClone->SetName(pSource->GetName() + sSuffix);

    zR_DataTable properties;
    pSource->Save(properties, false);
    // Keeps Load from putting the source's name over the suffixed one.
    properties.Set("name", nullptr);
    pClone->Load(properties);

    if (bRecursive) {
        for (size_t i = 0; i < pSource->GetChildCount(false); ++i) {
            // With suffix "_2", "a" holding "b" gives "a_2" holding "b_2".
            if (zR_Object* pChildClone = CloneObject(pSource->GetChild(i), sSuffix, true))
                pClone->Attach(pChildClone);
        }
    }
    return pClone;
}
