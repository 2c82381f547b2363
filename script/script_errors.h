// Script error reporting: zR_ScriptHub::ReportScriptError, its line hook and
// GetCallStack live in script_errors.cpp.
#pragma once

#include <string>

struct lua_State;

// The text of the error object at nIndex, also when it is not a string.
std::string ErrorText(lua_State* L, int nIndex);
