/*
 * Checks how field tables are filled and how the reader uses them to turn bytes into objects. The
 * group tests build a stream, pass it through ReadGroup and inspect the entries and the lookups by
 * id. The table tests register fields on a class and look at the stored descriptors, or run the
 * reader over an object that doesn't use its static table. A table from StaticFields belongs to a
 * class and outlives its objects, so the registration test clears the one it fills both before and
 * after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "core/streams/serializable_object.h"
#include "core/streams/serializable_res_object.h"
#include "core/streams/serializable_res_object_group.h"
#include "tools/fixtures/object_stream_writer.h"

namespace {

// Registers what a test asks for, so the registration rules can be watched.
class Registrar : public zR_SerializableObjectImpl<Registrar> {
public:
    using zR_SerializableObjectImpl<Registrar>::AddField;
    using zR_SerializableObjectImpl<Registrar>::AddObjectArrayField;
    using zR_SerializableObjectImpl<Registrar>::AddObjectField;
    using zR_SerializableObjectImpl<Registrar>::StoreField;

    // Maker and Factory only supply non-null addresses to register. No stream is read through them
    // here, so returning null is enough.
    static zR_SerializableObject* Maker(zR_SerializableObject*) { return nullptr; }
    static zR_SerializableObject* Factory(zR_ByteReader*, zR_SerializableObject*) { return nullptr; }
};

// A class that hands the reader a collected table instead of its static one.
class Collected : public zR_SerializableObjectImpl<Collected> {
public:
    Collected()
    {
        // With the flag off, the reader has to collect the fields from the object. Type code 1
        // matches the one-byte member and the single U8 the stream holds for it.
        m_bStaticFields = false;
        AddField(1, 1, MemberOffset(&m_nValue));
    }
    std::uint8_t m_nValue = 0;
};

// Derives straight from the base, without the per-class template, to show the base's defaults: no
// static fields and a null table.
class Plain : public zR_SerializableObject {};

// The buffer and reader are gone on return while callers go on using the group, so nothing in the
// group may point into them.
bool ReadGroup(const std::vector<std::uint8_t>& bytes, zR_SerializableResObjectGroup& group)
{
    zR_ByteBuffer buffer;
    buffer.Assign(bytes.data(), static_cast<int>(bytes.size()));
    zR_ByteReader reader(&buffer);
    return reader.ReadObject(&group);
}

} // namespace

// After the flag, 01 01 00 is field 1 with a two-byte, low-byte-first count of one. The entry
// follows: field 1 holds 07 00, so id 7; field 2 holds length 3 and "log"; 00 ends the entry. The
// last 00 ends the group.
TEST(SerializableResObjectGroup, ReadsEntriesAndFindsPathsById)
{
    // The leading 01 is the header flag the reader takes first.
    const std::vector<std::uint8_t> bytes = ObjectStreamWriter().U8(1)
        .Raw({0x01, 0x01, 0x00})
        .Raw({0x01, 0x07, 0x00, 0x02, 0x03, 'l', 'o', 'g', 0x00})
        .Raw({0x00}).Bytes();
    zR_SerializableResObjectGroup group;
    ASSERT_TRUE(ReadGroup(bytes, group));
    ASSERT_EQ(group.GetEntries().size(), 1u);
    EXPECT_EQ(group.GetEntries()[0]->m_nId, 7);
    EXPECT_EQ(group.GetPath(7), "log");
    EXPECT_EQ(group.GetPath(8), "");
    EXPECT_EQ(group.FindById(7), group.GetEntries()[0]);
    EXPECT_EQ(group.FindById(8), nullptr);
}

// Count(3, 2) writes three entries with a two-byte count. The first has no id field and so keeps
// the default 65535, under which it can still be found. The other two share 65534, and lookup
// returns the earlier one.
TEST(SerializableResObjectGroup, EntryWithoutIdKeeps65535AndFirstOfTwoIdsWins)
{
    const std::vector<std::uint8_t> bytes = ObjectStreamWriter().U8(1)
        .Field(1).Count(3, 2)
            .Field(2).Str("no id").End()
            .Field(1).U16(0xFFFE).Field(2).Str("first").End()
            .Field(1).U16(0xFFFE).Field(2).Str("second").End()
        .End().Bytes();
    zR_SerializableResObjectGroup group;
    ASSERT_TRUE(ReadGroup(bytes, group));
    ASSERT_EQ(group.GetEntries().size(), 3u);
    EXPECT_EQ(group.GetEntries()[0]->m_nId, 65535);
    EXPECT_EQ(group.GetPath(65535), "no id");
    EXPECT_EQ(group.GetPath(0xFFFE), "first");
}

TEST(SerializableResObjectGroup, FactoryMakesAnEmptyGroup)
{
    // Create works without a reader or a parent, and the caller owns the object it returns.
    zR_SerializableObject* made = zR_SerializableResObjectGroup::Create(nullptr, nullptr);
    auto* group = dynamic_cast<zR_SerializableResObjectGroup*>(made);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetEntries().empty());
    EXPECT_EQ(zR_SerializableResObjectGroup::NewItem(nullptr), nullptr);
    delete made;
}

TEST(FieldTable, RegistrationRules)
{
    zR_FieldTable& table = Registrar::StaticFields();
    table.clear();

    // Only 1, 7, 8 and 15 are kept out of these nine codes. The other five are dropped silently,
    // with no entry left behind.
    for (int code : {1, 7, 8, 15, 9, 12, 16, 21, 31})
        Registrar::AddField(static_cast<std::uint8_t>(code), code, 4);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.count(1) + table.count(7) + table.count(8) + table.count(15), 4u);

    // Three refusals: an object field without a factory, an array without a maker, and an array
    // whose maker is fine but whose code, 15, isn't accepted.
    Registrar::AddObjectField(40, nullptr, 8);
    Registrar::AddObjectArrayField(41, nullptr, 13);
    Registrar::AddObjectArrayField(42, &Registrar::Maker, 15);
    EXPECT_EQ(table.count(40) + table.count(41) + table.count(42), 0u);

    Registrar::AddObjectField(40, &Registrar::Factory, 8);
    // Checked first because operator[] would insert a blank entry for a missing id.
    ASSERT_EQ(table.count(40), 1u);
    EXPECT_EQ(table[40].m_nType, 16);
    EXPECT_EQ(table[40].m_pFactory, &Registrar::Factory);
    EXPECT_EQ(table[40].m_nOffset, 8);

    // The third argument here is the type code, not an offset, so 12 lands in m_nType and
    // m_nOffset stays 0.
    Registrar::AddObjectArrayField(41, &Registrar::Maker, 12);
    EXPECT_EQ(table[41].m_nType, 12);
    EXPECT_EQ(table[41].m_nOffset, 0);

    // The second registration of an id wins.
    Registrar::AddField(1, 3, 12);
    EXPECT_EQ(table[1].m_nType, 3);
    EXPECT_EQ(table[1].m_nOffset, 12);
    // StoreField takes a ready descriptor and skips AddField's code check: 31 was refused above
    // but is stored here.
    Registrar::StoreField(1, zR_FieldDesc(31, 8, 1, 16));
    EXPECT_EQ(table[1].m_nType, 31);
    EXPECT_EQ(table[1].m_nElementKind, 8);
    EXPECT_EQ(table[1].m_nValueKind, 1);
    table.clear();
}

TEST(FieldTable, EachClassHasItsOwnTableAndTypeName)
{
    zR_SerializableResObject entry;
    zR_SerializableResObjectGroup group;
    zR_SerializableObject& entryBase = entry;
    EXPECT_TRUE(entryBase.UsesStaticFields());

    // The table comes back both as the result and through the out pointer, and the two must agree.
    zR_FieldTable* out = nullptr;
    zR_FieldTable* table = entryBase.GetFields(&out, false);
    EXPECT_EQ(table, out);
    EXPECT_EQ(table, &zR_SerializableResObject::StaticFields());
    EXPECT_NE(table, &zR_SerializableResObjectGroup::StaticFields());
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ(table->at(1).m_nType, 4);
    EXPECT_EQ(table->at(2).m_nType, 8);

    // CollectFields copies into the caller's table. With false it gives the class's own two
    // fields, with true it adds none of them.
    zR_FieldTable copy;
    entryBase.CollectFields(copy, false);
    EXPECT_EQ(copy.size(), 2u);
    zR_FieldTable derived;
    entryBase.CollectFields(derived, true);
    EXPECT_TRUE(derived.empty());

    EXPECT_STRNE(entryBase.GetTypeName(), static_cast<zR_SerializableObject&>(group).GetTypeName());
    Plain plain;
    EXPECT_FALSE(plain.UsesStaticFields());
    EXPECT_EQ(plain.GetFields(nullptr, false), nullptr);
}

TEST(FieldTable, ObjectsWithoutStaticFieldsAreReadThroughACollectedTable)
{
    Collected object;
    const std::vector<std::uint8_t> bytes = ObjectStreamWriter().U8(1).Field(1).U8(77).End().Bytes();
    zR_ByteBuffer buffer;
    buffer.Assign(bytes.data(), static_cast<int>(bytes.size()));
    zR_ByteReader reader(&buffer);
    ASSERT_TRUE(reader.ReadObject(&object));
    EXPECT_EQ(object.m_nValue, 77);
}

TEST(FieldTable, LiveInstancesCountConstructionsAndCopies)
{
    // Other objects may already be alive, so counts are taken relative to this one. The copy must
    // count too, or its destruction would leave the total one short after the block.
    const int before = zR_SerializableResObject::LiveInstances();
    {
        zR_SerializableResObject first;
        zR_SerializableResObject second(first);
        EXPECT_EQ(zR_SerializableResObject::LiveInstances(), before + 2);
    }
    EXPECT_EQ(zR_SerializableResObject::LiveInstances(), before);
}
