/*
 * Decodes an object stream into live objects, driven by field tables. ReadObject offers the object
 * its own CustomRead first, then reads records of a one-byte id and a value until id 0, handing
 * each record to ReadField. ReadField switches on the descriptor's type code and writes to the
 * member at its offset, calling ReadObject again for nested objects. Every read advances the one
 * shared buffer, so order matters and a failure is not rewound: members read before it keep their
 * new values. The constructors consume the header flag, so ReadHeaderString, if used, must come
 * before the first object.
 */
#include "core/streams/byte_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "core/streams/serializable_object.h"

namespace {

template <class T>
struct KindTag {
    using Type = T;
};

// Calls f with the element type of a vector kind, or of a map's key or value
// kind; any kind outside 1..8 fails.
template <class F>
bool WithKind(int kind, F&& f)
{
    switch (kind) {
    case 1: return f(KindTag<std::uint8_t>{});
    case 2: return f(KindTag<std::int8_t>{});
    case 3: return f(KindTag<std::int16_t>{});
    case 4: return f(KindTag<std::uint16_t>{});
    case 5: return f(KindTag<std::int32_t>{});
    case 6: return f(KindTag<std::uint32_t>{});
    case 7: return f(KindTag<float>{});
    case 8: return f(KindTag<std::string>{});
    default: return false;
    }
}

// The fewest bytes one element is taken to need in the stream: 2 for a string, otherwise the size
// of the type. ReadElements divides by it, so it must not be 0.
template <class T>
constexpr int MinEncodedSize()
{
    if constexpr (std::is_same_v<T, std::string>)
        return 2;
    else
        return static_cast<int>(sizeof(T));
}

// Integers are read unsigned and their bits copied into T, so the byte 0xFF becomes 255 for
// uint8_t and -1 for int8_t.
template <class T>
bool ReadValue(zR_ByteReader& reader, T* out)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return reader.ReadString(out);
    } else if constexpr (std::is_same_v<T, float>) {
        return reader.ReadFloat(out);
    } else if constexpr (sizeof(T) == 1) {
        std::uint8_t raw = 0;
        if (!reader.ReadU8(&raw))
            return false;
        std::memcpy(out, &raw, 1);
        return true;
    } else if constexpr (sizeof(T) == 2) {
        std::uint16_t raw = 0;
        if (!reader.ReadU16(&raw))
            return false;
        std::memcpy(out, &raw, 2);
        return true;
    } else {
        static_assert(sizeof(T) == 4);
        std::uint32_t raw = 0;
        if (!reader.ReadU32(&raw))
            return false;
        std::memcpy(out, &raw, 4);
        return true;
    }
}

// Appends count elements. Room is reserved only for what the bytes left can
// encode, so a huge count fails when the data runs out, not in the allocator.
template <class T>
bool ReadElements(zR_ByteReader& reader, std::vector<T>& out, int widthCode)
{
    int count = 0;
    if (!reader.ReadCount(&count, widthCode) || count < 0)
        return false;
    // With 40 bytes left and 4-byte elements the room is 10, so a count of 1000000 reserves 10
    // more places and the loop fails at the eleventh element.
    const int room = reader.GetBuffer()->GetRemaining() / MinEncodedSize<T>();
    out.reserve(out.size() + static_cast<std::size_t>(std::min(count, room)));
    for (int i = 0; i < count; ++i) {
        T value{};
        if (!ReadValue(reader, &value))
            return false;
        out.push_back(std::move(value));
    }
    return true;
}

template <class K, class V>
bool ReadMap(zR_ByteReader& reader, std::map<K, V>& out, int widthCode)
{
    // Entries from before this read go first, so a repeated field replaces the map instead of
    // merging into it.
    out.clear();
    int count = 0;
    if (!reader.ReadCount(&count, widthCode))
        return false;
    for (int i = 0; i < count; ++i) {
        K key{};
        V value{};
        if (!ReadValue(reader, &key) || !ReadValue(reader, &value))
            return false;
        // A NaN key would break the map's ordering.
        if constexpr (std::is_same_v<K, float>) {
            if (std::isnan(key))
                return false;
        }
        // When a key occurs twice in the stream, the later value wins.
        out.insert_or_assign(std::move(key), std::move(value));
    }
    return true;
}

// A member pointer that is null until read: what this read allocated is
// freed again when the read fails.
template <class T, class Read>
bool ReadHeapMember(T*& slot, Read read)
{
    // Remembered before the allocation, because afterwards the slot no longer tells whether the
    // object was there already. One that was is kept on failure, with whatever was read into it.
    const bool allocated = slot == nullptr;
    if (allocated)
        slot = new T();
    if (read(*slot))
        return true;
    if (allocated) {
        delete slot;
        slot = nullptr;
    }
    return false;
}

int ScalarWidth(int type)
{
    // Indexed by type code, so type must be 1 to 7, as the case labels in ReadField ensure. Entry
    // 0 only fills the place of a code that is not a scalar.
    static const int kWidths[] = {0, 1, 1, 2, 2, 4, 4, 4};
    return kWidths[type];
}

// The raw scalar as the converter sees it: unsigned codes 1, 4, 6, signed
// codes 2, 3, 5, the float itself for 7.
float ScalarAsFloat(int type, std::uint32_t raw)
{
    switch (type) {
    case 1: return static_cast<float>(static_cast<std::uint8_t>(raw));
    // raw arrives zero-extended, so the sign appears only after narrowing: 0xFE is -2 here but 254
    // for code 1.
    case 2: {
        std::int8_t value;
        const auto byte = static_cast<std::uint8_t>(raw);
        std::memcpy(&value, &byte, 1);
        return static_cast<float>(value);
    }
    case 3: {
        std::int16_t value;
        const auto word = static_cast<std::uint16_t>(raw);
        std::memcpy(&value, &word, 2);
        return static_cast<float>(value);
    }
    case 4: return static_cast<float>(static_cast<std::uint16_t>(raw));
    // A float holds integers exactly only up to 16777216, so larger 32-bit values may be rounded
    // before the converter sees them.
    case 5: {
        std::int32_t value;
        std::memcpy(&value, &raw, 4);
        return static_cast<float>(value);
    }
    case 6: return static_cast<float>(raw);
    default: {
        float value;
        std::memcpy(&value, &raw, 4);
        return value;
    }
    }
}

// Container codes come in groups of three that differ only in the width of the count. Code 13 in
// the group starting at 12 gives 2, a 16-bit count.
int CountWidthCode(int type, int first)
{
    return type - first + 1;
}

// Counts one nesting level for as long as it lives. The destructor lowers the count on each return
// path of ReadObject, failures included, so siblings do not add up.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_nDepth(depth) { ++m_nDepth; }
    ~DepthGuard() { --m_nDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_nDepth;
};

} // namespace

zR_ByteReader::zR_ByteReader(zR_ByteBuffer* buffer) : m_pBuffer(buffer), m_bBorrowed(true)
{
    ReadHeaderFlag();
}

// release() gives up the smart pointer's ownership; from here m_bBorrowed being false is what
// makes the destructor delete the buffer.
zR_ByteReader::zR_ByteReader(std::unique_ptr<zR_ByteBuffer> buffer)
    : m_pBuffer(buffer.release()), m_bBorrowed(false)
{
    ReadHeaderFlag();
}

zR_ByteReader::~zR_ByteReader()
{
    if (!m_bBorrowed)
        delete m_pBuffer;
}

// With a null or empty buffer the flag stays 0, and ReadHeaderString then returns false without
// consuming anything.
void zR_ByteReader::ReadHeaderFlag()
{
    std::uint8_t flag = 0;
    if (ReadU8(&flag))
        std::memcpy(&m_nHeaderFlag, &flag, 1);
}

bool zR_ByteReader::ReadU8(std::uint8_t* out)
{
    return m_pBuffer && m_pBuffer->ReadInto(out, 1);
}

bool zR_ByteReader::ReadU16(std::uint16_t* out)
{
    // The low byte comes first: 0x34 0x12 gives 0x1234. Assembling by shifts makes the result
    // independent of the host's byte order.
    std::uint8_t bytes[2];
    if (!m_pBuffer || !m_pBuffer->ReadInto(bytes, 2))
        return false;
    *out = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool zR_ByteReader::ReadU32(std::uint32_t* out)
{
    std::uint8_t bytes[4];
    if (!m_pBuffer || !m_pBuffer->ReadInto(bytes, 4))
        return false;
    *out = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

bool zR_ByteReader::ReadFloat(float* out)
{
    std::uint32_t raw = 0;
    if (!ReadU32(&raw))
        return false;
    std::memcpy(out, &raw, 4);
    return true;
}

bool zR_ByteReader::ReadString(std::string* out)
{
    return m_pBuffer && m_pBuffer->ReadString(out);
}

bool zR_ByteReader::ReadCount(int* out, int widthCode)
{
    switch (widthCode) {
    case 1: {
        std::uint8_t count = 0;
        if (!ReadU8(&count))
            return false;
        *out = count;
        return true;
    }
    case 2: {
        std::uint16_t count = 0;
        if (!ReadU16(&count))
            return false;
        *out = count;
        return true;
    }
    case 3: {
        std::uint32_t raw = 0;
        if (!ReadU32(&raw))
            return false;
        // The 4-byte count is signed, so 0xFFFFFFFF arrives as -1, which the vector and object
        // array readers reject.
        std::int32_t count;
        std::memcpy(&count, &raw, 4);
        *out = count;
        return true;
    }
    default: return false;
    }
}

// False can mean that the stream has no such string as well as that reading failed. The presence
// byte is consumed only when the header flag is not 0.
bool zR_ByteReader::ReadHeaderString(std::string* out)
{
    if (m_nHeaderFlag == 0)
        return false;
    std::uint8_t present = 0;
    if (!ReadU8(&present) || present == 0)
        return false;
    return ReadString(out);
}

// Id 0 closes an object and so cannot name a field. Running out of data gives 0 too, which
// ReadObject also takes as the end.
std::uint8_t zR_ByteReader::ReadFieldId()
{
    std::uint8_t id = 0;
    return ReadU8(&id) ? id : 0;
}

bool zR_ByteReader::ReadObject(zR_SerializableObject* object)
{
    if (!object)
        return false;
    if (m_nDepth >= kMaxDepth) {
        m_bTooDeep = true;
        return false;
    }
    DepthGuard guard(m_nDepth);

    // Runs before CustomRead, so a class that reads its own data gets this call as well.
    object->BeginRead();
    const int custom = object->CustomRead(this);
    if (custom == ZR_CUSTOM_READ_FAIL)
        return false;
    if (custom == ZR_CUSTOM_READ_DONE)
        return true;

    std::uint8_t id = ReadFieldId();
    // An object without records ends before a table is looked up, so a class with no fields can
    // still be read.
    if (id == 0) {
        object->EndRead();
        return true;
    }

    zR_FieldTable collected;
    const zR_FieldTable* table = nullptr;
    // The static table is shared by the class and only borrowed here; the collected one is built
    // for this call and dies with it.
    if (object->UsesStaticFields()) {
        table = object->GetFields(nullptr, false);
    } else {
        object->CollectFields(collected, false);
        table = &collected;
    }

    while (id != 0) {
        if (!table)
            return false;
        // A record carries no length of its own, so an unknown id cannot be skipped and fails the
        // whole object.
        const auto it = table->find(id);
        if (it == table->end())
            return false;
        // A copy: constructors of nested objects register their tables again.
        const zR_FieldDesc desc = it->second;
        if (!ReadField(desc, id, object))
            return false;
        id = ReadFieldId();
    }
    object->EndRead();
    return true;
}

bool zR_ByteReader::ReadField(const zR_FieldDesc& desc, std::uint8_t id, zR_SerializableObject* object)
{
    if (!object || !m_pBuffer)
        return false;
    // The offset counts from the zR_SerializableObject part, the same base MemberOffset uses, and
    // not from the start of the derived class.
    char* member = reinterpret_cast<char*>(object) + desc.m_nOffset;
    const int type = desc.m_nType;

    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
        const int width = ScalarWidth(type);
        std::uint32_t raw = 0;
        bool read = false;
        if (width == 1) {
            std::uint8_t byte = 0;
            read = ReadU8(&byte);
            raw = byte;
        } else if (width == 2) {
            std::uint16_t word = 0;
            read = ReadU16(&word);
            raw = word;
        } else {
            read = ReadU32(&raw);
        }
        if (!read)
            return false;
        // Without a converter exactly the encoded width is written, so a 1-byte field leaves the
        // members next to it alone.
        if (!desc.m_pConverter) {
            if (width == 1) {
                const auto byte = static_cast<std::uint8_t>(raw);
                std::memcpy(member, &byte, 1);
            } else if (width == 2) {
                const auto word = static_cast<std::uint16_t>(raw);
                std::memcpy(member, &word, 2);
            } else {
                std::memcpy(member, &raw, 4);
            }
            return true;
        }
        // A converter's result is stored as a 4-byte float whatever the encoded width. A code 1
        // field with a converter therefore needs a float member, not a uint8_t.
        float value = ScalarAsFloat(type, raw);
        const float converted = desc.m_pConverter(object, &value);
        std::memcpy(member, &converted, 4);
        return true;
    }
    case 8:
        return ReadString(reinterpret_cast<std::string*>(member));
    case 9: case 10: case 11:
        // The cast is unchecked: the element kind in the descriptor must match the member's
        // declared vector type exactly.
        return WithKind(desc.m_nElementKind, [&](auto tag) {
            using T = typename decltype(tag)::Type;
            auto& vec = *reinterpret_cast<std::vector<T>*>(member);
            vec.clear();
            return ReadElements(*this, vec, CountWidthCode(type, 9));
        });
    case 12: case 13: case 14: {
        int count = 0;
        if (!ReadCount(&count, CountWidthCode(type, 12)) || count < 0)
            return false;
        // Every element takes at least its closing byte.
        if (count > m_pBuffer->GetRemaining())
            return false;
        for (int i = 0; i < count; ++i) {
            if (!desc.m_pElementMaker)
                return false;
            // The maker has already put the element in the owner's list, so a failed read deletes
            // nothing here; the owner keeps the partly read element.
            zR_SerializableObject* element = desc.m_pElementMaker(object);
            if (!element)
                return false;
            object->BeginReadItem(id, element);
            if (!ReadObject(element))
                return false;
            object->EndReadItem(id, element);
        }
        return true;
    }
    case 15: {
        // The child is part of the object itself, so nothing is allocated or freed.
        auto* child = reinterpret_cast<zR_SerializableObject*>(member);
        object->BeginReadChild(id, child);
        if (!ReadObject(child))
            return false;
        object->EndReadChild(id, child);
        return true;
    }
    case 16: {
        if (!desc.m_pFactory)
            return false;
        // The child stays outside the member until it has been read completely. On failure it is
        // deleted and the member keeps its previous object.
        zR_SerializableObject* child = desc.m_pFactory(this, object);
        if (!child)
            return false;
        object->BeginReadChild(id, child);
        if (!ReadObject(child)) {
            delete child;
            return false;
        }
        object->EndReadChild(id, child);
        auto*& slot = *reinterpret_cast<zR_SerializableObject**>(member);
        // The member owns its object; a repeated field replaces it.
        delete slot;
        slot = child;
        return true;
    }
    case 21:
        return ReadHeapMember(*reinterpret_cast<std::string**>(member),
                              [&](std::string& text) { return ReadString(&text); });
    case 22: case 23: case 24:
        return WithKind(desc.m_nElementKind, [&](auto tag) {
            using T = typename decltype(tag)::Type;
            return ReadHeapMember(*reinterpret_cast<std::vector<T>**>(member), [&](std::vector<T>& vec) {
                return ReadElements(*this, vec, CountWidthCode(type, 22));
            });
        });
    case 31: case 32: case 33:
        // Two nested dispatches turn the key kind and the value kind into types. Both must match
        // the declared map, since the member is cast without a check.
        return WithKind(desc.m_nElementKind, [&](auto keyTag) {
            using K = typename decltype(keyTag)::Type;
            return WithKind(desc.m_nValueKind, [&](auto valueTag) {
                using V = typename decltype(valueTag)::Type;
                auto& map = *reinterpret_cast<std::map<K, V>*>(member);
                return ReadMap(*this, map, CountWidthCode(type, 31));
            });
        });
    default:
        return false;
    }
}
