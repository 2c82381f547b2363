/*
 * Supplies the defaults of the base node, which are also how a null node behaves: zeros, false,
 * empty text and no children. Derived kinds override the queries they can answer, so a reader may
 * ask a node for a value without checking its type first. Nodes are allocated from and released to
 * the data pool.
 */
#include "core/data/data.h"

#include "core/data/data_pool.h"

const char* GetDataTypeName(int nType)
{
    static const char* const kNames[] = {
        "Data_Null", "Data_ScriptFunction", "Data_Int", "Data_Long", "Data_Float",
        "Data_Double", "Data_Bool", "Data_String", "Data_Array", "Data_Table",
    };
    // The names are indexed by the enum's number, so their order must follow it: 9 gives
    // "Data_Table", while -1 and 10 give "unknown".
    if (nType < 0 || nType >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return "unknown";
    return kNames[nType];
}

zR_Data::zR_Data() : m_nType(Data_Null) {}

zR_Data::zR_Data(int32_t nType) : m_nType(nType) {}

zR_Data::~zR_Data() = default;

zR_DataArray* zR_Data::AsArray()
{
    return nullptr;
}

zR_DataTable* zR_Data::AsTable()
{
    return nullptr;
}

const zR_DataArray* zR_Data::AsArray() const
{
    // Forwards to the virtual overload, so a container overrides only the non-const form.
    return const_cast<zR_Data*>(this)->AsArray();
}

const zR_DataTable* zR_Data::AsTable() const
{
    return const_cast<zR_Data*>(this)->AsTable();
}

int32_t zR_Data::GetInt() const
{
    return 0;
}

int64_t zR_Data::GetLong() const
{
    return 0;
}

float zR_Data::GetFloat() const
{
    return 0.0f;
}

double zR_Data::GetDouble() const
{
    return 0.0;
}

bool zR_Data::GetBool() const
{
    return false;
}

std::string zR_Data::GetString() const
{
    return std::string();
}

bool zR_Data::HasKey(std::string_view) const
{
    return false;
}

bool zR_Data::HasIndex(size_t) const
{
    return false;
}

zR_Data* zR_Data::AtIndex(size_t) const
{
    return nullptr;
}

zR_Data* zR_Data::AtKey(std::string_view) const
{
    return nullptr;
}

zR_Data* zR_Data::Clone() const
{
    return new zR_Data();
}

void* zR_Data::operator new(size_t nBytes)
{
    return zR_DataPool::Allocate(nBytes);
}

void zR_Data::operator delete(void* pNode, size_t nBytes)
{
    // The virtual destructor makes nBytes the size of the actual derived node, even when deleting
    // through a base pointer.
    zR_DataPool::Release(pNode, nBytes);
}
