// Writes object-stream bytes for tests: little-endian scalars, length-prefixed
// strings, counts, field records and the typed-file header. It also records
// the "atoms" (pieces such as a scalar field record, whose every inner cut
// must make a read fail) so tests can cut the stream at every length.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

class ObjectStreamWriter {
public:
    ObjectStreamWriter& U8(std::uint8_t value)
    {
        m_vBytes.push_back(value);
        return *this;
    }
    ObjectStreamWriter& U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value & 0xFF));
        return U8(static_cast<std::uint8_t>(value >> 8));
    }
    ObjectStreamWriter& U32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            U8(static_cast<std::uint8_t>((value >> shift) & 0xFF));
        return *this;
    }
    ObjectStreamWriter& I8(std::int8_t value) { return U8(static_cast<std::uint8_t>(value)); }
    ObjectStreamWriter& I16(std::int16_t value) { return U16(static_cast<std::uint16_t>(value)); }
    ObjectStreamWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    ObjectStreamWriter& Float(float value)
    {
        std::uint32_t raw = 0;
        std::memcpy(&raw, &value, 4);
        return U32(raw);
    }
    // A length byte and the text; the text is cut to 255 bytes. An empty
    // text writes the (invalid) length 0.
    ObjectStreamWriter& Str(const std::string& text)
    {
        const std::size_t length = text.size() > 255 ? 255 : text.size();
        U8(static_cast<std::uint8_t>(length));
        m_vBytes.insert(m_vBytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
        return *this;
    }
    // widthCode 1, 2 or 3: a 1-byte, 2-byte or 4-byte count.
    ObjectStreamWriter& Count(std::int64_t count, int widthCode)
    {
        if (widthCode == 1)
            return U8(static_cast<std::uint8_t>(count));
        if (widthCode == 2)
            return U16(static_cast<std::uint16_t>(count));
        return U32(static_cast<std::uint32_t>(count));
    }
    ObjectStreamWriter& Raw(const std::vector<std::uint8_t>& bytes)
    {
        m_vBytes.insert(m_vBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // Header flag 1, presence byte 1 and the type name.
    ObjectStreamWriter& Header(const std::string& type)
    {
        return U8(1).U8(1).Str(type);
    }
    ObjectStreamWriter& Field(std::uint8_t id) { return U8(id); }
    // The 0 id that closes an object.
    ObjectStreamWriter& End() { return U8(0); }

    // Everything written between the two calls is one atom.
    ObjectStreamWriter& BeginAtom()
    {
        m_nAtomStart = m_vBytes.size();
        return *this;
    }
    ObjectStreamWriter& EndAtom()
    {
        for (std::size_t cut = m_nAtomStart + 1; cut < m_vBytes.size(); ++cut)
            m_sFailingCuts.insert(cut);
        return *this;
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_vBytes; }
    std::size_t Size() const { return m_vBytes.size(); }
    // Prefix lengths that end inside an atom.
    bool CutMustFail(std::size_t length) const { return m_sFailingCuts.count(length) != 0; }

private:
    std::vector<std::uint8_t> m_vBytes;
    std::set<std::size_t> m_sFailingCuts;
    std::size_t m_nAtomStart = 0;
};
