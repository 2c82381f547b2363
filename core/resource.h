// The base of everything the resource cache shares by path: pictures,
// atlases, fonts, animation and particle definitions.
#pragma once

#include <string>

class zR_Resource {
public:
    zR_Resource() = default;
    virtual ~zR_Resource() = default;
    zR_Resource(const zR_Resource&) = delete;
    zR_Resource& operator=(const zR_Resource&) = delete;

    // Loads from a normalised path without extension; each kind appends its own.
    virtual bool Load(const std::string& path) = 0;

    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& name) { m_sName = name; }
    // Copied from the cache before Load; loading is synchronous either way.
    bool GetThreadLoad() const { return m_bThreadLoad; }
    void SetThreadLoad(bool threadLoad) { m_bThreadLoad = threadLoad; }

protected:
    std::string m_sName = "zr_dummyres";
    bool m_bThreadLoad = false;
};
