// The bytes of an object stream with a forward read cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class zR_ByteBuffer {
public:
    zR_ByteBuffer();
    // Borrows the caller's bytes; they must outlive the buffer.
    zR_ByteBuffer(const std::uint8_t* data, int size);
    virtual ~zR_ByteBuffer();
    zR_ByteBuffer(const zR_ByteBuffer&) = delete;
    zR_ByteBuffer& operator=(const zR_ByteBuffer&) = delete;

    // Unless borrowed: size bytes of zeros (none for 0 or less). The cursor
    // goes back to the start offset in every case.
    void Reset(int size);
    // Copies the bytes into the owned storage (a borrowed buffer stays as it is).
    void Assign(const void* data, int size);

    // For loaders that fill the storage themselves: after the storage vector
    // was filled, this makes size, capacity, data and cursor follow it.
    std::vector<std::uint8_t>& GetStorage() { return m_vStorage; }
    void AdoptStorage();

    // n bytes into a new heap block (delete[] by the caller); n = 0 gives a
    // null block and succeeds.
    bool ReadBytes(std::uint8_t** out, int n);
    // n bytes into the caller's memory; fails without moving when short.
    bool ReadInto(void* out, int n);
    bool ReadString(std::string* out);

    const std::uint8_t* GetData() const { return m_pData; }
    int GetSize() const { return m_nSize; }
    int GetCursor() const { return m_nCursor; }
    int GetStartOffset() const { return m_nStartOffset; }
    int GetCapacity() const { return m_nCapacity; }
    bool IsBorrowed() const { return m_bBorrowed; }
    // Bytes between the cursor and the end; 0 when the cursor is outside.
    int GetRemaining() const;

private:
    void FollowStorage();

    std::vector<std::uint8_t> m_vStorage;
    const std::uint8_t* m_pData = nullptr;
    int m_nSize = 0;
    int m_nStartOffset = 0;
    int m_nCursor = 0;
    int m_nCapacity = 0;
    bool m_bBorrowed = false;
};
