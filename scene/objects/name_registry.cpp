/*
 * Keeps one map from names to object pointers behind static functions, so callers share the same
 * entries without holding a registry object.
 */
#include "scene/objects/name_registry.h"

#include <functional>
#include <map>

namespace {

std::map<std::string, zR_Object*, std::less<>>& Entries()
{
    // Built on first use, so registering during static initialisation works. The transparent
    // std::less<> lets Find search by string_view without building a string.
    static std::map<std::string, zR_Object*, std::less<>> s_mEntries;
    return s_mEntries;
}

} // namespace

void zR_NameRegistry::Register(const std::string& sName, zR_Object* pObject)
{
    Entries()[sName] = pObject;
}

void zR_NameRegistry::Release(const std::string& sName, const zR_Object* pObject)
{
    auto& entries = Entries();
    auto it = entries.find(sName);
    if (it != entries.end() && it->second == pObject)
        entries.erase(it);
}

zR_Object* zR_NameRegistry::Find(std::string_view sName)
{
    const auto& entries = Entries();
    auto it = entries.find(sName);
    return it == entries.end() ? nullptr : it->second;
}

size_t zR_NameRegistry::GetSize()
{
    return Entries().size();
}

void zR_NameRegistry::Clear()
{
    Entries().clear();
}
