// The shape of every native function that scripts can call, and of the
// registration tables that list them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class zR_Data;
class zR_DataArray;
class zR_DataScriptFunction;
struct lua_State;

// Arguments arrive first argument first, a nil argument as a null element so
// that positions hold. Whatever the handler appends to the results goes back
// to the script, in order. The user value is the one given at registration.
using zR_ScriptHandler = void (*)(zR_DataArray& args, void* pUserValue, zR_DataArray& results);

// Results made straight into script values, for a handler whose results are
// made afresh on every call: a data tree would be built only to be converted
// and dropped. Every value becomes what the same value in a data tree would.
class zR_ScriptResultWriter {
public:
    // One result, as a handler's results array would give it.
    virtual void Push(const zR_Data* pValue) = 0;
    // A table result standing for a data table of nKeys keys (its room
    // follows the count, as the tree's does). The Set calls that follow fill
    // it and must come in that data table's key order, one per key; a value
    // that converts to nil makes no key, as in the tree's conversion.
    virtual void BeginTable(size_t nKeys) = 0;
    virtual void SetFloat(const char* szKey, float fValue) = 0;
    virtual void SetInt(const char* szKey, int32_t nValue) = 0;
    virtual void SetBool(const char* szKey, bool bValue) = 0;
    virtual void SetString(const char* szKey, const std::string& sValue) = 0;
    virtual void SetFunction(const char* szKey, const zR_DataScriptFunction& function) = 0;
    virtual void SetData(const char* szKey, const zR_Data& value) = 0;

protected:
    ~zR_ScriptResultWriter() = default;
};

// A handler that writes its results rather than appending them.
using zR_ScriptWriterHandler = void (*)(zR_DataArray& args, void* pUserValue, zR_ScriptResultWriter& results);

// A way to answer some calls from the script's values themselves, tried
// before the arguments are converted: it answers the count of results it
// pushed, or -1, leaving the stack as it found it, for a call that must take
// the handler. What it answers must be what the handler's would be.
using zR_ScriptShortcut = int (*)(lua_State* L, void* pUserValue);

// One row of a script API group's table: a ";"-separated name list (a dotted
// name under zr and its short aliases), the handler they all call, and what
// the function takes and answers, in the form of script_function_doc.h, for
// the reference page (the build refuses a row of the engine's or the game's
// tables without it).
struct zR_ScriptFunctionRow {
    constexpr zR_ScriptFunctionRow(const char* szRowNames, zR_ScriptHandler rowHandler,
                                   const char* szRowDoc = nullptr)
        : szNames(szRowNames), handler(rowHandler), szDoc(szRowDoc)
    {
    }
    constexpr zR_ScriptFunctionRow(const char* szRowNames, zR_ScriptWriterHandler rowWriter,
                                   const char* szRowDoc = nullptr)
        : szNames(szRowNames), writer(rowWriter), szDoc(szRowDoc)
    {
    }
    constexpr zR_ScriptFunctionRow(const char* szRowNames, zR_ScriptWriterHandler rowWriter,
                                   zR_ScriptShortcut rowShortcut, const char* szRowDoc = nullptr)
        : szNames(szRowNames), writer(rowWriter), shortcut(rowShortcut), szDoc(szRowDoc)
    {
    }

    const char* szNames;
    // One of the two is set.
    zR_ScriptHandler handler = nullptr;
    zR_ScriptWriterHandler writer = nullptr;
    zR_ScriptShortcut shortcut = nullptr;
    const char* szDoc = nullptr;
};
