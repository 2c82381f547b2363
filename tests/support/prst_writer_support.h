// Writes ".prst" streams for tests from the format's own field tables, kept
// here apart from the reader's, so a wrong id or type on either side shows.
// Every scalar field record is an atom: a cut inside it must fail the read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/object_stream_writer_support.h"

namespace prst_test {

// Type codes of the stream.
enum Code : int { kU8 = 1, kU16 = 4, kFloat = 7, kString = 8, kArray = 12, kEmbedded = 15, kOwned = 16 };

// One row of a field table: the byte written ahead of the value, and the code that says how the
// value is written. The code itself is not put into the stream here; Number picks the width by it,
// while Text, Open and Array only check it.
struct FieldSpec {
    std::uint8_t id;
    int code;
};
using FieldTable = std::map<std::string, FieldSpec>;

// Built on the first call and kept for the rest of the run, so the references Spec hands out into
// it stay valid. The other tables work the same way.
inline const FieldTable& SystemFields()
{
    static const FieldTable s_table = {
        {"name", {1, kString}}, {"version", {3, kString}}, {"free", {4, kU8}},
        {"resources", {5, kOwned}}, {"emitters", {6, kArray}},
    };
    return s_table;
}

// Ids leave gaps, as from 10 to 21 and from 46 to 51. A new row needs an unused id, since nothing
// here notices a duplicate.
inline const FieldTable& EmitterFields()
{
    static const FieldTable s_table = {
        {"index", {1, kU16}}, {"pos_mode", {2, kU8}}, {"level", {3, kU8}}, {"res", {4, kU16}},
        {"frame_index", {5, kU16}}, {"lifetime", {6, kFloat}}, {"playing", {7, kU8}}, {"loop", {8, kU8}},
        {"preprocess_time", {9, kFloat}}, {"blendmode", {10, kU8}},
        {"spread_pos", {21, kFloat}}, {"spread_scope", {22, kFloat}}, {"spread_speed", {23, kFloat}},
        {"spread_acceleration", {24, kFloat}}, {"spread_scale", {25, kFloat}},
        {"spread_emitter_speed", {26, kFloat}}, {"spread_emitter_acceleration", {27, kFloat}},
        {"pos_x", {31, kEmbedded}}, {"pos_y", {32, kEmbedded}}, {"emitter_speed_x", {33, kEmbedded}},
        {"emitter_speed_y", {34, kEmbedded}}, {"emitter_acceleration_x", {35, kEmbedded}},
        {"emitter_acceleration_y", {36, kEmbedded}}, {"emitter_direction", {37, kEmbedded}},
        {"emitter_torsion", {38, kEmbedded}}, {"scope_x", {39, kEmbedded}}, {"scope_y", {40, kEmbedded}},
        {"direction", {41, kEmbedded}}, {"spread", {42, kEmbedded}}, {"part_count", {43, kEmbedded}},
        {"part_lifetime", {44, kEmbedded}}, {"torsion", {45, kEmbedded}}, {"delay", {46, kEmbedded}},
        {"speed_x", {51, kEmbedded}}, {"speed_y", {52, kEmbedded}}, {"acceleration_x", {53, kEmbedded}},
        {"acceleration_y", {54, kEmbedded}}, {"gravity", {55, kEmbedded}}, {"scale_x", {56, kEmbedded}},
        {"scale_y", {57, kEmbedded}}, {"angle", {58, kEmbedded}}, {"rotate_speed", {59, kEmbedded}},
        {"alpha", {60, kEmbedded}}, {"color_r", {61, kEmbedded}}, {"color_g", {62, kEmbedded}},
        {"color_b", {63, kEmbedded}}, {"links", {71, kArray}}, {"mask", {72, kEmbedded}},
    };
    return s_table;
}

inline const FieldTable& CurveFields()
{
    static const FieldTable s_table = {{"delta", {1, kFloat}}, {"loop", {2, kU8}}, {"points", {3, kArray}}};
    return s_table;
}

// Ids are local to the kind of object: 1 is "t" here but "target" in LinkFields, so the table
// passed to Number must match the object that is open. Nothing checks that it does.
inline const FieldTable& PointFields()
{
    static const FieldTable s_table = {
        {"t", {1, kFloat}}, {"v", {2, kFloat}}, {"forward", {3, kOwned}}, {"backward", {4, kOwned}}};
    return s_table;
}

inline const FieldTable& MarkerFields()
{
    static const FieldTable s_table = {{"t", {1, kFloat}}, {"v", {2, kFloat}}};
    return s_table;
}

inline const FieldTable& LinkFields()
{
    static const FieldTable s_table = {{"target", {1, kU16}}, {"fraction", {2, kFloat}}, {"start_time", {3, kFloat}},
                                       {"period_time", {4, kFloat}}, {"startup_mode", {5, kU8}}};
    return s_table;
}

inline const FieldTable& MaskFields()
{
    static const FieldTable s_table = {{"res", {1, kU16}}, {"frame_index", {2, kU16}}, {"angle", {3, kFloat}},
                                       {"scale_x", {4, kFloat}}, {"scale_y", {5, kFloat}},
                                       {"blendmode", {6, kU8}}};
    return s_table;
}

// Field records of the object currently open; Open and Close nest.
class PrstWriter {
public:
    // The file header and the system object's start.
    explicit PrstWriter(const std::string& sType = "rnd") { m_writer.Header(sType); }

    // The value must fit the field once its fraction is dropped: 0 to 255 for one byte, 0 to 65535
    // for two. Number(EmitterFields(), "level", 3) writes the id 3, then the byte 3. A field of
    // another type fails the test and leaves an id without a value.
    PrstWriter& Number(const FieldTable& table, const std::string& sField, double fValue)
    {
        const FieldSpec& spec = Spec(table, sField);
        // The atom starts before the id, so a cut between the id and its value counts as inside it
        // too.
        m_writer.BeginAtom().Field(spec.id);
        if (spec.code == kU8)
            m_writer.U8(static_cast<std::uint8_t>(fValue));
        else if (spec.code == kU16)
            m_writer.U16(static_cast<std::uint16_t>(fValue));
        else if (spec.code == kFloat)
            m_writer.Float(static_cast<float>(fValue));
        else
            ADD_FAILURE() << sField << " is not a number field";
        m_writer.EndAtom();
        return *this;
    }
    PrstWriter& Text(const FieldTable& table, const std::string& sField, const std::string& sValue)
    {
        const FieldSpec& spec = Spec(table, sField);
        EXPECT_EQ(spec.code, kString) << sField;
        m_writer.BeginAtom().Field(spec.id).Str(sValue).EndAtom();
        return *this;
    }
    // An embedded or owned object: its fields follow, then Close.
    PrstWriter& Open(const FieldTable& table, const std::string& sField)
    {
        const FieldSpec& spec = Spec(table, sField);
        EXPECT_TRUE(spec.code == kEmbedded || spec.code == kOwned) << sField;
        // No atom here: the object goes on over the records that follow, whose scalars bring atoms
        // of their own, and ends at Close.
        m_writer.Field(spec.id);
        return *this;
    }
    // An array of n objects: each element is written as fields and Close.
    PrstWriter& Array(const FieldTable& table, const std::string& sField, int nCount)
    {
        const FieldSpec& spec = Spec(table, sField);
        EXPECT_EQ(spec.code, kArray) << sField;
        // The count is one byte, unlike the two of Resources. It is not compared with what
        // follows, so a well-formed stream needs exactly nCount elements, each with its Close.
        m_writer.BeginAtom().Field(spec.id).Count(nCount, 1).EndAtom();
        return *this;
    }
    PrstWriter& Close()
    {
        m_writer.End();
        return *this;
    }
    // The resource group: entries of id and path (a two-byte count).
    PrstWriter& Resources(const std::vector<std::pair<int, std::string>>& vEntries)
    {
        Open(SystemFields(), "resources");
        // These ids come from no table: 1 is the entry array within the group, then 1 and 2 are
        // the id and the path within each entry.
        m_writer.BeginAtom().Field(1).Count(static_cast<std::int64_t>(vEntries.size()), 2).EndAtom();
        for (const auto& entry : vEntries) {
            m_writer.BeginAtom().Field(1).U16(static_cast<std::uint16_t>(entry.first)).EndAtom();
            m_writer.BeginAtom().Field(2).Str(entry.second).EndAtom();
            m_writer.End();
        }
        return Close();
    }
    // A curve of (t, v) keys without markers.
    PrstWriter& Curve(const std::string& sField, const std::vector<std::pair<float, float>>& vKeys,
                      float fDelta = 0.0f, bool bLoop = false)
    {
        // Keys (0, 1) and (2, 5) give delta, loop, a count of 2, then t 0, v 1, Close, t 2, v 5,
        // Close, and last the Close of the curve itself. Without keys the count is 0 and no
        // element follows.
        Open(EmitterFields(), sField);
        Number(CurveFields(), "delta", fDelta).Number(CurveFields(), "loop", bLoop ? 1 : 0);
        Array(CurveFields(), "points", static_cast<int>(vKeys.size()));
        for (const auto& key : vKeys)
            Number(PointFields(), "t", key.first).Number(PointFields(), "v", key.second).Close();
        return Close();
    }
    PrstWriter& Raw(std::uint8_t byte)
    {
        m_writer.U8(byte);
        return *this;
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_writer.Bytes(); }
    bool CutMustFail(std::size_t nLength) const { return m_writer.CutMustFail(nLength); }

private:
    static const FieldSpec& Spec(const FieldTable& table, const std::string& sField)
    {
        // Returned for an unknown name after the failure is recorded, so that writing can go on.
        // Code 0 matches no type, which makes the calling method report a failure as well.
        static const FieldSpec s_none{0, 0};
        const auto it = table.find(sField);
        if (it == table.end()) {
            ADD_FAILURE() << "no field " << sField;
            return s_none;
        }
        return it->second;
    }

    ObjectStreamWriter m_writer;
};

} // namespace prst_test
