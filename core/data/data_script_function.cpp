/*
 * Wraps a shared pointer to a script as a tree node and passes calls on to the installed host.
 * Copies and clones share one script, which lives until its last holder is gone.
 */
#include "core/data/data_script_function.h"

#include <utility>

zR_DataScriptFunction::zR_DataScriptFunction() : zR_Data(Data_ScriptFunction) {}

zR_DataScriptFunction::zR_DataScriptFunction(std::shared_ptr<zR_ScriptInterface> pScript)
    : zR_Data(Data_ScriptFunction), m_pScript(std::move(pScript))
{
}

zR_DataScriptFunction::zR_DataScriptFunction(const zR_DataScriptFunction& other) = default;

zR_DataScriptFunction& zR_DataScriptFunction::operator=(const zR_DataScriptFunction& other) = default;

zR_DataScriptFunction::~zR_DataScriptFunction() = default;

std::string zR_DataScriptFunction::GetString() const
{
    return m_pScript ? m_pScript->GetSource() : std::string();
}

zR_Data* zR_DataScriptFunction::Clone() const
{
    return new zR_DataScriptFunction(m_pScript);
}

bool zR_DataScriptFunction::IsEmpty() const
{
    return !m_pScript || m_pScript->IsEmpty();
}

bool zR_DataScriptFunction::Call(const zR_DataArray* pArgs) const
{
    zR_ScriptInterface::Host* pHost = zR_ScriptInterface::GetHost();
    // IsEmpty covers both a missing script and one that names nothing, so the host is not asked to
    // run either.
    if (pHost == nullptr || IsEmpty())
        return false;
    return pHost->CallScript(*this, pArgs);
}
