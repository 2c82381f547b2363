// One field of a serialisable class's field table: how the value of a field id
// is encoded in an object stream and where it goes in the object.
#pragma once

#include <cstdint>
#include <map>

class zR_ByteReader;
class zR_SerializableObject;

// Turns the number read (as a float) into the float stored in the member.
using zR_FieldConverter = float (*)(zR_SerializableObject* object, float* value);
// Makes the object of a code-16 field; the reader owns it until it is stored.
using zR_FieldFactory = zR_SerializableObject* (*)(zR_ByteReader* reader, zR_SerializableObject* owner);
// Makes one element of a code 12 to 14 array, appends it to the owner's own
// list and returns it.
using zR_FieldElementMaker = zR_SerializableObject* (*)(zR_SerializableObject* owner);

// The member written for each code, at the offset counted from the object's
// zR_SerializableObject part (kinds 1..8 are uint8_t, int8_t, int16_t,
// uint16_t, int32_t, uint32_t, float, std::string):
//   1..7   the scalar of that width, or a float with a converter
//   8      std::string
//   9..11  std::vector<kind>
//   12..14 nothing: the element maker keeps the elements
//   15     the zR_SerializableObject part of an embedded object
//   16     zR_SerializableObject*, owned by the object
//   21     std::string*, owned by the object, null until read
//   22..24 std::vector<kind>*, owned by the object, null until read
//   31..33 std::map<key kind, value kind>
struct zR_FieldDesc {
    zR_FieldDesc() = default;
    zR_FieldDesc(int type, int elementKind, int valueKind, int offset)
        : m_nType(type), m_nElementKind(elementKind), m_nValueKind(valueKind), m_nOffset(offset)
    {
    }

    int m_nType = 0;
    int m_nElementKind = 0;
    int m_nValueKind = 0;
    int m_nOffset = 0;
    zR_FieldConverter m_pConverter = nullptr;
    zR_FieldFactory m_pFactory = nullptr;
    zR_FieldElementMaker m_pElementMaker = nullptr;
};

using zR_FieldTable = std::map<std::uint8_t, zR_FieldDesc>;
