// The node of the typed data tree, and the node of kind Data_Null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class zR_DataArray;
class zR_DataTable;

// The kind of a node; stored and compared as its number.
enum zR_DataType : int32_t {
    Data_Null = 0,
    Data_ScriptFunction = 1,
    Data_Int = 2,
    Data_Long = 3,
    Data_Float = 4,
    Data_Double = 5,
    Data_Bool = 6,
    Data_String = 7,
    Data_Array = 8,
    Data_Table = 9,
};

// "Data_Null" ... "Data_Table"; "unknown" for any other number.
const char* GetDataTypeName(int nType);

// Every node converts itself to the scalar types: a reader asks for an int and
// gets one whether the source said 3, 3.7 or "3". Containers own their
// children; a node sits in at most one container and knows no parent.
class zR_Data {
public:
    // A Data_Null node.
    zR_Data();
    virtual ~zR_Data();

    // The node itself for an array or a table, else null.
    virtual zR_DataArray* AsArray();
    virtual zR_DataTable* AsTable();

    // Scalar conversions. Null, arrays and tables give 0, false and "".
    virtual int32_t GetInt() const;
    virtual int64_t GetLong() const;
    virtual float GetFloat() const;
    virtual double GetDouble() const;
    virtual bool GetBool() const;
    virtual std::string GetString() const;

    // Container access; every other kind has no keys and no indexes.
    virtual bool HasKey(std::string_view sKey) const;
    virtual bool HasIndex(size_t nIndex) const;
    // The child (still owned by this node) or null.
    virtual zR_Data* AtIndex(size_t nIndex) const;
    virtual zR_Data* AtKey(std::string_view sKey) const;

    // A new node of the same kind and value, owned by the caller; containers
    // copy deeply, script functions share their script.
    virtual zR_Data* Clone() const;

    // Nodes come from the data pool.
    static void* operator new(size_t nBytes);
    static void operator delete(void* pNode, size_t nBytes);

    const zR_DataArray* AsArray() const;
    const zR_DataTable* AsTable() const;

    int32_t GetType() const { return m_nType; }
    const char* GetTypeName() const { return GetDataTypeName(m_nType); }

protected:
    explicit zR_Data(int32_t nType);
    zR_Data(const zR_Data& other) = default;
    zR_Data& operator=(const zR_Data& other) = default;

private:
    int32_t m_nType;
};
