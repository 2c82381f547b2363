// A data node holding a shared script function.
#pragma once

#include <memory>
#include <string>

#include "core/data/data.h"
#include "core/data/script_interface.h"

class zR_DataScriptFunction : public zR_Data {
public:
    // No function.
    zR_DataScriptFunction();
    explicit zR_DataScriptFunction(std::shared_ptr<zR_ScriptInterface> pScript);
    // Copies share the script.
    zR_DataScriptFunction(const zR_DataScriptFunction& other);
    zR_DataScriptFunction& operator=(const zR_DataScriptFunction& other);
    ~zR_DataScriptFunction() override;

    // The function's source text; empty without a function.
    std::string GetString() const override;
    // A new node sharing the script.
    zR_Data* Clone() const override;

    // True without a function or when the script names nothing.
    bool IsEmpty() const;
    std::shared_ptr<zR_ScriptInterface> GetScript() const { return m_pScript; }
    // The same without a share of it, for a use while this node lives.
    const zR_ScriptInterface* GetScriptInterface() const { return m_pScript.get(); }

    // Calls the function through the installed script host with the elements
    // of the array as arguments; false when empty, without a host, or when the
    // call failed.
    bool Call(const zR_DataArray* pArgs = nullptr) const;

private:
    std::shared_ptr<zR_ScriptInterface> m_pScript;
};
