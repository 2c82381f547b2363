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

// The typed reads and writes of one row's field.
inline void ReadProperty(const zR_DataTable& t, const char* k, float& v) { t.ReadFloat(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, int32_t& v) { t.ReadInt(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, bool& v) { t.ReadBool(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, std::string& v) { t.ReadString(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, zR_DataScriptFunction& v) { t.ReadScriptFunction(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, float v) { t.WriteFloat(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, int32_t v) { t.WriteInt(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, bool v) { t.WriteBool(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, const std::string& v) { t.WriteString(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, const zR_DataScriptFunction& v) { t.WriteScriptFunction(k, v); }

// Calls visit(key, field) for each row that counts, in table order.
template <class Owner, class Visit>
void ForEachProperty(const zR_PropertyTable<Owner>& rows, Owner& owner, Visit visit)
{
    for (const zR_PropertyRow<Owner>& row : rows) {
        if (row.enabledBy && !*row.enabledBy(owner))
            continue;
        std::visit([&](auto* pField) { visit(row.szKey, *pField); }, row.field(owner));
    }
}

// Each key present in the table replaces the field; absent keys leave it.
template <class Owner>
void LoadProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, const zR_DataTable& table)
{
    ForEachProperty(rows, owner, [&](const char* szKey, auto& field) { ReadProperty(table, szKey, field); });
}

template <class Owner>
void SaveProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, zR_DataTable& table)
{
    ForEachProperty(rows, owner, [&](const char* szKey, const auto& field) { WriteProperty(table, szKey, field); });
}
