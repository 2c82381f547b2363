// Serialisable classes with a field of every type code, for the object
// stream tests and the fuzz target. Every hook call is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/streams/byte_reader.h"
#include "core/streams/serializable_object.h"

// Field ids of SampleObject.
enum SampleField : std::uint8_t {
    // These run from 1 to 8, the same numbers that serve below as element, key and value kinds.
    // Elsewhere an id and its type code may differ: kFloatToI8 is 34 but is stored with code 31.
    kU8 = 1, kI8, kI16, kU16, kI32, kU32, kFloat, kText,
    kBytes = 9, kShorts = 10, kTexts = 11,
    kChildren1 = 12, kChildren2 = 13, kChildren4 = 14,
    kLeaf = 15, kOwned = 16,
    kHeapText = 21, kHeapU16 = 22, kHeapFloats = 23, kHeapTexts = 24,
    kTextToU8 = 31, kI16ToFloat = 32, kU32ToText = 33, kFloatToI8 = 34,
    kConvU8 = 40, kConvI8, kConvI16, kConvU16, kConvI32, kConvU32, kConvFloat,
    kKind1 = 50, kKind2, kKind3, kKind4, kKind5, kKind6, kKind7, kKind8,
    kBadElementKind = 60, kBadValueKind, kUnknownCode, kNoFactory, kNoMaker, kNullFactory,
    kNullMaker, kCodeZero,
};

// The small nested object, used both as a member held by value and as a heap object from Make. Its
// ids 1 and 2 are numbered apart from SampleField, where they mean kU8 and kI8.
class SampleLeaf : public zR_SerializableObjectImpl<SampleLeaf> {
public:
    SampleLeaf()
    {
        // Code 4 goes with a std::uint16_t member and code 8 with a std::string, so changing a
        // member's type means changing its code too.
        AddField(1, 4, MemberOffset(&m_nValue));
        AddField(2, 8, MemberOffset(&m_sName));
    }

    void BeginRead() override { m_vEvents.push_back("BeginRead"); }
    void EndRead() override { m_vEvents.push_back("EndRead"); }
    // Takes nothing from the reader; a test picks the result by setting m_nCustomResult
    // beforehand.
    int CustomRead(zR_ByteReader* /*reader*/) override { return m_nCustomResult; }

    // Returns a raw pointer that the receiver must delete. Under kOwned the field is m_pOwned,
    // which ~SampleObject frees.
    static zR_SerializableObject* Make(zR_ByteReader* /*reader*/, zR_SerializableObject* /*owner*/)
    {
        return new SampleLeaf();
    }
    static zR_SerializableObject* MakeNothing(zR_ByteReader*, zR_SerializableObject*) { return nullptr; }

    std::uint16_t m_nValue = 0;
    std::string m_sName;
    int m_nCustomResult = ZR_CUSTOM_READ_GO_ON;
    std::vector<std::string> m_vEvents;
};

// The constructor ties each SampleField id to a type code and, for most, a member's offset; the
// hooks log to m_vEvents. Some members serve several ids: m_nU8 stands behind kU8, kUnknownCode
// and kCodeZero.
class SampleObject : public zR_SerializableObjectImpl<SampleObject> {
public:
    SampleObject()
    {
        AddField(kU8, 1, MemberOffset(&m_nU8));
        AddField(kI8, 2, MemberOffset(&m_nI8));
        AddField(kI16, 3, MemberOffset(&m_nI16));
        AddField(kU16, 4, MemberOffset(&m_nU16));
        AddField(kI32, 5, MemberOffset(&m_nI32));
        AddField(kU32, 6, MemberOffset(&m_nU32));
        AddFloatField(kFloat, MemberOffset(&m_fFloat));
        AddField(kText, 8, MemberOffset(&m_sText));

        // The second number is the element kind and must match the vector: 1 for std::uint8_t, 3
        // for std::int16_t, 8 for std::string.
        StoreField(kBytes, zR_FieldDesc(9, 1, 0, MemberOffset(&m_vBytes)));
        StoreField(kShorts, zR_FieldDesc(10, 3, 0, MemberOffset(&m_vShorts)));
        StoreField(kTexts, zR_FieldDesc(11, 8, 0, MemberOffset(&m_vTexts)));

        // All three array codes share NewChild, so children made under any of these ids land in
        // the one list m_vChildren, in the order they were made.
        AddObjectArrayField(kChildren1, &SampleObject::NewChild, 12);
        AddObjectArrayField(kChildren2, &SampleObject::NewChild, 13);
        AddObjectArrayField(kChildren4, &SampleObject::NewChild, 14);
        // The cast gives the offset of the zR_SerializableObject part of m_leaf, which need not
        // start where the SampleLeaf does.
        AddField(kLeaf, 15, MemberOffset(static_cast<zR_SerializableObject*>(&m_leaf)));
        AddObjectField(kOwned, &SampleLeaf::Make, MemberOffset(&m_pOwned));

        // These members are pointers, null at first, so the offset leads to the pointer and not to
        // a string or vector.
        StoreField(kHeapText, zR_FieldDesc(21, 0, 0, MemberOffset(&m_pHeapText)));
        StoreField(kHeapU16, zR_FieldDesc(22, 4, 0, MemberOffset(&m_pHeapU16)));
        StoreField(kHeapFloats, zR_FieldDesc(23, 7, 0, MemberOffset(&m_pHeapFloats)));
        StoreField(kHeapTexts, zR_FieldDesc(24, 8, 0, MemberOffset(&m_pHeapTexts)));

        // For maps the second number is the key kind and the third the value kind: 8 then 1 is
        // std::string to std::uint8_t.
        StoreField(kTextToU8, zR_FieldDesc(31, 8, 1, MemberOffset(&m_mTextToU8)));
        StoreField(kI16ToFloat, zR_FieldDesc(32, 3, 7, MemberOffset(&m_mI16ToFloat)));
        StoreField(kU32ToText, zR_FieldDesc(33, 6, 8, MemberOffset(&m_mU32ToText)));
        // Code 31 again, now with kinds 7 and 2 for float to std::int8_t: the code alone does not
        // settle the map's type.
        StoreField(kFloatToI8, zR_FieldDesc(31, 7, 2, MemberOffset(&m_mFloatToI8)));

        // The code names the number's type in the stream, while the member is a float that takes
        // the converter's result: a stored 3 becomes 3.5, which an integer member could not hold.
        AddField(kConvU8, 1, MemberOffset(&m_fConvU8), &SampleObject::AddHalf);
        AddField(kConvI8, 2, MemberOffset(&m_fConvI8), &SampleObject::AddHalf);
        AddField(kConvI16, 3, MemberOffset(&m_fConvI16), &SampleObject::AddHalf);
        AddField(kConvU16, 4, MemberOffset(&m_fConvU16), &SampleObject::AddHalf);
        AddField(kConvI32, 5, MemberOffset(&m_fConvI32), &SampleObject::AddHalf);
        AddField(kConvU32, 6, MemberOffset(&m_fConvU32), &SampleObject::AddHalf);
        AddFloatField(kConvFloat, MemberOffset(&m_fConvFloat), &SampleObject::AddHalf);

        // One array code, 10, with each kind from 1 to 8. Kind and vector must change together,
        // since the offset carries no type.
        StoreField(kKind1, zR_FieldDesc(10, 1, 0, MemberOffset(&m_vKind1)));
        StoreField(kKind2, zR_FieldDesc(10, 2, 0, MemberOffset(&m_vKind2)));
        StoreField(kKind3, zR_FieldDesc(10, 3, 0, MemberOffset(&m_vKind3)));
        StoreField(kKind4, zR_FieldDesc(10, 4, 0, MemberOffset(&m_vKind4)));
        StoreField(kKind5, zR_FieldDesc(10, 5, 0, MemberOffset(&m_vKind5)));
        StoreField(kKind6, zR_FieldDesc(10, 6, 0, MemberOffset(&m_vKind6)));
        StoreField(kKind7, zR_FieldDesc(10, 7, 0, MemberOffset(&m_vKind7)));
        StoreField(kKind8, zR_FieldDesc(10, 8, 0, MemberOffset(&m_vKind8)));

        // From here on the descriptors are malformed on purpose. Kind 9 lies outside the 1 to 8
        // used above, and the next line gives a map the value kind 0.
        StoreField(kBadElementKind, zR_FieldDesc(10, 9, 0, MemberOffset(&m_vBytes)));
        StoreField(kBadValueKind, zR_FieldDesc(31, 8, 0, MemberOffset(&m_mTextToU8)));
        StoreField(kUnknownCode, zR_FieldDesc(17, 0, 0, MemberOffset(&m_nU8)));
        // Codes 16 and 13 stored directly, without the factory or maker that AddObjectField and
        // AddObjectArrayField are given. The two Null ids below do have one, but it returns null.
        StoreField(kNoFactory, zR_FieldDesc(16, 0, 0, MemberOffset(&m_pOwned)));
        StoreField(kNoMaker, zR_FieldDesc(13, 0, 0, 0));
        AddObjectField(kNullFactory, &SampleLeaf::MakeNothing, MemberOffset(&m_pOwned));
        AddObjectArrayField(kNullMaker, &SampleObject::NewNothing, 12);
        StoreField(kCodeZero, zR_FieldDesc(0, 0, 0, MemberOffset(&m_nU8)));
    }

    ~SampleObject() override
    {
        // The object owns whatever these five pointers hold, so it must come from new. Fields that
        // were not read are still null, and deleting null does nothing.
        delete m_pOwned;
        delete m_pHeapText;
        delete m_pHeapU16;
        delete m_pHeapFloats;
        delete m_pHeapTexts;
    }
    // A copy would share the raw pointers, and both destructors would delete them.
    SampleObject(const SampleObject&) = delete;
    SampleObject& operator=(const SampleObject&) = delete;

    void BeginRead() override { m_vEvents.push_back("BeginRead"); }
    void EndRead() override { m_vEvents.push_back("EndRead"); }
    void BeginReadChild(std::uint8_t id, zR_SerializableObject*) override { Record("BeginReadChild", id); }
    void EndReadChild(std::uint8_t id, zR_SerializableObject*) override { Record("EndReadChild", id); }
    void BeginReadItem(std::uint8_t id, zR_SerializableObject*) override { Record("BeginReadItem", id); }
    void EndReadItem(std::uint8_t id, zR_SerializableObject*) override { Record("EndReadItem", id); }
    int CustomRead(zR_ByteReader* /*reader*/) override { return m_nCustomResult; }

    static zR_SerializableObject* NewChild(zR_SerializableObject* owner)
    {
        // An owner of another class yields null instead of a child.
        auto* self = dynamic_cast<SampleObject*>(owner);
        if (!self)
            return nullptr;
        // The owner keeps the child and the caller only borrows the pointer. It stays valid as the
        // vector grows, because only the unique_ptrs move.
        self->m_vChildren.push_back(std::make_unique<SampleObject>());
        return self->m_vChildren.back().get();
    }
    static zR_SerializableObject* NewNothing(zR_SerializableObject*) { return nullptr; }
    // Leaves the input as it is and returns the sum; a half is exact in binary, so small whole
    // numbers convert without rounding.
    static float AddHalf(zR_SerializableObject*, float* value) { return *value + 0.5f; }

    std::uint8_t m_nU8 = 0;
    std::int8_t m_nI8 = 0;
    std::int16_t m_nI16 = 0;
    std::uint16_t m_nU16 = 0;
    std::int32_t m_nI32 = 0;
    std::uint32_t m_nU32 = 0;
    float m_fFloat = 0;
    std::string m_sText;
    std::vector<std::uint8_t> m_vBytes;
    std::vector<std::int16_t> m_vShorts;
    std::vector<std::string> m_vTexts;
    std::vector<std::unique_ptr<SampleObject>> m_vChildren;
    SampleLeaf m_leaf;
    zR_SerializableObject* m_pOwned = nullptr;
    std::string* m_pHeapText = nullptr;
    std::vector<std::uint16_t>* m_pHeapU16 = nullptr;
    std::vector<float>* m_pHeapFloats = nullptr;
    std::vector<std::string>* m_pHeapTexts = nullptr;
    std::map<std::string, std::uint8_t> m_mTextToU8;
    std::map<std::int16_t, float> m_mI16ToFloat;
    std::map<std::uint32_t, std::string> m_mU32ToText;
    std::map<float, std::int8_t> m_mFloatToI8;
    float m_fConvU8 = 0, m_fConvI8 = 0, m_fConvI16 = 0, m_fConvU16 = 0, m_fConvI32 = 0, m_fConvU32 = 0,
          m_fConvFloat = 0;
    std::vector<std::uint8_t> m_vKind1;
    std::vector<std::int8_t> m_vKind2;
    std::vector<std::int16_t> m_vKind3;
    std::vector<std::uint16_t> m_vKind4;
    std::vector<std::int32_t> m_vKind5;
    std::vector<std::uint32_t> m_vKind6;
    std::vector<float> m_vKind7;
    std::vector<std::string> m_vKind8;
    int m_nCustomResult = ZR_CUSTOM_READ_GO_ON;
    std::vector<std::string> m_vEvents;

private:
    // Gives entries such as "BeginReadChild 12". The inner parentheses build a std::string first,
    // as two C strings cannot be added, and std::to_string writes the id as digits, not as a
    // character.
    void Record(const char* hook, std::uint8_t id) { m_vEvents.push_back(hook + (" " + std::to_string(id))); }
};
