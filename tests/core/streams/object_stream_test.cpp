/*
 * Drives the object reader with hand-built streams and checks the sample object they fill. Each
 * stream is a header naming the type, then records of a field id and its value, closed by a zero
 * byte or by the end of the data. The sample object logs its hook calls in m_vEvents, so the tests
 * see which hooks ran and in what order as well as the resulting members. Further tests cover what
 * must fail, what a failed read leaves behind, and the limits on counts, nesting and truncated
 * data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "support/object_stream_sample_support.h"
#include "tools/fixtures/object_stream_writer.h"

namespace {

using Strings = std::vector<std::string>;

// Leaves the stream at the root object's first field. Tests append records and may leave out the
// last End, because the end of the data closes the root too.
ObjectStreamWriter Stream()
{
    ObjectStreamWriter writer;
    writer.Header("smp");
    return writer;
}

// Reads the header and then the root object, the way the players load files.
bool ReadSample(const std::vector<std::uint8_t>& bytes, SampleObject& object)
{
    zR_ByteBuffer buffer;
    buffer.Assign(bytes.data(), static_cast<int>(bytes.size()));
    zR_ByteReader reader(&buffer);
    std::string type;
    // A bad header also gives false, with no hook called, so a test that needs a failure in the
    // body must look at the events as well.
    if (!reader.ReadHeaderString(&type) || type != "smp")
        return false;
    return reader.ReadObject(&object);
}

} // namespace

TEST(ObjectStream, EmptyRootObjectEndsAtZeroOrAtTheEndOfTheData)
{
    for (bool closed : {true, false}) {
        ObjectStreamWriter writer = Stream();
        if (closed)
            writer.End();
        SampleObject object;
        EXPECT_TRUE(ReadSample(writer.Bytes(), object)) << closed;
        // EndRead runs in both cases: a missing closing byte at the root is not an error.
        EXPECT_EQ(object.m_vEvents, (Strings{"BeginRead", "EndRead"})) << closed;
    }
}

TEST(ObjectStream, NullObjectFails)
{
    zR_ByteBuffer buffer;
    zR_ByteReader reader(&buffer);
    EXPECT_FALSE(reader.ReadObject(nullptr));
}

TEST(ObjectStream, ScalarsAndStringsLandInTheirMembers)
{
    // 200 does not fit a signed byte, 60000 a signed 16-bit value or 4000000000 a signed 32-bit
    // one, so reading with the wrong sign would change them.
    const std::vector<std::uint8_t> bytes = Stream()
        .Field(kU8).U8(200)
        .Field(kI8).I8(-100)
        .Field(kI16).I16(-30000)
        .Field(kU16).U16(60000)
        .Field(kI32).I32(-2000000000)
        .Field(kU32).U32(4000000000u)
        .Field(kFloat).Float(1.25f)
        .Field(kText).Str("héllo")
        .Field(kU8).U8(201)
        .End().Bytes();
    SampleObject object;
    ASSERT_TRUE(ReadSample(bytes, object));
    EXPECT_EQ(object.m_nU8, 201) << "a repeated id overwrites";
    EXPECT_EQ(object.m_nI8, -100);
    EXPECT_EQ(object.m_nI16, -30000);
    EXPECT_EQ(object.m_nU16, 60000);
    EXPECT_EQ(object.m_nI32, -2000000000);
    EXPECT_EQ(object.m_nU32, 4000000000u);
    EXPECT_EQ(object.m_fFloat, 1.25f);
    EXPECT_EQ(object.m_sText, "héllo");
}

TEST(ObjectStream, ConvertersSeeTheRawValueWithItsSignedness)
{
    // The expected results follow from adding 0.5 to the raw value, which makes its sign visible:
    // byte FF gives 255.5 when read as unsigned and -0.5 as signed.
    const std::vector<std::uint8_t> bytes = Stream()
        .Field(kConvU8).U8(0xFF)
        .Field(kConvI8).U8(0xFF)
        .Field(kConvI16).U16(0xFFFE)
        .Field(kConvU16).U16(0xFFFE)
        .Field(kConvI32).U32(0xFFFFFFFD)
        .Field(kConvU32).U32(0x80000000u)
        .Field(kConvFloat).Float(-3.0f)
        .Bytes();
    SampleObject object;
    ASSERT_TRUE(ReadSample(bytes, object));
    EXPECT_EQ(object.m_fConvU8, 255.5f);
    EXPECT_EQ(object.m_fConvI8, -0.5f);
    EXPECT_EQ(object.m_fConvI16, -1.5f);
    EXPECT_EQ(object.m_fConvU16, 65534.5f);
    EXPECT_EQ(object.m_fConvI32, -2.5f);
    // Floats from 2^31 upward are 256 apart, so an added 0.5 is lost in rounding.
    EXPECT_EQ(object.m_fConvU32, 2147483648.0f);
    EXPECT_EQ(object.m_fConvFloat, -2.5f);
}

TEST(ObjectStream, VectorsOfEveryKindAreEmptiedThenFilled)
{
    // kBytes occurs twice and the second record empties the vector first, leaving {9}. kKind1 and
    // kKind2 get the same byte, so FE must come out as 254 for one and -2 for the other.
    const std::vector<std::uint8_t> bytes = Stream()
        .Field(kBytes).Count(2, 1).U8(1).U8(2)
        .Field(kBytes).Count(1, 1).U8(9)
        .Field(kShorts).Count(2, 2).I16(-1).I16(7)
        .Field(kTexts).Count(2, 3).Str("a").Str("bc")
        .Field(kKind1).Count(1, 2).U8(0xFE)
        .Field(kKind2).Count(1, 2).U8(0xFE)
        .Field(kKind3).Count(1, 2).U16(0xFFFE)
        .Field(kKind4).Count(1, 2).U16(0xFFFE)
        .Field(kKind5).Count(1, 2).U32(0xFFFFFFFE)
        .Field(kKind6).Count(1, 2).U32(0xFFFFFFFE)
        .Field(kKind7).Count(2, 2).Float(0.5f).Float(-8.0f)
        .Field(kKind8).Count(0, 2)
        .End().Bytes();
    SampleObject object;
    object.m_vKind8 = {"stale"};
    ASSERT_TRUE(ReadSample(bytes, object));
    EXPECT_EQ(object.m_vBytes, (std::vector<std::uint8_t>{9}));
    EXPECT_EQ(object.m_vShorts, (std::vector<std::int16_t>{-1, 7}));
    EXPECT_EQ(object.m_vTexts, (Strings{"a", "bc"}));
    EXPECT_EQ(object.m_vKind1, (std::vector<std::uint8_t>{0xFE}));
    EXPECT_EQ(object.m_vKind2, (std::vector<std::int8_t>{-2}));
    EXPECT_EQ(object.m_vKind3, (std::vector<std::int16_t>{-2}));
    EXPECT_EQ(object.m_vKind4, (std::vector<std::uint16_t>{0xFFFE}));
    EXPECT_EQ(object.m_vKind5, (std::vector<std::int32_t>{-2}));
    EXPECT_EQ(object.m_vKind6, (std::vector<std::uint32_t>{0xFFFFFFFEu}));
    EXPECT_EQ(object.m_vKind7, (std::vector<float>{0.5f, -8.0f}));
    EXPECT_TRUE(object.m_vKind8.empty());
}

TEST(ObjectStream, ArrayElementsComeFromTheMakerWithItemHooks)
{
    // Every element is an object closed by its own End, so the End after kChildren1 belongs to an
    // empty element and the final one to the root.
    const std::vector<std::uint8_t> bytes = Stream()
        .Field(kChildren2).Count(2, 2)
            .Field(kU8).U8(1).End()
            .Field(kU8).U8(2).End()
        .Field(kChildren1).Count(1, 1).End()
        .Field(kChildren4).Count(1, 3).Field(kText).Str("last").End()
        .End().Bytes();
    SampleObject object;
    ASSERT_TRUE(ReadSample(bytes, object));
    // The three array fields append to one list: 2 + 1 + 1.
    ASSERT_EQ(object.m_vChildren.size(), 4u);
    EXPECT_EQ(object.m_vChildren[0]->m_nU8, 1);
    EXPECT_EQ(object.m_vChildren[1]->m_nU8, 2);
    EXPECT_EQ(object.m_vChildren[3]->m_sText, "last");
    EXPECT_EQ(object.m_vChildren[0]->m_vEvents, (Strings{"BeginRead", "EndRead"}));
    // The number in an item event is the array's field id, here 13, 12 and 14 in stream order. The
    // owner's hooks run around each element.
    EXPECT_EQ(object.m_vEvents, (Strings{"BeginRead", "BeginReadItem 13", "EndReadItem 13", "BeginReadItem 13",
                                         "EndReadItem 13", "BeginReadItem 12", "EndReadItem 12",
                                         "BeginReadItem 14", "EndReadItem 14", "EndRead"}));
}

TEST(ObjectStream, FailedElementStaysInTheOwnersListWithoutItsEndHook)
{
    const std::vector<std::uint8_t> bytes = Stream()
        .Field(kChildren2).Count(2, 2)
            .Field(kU8).U8(1).End()
            .Field(99).End()
        .End().Bytes();
    SampleObject object;
    EXPECT_FALSE(ReadSample(bytes, object));
    // The element is in the list before its fields are read, so the one that hit unknown id 99 is
    // there, begun but not ended. Code that runs after a failed read has to expect such half-read
    // elements.
    ASSERT_EQ(object.m_vChildren.size(), 2u);
    EXPECT_EQ(object.m_vChildren[1]->m_vEvents, (Strings{"BeginRead"}));
    EXPECT_EQ(object.m_vEvents, (Strings{"BeginRead", "BeginReadItem 13", "EndReadItem 13", "BeginReadItem 13"}));
}

TEST(ObjectStream, EmbeddedObjectIsReadInPlaceBetweenChildHooks)
{
    SampleObject object;
    // Ids 1 and 2 up to the first End belong to the leaf. 513 is 0x0201, so swapped bytes would
    // show as 258.
    ASSERT_TRUE(ReadSample(Stream().Field(kLeaf).Field(1).U16(513).Field(2).Str("leaf").End().End().Bytes(), object));
    EXPECT_EQ(object.m_leaf.m_nValue, 513);
    EXPECT_EQ(object.m_leaf.m_sName, "leaf");
    EXPECT_EQ(object.m_vEvents, (Strings{"BeginRead", "BeginReadChild 15", "EndReadChild 15", "EndRead"}));

    SampleObject broken;
    EXPECT_FALSE(ReadSample(Stream().Field(kLeaf).Field(3).End().End().Bytes(), broken));
    EXPECT_EQ(broken.m_vEvents, (Strings{"BeginRead", "BeginReadChild 15"}));
}

TEST(ObjectStream, FactoryObjectIsStoredOnlyAfterASuccessfulRead)
{
    const int liveBefore = SampleLeaf::LiveInstances();
    {
        SampleObject object;
        ASSERT_TRUE(ReadSample(Stream().Field(kOwned).Field(1).U16(5).End()
                                   .Field(kOwned).Field(1).U16(6).End().End().Bytes(),
                               object));
        auto* leaf = dynamic_cast<SampleLeaf*>(object.m_pOwned);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->m_nValue, 6) << "a repeated field replaces the first object";
        EXPECT_EQ(SampleLeaf::LiveInstances(), liveBefore + 2) << "the embedded leaf and the stored one";

        zR_SerializableObject* kept = object.m_pOwned;
        // The new leaf takes 7 and then fails on id 9. The member is assigned after a read
        // succeeds, so the old object stays in place.
        EXPECT_FALSE(ReadSample(Stream().Field(kOwned).Field(1).U16(7).Field(9).End().Bytes(), object));
        EXPECT_EQ(object.m_pOwned, kept) << "a failed read leaves the member";
        EXPECT_EQ(SampleLeaf::LiveInstances(), liveBefore + 2) << "and deletes the new object";
    }
    EXPECT_EQ(SampleLeaf::LiveInstances(), liveBefore);
}

TEST(ObjectStream, HeapStringIsAllocatedWhenNullAndFreedWhenItsReadFails)
{
    SampleObject object;
    ASSERT_TRUE(ReadSample(Stream().Field(kHeapText).Str("first").Bytes(), object));
    ASSERT_NE(object.m_pHeapText, nullptr);
    EXPECT_EQ(*object.m_pHeapText, "first");

    // An existing string is kept when a later read fails.
    std::string* existing = object.m_pHeapText;
    // A string of length 0 counts as a failed read. The heap string was there before this read, so
    // it is kept, not freed.
    EXPECT_FALSE(ReadSample(Stream().Field(kHeapText).U8(0).Bytes(), object));
    EXPECT_EQ(object.m_pHeapText, existing);

    SampleObject fresh;
    // Length 4 with one byte behind it fails after the string was allocated for this read, so it
    // is freed and the member is null again.
    EXPECT_FALSE(ReadSample(Stream().Field(kHeapText).U8(4).U8('a').Bytes(), fresh));
    EXPECT_EQ(fresh.m_pHeapText, nullptr);
}

TEST(ObjectStream, HeapVectorsAppendAndAreFreedWhenTheirReadFails)
{
    SampleObject object;
    ASSERT_TRUE(ReadSample(Stream()
                               .Field(kHeapU16).Count(1, 1).U16(1)
                               .Field(kHeapU16).Count(2, 1).U16(2).U16(3)
                               .Field(kHeapFloats).Count(1, 2).Float(4.5f)
                               .Field(kHeapTexts).Count(1, 3).Str("t")
                               .End().Bytes(),
                           object));
    ASSERT_NE(object.m_pHeapU16, nullptr);
    // Heap vectors keep earlier elements when the field repeats, unlike the plain vectors, which
    // are emptied first.
    EXPECT_EQ(*object.m_pHeapU16, (std::vector<std::uint16_t>{1, 2, 3}));
    ASSERT_NE(object.m_pHeapFloats, nullptr);
    EXPECT_EQ(*object.m_pHeapFloats, (std::vector<float>{4.5f}));
    ASSERT_NE(object.m_pHeapTexts, nullptr);
    EXPECT_EQ(*object.m_pHeapTexts, (Strings{"t"}));

    SampleObject fresh;
    EXPECT_FALSE(ReadSample(Stream().Field(kHeapFloats).Count(2, 2).Float(1.0f).Bytes(), fresh));
    EXPECT_EQ(fresh.m_pHeapFloats, nullptr);
    EXPECT_FALSE(ReadSample(Stream().Field(kHeapTexts).Count(-1, 3).Bytes(), fresh));
    EXPECT_EQ(fresh.m_pHeapTexts, nullptr);
}

TEST(ObjectStream, MapsKeepTheLastValueOfARepeatedKey)
{
    SampleObject object;
    object.m_mU32ToText[1] = "stale";
    // Three pairs are read but -4 comes twice, so two entries remain and 9.0 replaces 1.5. A
    // negative map count means no pairs and is followed directly by the next record, whereas a
    // negative vector count fails.
    ASSERT_TRUE(ReadSample(Stream()
                               .Field(kTextToU8).Count(1, 1).Str("a").U8(5)
                               .Field(kI16ToFloat).Count(3, 2).I16(-4).Float(1.5f).I16(2).Float(0.0f)
                                   .I16(-4).Float(9.0f)
                               .Field(kU32ToText).Count(-1, 3)
                               .End().Bytes(),
                           object));
    EXPECT_EQ(object.m_mTextToU8, (std::map<std::string, std::uint8_t>{{"a", 5}}));
    EXPECT_EQ(object.m_mI16ToFloat, (std::map<std::int16_t, float>{{-4, 9.0f}, {2, 0.0f}}));
    EXPECT_TRUE(object.m_mU32ToText.empty()) << "a negative count leaves the emptied map";

    SampleObject twice;
    ASSERT_TRUE(ReadSample(Stream().Field(kTextToU8).Count(2, 1).Str("a").U8(5).Str("a").U8(6).Bytes(), twice));
    EXPECT_EQ(twice.m_mTextToU8, (std::map<std::string, std::uint8_t>{{"a", 6}}));
}

TEST(ObjectStream, CustomReadCanFinishOrRefuseTheObject)
{
    SampleObject done;
    // The custom result takes effect after BeginRead. Done counts as success although the field
    // bytes are left unread and EndRead does not run.
    done.m_nCustomResult = ZR_CUSTOM_READ_DONE;
    ASSERT_TRUE(ReadSample(Stream().Field(kU8).U8(3).End().Bytes(), done));
    EXPECT_EQ(done.m_nU8, 0) << "no field records are read";
    EXPECT_EQ(done.m_vEvents, (Strings{"BeginRead"}));

    SampleObject refused;
    refused.m_nCustomResult = ZR_CUSTOM_READ_FAIL;
    EXPECT_FALSE(ReadSample(Stream().End().Bytes(), refused));
    EXPECT_EQ(refused.m_vEvents, (Strings{"BeginRead"}));
}

TEST(ObjectStream, EveryFailureFailsTheWholeReadWithoutEndRead)
{
    using Body = std::function<void(ObjectStreamWriter&)>;
    struct Row {
        const char* name;
        Body body;
    };
    // Each row gives one reason to fail. The bare End after kNoFactory would be a valid empty
    // object, so the missing factory is what fails. Negative counts use width code 3, because
    // codes 1 and 2 are unsigned.
    const std::vector<Row> rows = {
        {"field id not in the table", [](ObjectStreamWriter& w) { w.Field(99).U8(0); }},
        {"string of length 0", [](ObjectStreamWriter& w) { w.Field(kText).U8(0); }},
        {"type code 17", [](ObjectStreamWriter& w) { w.Field(kUnknownCode).U8(1); }},
        {"type code 0", [](ObjectStreamWriter& w) { w.Field(kCodeZero).U8(1); }},
        {"vector element kind 9", [](ObjectStreamWriter& w) { w.Field(kBadElementKind).Count(1, 2).U8(1); }},
        {"map value kind 0", [](ObjectStreamWriter& w) { w.Field(kBadValueKind).Count(1, 1).Str("a").U8(1); }},
        {"object field without factory", [](ObjectStreamWriter& w) { w.Field(kNoFactory).End(); }},
        {"factory making nothing", [](ObjectStreamWriter& w) { w.Field(kNullFactory).End(); }},
        {"array without element maker", [](ObjectStreamWriter& w) { w.Field(kNoMaker).Count(1, 2).End(); }},
        {"maker making nothing", [](ObjectStreamWriter& w) { w.Field(kNullMaker).Count(1, 1).End(); }},
        {"negative vector count", [](ObjectStreamWriter& w) { w.Field(kTexts).Count(-1, 3); }},
        {"negative array count", [](ObjectStreamWriter& w) { w.Field(kChildren4).Count(-1, 3); }},
        {"vector count beyond the data", [](ObjectStreamWriter& w) { w.Field(kShorts).Count(3, 2).I16(1).I16(2); }},
        {"huge vector count", [](ObjectStreamWriter& w) { w.Field(kKind1).Count(65535, 2).U8(1); }},
        {"map pair cut short", [](ObjectStreamWriter& w) { w.Field(kI16ToFloat).Count(1, 2).I16(1).U16(0); }},
        {"NaN map key", [](ObjectStreamWriter& w) {
             // NaN compares false with every key, itself included, which breaks the ordering
             // std::map depends on, so such a key has to be refused. The pair is otherwise
             // complete.
             w.Field(kFloatToI8).Count(1, 1).Float(std::numeric_limits<float>::quiet_NaN()).I8(1);
         }},
        {"scalar cut short", [](ObjectStreamWriter& w) { w.Field(kU32).U16(1); }},
        {"unknown id inside an element", [](ObjectStreamWriter& w) { w.Field(kChildren1).Count(1, 1).Field(99); }},
    };
    for (const Row& row : rows) {
        ObjectStreamWriter writer = Stream();
        row.body(writer);
        SampleObject object;
        EXPECT_FALSE(ReadSample(writer.Bytes(), object)) << row.name;
        // A non-empty log shows that the header passed and the failure came from the body; it also
        // keeps back() valid on the next line.
        ASSERT_FALSE(object.m_vEvents.empty()) << row.name;
        EXPECT_NE(object.m_vEvents.back(), "EndRead") << row.name;
    }
}

TEST(ObjectStream, ArrayCountBeyondTheBytesLeftMakesNoElement)
{
    for (int widthCode : {1, 2, 3}) {
        // Each count fits its width but far exceeds the two closing bytes that follow. It has to
        // be compared with the bytes left before an element is made, so a short stream cannot
        // request two billion elements.
        const std::int64_t count = widthCode == 1 ? 200 : widthCode == 2 ? 65535 : 0x7FFFFFFF;
        SampleObject object;
        // Relies on the three array ids being consecutive and ordered by width code: code 3 gives
        // kChildren4.
        EXPECT_FALSE(ReadSample(Stream().Field(static_cast<std::uint8_t>(kChildren1 + widthCode - 1))
                                    .Count(count, widthCode).End().End().Bytes(),
                                object))
            << widthCode;
        EXPECT_TRUE(object.m_vChildren.empty()) << widthCode;
    }
}

TEST(ObjectStream, NestingIsBoundedInsteadOfExhaustingTheStack)
{
    // The root is level 1, so depth 3 writes two child records, the value 42 in the innermost
    // object and three Ends.
    const auto nested = [](int depth) {
        ObjectStreamWriter writer = Stream();
        for (int level = 1; level < depth; ++level)
            writer.Field(kChildren1).Count(1, 1);
        writer.Field(kU8).U8(42);
        for (int level = 0; level < depth; ++level)
            writer.End();
        return writer.Bytes();
    };
    SampleObject deepest;
    // kMaxDepth counts the root and is itself allowed; one more level fails.
    ASSERT_TRUE(ReadSample(nested(zR_ByteReader::kMaxDepth), deepest));
    const SampleObject* inner = &deepest;
    while (!inner->m_vChildren.empty())
        inner = inner->m_vChildren.front().get();
    EXPECT_EQ(inner->m_nU8, 42);

    SampleObject tooDeep;
    EXPECT_FALSE(ReadSample(nested(zR_ByteReader::kMaxDepth + 1), tooDeep));
}

// One stream with a record of every code; cut at every length, a read never
// goes past the end, and a cut inside a value or count always fails.
TEST(ObjectStream, TruncatedAtEveryLengthIsADefinedFailure)
{
    // An atom marks bytes that must not be split, such as an id with its value. A cut between
    // atoms may leave a valid shorter stream, since the end of the data closes open objects, so
    // such cuts are not each required to fail.
    ObjectStreamWriter writer;
    writer.BeginAtom().Header("smp").EndAtom();
    writer.BeginAtom().Field(kU8).U8(1).EndAtom();
    writer.BeginAtom().Field(kI16).I16(-2).EndAtom();
    writer.BeginAtom().Field(kU32).U32(3).EndAtom();
    writer.BeginAtom().Field(kFloat).Float(4.0f).EndAtom();
    writer.BeginAtom().Field(kText).Str("five").EndAtom();
    writer.BeginAtom().Field(kConvI16).I16(-6).EndAtom();
    writer.BeginAtom().Field(kTexts).Count(2, 3).Str("se").Str("ven").EndAtom();
    // The count announces two elements. The kU16 record and the next End make up the first, the
    // map and its End the second.
    writer.BeginAtom().Field(kChildren2).Count(2, 2).EndAtom();
    writer.BeginAtom().Field(kU16).U16(8).EndAtom();
    writer.End();
    writer.BeginAtom().Field(kTextToU8).Count(1, 1).Str("k").U8(9).EndAtom();
    writer.End();
    // The id stays outside the atom: cut right after it, the leaf is simply empty and the read can
    // still succeed. The same holds for kOwned below.
    writer.Field(kLeaf).BeginAtom().Field(1).U16(10).EndAtom();
    writer.End();
    writer.Field(kOwned).BeginAtom().Field(2).Str("eleven").EndAtom();
    writer.End();
    writer.BeginAtom().Field(kHeapText).Str("twelve").EndAtom();
    writer.BeginAtom().Field(kHeapU16).Count(2, 1).U16(13).U16(14).EndAtom();
    writer.BeginAtom().Field(kU32ToText).Count(1, 3).U32(15).Str("x").EndAtom();
    writer.End();

    SampleObject whole;
    ASSERT_TRUE(ReadSample(writer.Bytes(), whole));
    ASSERT_EQ(whole.m_vChildren.size(), 2u);
    EXPECT_EQ(whole.m_vChildren[1]->m_mTextToU8.at("k"), 9);
    EXPECT_EQ(whole.m_mU32ToText.at(15), "x");

    int failures = 0;
    for (std::size_t length = 0; length < writer.Size(); ++length) {
        // An owned copy of just the prefix, so ASan sees any read beyond it.
        std::vector<std::uint8_t> prefix(writer.Bytes().begin(),
                                         writer.Bytes().begin() + static_cast<std::ptrdiff_t>(length));
        SampleObject object;
        const bool ok = ReadSample(prefix, object);
        failures += ok ? 0 : 1;
        if (writer.CutMustFail(length)) {
            EXPECT_FALSE(ok) << "cut at " << length;
        }
    }
    EXPECT_GT(failures, 0);
    // Cut just before a closing byte, the end of the data ends every object.
    SampleObject open;
    std::vector<std::uint8_t> unclosed(writer.Bytes().begin(), writer.Bytes().end() - 1);
    EXPECT_TRUE(ReadSample(unclosed, open));
}
