// A scene kind's property table: one row a key, read by the kind's Load and
// written by its Save in the same order, so the two never list different keys.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/data/data_table.h"

template <class Owner>
struct zR_PropertyRow {
    using Field = std::variant<float*, int32_t*, bool*, std::string*, zR_DataScriptFunction*>;

    const char* szKey;
    Field (*field)(Owner& owner);
    // The row counts only while this flag of the owner is set (an earlier
    // row, or an earlier Load, may have set it); null: always.
    bool* (*enabledBy)(Owner& owner) = nullptr;
};

template <class Owner>
using zR_PropertyTable = std::vector<zR_PropertyRow<Owner>>;

// Each key present in the table replaces the field; absent keys leave it.
template <class Owner>
void LoadProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, const zR_DataTable& table)
{
    for (const zR_PropertyRow<Owner>& row : rows) {
        if (row.enabledBy && !*row.enabledBy(owner))
            continue;
        std::visit(
            [&](auto* pField) {
                using T = std::remove_pointer_t<decltype(pField)>;
                if constexpr (std::is_same_v<T, float>)
                    table.ReadFloat(row.szKey, *pField);
                else if constexpr (std::is_same_v<T, int32_t>)
                    table.ReadInt(row.szKey, *pField);
                else if constexpr (std::is_same_v<T, bool>)
                    table.ReadBool(row.szKey, *pField);
                else if constexpr (std::is_same_v<T, std::string>)
                    table.ReadString(row.szKey, *pField);
                else
                    table.ReadScriptFunction(row.szKey, *pField);
            },
            row.field(owner));
    }
}

template <class Owner>
void SaveProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, zR_DataTable& table)
{
    for (const zR_PropertyRow<Owner>& row : rows) {
        if (row.enabledBy && !*row.enabledBy(owner))
            continue;
        std::visit(
            [&](auto* pField) {
                using T = std::remove_pointer_t<decltype(pField)>;
                if constexpr (std::is_same_v<T, float>)
                    table.WriteFloat(row.szKey, *pField);
                else if constexpr (std::is_same_v<T, int32_t>)
                    table.WriteInt(row.szKey, *pField);
                else if constexpr (std::is_same_v<T, bool>)
                    table.WriteBool(row.szKey, *pField);
                else if constexpr (std::is_same_v<T, std::string>)
                    table.WriteString(row.szKey, *pField);
                else
                    table.WriteScriptFunction(row.szKey, *pField);
            },
            row.field(owner));
    }
}
