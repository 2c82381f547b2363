// Positional access to a script function's arguments. A missing argument, or
// a nil one, reads as the default; values convert with the data tree's own
// conversions, so a number given as text or a bool given as a number counts.
// Nothing here raises a script error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data/data_script_function.h"
#include "scene/objects/object.h"

class zR_Data;
class zR_DataArray;
class zR_DataTable;

namespace zr_script_args {

// The argument, or null when it was not given or is nil.
const zR_Data* At(const zR_DataArray& args, size_t nIndex);
bool Has(const zR_DataArray& args, size_t nIndex);
// The number of arguments given, trailing nils included.
size_t Count(const zR_DataArray& args);

int32_t Int(const zR_DataArray& args, size_t nIndex, int32_t nDefault = 0);
float Float(const zR_DataArray& args, size_t nIndex, float fDefault = 0.0f);
bool Bool(const zR_DataArray& args, size_t nIndex, bool bDefault = false);
std::string String(const zR_DataArray& args, size_t nIndex, const std::string& sDefault = std::string());
// Null unless the argument is of that kind.
const zR_DataTable* Table(const zR_DataArray& args, size_t nIndex);
const zR_DataArray* Array(const zR_DataArray& args, size_t nIndex);
// The object of the name in the name registry, or null.
zR_Object* Object(const zR_DataArray& args, size_t nIndex);
// The first argument's object when its kind is exactly szKind, else null.
template <typename T>
T* ObjectOfKind(const zR_DataArray& args, const char* szKind)
{
    zR_Object* pObject = Object(args, 0);
    return pObject && pObject->GetTypeName() == szKind ? static_cast<T*>(pObject) : nullptr;
}
// A function value as it is; any other value as text compiled into a
// snippet (an empty text gives an empty function).
zR_DataScriptFunction Function(const zR_DataArray& args, size_t nIndex);
// "int" or "float" kinds only (a double or a string does not count).
bool IsIntOrFloat(const zR_DataArray& args, size_t nIndex);

} // namespace zr_script_args
