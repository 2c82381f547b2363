// The base of every class read from an object stream, and the template that
// gives each class its own field table.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "core/streams/field_desc.h"

class zR_ByteReader;

// Results of CustomRead.
enum : int {
    ZR_CUSTOM_READ_GO_ON = 0,
    ZR_CUSTOM_READ_DONE = 1,
    ZR_CUSTOM_READ_FAIL = 2,
};

class zR_SerializableObject {
public:
    virtual ~zR_SerializableObject() = default;

    virtual bool UsesStaticFields() const { return false; }
    virtual zR_FieldTable* GetFields(zR_FieldTable** out, bool derived);
    virtual void CollectFields(zR_FieldTable& table, bool derived);
    virtual void BeginRead() {}
    virtual void EndRead() {}
    virtual void BeginReadChild(std::uint8_t id, zR_SerializableObject* child);
    virtual void EndReadChild(std::uint8_t id, zR_SerializableObject* child);
    virtual void BeginReadItem(std::uint8_t id, zR_SerializableObject* element);
    virtual void EndReadItem(std::uint8_t id, zR_SerializableObject* element);
    // A class that reads its whole data itself answers ZR_CUSTOM_READ_DONE;
    // the reader then reads no field records for it and skips EndRead.
    virtual int CustomRead(zR_ByteReader* reader);
    virtual const char* GetTypeName() const { return typeid(zR_SerializableObject).name(); }
};

template <class T>
class zR_SerializableObjectImpl : public zR_SerializableObject {
public:
    zR_SerializableObjectImpl() { ++LiveCount(); }
    zR_SerializableObjectImpl(const zR_SerializableObjectImpl& other)
        : zR_SerializableObject(other), m_bStaticFields(other.m_bStaticFields)
    {
        ++LiveCount();
    }
    zR_SerializableObjectImpl& operator=(const zR_SerializableObjectImpl&) = default;
    ~zR_SerializableObjectImpl() override { --LiveCount(); }

    bool UsesStaticFields() const override { return m_bStaticFields; }

    zR_FieldTable* GetFields(zR_FieldTable** out, bool derived) override
    {
        zR_FieldTable* table = derived ? GetStaticFields(nullptr) : &StaticFields();
        if (out)
            *out = table;
        return table;
    }

    void CollectFields(zR_FieldTable& table, bool derived) override
    {
        if (derived) {
            CollectDerivedFields(table);
            return;
        }
        for (const auto& entry : StaticFields())
            table[entry.first] = entry.second;
    }

    const char* GetTypeName() const override { return typeid(T).name(); }

    virtual void CollectDerivedFields(zR_FieldTable& /*table*/) {}

    virtual zR_FieldTable* GetStaticFields(zR_FieldTable** out)
    {
        if (out)
            *out = &StaticFields();
        return &StaticFields();
    }

    // T's table, made empty on first use and kept until process exit.
    static zR_FieldTable& StaticFields()
    {
        static zR_FieldTable s_table;
        return s_table;
    }

    static int LiveInstances() { return LiveCount(); }

protected:
    // Where a member lies, counted from this object's serialisable part; what
    // the registration functions take as the member offset.
    int MemberOffset(const void* member) const
    {
        return static_cast<int>(static_cast<const char*>(member) -
                                reinterpret_cast<const char*>(static_cast<const zR_SerializableObject*>(this)));
    }

    // Scalars (codes 1 to 7, with an optional converter), strings (8) and
    // embedded objects (15); every other code is left to its own function.
    static void AddField(std::uint8_t id, int type, int offset, zR_FieldConverter converter = nullptr)
    {
        if (type >= 9 && type != 15)
            return;
        zR_FieldDesc desc(type, 0, 0, offset);
        desc.m_pConverter = converter;
        StaticFields()[id] = desc;
    }

    static void AddFloatField(std::uint8_t id, int offset, zR_FieldConverter converter = nullptr)
    {
        AddField(id, 7, offset, converter);
    }

    static void AddObjectField(std::uint8_t id, zR_FieldFactory factory, int offset)
    {
        if (!factory)
            return;
        zR_FieldDesc desc(16, 0, 0, offset);
        desc.m_pFactory = factory;
        StaticFields()[id] = desc;
    }

    // type 12, 13 or 14: the width of the element count (1, 2 or 4 bytes).
    static void AddObjectArrayField(std::uint8_t id, zR_FieldElementMaker maker, int type = 13)
    {
        if (!maker || type < 12 || type > 14)
            return;
        zR_FieldDesc desc(type, 0, 0, 0);
        desc.m_pElementMaker = maker;
        StaticFields()[id] = desc;
    }

    // Vectors and maps: a descriptor built by the caller.
    static void StoreField(std::uint8_t id, const zR_FieldDesc& desc) { StaticFields()[id] = desc; }

    bool m_bStaticFields = true;

private:
    static int& LiveCount()
    {
        static int s_nLive = 0;
        return s_nLive;
    }
};
