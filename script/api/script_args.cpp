/*
 * Reads the arguments of a script call by position. The readers go through At, which turns both an
 * absent argument and a nil one into a null pointer, so each needs one test before it converts or
 * falls back; Count alone asks the array itself. Object and Function carry the value on to a hub,
 * looked up at each call, and answer null or an empty function while that hub does not exist.
 */
#include "script/api/script_args.h"

#include "core/data/data_tree.h"
#include "scene/objects/object_hub.h"
#include "script/script_hub.h"

namespace zr_script_args {

const zR_Data* At(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = args.AtIndex(nIndex);
    return pData && pData->GetType() != Data_Null ? pData : nullptr;
}

bool Has(const zR_DataArray& args, size_t nIndex)
{
    return At(args, nIndex) != nullptr;
}

size_t Count(const zR_DataArray& args)
{
    return args.GetSize();
}

int32_t Int(const zR_DataArray& args, size_t nIndex, int32_t nDefault)
{
    const zR_Data* pData = At(args, nIndex);
    return pData ? pData->GetInt() : nDefault;
}

float Float(const zR_DataArray& args, size_t nIndex, float fDefault)
{
    const zR_Data* pData = At(args, nIndex);
    return pData ? pData->GetFloat() : fDefault;
}

bool Bool(const zR_DataArray& args, size_t nIndex, bool bDefault)
{
    const zR_Data* pData = At(args, nIndex);
    return pData ? pData->GetBool() : bDefault;
}

std::string String(const zR_DataArray& args, size_t nIndex, const std::string& sDefault)
{
    const zR_Data* pData = At(args, nIndex);
    return pData ? pData->GetString() : sDefault;
}

const zR_DataTable* Table(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    return pData ? pData->AsTable() : nullptr;
}

const zR_DataArray* Array(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    return pData ? pData->AsArray() : nullptr;
}

zR_Object* Object(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    const zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    if (!pData || !pHub)
        return nullptr;
    // The lookup goes by the argument's text, so a value of another kind is searched for under
    // whatever GetString makes of it.
    return pHub->FindObject(pData->GetString());
}

zR_DataScriptFunction Function(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    if (!pData)
        return {};
    // The type test has to come before the cast, as static_cast checks nothing at run time.
    // Function values leave here and never reach the compiler below.
    if (pData->GetType() == Data_ScriptFunction)
        return *static_cast<const zR_DataScriptFunction*>(pData);
    zR_ScriptHub* pHub = zR_ScriptHub::GetInstance();
    const std::string sText = pData->GetString();
    if (!pHub || sText.empty())
        return {};
    return pHub->CompileFunction(sText);
}

bool IsIntOrFloat(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    return pData && (pData->GetType() == Data_Int || pData->GetType() == Data_Float);
}

} // namespace zr_script_args
