/*
 * Carries out file operations on logical paths by asking a list of data providers, from the last
 * registered to the first, and stopping at the first that succeeds. Readers and writers are
 * separate lists, both empty until Init has run. ReadFile undoes the work of WriteFile in reverse
 * order: the scrambling comes off first, then the checksum header is checked and cut away. The
 * refusal scope opened by an operation lets the providers leave word of why they declined, which
 * decides what ReadFile logs. KeepDamagedCopy sets unusable saves aside under rising numbers.
 */
#include "core/files/file_manager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build_settings.h"
#include "core/streams/byte_buffer.h"
#include "core/files/codec.h"
#include "core/files/data_provider_archive.h"
#include "core/files/data_provider_save.h"
#include "core/log.h"
#include "core/files/logical_path.h"
#include "platform/files.h"

namespace {

constexpr size_t kHeaderSize = 16;
const char* const kLogFile = "save/logfile.txt";

zR_FileManager* g_pInstance = nullptr;

// The header holds the byte sum as an unsigned 32-bit number: below 2^31 that
// is the signed sum itself, above it the digits still fit the 16 characters.
std::uint32_t PayloadSum(const std::uint8_t* pBytes, size_t nLength)
{
    return static_cast<std::uint32_t>(ByteSumChecksum(pBytes, nLength));
}

// The caller must have made sure that at least kHeaderSize bytes are there. The extra zero byte of
// the array ends the text for strtoll, and base 10 keeps leading zeros from meaning octal:
// "0000000000000300" matches a payload with the sum 300.
bool HeaderMatches(const std::vector<std::uint8_t>& vBytes)
{
    char header[kHeaderSize + 1] = {};
    std::memcpy(header, vBytes.data(), kHeaderSize);
    const long long nStored = std::strtoll(header, nullptr, 10);
    return nStored == static_cast<long long>(PayloadSum(vBytes.data() + kHeaderSize, vBytes.size() - kHeaderSize));
}

} // namespace

zR_FileManager* zR_FileManager::GetInstance()
{
    return g_pInstance;
}

bool zR_FileManager::ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& vBytes, int nMode)
{
    zR_FileManager* pFiles = GetInstance();
    return pFiles && pFiles->ReadFile(path, vBytes, nMode) == Read_Ok;
}

zR_FileManager::zR_FileManager()
{
    g_pInstance = this;
}

zR_FileManager::~zR_FileManager()
{
    // A newer manager may have taken the pointer over, and it must stay reachable when an older
    // one goes.
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

void zR_FileManager::Init()
{
    m_vReaders.push_back(std::make_shared<zR_DataProviderBase>());
    m_vReaders.push_back(std::make_shared<zR_DataProviderSave>());
    const std::string archivePath = "assets/data.pck";
    for (auto it = m_vReaders.rbegin(); it != m_vReaders.rend(); ++it) {
        if ((*it)->IsExist(archivePath)) {
            // Appending can invalidate the iterators of this loop, so the break has to follow at
            // once. The archive is handed the readers registered before it.
            m_vReaders.push_back(
                std::make_shared<zR_DataProviderArchive>("assets/data", ZEROVA_ARCHIVE_PASSWORD, m_vReaders));
            break;
        }
    }
    m_vWriters.push_back(std::make_shared<zR_DataProviderSave>());
}

int zR_FileManager::ReadFile(const std::string& path, std::vector<std::uint8_t>& vBytes, int nMode)
{
    zR_PathRefusalScope scope;
    zR_DataProviderBase::ClearReadFailure();
    bool bFound = false;
    for (auto it = m_vReaders.rbegin(); it != m_vReaders.rend() && !bFound; ++it)
        bFound = (*it)->ReadFile(path, vBytes);
    // A provider asked earlier may have noted a failure before another one delivered the file;
    // that reason no longer applies.
    if (bFound)
        zR_DataProviderBase::ClearReadFailure();
    if (!bFound) {
        vBytes.clear();
        if (!m_bQuiet && !zR_PathRefusalScope::WasReadRefused()) {
            // The providers read an empty file as none, but it is there.
            if (zR_PathRefusalScope::WasFileEmpty())
                LogPrintf("Error: the file %s is empty.", path.c_str());
            else
                LogPrintf("Error: file not found %s.", path.c_str());
        }
        return Read_NotFound;
    }
    // The header was scrambled together with the payload, so it can be checked only after this
    // step.
    if (IsScrambledFileMode(nMode))
        ScrambleSaveData(vBytes.data(), vBytes.size(), zR_ScrambleDirection::Remove);
    if (!IsCheckedFileMode(nMode))
        return Read_Ok;
    // An empty payload is stored as its header alone and reads back empty.
    if (vBytes.size() < kHeaderSize || !HeaderMatches(vBytes))
        return Read_Damaged;
    // Callers get the bare payload. After Read_Damaged the vector still holds the unscrambled
    // bytes, header included.
    vBytes.erase(vBytes.begin(), vBytes.begin() + kHeaderSize);
    return Read_Ok;
}

std::string zR_FileManager::GetLastReadFailure()
{
    return zR_DataProviderBase::GetReadFailure();
}

bool zR_FileManager::WriteFile(const std::string& path, std::vector<std::uint8_t>& vBytes, int nMode, bool bAppend)
{
    zR_PathRefusalScope scope;
    std::string publisher;
    std::string game;
    // Without folder names the call ends before vBytes is changed, and neither the log nor the
    // listener hears of it.
    if (!zR_DataProviderSave::GetFolderNames(&publisher, &game))
        return false;
    // The stored sum covers the whole payload, so bytes added at the end would no longer match it.
    // Old and new bytes are joined in vBytes instead, and the file is replaced under a fresh
    // header.
    if (bAppend && nMode != zR_FileMode_Plain) {
        // Checked and scrambled files are rewritten whole.
        std::vector<std::uint8_t> vOld;
        if (ReadFile(path, vOld, nMode) == Read_Ok)
            vBytes.insert(vBytes.begin(), vOld.begin(), vOld.end());
        bAppend = false;
    }
    if (IsCheckedFileMode(nMode)) {
        char header[kHeaderSize + 1];
        // The precision pads with zeros to the fixed header width: a sum of 300 becomes
        // "0000000000000300". The terminating zero stays in the array and is not stored.
        std::snprintf(header, sizeof header, "%.16" PRIu32, PayloadSum(vBytes.data(), vBytes.size()));
        vBytes.insert(vBytes.begin(), header, header + kHeaderSize);
    }
    if (IsScrambledFileMode(nMode))
        ScrambleSaveData(vBytes.data(), vBytes.size(), zR_ScrambleDirection::Apply);
    // A reason left by an earlier operation would otherwise be reported for this write.
    zR_PlatformFiles::Get().ClearLastFailure();
    for (auto it = m_vWriters.rbegin(); it != m_vWriters.rend(); ++it) {
        if ((*it)->WriteFile(path, vBytes, bAppend))
            return true;
    }
    // The log never reports a failure of its own file.
    if (!m_bQuiet && path != kLogFile) {
        const std::string reason = zR_PlatformFiles::Get().GetLastFailure();
        if (reason.empty())
            LogPrintf("Error while saving data to file %s.", path.c_str());
        else
            LogPrintf("Error while saving data to file %s. %s.", path.c_str(), reason.c_str());
        if (m_saveFailureListener)
            m_saveFailureListener(path, reason);
    }
    return false;
}

int zR_FileManager::ReadToBuffer(const std::string& path, zR_ByteBuffer& buffer)
{
    const int nResult = ReadFile(path, buffer.GetStorage(), zR_FileMode_Plain);
    if (nResult != Read_Ok)
        return nResult;
    buffer.AdoptStorage();
    return Read_Ok;
}

int zR_FileManager::FindFile(const std::string& path)
{
    zR_PathRefusalScope scope;
    for (auto it = m_vReaders.rbegin(); it != m_vReaders.rend(); ++it) {
        if ((*it)->IsExist(path))
            return 0;
    }
    return 1;
}

// The first provider that maps the path wins. Asking can have an effect: the save provider makes
// its folder when that is missing. It also answers for files that do not exist yet.
int zR_FileManager::GetFullPath(const std::string& path, std::string& fullPath)
{
    zR_PathRefusalScope scope;
    for (auto it = m_vReaders.rbegin(); it != m_vReaders.rend(); ++it) {
        std::string answer = (*it)->GetFullPath(path);
        if (!answer.empty()) {
            fullPath = std::move(answer);
            return 0;
        }
    }
    return 1;
}

int zR_FileManager::OpenFile(const std::string& path, zR_FilePtr& file)
{
    zR_PathRefusalScope scope;
    for (auto it = m_vReaders.rbegin(); it != m_vReaders.rend(); ++it) {
        file = (*it)->OpenFile(path);
        if (file)
            return 0;
    }
    return 1;
}

bool zR_FileManager::OpenStream(const std::string& path, zR_InStreamPtr& stream)
{
    zR_PathRefusalScope scope;
    for (auto it = m_vReaders.rbegin(); it != m_vReaders.rend(); ++it) {
        stream = (*it)->OpenStream(path);
        if (stream)
            return false;
    }
    return true;
}

bool zR_FileManager::DeleteFile(const std::string& path)
{
    zR_PathRefusalScope scope;
    for (auto it = m_vWriters.rbegin(); it != m_vWriters.rend(); ++it) {
        if ((*it)->DeleteFile(path))
            return true;
    }
    return false;
}

bool zR_FileManager::HasFreeSpace(const std::string& path, std::uint32_t nBytes)
{
    zR_PathRefusalScope scope;
    for (auto it = m_vWriters.rbegin(); it != m_vWriters.rend(); ++it) {
        if ((*it)->HasFreeSpace(path, nBytes))
            return true;
    }
    return false;
}

namespace {

// The N of "<prefix>N" in the digits the game writes it with (no leading
// zero), empty for any other name. Kept as text, so no number of copies
// outgrows it.
std::string DamagedCopyNumber(const std::string& name, const std::string& prefix)
{
    // The length test comes first: it turns away the bare prefix and keeps the index after it in
    // range. With the prefix "a.sav.bad-", the name "a.sav.bad-12" gives "12", while
    // "a.sav.bad-012" and "a.sav.bad-1x" give the empty text.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] == '0' ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        return std::string();
    return name.substr(prefix.size());
}

// Without leading zeros the longer number is the higher.
bool IsLowerNumber(const std::string& a, const std::string& b)
{
    // "9" is below "10" by length and "12" below "13" by text; the empty text is below any number.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The number one past the given one; "1" past the empty text.
std::string NextNumber(std::string number)
{
    size_t i = number.size();
    // Trailing nines turn to zeros and carry to the left: "129" becomes "130". When no digit is
    // left to raise, one is added in front: "99" turns to "00" and then to "100".
    while (i > 0 && number[i - 1] == '9')
        number[--i] = '0';
    if (i == 0)
        return "1" + number;
    ++number[i - 1];
    return number;
}

} // namespace

std::string zR_FileManager::KeepDamagedCopy(const std::string& path, bool bMove)
{
    zR_PathRefusalScope scope;
    zR_PlatformFiles& platform = zR_PlatformFiles::Get();
    for (auto it = m_vWriters.rbegin(); it != m_vWriters.rend(); ++it) {
        const std::string full = (*it)->GetFullPath(path);
        const size_t slash = full.find_last_of('/');
        if (full.empty() || slash == std::string::npos || !platform.IsRegularFile(full))
            continue;
        const std::string folder = full.substr(0, slash);
        const std::string prefix = full.substr(slash + 1) + ".bad-";
        // Every name counts for the next number, only files for the copies kept.
        std::string highest;
        std::vector<std::string> copies;
        for (const std::string& name : platform.ListFolder(folder)) {
            const std::string n = DamagedCopyNumber(name, prefix);
            if (n.empty())
                continue;
            if (IsLowerNumber(highest, n))
                highest = n;
            if (platform.IsRegularFile(folder + "/" + name))
                copies.push_back(n);
        }
        const std::string next = NextNumber(highest);
        // Built as a logical path, because the provider maps it again and the caller gets it as
        // the answer.
        const std::string copy = path + ".bad-" + next;
        const std::string copyFull = (*it)->GetFullPath(copy);
        if (copyFull.empty())
            continue;
        bool bKept = false;
        if (bMove) {
            bKept = platform.MoveFileNoReplace(full, copyFull);
        } else {
            std::vector<std::uint8_t> vBytes;
            // The provider is read directly, without a file mode, so header and scrambling are
            // copied as stored. An empty file counts as unreadable there, so copying an empty save
            // makes no copy.
            bKept = (*it)->ReadFile(path, vBytes) && platform.WriteNewFile(copyFull, vBytes);
        }
        if (!bKept)
            continue;
        // The new copy is the highest: the newest damage is never the one that goes.
        copies.push_back(next);
        std::sort(copies.begin(), copies.end(), [](const std::string& a, const std::string& b) {
            return IsLowerNumber(b, a);
        });
        // The list runs from highest to lowest, so the entries from index 5 on are surplus: with 1
        // to 5 present, the new 6 gives 6, 5, 4, 3, 2, 1, and copy 1 is deleted. A deletion that
        // fails does not change the answer.
        for (size_t i = kKeptDamagedCopies; i < copies.size(); ++i)
            (*it)->DeleteFile(path + ".bad-" + copies[i]);
        return copy;
    }
    return std::string();
}
