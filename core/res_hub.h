// The resource cache: one shared handle per normalised path, loaded on the
// first request for it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/resource.h"

enum zR_ResourceKind : int {
    ZR_RES_IMAGE_TEXTURE = 0,
    ZR_RES_FRAME_TEXTURE = 1,
    ZR_RES_FONT = 3,
};

// Makes an empty resource of one kind for the cache to load.
using zR_ResourceMaker = std::function<zR_Resource*()>;
// Tells whether a resource put in with AddResource is of the maker's kind.
using zR_ResourceKindTest = std::function<bool(const zR_Resource& resource)>;

class zR_ResHub {
public:
    // The first hub made becomes the instance until it is destroyed.
    zR_ResHub();
    ~zR_ResHub();
    zR_ResHub(const zR_ResHub&) = delete;
    zR_ResHub& operator=(const zR_ResHub&) = delete;

    static zR_ResHub* GetInstance();

    // The subsystems that own the resource kinds register them at start-up.
    void RegisterKind(int kind, zR_ResourceMaker maker, zR_ResourceKindTest test = nullptr);

    // A cached entry of another kind counts as a miss: it is loaded anew as
    // the asked kind and replaces the entry, while holders of the old one keep it.
    std::shared_ptr<zR_Resource> GetResource(const std::string& path, int kind);
    std::shared_ptr<zR_Resource> GetImageTexture(const std::string& path);
    std::shared_ptr<zR_Resource> GetFrameTexture(const std::string& path);
    std::shared_ptr<zR_Resource> GetFont(const std::string& path);
    // An atlas (path + ".xml") when there is one, else a picture.
    std::shared_ptr<zR_Resource> GetTexture(const std::string& path);
    std::shared_ptr<zR_Resource> FindResource(const std::string& path) const;
    std::shared_ptr<zR_Resource> AddResource(const std::string& path, zR_Resource* resource);
    std::shared_ptr<zR_Resource> AddResource(const std::string& path, std::shared_ptr<zR_Resource> resource);

    // Drops what only the cache holds, or everything when all is set.
    void ClearUsedRes(bool all);

    zR_Resource* CreateResource(int kind) const;

    bool GetLoadInThread() const { return m_bLoadInThread; }
    void SetLoadInThread(bool loadInThread) { m_bLoadInThread = loadInThread; }
    std::size_t GetCount() const { return m_mEntries.size(); }

    static std::string NormalisePath(const std::string& path);

private:
    static constexpr int kNoKind = -1;

    struct Entry {
        std::shared_ptr<zR_Resource> m_pResource;
        int m_nKind = kNoKind;
    };
    struct KindInfo {
        zR_ResourceMaker m_fnMaker;
        zR_ResourceKindTest m_fnTest;
    };

    bool IsOfKind(const Entry& entry, int kind) const;
    void Store(const std::string& key, std::shared_ptr<zR_Resource> resource, int kind);
    void Release(std::map<std::string, Entry>::iterator& it);

    std::map<std::string, Entry> m_mEntries;
    std::map<int, KindInfo> m_mKinds;
    bool m_bLoadInThread = false;
    bool m_bClearing = false;
};
