/*
 * Reads an open file through the C stdio calls; a stream without a file acts as if at its end and
 * refuses to seek.
 */
#include "core/files/in_file_stream.h"

#include <climits>
#include <utility>

zR_InFileStream::zR_InFileStream(zR_FilePtr file)
    : m_pFile(std::move(file))
{
}

std::uint32_t zR_InFileStream::GetSize()
{
    return 0;
}

int zR_InFileStream::GetPosition()
{
    if (!m_pFile)
        return -1;
    const off_t position = ftello(m_pFile.get());
    // A position too large for an int answers -1 rather than a wrapped number.
    if (position < 0 || position > INT_MAX)
        return -1;
    return static_cast<int>(position);
}

bool zR_InFileStream::IsEof()
{
    return !m_pFile || std::feof(m_pFile.get()) != 0;
}

bool zR_InFileStream::Seek(std::uint32_t nPosition)
{
    return m_pFile && fseeko(m_pFile.get(), static_cast<off_t>(nPosition), SEEK_SET) == 0;
}

int zR_InFileStream::Read(int nSize, void* pDestination)
{
    if (!m_pFile || nSize <= 0 || !pDestination)
        return 0;
    return static_cast<int>(std::fread(pDestination, 1, static_cast<size_t>(nSize), m_pFile.get()));
}

bool zR_InFileStream::ReadToBuffer(int nSize, std::vector<std::uint8_t>& vBytes)
{
    vBytes.resize(nSize > 0 ? static_cast<size_t>(nSize) : 0);
    const int nRead = Read(nSize, vBytes.data());
    // Cut back to what arrived: asking for 4096 bytes with 100 left gives 100 bytes and true, the
    // next call an empty vector and false.
    vBytes.resize(static_cast<size_t>(nRead));
    return nRead > 0;
}
