// A bus and a script host per test, a native "Capture" function that records
// what scripts hand it, and a compact text form of data trees to compare.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/data/data_tree.h"
#include "core/messages/mediator.h"
#include "script/script_hub.h"

// "int:2", "float:2.5", "str:a", "[int:1,null]", "{a=int:1,b=[]}", "fn".
inline std::string DescribeData(const zR_Data* pData)
{
    if (!pData)
        return "hole";
    char szNumber[64];
    switch (pData->GetType()) {
    case Data_Null:
        return "null";
    case Data_ScriptFunction:
        return static_cast<const zR_DataScriptFunction*>(pData)->IsEmpty() ? "fn:empty" : "fn";
    case Data_Int:
        return "int:" + std::to_string(pData->GetInt());
    case Data_Long:
        return "long:" + std::to_string(pData->GetLong());
    case Data_Float:
    case Data_Double: {
        const double fValue = pData->GetType() == Data_Float ? pData->GetFloat() : pData->GetDouble();
        if (std::isnan(fValue))
            std::snprintf(szNumber, sizeof(szNumber), "nan");
        else
            std::snprintf(szNumber, sizeof(szNumber), "%.9g", fValue);
        return std::string(pData->GetType() == Data_Float ? "float:" : "double:") + szNumber;
    }
    case Data_Bool:
        return pData->GetBool() ? "bool:true" : "bool:false";
    case Data_String:
        return "str:" + pData->GetString();
    case Data_Array: {
        std::string sText = "[";
        for (const zR_Data* pItem : pData->AsArray()->GetItems())
            sText += (sText.size() > 1 ? "," : "") + DescribeData(pItem);
        return sText + "]";
    }
    case Data_Table: {
        std::string sText = "{";
        for (const auto& entry : *pData->AsTable())
            sText += (sText.size() > 1 ? "," : "") + entry.first + "=" + DescribeData(entry.second);
        return sText + "}";
    }
    default:
        return "unknown";
    }
}

class ScriptHubTest : public ::testing::Test {
protected:
    ScriptHubTest()
    {
        m_pHub->RegisterFunction("Capture", &ScriptHubTest::Capture, this);
    }

    lua_State* L() const { return m_pHub->GetLuaState(); }

    // Runs the text as a snippet through the host's protected call.
    bool Run(const std::string& sCode)
    {
        const zR_DataScriptFunction function = m_pHub->CompileFunction(sCode);
        EXPECT_FALSE(function.IsEmpty()) << "does not compile: " << sCode;
        return m_pHub->CallFunction(function, nullptr);
    }

    // The arguments of every Capture call so far, one text per call.
    std::vector<std::string> Captured() const
    {
        std::vector<std::string> vTexts;
        for (const auto& pArgs : m_vCaptured)
            vTexts.push_back(DescribeData(pArgs.get()));
        return vTexts;
    }

    // The first argument of the only Capture call, as text.
    std::string CapturedValue() const
    {
        if (m_vCaptured.size() != 1 || m_vCaptured[0]->GetSize() == 0)
            return "no single capture";
        return DescribeData(m_vCaptured[0]->AtIndex(0));
    }

    // Registry slots that hold a value: every live script reference is one.
    int CountRegistryReferences()
    {
        int nCount = 0;
        lua_pushnil(L());
        while (lua_next(L(), LUA_REGISTRYINDEX) != 0) {
            if (lua_isinteger(L(), -2) && !lua_isinteger(L(), -1))
                ++nCount;
            lua_pop(L(), 1);
        }
        return nCount;
    }

    static void Capture(zR_DataArray& args, void* pUserValue, zR_DataArray&)
    {
        auto* pTest = static_cast<ScriptHubTest*>(pUserValue);
        pTest->m_vCaptured.emplace_back(static_cast<zR_DataArray*>(args.Clone()));
    }

    // Declared first: the bus outlives the host, as at shutdown.
    zR_Mediator m_mediator;
    std::unique_ptr<zR_ScriptHub> m_pHub = std::make_unique<zR_ScriptHub>();
    std::vector<std::unique_ptr<zR_DataArray>> m_vCaptured;
};
