/*
 * Keeps loaded resources in a map from normalised path to shared handle. A request either returns
 * the cached handle or has the kind's registered maker create an object, loads it and stores it,
 * so kinds must be registered before they are requested. Resource destructors may call back into
 * the hub, which is why entries leave the map before their handles are dropped.
 */
#include "core/res_hub.h"

#include <algorithm>
#include <utility>

#include "core/files/file_manager.h"

namespace {
zR_ResHub* s_pInstance = nullptr;
}

zR_ResHub::zR_ResHub()
{
    // A later hub never takes over: when the first is destroyed the instance becomes null, even if
    // another still exists.
    if (!s_pInstance)
        s_pInstance = this;
}

zR_ResHub::~zR_ResHub()
{
    // Resources released here may still ask the cache for others, so the
    // instance stays reachable until the map is empty.
    m_bClearing = true;
    auto it = m_mEntries.begin();
    while (it != m_mEntries.end())
        Release(it);
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

zR_ResHub* zR_ResHub::GetInstance()
{
    return s_pInstance;
}

void zR_ResHub::RegisterKind(int kind, zR_ResourceMaker maker, zR_ResourceKindTest test)
{
    m_mKinds[kind] = KindInfo{std::move(maker), std::move(test)};
}

// Changes only the slashes: ui\Cursor and ui/Cursor share an entry, but ui/cursor is another one.
std::string zR_ResHub::NormalisePath(const std::string& path)
{
    std::string normalised = path;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    return normalised;
}

zR_Resource* zR_ResHub::CreateResource(int kind) const
{
    const auto it = m_mKinds.find(kind);
    // An unregistered kind or an empty maker gives null; calling an empty std::function would
    // throw. The caller owns the new object.
    if (it == m_mKinds.end() || !it->second.m_fnMaker)
        return nullptr;
    return it->second.m_fnMaker();
}

bool zR_ResHub::IsOfKind(const Entry& entry, int kind) const
{
    if (entry.m_nKind != kNoKind)
        return entry.m_nKind == kind;
    // The kind of an entry from AddResource is unknown, so the registered test decides. Without a
    // test it never matches, and GetResource loads a replacement.
    const auto it = m_mKinds.find(kind);
    return it != m_mKinds.end() && it->second.m_fnTest && it->second.m_fnTest(*entry.m_pResource);
}

void zR_ResHub::Store(const std::string& key, std::shared_ptr<zR_Resource> resource, int kind)
{
    Entry& entry = m_mEntries[key];
    // The replaced handle is let go only after the entry holds the new one.
    std::shared_ptr<zR_Resource> previous = std::move(entry.m_pResource);
    entry.m_pResource = std::move(resource);
    entry.m_nKind = kind;
}

void zR_ResHub::Release(std::map<std::string, Entry>::iterator& it)
{
    // The iterator already points at the next entry when the handle is dropped, since that may run
    // a destructor that calls the hub.
    std::shared_ptr<zR_Resource> handle = std::move(it->second.m_pResource);
    it = m_mEntries.erase(it);
    handle.reset();
}

std::shared_ptr<zR_Resource> zR_ResHub::GetResource(const std::string& path, int kind)
{
    if (path.empty())
        return nullptr;
    const std::string key = NormalisePath(path);
    const auto it = m_mEntries.find(key);
    if (it != m_mEntries.end() && IsOfKind(it->second, kind))
        return it->second.m_pResource;

    std::shared_ptr<zR_Resource> resource(CreateResource(kind));
    if (!resource)
        return nullptr;
    resource->SetThreadLoad(m_bLoadInThread);
    // A failure caches nothing, so the next request tries again.
    if (!resource->Load(key))
        return nullptr;
    // Store searches by key again, so it does not rely on what the map held before Load.
    Store(key, resource, kind);
    return resource;
}

std::shared_ptr<zR_Resource> zR_ResHub::GetImageTexture(const std::string& path)
{
    return GetResource(path, ZR_RES_IMAGE_TEXTURE);
}

std::shared_ptr<zR_Resource> zR_ResHub::GetFrameTexture(const std::string& path)
{
    return GetResource(path, ZR_RES_FRAME_TEXTURE);
}

std::shared_ptr<zR_Resource> zR_ResHub::GetFont(const std::string& path)
{
    return GetResource(path, ZR_RES_FONT);
}

std::shared_ptr<zR_Resource> zR_ResHub::GetTexture(const std::string& path)
{
    // A missing atlas is the common case, not worth a "file not found" line.
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (pFiles)
        pFiles->SetQuiet(true);
    // A path cached as a picture misses here, so the atlas is tried again before the second
    // request finds the picture.
    std::shared_ptr<zR_Resource> resource = GetResource(path, ZR_RES_FRAME_TEXTURE);
    if (pFiles)
        pFiles->SetQuiet(false);
    if (!resource)
        resource = GetResource(path, ZR_RES_IMAGE_TEXTURE);
    return resource;
}

std::shared_ptr<zR_Resource> zR_ResHub::FindResource(const std::string& path) const
{
    const auto it = m_mEntries.find(NormalisePath(path));
    return it == m_mEntries.end() ? nullptr : it->second.m_pResource;
}

std::shared_ptr<zR_Resource> zR_ResHub::AddResource(const std::string& path, zR_Resource* resource)
{
    if (!resource)
        return nullptr;
    // Ownership passes to the handle made here, so the same raw pointer must not be added twice.
    return AddResource(path, std::shared_ptr<zR_Resource>(resource));
}

std::shared_ptr<zR_Resource> zR_ResHub::AddResource(const std::string& path, std::shared_ptr<zR_Resource> resource)
{
    if (!resource)
        return resource;
    Store(NormalisePath(path), resource, kNoKind);
    return resource;
}

void zR_ResHub::ClearUsedRes(bool all)
{
    // A resource's destructor may call back in here.
    if (m_bClearing)
        return;
    m_bClearing = true;
    auto it = m_mEntries.begin();
    while (it != m_mEntries.end()) {
        // A count of 1 means only the cache holds it. The single pass runs in key order: if "b"
        // holds "a", then "a" is kept and goes at the next call.
        if (all || it->second.m_pResource.use_count() == 1)
            Release(it);
        else
            ++it;
    }
    m_bClearing = false;
}
