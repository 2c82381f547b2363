/*
 * Reads files below "assets" in the working folder and is the base that other providers narrow or
 * extend. A logical path goes through MapUnderRoot and GetFullPath to a path on disk, and OpenRead
 * opens it for ReadFile, OpenFile and OpenStream alike. An empty string or null stands for failure
 * along the way, while the system's reason, if there was one, waits in a per-thread error number.
 */
#include "core/files/data_provider_base.h"

#include <cerrno>
#include <cstring>

#include "core/files/in_file_stream.h"
#include "core/files/logical_path.h"
#include "platform/files.h"

namespace {

// Kept per thread, so one thread's failure is not reported in another. A successful read does not
// reset it; call ClearReadFailure before the read whose reason matters.
thread_local int t_nReadError = 0;

} // namespace

zR_DataProviderBase::~zR_DataProviderBase() = default;

std::string zR_DataProviderBase::GetReadFailure()
{
    return t_nReadError ? std::string(std::strerror(t_nReadError)) : std::string();
}

void zR_DataProviderBase::ClearReadFailure()
{
    t_nReadError = 0;
}

// Empty means either an unsafe path, which is reported, or a path under another root, which is
// not.
std::string zR_DataProviderBase::MapUnderRoot(const std::string& path, const char* root, std::string* rest)
{
    const std::string normalized = zR_LogicalPath::Normalize(path);
    if (zR_LogicalPath::IsUnsafe(normalized)) {
        zR_LogicalPath::ReportRefused(path);
        return std::string();
    }
    if (!zR_LogicalPath::SplitRoot(normalized, root, rest))
        return std::string();
    return normalized;
}

std::string zR_DataProviderBase::GetFullPath(const std::string& path)
{
    std::string rest;
    const std::string normalized = MapUnderRoot(path, "assets", &rest);
    if (normalized.empty())
        return std::string();
    const std::string directory = zR_PlatformFiles::Get().GetWorkingFolder();
    if (directory.empty())
        return std::string();
    // The root stays in the result: with the working folder "/opt/game", "assets/a.png" becomes
    // "/opt/game/assets/a.png".
    return directory + "/" + normalized;
}

bool zR_DataProviderBase::IsExist(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    return !fullPath.empty() && IsExistFullPath(fullPath);
}

bool zR_DataProviderBase::ReadFile(const std::string& path, std::vector<std::uint8_t>& vBytes)
{
    vBytes.clear();
    // OpenRead refuses a missing path itself; the archive, whose IsExist
    // narrows the inherited opens, reads through its own ReadFile.
    zR_FilePtr file = OpenRead(path);
    if (!file)
        return false;
    if (fseeko(file.get(), 0, SEEK_END) != 0) {
        t_nReadError = errno;
        return false;
    }
    const off_t size = ftello(file.get());
    if (size < 0)
        t_nReadError = errno;
    // An empty file is noted separately because it also answers false, yet has no system error to
    // explain it.
    if (size == 0)
        zR_PathRefusalScope::NoteEmptyFile();
    if (size <= 0)
        return false;
    std::rewind(file.get());
    vBytes.resize(static_cast<size_t>(size));
    if (std::fread(vBytes.data(), 1, vBytes.size(), file.get()) != vBytes.size()) {
        // A file cut short while it was read has no error of its own.
        if (std::ferror(file.get()))
            t_nReadError = errno;
        vBytes.clear();
        return false;
    }
    return true;
}

zR_FilePtr zR_DataProviderBase::OpenFile(const std::string& path)
{
    // IsExist is virtual, so a derived provider decides here which names may be opened. For the
    // archive this means the name must be an entry and also a file in the install folder.
    if (!IsExist(path))
        return nullptr;
    return OpenRead(path);
}

zR_InStreamPtr zR_DataProviderBase::OpenStream(const std::string& path)
{
    if (!IsExist(path))
        return nullptr;
    zR_FilePtr file = OpenRead(path);
    if (!file)
        return nullptr;
    return std::make_shared<zR_InFileStream>(std::move(file));
}

// The base only reads: this and the other changing operations below refuse until a derived
// provider overrides them.
bool zR_DataProviderBase::WriteFile(const std::string&, const std::vector<std::uint8_t>&, bool)
{
    return false;
}

bool zR_DataProviderBase::DeleteFile(const std::string&)
{
    return false;
}

bool zR_DataProviderBase::MakeDir(const std::string&)
{
    return false;
}

bool zR_DataProviderBase::RemoveDir(const std::string&)
{
    return false;
}

bool zR_DataProviderBase::HasFreeSpace(const std::string&, std::uint32_t)
{
    return false;
}

bool zR_DataProviderBase::IsExistFullPath(const std::string& fullPath)
{
    return zR_PlatformFiles::Get().Exists(fullPath);
}

zR_FilePtr zR_DataProviderBase::OpenRead(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    // Neither this return nor the next sets the error number, so a missing file leaves no read
    // failure behind.
    if (fullPath.empty())
        return nullptr;
    // A folder opens as a file on Linux and then reads as garbage sizes.
    if (!zR_PlatformFiles::Get().IsRegularFile(fullPath))
        return nullptr;
    // The "e" makes the descriptor close on exec, so programs the process starts do not inherit
    // it.
    zR_FilePtr file(std::fopen(fullPath.c_str(), "rbe"));
    if (!file)
        t_nReadError = errno;
    return file;
}
