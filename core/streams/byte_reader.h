// Reads the header, scalars, counts and whole objects of an object stream.
// Nothing here logs: every failure is a false that the caller reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/streams/byte_buffer.h"
#include "core/streams/field_desc.h"

class zR_SerializableObject;

class zR_ByteReader {
public:
    // Borrows the buffer and takes its next byte as the header flag.
    explicit zR_ByteReader(zR_ByteBuffer* buffer);
    // Owns the buffer.
    explicit zR_ByteReader(std::unique_ptr<zR_ByteBuffer> buffer);
    virtual ~zR_ByteReader();
    zR_ByteReader(const zR_ByteReader&) = delete;
    zR_ByteReader& operator=(const zR_ByteReader&) = delete;

    // Little-endian; false, with nothing read, when fewer bytes are left.
    bool ReadU8(std::uint8_t* out);
    bool ReadU16(std::uint16_t* out);
    bool ReadU32(std::uint32_t* out);
    bool ReadFloat(float* out);
    bool ReadString(std::string* out);
    // Width code 1, 2 or 3: a 1-byte, unsigned 2-byte or signed 4-byte count.
    bool ReadCount(int* out, int widthCode);

    bool ReadHeaderString(std::string* out);
    bool ReadObject(zR_SerializableObject* object);
    bool ReadField(const zR_FieldDesc& desc, std::uint8_t id, zR_SerializableObject* object);

    std::int8_t GetHeaderFlag() const { return m_nHeaderFlag; }
    zR_ByteBuffer* GetBuffer() { return m_pBuffer; }

    // Objects nest no deeper than this; a deeper stream fails rather than
    // exhausting the stack.
    static constexpr int kMaxDepth = 256;
    // Whether a read failed at that limit, for the caller who names the file.
    bool WasTooDeep() const { return m_bTooDeep; }

private:
    void ReadHeaderFlag();
    std::uint8_t ReadFieldId();

    std::int8_t m_nHeaderFlag = 0;
    zR_ByteBuffer* m_pBuffer = nullptr;
    bool m_bBorrowed = true;
    int m_nDepth = 0;
    bool m_bTooDeep = false;
};
