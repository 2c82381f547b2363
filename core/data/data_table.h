// The keyed container of the data tree, with the property readers and writers
// that scene objects and the game's records load and save through.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/data.h"
#include "core/data/data_pool.h"

class zR_DataArray;
class zR_DataBool;
class zR_DataFloat;
class zR_DataInt;
class zR_DataScriptFunction;
class zR_DataString;

class zR_DataTable : public zR_Data {
public:
    // Byte-wise order, compared in place: keys are short, and a library call
    // per comparison costs more than the comparison.
    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view sFirst, std::string_view sSecond) const noexcept
        {
            const size_t nLength = sFirst.size() < sSecond.size() ? sFirst.size() : sSecond.size();
            for (size_t i = 0; i < nLength; ++i) {
                if (sFirst[i] != sSecond[i])
                    return static_cast<unsigned char>(sFirst[i]) < static_cast<unsigned char>(sSecond[i]);
            }
            return sFirst.size() < sSecond.size();
        }
    };
    // Entries kept sorted by key in byte-wise order, case-sensitive, in one
    // block: tables are small and mostly filled in key order, where a vector
    // beats a node per key in making, walking and dropping. Look-ups take a
    // string_view without making a std::string.
    using Entry = std::pair<std::string, zR_Data*>;
    using Map = std::vector<Entry, zR_DataPool::Allocator<Entry>>;

    zR_DataTable();
    // Deep copies.
    zR_DataTable(const zR_DataTable& other);
    zR_DataTable& operator=(const zR_DataTable& other);
    // Moves leave the source empty.
    zR_DataTable(zR_DataTable&& other) noexcept;
    zR_DataTable& operator=(zR_DataTable&& other) noexcept;
    // Clear.
    ~zR_DataTable() override;

    zR_DataTable* AsTable() override;
    using zR_Data::AsTable;
    bool HasKey(std::string_view sKey) const override;
    // The value (still owned by the table) or null.
    zR_Data* AtKey(std::string_view sKey) const override;
    zR_Data* Clone() const override;

    size_t GetSize() const { return m_mItems.size(); }
    // Every value is non-null.
    const Map& GetItems() const { return m_mItems; }
    Map::const_iterator begin() const { return m_mItems.begin(); }
    Map::const_iterator end() const { return m_mItems.end(); }

    // Takes ownership; the value already under the key, with its subtree, is
    // deleted first. Null removes the key.
    void Set(const std::string& sKey, zR_Data* pData);
    // Stores a Clone of the node and answers that copy.
    zR_Data* SetClone(const std::string& sKey, const zR_Data& data);

    // Each stores a new node under the key (replacing as Set does) and answers it.
    zR_DataInt* SetInt(const std::string& sKey, int32_t nValue);
    zR_DataFloat* SetFloat(const std::string& sKey, float fValue);
    zR_DataBool* SetBool(const std::string& sKey, bool bValue);
    zR_DataString* SetString(const std::string& sKey, const std::string& sValue);
    zR_DataString* SetString(const std::string& sKey, const char* szValue);
    zR_DataTable* AddTable(const std::string& sKey);
    zR_DataArray* AddArray(const std::string& sKey);

    // Deletes every value and empties the map.
    void Clear();
    // Exchanges the entries of the two tables; neither may contain the other.
    void Swap(zR_DataTable& other) noexcept { m_mItems.swap(other.m_mItems); }

    // Takes ownership of the values of an empty table's entries, given in
    // any order; for a key given more than once the last value stays, as
    // with Set one at a time. The entries are left with null values.
    void Adopt(Entry* pBegin, Entry* pEnd);
    // The same with keys that are copied: a reader's views of its text.
    using KeyView = std::pair<std::string_view, zR_Data*>;
    void Adopt(KeyView* pBegin, KeyView* pEnd);

    // Property readers. A missing key answers false, leaves out untouched and
    // logs nothing. A value of kind Data_Int to Data_String sets out through
    // the matching getter and answers true. Any other kind logs
    // "Error: Can not convert a value of '<key>' (<kind name>) to Data_<Kind>"
    // and answers false.
    bool ReadBool(std::string_view sKey, bool& bOut) const;
    bool ReadInt(std::string_view sKey, int32_t& nOut) const;
    bool ReadFloat(std::string_view sKey, float& fOut) const;
    bool ReadString(std::string_view sKey, std::string& sOut) const;
    // A text is compiled by the script host (an empty function when it does
    // not compile or no host exists); a script function is shared. Both answer
    // true; any other kind logs the Data_ScriptFunction error line.
    bool ReadScriptFunction(std::string_view sKey, zR_DataScriptFunction& out) const;

    // Property writers: store a new node under the key. The default value is
    // the property's, for writers that skip defaults; this table keeps all.
    void WriteBool(const std::string& sKey, bool bValue, bool bDefault = false);
    void WriteInt(const std::string& sKey, int32_t nValue, int32_t nDefault = 0);
    void WriteFloat(const std::string& sKey, float fValue, float fDefault = 0.0f);
    void WriteString(const std::string& sKey, const std::string& sValue,
                     const std::string& sDefault = std::string());
    // Stores a copy sharing the script.
    void WriteScriptFunction(const std::string& sKey, const zR_DataScriptFunction& function);
    void WriteScriptFunction(const std::string& sKey, const zR_DataScriptFunction& function,
                             const zR_DataScriptFunction& defaultFunction);

private:
    // The first entry whose key is not below sKey.
    Map::const_iterator LowerBound(std::string_view sKey) const;

    Map m_mItems;
};
