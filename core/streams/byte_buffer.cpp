/*
 * Holds bytes, either owned in a vector or borrowed from the caller, and reads them forward
 * through a cursor. Each read checks its length against the bytes remaining before it copies and
 * advances.
 */
#include "core/streams/byte_buffer.h"

#include <cstring>

zR_ByteBuffer::zR_ByteBuffer()
{
    Reset(0);
}

// The capacity copies m_nSize, which works because m_nSize is declared before it in the class.
zR_ByteBuffer::zR_ByteBuffer(const std::uint8_t* data, int size)
    : m_pData(data), m_nSize(size > 0 && data ? size : 0), m_nCapacity(m_nSize), m_bBorrowed(true)
{
}

zR_ByteBuffer::~zR_ByteBuffer() = default;

void zR_ByteBuffer::Reset(int size)
{
    if (!m_bBorrowed) {
        m_vStorage.clear();
        m_vStorage.shrink_to_fit();
        if (size > 0)
            m_vStorage.resize(static_cast<std::size_t>(size), 0);
        FollowStorage();
    }
    m_nCursor = m_nStartOffset;
}

void zR_ByteBuffer::Assign(const void* data, int size)
{
    if (m_bBorrowed)
        return;
    // The old storage is released before the copy, so data must not point into this buffer.
    Reset(0);
    if (size > 0 && data) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_vStorage.assign(bytes, bytes + size);
    }
    AdoptStorage();
}

void zR_ByteBuffer::AdoptStorage()
{
    if (m_bBorrowed)
        return;
    FollowStorage();
    m_nCursor = m_nStartOffset;
}

void zR_ByteBuffer::FollowStorage()
{
    // Taken before the filler byte is added, so an empty vector gives size 0.
    m_nSize = static_cast<int>(m_vStorage.size());
    // An empty buffer still points at one readable byte, so data is never null.
    if (m_vStorage.empty())
        m_vStorage.assign(1, 0);
    m_nCapacity = static_cast<int>(m_vStorage.capacity());
    m_pData = m_vStorage.data();
}

int zR_ByteBuffer::GetRemaining() const
{
    if (m_nCursor < m_nStartOffset || m_nCursor > m_nSize)
        return 0;
    return m_nSize - m_nCursor;
}

bool zR_ByteBuffer::ReadInto(void* out, int n)
{
    if (n == 0)
        return true;
    // Comparing with the remainder avoids the overflow that cursor + n could cause.
    if (n < 0 || n > GetRemaining())
        return false;
    std::memcpy(out, m_pData + m_nCursor, static_cast<std::size_t>(n));
    m_nCursor += n;
    return true;
}

bool zR_ByteBuffer::ReadBytes(std::uint8_t** out, int n)
{
    *out = nullptr;
    if (n == 0)
        return true;
    if (n < 0 || n > GetRemaining())
        return false;
    auto* block = new std::uint8_t[static_cast<std::size_t>(n)];
    std::memcpy(block, m_pData + m_nCursor, static_cast<std::size_t>(n));
    m_nCursor += n;
    *out = block;
    return true;
}

bool zR_ByteBuffer::ReadString(std::string* out)
{
    // One length byte limits a string to 255 characters: 3, 'a', 'b', 'c' yields "abc" and moves
    // the cursor by 4.
    std::uint8_t length = 0;
    if (!ReadInto(&length, 1))
        return false;
    // The length byte stays consumed: a zero length is not rewound.
    if (length == 0)
        return false;
    if (length > GetRemaining())
        return false;
    out->assign(reinterpret_cast<const char*>(m_pData + m_nCursor), length);
    m_nCursor += length;
    return true;
}
