// The shape of every native function that scripts can call, and of the
// registration tables that list them.
#pragma once

class zR_DataArray;

// Arguments arrive first argument first, a nil argument as a null element so
// that positions hold. Whatever the handler appends to the results goes back
// to the script, in order. The user value is the one given at registration.
using zR_ScriptHandler = void (*)(zR_DataArray& args, void* pUserValue, zR_DataArray& results);

// One row of a script API group's table: a ";"-separated name list (a dotted
// name under zr and its short aliases) and the handler they all call.
struct zR_ScriptFunctionRow {
    const char* szNames;
    zR_ScriptHandler handler;
};
