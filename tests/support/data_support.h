// Stand-ins for the script host and its scripts, so data-tree tests can see
// sharing, release and calls without a Lua state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/data.h"
#include "core/data/data_array.h"
#include "core/data/data_script_function.h"
#include "core/data/script_interface.h"

// A namespace of its own: other suites of this program have fakes of the same names.
namespace data_test {

// Counts its own destruction, so a test sees when the last holder let go.
class FakeScript : public zR_ScriptInterface {
public:
    FakeScript(std::string sSource, int* pReleases = nullptr, bool bEmpty = false)
        : m_sSource(std::move(sSource)), m_pReleases(pReleases), m_bEmpty(bEmpty)
    {
    }
    ~FakeScript() override
    {
        if (m_pReleases != nullptr)
            ++*m_pReleases;
    }
    std::string GetSource() const override { return m_sSource; }
    bool IsEmpty() const override { return m_bEmpty; }

private:
    std::string m_sSource;
    int* m_pReleases;
    bool m_bEmpty;
};

// Installed for its lifetime. Compiles every text except "syntax error(" and
// records the calls made through it.
class FakeScriptHost : public zR_ScriptInterface::Host {
public:
    struct Call {
        std::string sSource;
        size_t nArgs;
    };

    FakeScriptHost() { m_pPrevious = zR_ScriptInterface::SetHost(this); }
    ~FakeScriptHost() override { zR_ScriptInterface::SetHost(m_pPrevious); }

    std::shared_ptr<zR_ScriptInterface> CompileScript(const std::string& sSource) override
    {
        m_vCompiled.push_back(sSource);
        const bool bBroken = sSource.empty() || sSource == "syntax error(";
        return std::make_shared<FakeScript>(sSource, nullptr, bBroken);
    }
    bool CallScript(const zR_DataScriptFunction& function, const zR_DataArray* pArgs) override
    {
        m_vCalls.push_back({function.GetString(), pArgs != nullptr ? pArgs->GetSize() : 0});
        return true;
    }
    bool IsSameScript(const zR_ScriptInterface& first, const zR_ScriptInterface& second) override
    {
        return &first == &second;
    }
    void SetGlobal(const std::string&, const zR_Data&) override {}

    std::vector<std::string> m_vCompiled;
    std::vector<Call> m_vCalls;

private:
    zR_ScriptInterface::Host* m_pPrevious = nullptr;
};

// A null-kind node that counts its destruction, to see which subtrees a
// container deletes.
class TrackedData : public zR_Data {
public:
    explicit TrackedData(int* pDeaths) : m_pDeaths(pDeaths) {}
    ~TrackedData() override { ++*m_pDeaths; }
    zR_Data* Clone() const override { return new TrackedData(m_pDeaths); }

private:
    int* m_pDeaths;
};

} // namespace data_test
