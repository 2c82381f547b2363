/*
 * Serves whole entries of a zip archive from memory. The constructor gets the archive file from
 * one of the other providers, hands it to minizip through the callbacks below and lists the
 * central directory into a map from folded name to position. ReadFile looks a name up there, jumps
 * to the entry and lets ReadCurrentEntry fetch the raw bytes; decryption, inflating and the CRC
 * check are done here and not by minizip. The archive handle has one current entry, which listing
 * and reading both move.
 */
#include "core/files/data_provider_archive.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>

#include "build_settings.h"
#include "core/files/logical_path.h"
#include "core/files/zip_crypto.h"
#include "core/log.h"

namespace {

constexpr unsigned long kFlagEncrypted = 0x1u;
constexpr unsigned long kFlagStrongEncryption = 0x40u;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflated = 8;
constexpr size_t kChunk = 64 * 1024;

// Archive names and requested names both pass through here, so they meet in one spelling. Only A
// to Z are lowered; other bytes, such as those of UTF-8 letters, must match exactly.
std::string FoldName(std::string_view name)
{
    std::string folded = zR_LogicalPath::Normalize(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// minizip reaches the archive through these: the file is opened by a provider
// before unzOpen2_64, and the open callback hands it over.
voidpf ZCALLBACK OpenPending(voidpf opaque, const void*, int)
{
    std::FILE** ppPending = static_cast<std::FILE**>(opaque);
    // Emptying the slot tells the constructor that minizip has taken the file; otherwise it would
    // be closed twice.
    std::FILE* pFile = *ppPending;
    *ppPending = nullptr;
    return pFile;
}

uLong ZCALLBACK ReadFileData(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

uLong ZCALLBACK WriteNothing(voidpf, voidpf, const void*, uLong)
{
    // The archive is only read, so a write reports zero bytes done.
    return 0;
}

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream)
{
    const off_t position = ftello(static_cast<std::FILE*>(stream));
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long ZCALLBACK SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        whence = SEEK_CUR;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        whence = SEEK_END;
    return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK CloseFile(voidpf, voidpf stream)
{
    return std::fclose(static_cast<std::FILE*>(stream));
}

int ZCALLBACK FileError(voidpf, voidpf stream)
{
    return std::ferror(static_cast<std::FILE*>(stream));
}

// Raw deflate into at most nExpected bytes; more output than declared is damage.
bool Inflate(const std::vector<std::uint8_t>& vInput, size_t nOffset, unsigned long long nExpected,
             std::vector<std::uint8_t>& vOutput)
{
    z_stream stream{};
    // Negative window bits select raw deflate: zip entries carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(vInput.data() + nOffset);
    stream.avail_in = static_cast<uInt>(vInput.size() - nOffset);
    std::vector<std::uint8_t> vChunk(kChunk);
    int result = Z_OK;
    // inflate gives Z_OK only while it makes progress. Input that ends too early leads to
    // Z_BUF_ERROR, so a truncated entry leaves the loop and counts as failed.
    while (result == Z_OK) {
        stream.next_out = vChunk.data();
        stream.avail_out = static_cast<uInt>(vChunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = vChunk.size() - stream.avail_out;
        // Tested before the chunk is appended, so the output never grows past the declared size.
        // With 100000 declared, a first chunk of 65536 is kept, and a second of 40000 would make
        // 105536 and is refused.
        if (vOutput.size() + produced > nExpected) {
            result = Z_DATA_ERROR;
            break;
        }
        vOutput.insert(vOutput.end(), vChunk.begin(), vChunk.begin() + static_cast<std::ptrdiff_t>(produced));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

} // namespace

// The build gives the entry limit in megabytes; the shift by 20 turns 64, for instance, into
// 67108864 bytes.
zR_DataProviderArchive::zR_DataProviderArchive(const std::string& name, const std::string& password,
                                               const std::vector<zR_DataProviderPtr>& vReaders)
    : m_sPassword(password), m_nMaxEntrySize(static_cast<unsigned long long>(ZEROVA_ARCHIVE_MAX_ENTRY_MB) << 20)
{
    const std::string archivePath = zR_LogicalPath::Normalize(name) + ".pck";
    zR_FilePtr file;
    for (auto it = vReaders.rbegin(); it != vReaders.rend() && !file; ++it)
        file = (*it)->OpenFile(archivePath);
    if (!file)
        return;

    // From here the file is a bare pointer: minizip closes it through CloseFile once OpenPending
    // has run, and the constructor does so if it never ran.
    std::FILE* pPending = file.release();
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenPending;
    functions.zread_file = ReadFileData;
    functions.zwrite_file = WriteNothing;
    functions.ztell64_file = TellFile;
    functions.zseek64_file = SeekFile;
    functions.zclose_file = CloseFile;
    functions.zerror_file = FileError;
    // The address of a local is enough, since only OpenPending uses the opaque pointer and it runs
    // inside unzOpen2_64.
    functions.opaque = &pPending;
    m_pArchive = unzOpen2_64(archivePath.c_str(), &functions);
    // minizip has closed the file itself when the open failed after taking it.
    if (pPending)
        std::fclose(pPending);
    if (m_pArchive)
        ListEntries();
}

zR_DataProviderArchive::~zR_DataProviderArchive()
{
    if (m_pArchive)
        unzClose(m_pArchive);
}

void zR_DataProviderArchive::ListEntries()
{
    unz_global_info64 global{};
    // A failure here or in the loop ends the listing quietly; entries listed up to then stay
    // available.
    if (unzGetGlobalInfo64(m_pArchive, &global) != UNZ_OK)
        return;
    int result = unzGoToFirstFile(m_pArchive);
    for (ZPOS64_T i = 0; i < global.number_entry && result == UNZ_OK; ++i) {
        unz_file_info64 info{};
        // Asked twice: the first call has no name buffer and gives the length, the second fills a
        // string of that size.
        if (unzGetCurrentFileInfo64(m_pArchive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string entryName(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(m_pArchive, &info, entryName.data(),
                                    static_cast<uLong>(entryName.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        unz64_file_pos position{};
        if (unzGetFilePos64(m_pArchive, &position) != UNZ_OK)
            break;
        // emplace leaves an existing key alone, which is how the first of two equal folded names
        // wins.
        m_mEntries.emplace(FoldName(entryName), Entry{position.pos_in_zip_directory, position.num_of_file});
        result = unzGoToNextFile(m_pArchive);
    }
}

std::vector<std::string> zR_DataProviderArchive::GetEntryNames() const
{
    std::vector<std::string> vNames;
    for (const auto& entry : m_mEntries)
        vNames.push_back(entry.first);
    return vNames;
}

bool zR_DataProviderArchive::IsExist(const std::string& path)
{
    return m_mEntries.count(FoldName(path)) != 0;
}

bool zR_DataProviderArchive::ReadFile(const std::string& path, std::vector<std::uint8_t>& vBytes)
{
    vBytes.clear();
    const std::string folded = FoldName(path);
    if (zR_LogicalPath::IsUnsafe(folded)) {
        zR_LogicalPath::ReportRefused(path);
        return false;
    }
    const auto found = m_mEntries.find(folded);
    if (!m_pArchive || found == m_mEntries.end())
        return false;
    const unz64_file_pos position{found->second.nDirectoryOffset, found->second.nIndex};
    // Makes the found entry the current one of the handle, which ReadCurrentEntry then works on.
    if (unzGoToFilePos64(m_pArchive, &position) != UNZ_OK)
        return false;
    if (const char* szWrong = ReadCurrentEntry(path, vBytes)) {
        // The entry is there: say what was wrong with it, not that it is missing.
        if (*szWrong)
            LogPrintf("Error: archive entry %s could not be read: %s.", path.c_str(), szWrong);
        zR_PathRefusalScope::NoteReadRefused();
        // A failed inflate or checksum may have left bytes in the output, and the caller must not
        // see them.
        vBytes.clear();
        return false;
    }
    return true;
}

// Checks go from cheap to costly: the sizes and flags of the directory, then the raw bytes, the
// password, the size after unpacking and last the CRC. A new check that returns early after
// unzOpenCurrentFile2 must close the entry first.
const char* zR_DataProviderArchive::ReadCurrentEntry(const std::string& path, std::vector<std::uint8_t>& vBytes)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_pArchive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return "its directory entry cannot be read";
    // Inflating is held to the declared size, so this caps the output too.
    if (info.uncompressed_size > m_nMaxEntrySize || info.compressed_size > m_nMaxEntrySize) {
        LogPrintf("Error: archive entry %s is larger than %llu bytes.", path.c_str(), m_nMaxEntrySize);
        return "";
    }
    const bool bEncrypted = (info.flag & kFlagEncrypted) != 0;
    if (info.flag & kFlagStrongEncryption)
        return "its encryption is not the one the engine reads";
    if (bEncrypted && m_sPassword.empty())
        return "it is encrypted and the build has no archive password";
    const size_t nHeader = bEncrypted ? zR_ZipCrypto::kHeaderSize : 0;
    // Also protects the arithmetic below: vRaw.size() - nHeader cannot wrap below zero, and
    // vRaw[nHeader - 1] exists for an encrypted entry.
    if (info.compressed_size < nHeader)
        return "it is shorter than its encryption header";

    int method = 0;
    // The last argument asks for raw data, so minizip neither decrypts nor inflates, and its own
    // CRC check does not apply.
    if (unzOpenCurrentFile2(m_pArchive, &method, nullptr, 1) != UNZ_OK)
        return "it cannot be opened";
    // Read in chunks: the declared size is not trusted with an allocation.
    std::vector<std::uint8_t> vRaw;
    std::vector<std::uint8_t> vChunk(kChunk);
    int nRead = 0;
    while ((nRead = unzReadCurrentFile(m_pArchive, vChunk.data(), static_cast<unsigned>(vChunk.size()))) > 0) {
        // Leaving here keeps nRead above zero, and that is how the test after the loop recognises
        // too much data.
        if (vRaw.size() + static_cast<size_t>(nRead) > info.compressed_size)
            break;
        vRaw.insert(vRaw.end(), vChunk.begin(), vChunk.begin() + nRead);
    }
    unzCloseCurrentFile(m_pArchive);
    if (nRead != 0 || vRaw.size() != info.compressed_size)
        return "its data is shorter or longer than its header says";

    if (bEncrypted) {
        zR_ZipCrypto crypto(m_sPassword);
        // The header is decrypted along with the data, because the cipher's keys advance with each
        // byte; starting after it would give garbage.
        crypto.Decrypt(vRaw.data(), vRaw.size());
        const std::uint8_t nCheck = zR_ZipCrypto::CheckByte(static_cast<std::uint32_t>(info.crc),
                                                            static_cast<std::uint32_t>(info.dosDate),
                                                            static_cast<std::uint32_t>(info.flag));
        // One byte lets about one wrong password in 256 through; the size and CRC checks further
        // down catch those.
        if (vRaw[nHeader - 1] != nCheck)
            return "the archive password does not open it";
    }

    if (method == kMethodStored) {
        // An encrypted entry counts its header in the compressed size: 100 stored bytes behind a
        // 12-byte header are declared as 112.
        if (vRaw.size() - nHeader != info.uncompressed_size)
            return "its stored size is not its size";
        vBytes.assign(vRaw.begin() + static_cast<std::ptrdiff_t>(nHeader), vRaw.end());
    } else if (method == kMethodDeflated) {
        // Inflate stops output that is too long; the size comparison catches a stream that ends
        // properly but too soon.
        if (!Inflate(vRaw, nHeader, info.uncompressed_size, vBytes) || vBytes.size() != info.uncompressed_size)
            return "it does not inflate to its size";
    } else {
        return "its compression method is neither stored nor deflated";
    }
    // The CRC covers the unpacked bytes. An empty entry has CRC 0 and is read successfully with no
    // bytes, whereas the inherited ReadFile answers false for an empty file.
    const uLong nCrc = crc32_z(crc32(0L, Z_NULL, 0), vBytes.data(), vBytes.size());
    return nCrc == info.crc ? nullptr : "its checksum does not match";
}
