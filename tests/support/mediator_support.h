// Listeners and a script host stand-in shared by the message bus tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data_tree.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_id.h"
#include "core/data/script_interface.h"

// A namespace of its own: other suites of this program have fakes of the same names.
namespace bus_test {

// A listener whose message map is given at construction. Every handled message
// appends "<tag>" (or "<tag>:<message>" when asked) to a shared journal, then
// runs the optional hook.
class TestListener : public zR_ListenerBase {
public:
    using Hook = std::function<void(const zR_MessageId& id, zR_DataTable* pTable)>;

    TestListener(std::string sTag, std::vector<std::string>* pJournal,
                 std::vector<const zR_MessageId*> vMap)
        : m_sTag(std::move(sTag)), m_pJournal(pJournal), m_vMap(std::move(vMap))
    {
    }
    ~TestListener() override { DestroyListener(); }

    void Listen() { InitializeListener(); }
    void SetHook(Hook hook) { m_hook = std::move(hook); }
    void SetJournalNames(bool bNames) { m_bJournalNames = bNames; }

    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        for (const zR_MessageId* pId : m_vMap) {
            if (!HandlesMessage(id, *pId))
                continue;
            m_pJournal->push_back(m_bJournalNames ? m_sTag + ":" + id.GetName() : m_sTag);
            // The hook may destroy this object, so it runs from a copy and
            // nothing of the object is touched after it.
            if (Hook hook = m_hook)
                hook(id, pTable);
            return;
        }
    }

private:
    std::string m_sTag;
    std::vector<std::string>* m_pJournal;
    std::vector<const zR_MessageId*> m_vMap;
    Hook m_hook;
    bool m_bJournalNames = false;
};

// A fresh bus for every test, two ids of the suite's own names and a journal
// of who heard what.
class BusTest : public ::testing::Test {
protected:
    BusTest(const char* szPing, const char* szPong) : m_ping(szPing), m_pong(szPong) {}
    void SetUp() override { m_pBus = std::make_unique<zR_Mediator>(); }
    void TearDown() override { m_pBus.reset(); }

    zR_Mediator& Bus() { return *m_pBus; }

    std::unique_ptr<zR_Mediator> m_pBus;
    std::vector<std::string> m_vJournal;
    zR_MessageId m_ping;
    zR_MessageId m_pong;
};

// Stands in for a registry reference: m_nValue is the script value it names,
// so two objects with one value are the same function to the host.
class FakeScript : public zR_ScriptInterface {
public:
    explicit FakeScript(int nValue) : m_nValue(nValue) {}
    std::string GetSource() const override { return "f" + std::to_string(m_nValue); }
    bool IsEmpty() const override { return false; }
    int m_nValue;
};

inline zR_DataScriptFunction MakeScriptFunction(int nValue)
{
    return zR_DataScriptFunction(std::make_shared<FakeScript>(nValue));
}

// Records what the bus asks of the script host. The real host converts the
// arguments into script values, so a script never holds the native nodes; the
// record keeps a copy and the address the payload had during the call.
class FakeScriptHost : public zR_ScriptInterface::Host {
public:
    struct Call {
        int nValue;
        std::unique_ptr<zR_DataArray> pArgs;
        const zR_Data* pPayloadSeen;
    };
    using Script = std::function<void(int nValue)>;

    FakeScriptHost() { m_pPrevious = zR_ScriptInterface::SetHost(this); }
    ~FakeScriptHost() override { zR_ScriptInterface::SetHost(m_pPrevious); }

    std::shared_ptr<zR_ScriptInterface> CompileScript(const std::string&) override { return nullptr; }

    bool CallScript(const zR_DataScriptFunction& function, const zR_DataArray* pArgs) override
    {
        const int nValue = static_cast<const FakeScript&>(*function.GetScript()).m_nValue;
        auto pCopy = std::make_unique<zR_DataArray>();
        if (pArgs)
            *pCopy = *pArgs;
        m_vCalls.push_back({nValue, std::move(pCopy), pArgs ? pArgs->AtIndex(1) : nullptr});
        if (m_script)
            m_script(nValue);
        return true;
    }

    bool IsSameScript(const zR_ScriptInterface& first, const zR_ScriptInterface& second) override
    {
        return static_cast<const FakeScript&>(first).m_nValue == static_cast<const FakeScript&>(second).m_nValue;
    }

    void SetGlobal(const std::string& sName, const zR_Data& value) override
    {
        m_vGlobals.emplace_back(sName, value.GetType() == Data_String ? value.GetString() : "<not a string>");
    }

    void SetScript(Script script) { m_script = std::move(script); }

    std::vector<Call> m_vCalls;
    std::vector<std::pair<std::string, std::string>> m_vGlobals;

private:
    zR_ScriptInterface::Host* m_pPrevious = nullptr;
    Script m_script;
};

} // namespace bus_test
