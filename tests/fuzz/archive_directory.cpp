// Feeds arbitrary bytes to the archive provider as "assets/data.pck": the
// directory listing, the entry headers, decryption and inflation must cope.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/data_provider_archive.h"
#include "core/log.h"

namespace {

// Serves the fuzzer's bytes as the one file it has.
class MemoryProvider : public zR_DataProviderBase {
public:
    MemoryProvider(const std::uint8_t* pData, size_t nSize) : m_vData(pData, pData + nSize) {}
    bool IsExist(const std::string& path) override { return path == "assets/data.pck"; }
    zR_FilePtr OpenFile(const std::string& path) override
    {
        // fmemopen refuses an empty buffer.
        if (!IsExist(path) || m_vData.empty())
            return nullptr;
        return zR_FilePtr(fmemopen(m_vData.data(), m_vData.size(), "rb"));
    }

private:
    std::vector<std::uint8_t> m_vData;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, size_t nSize)
{
    // Entry names like "/x" are refused with a log line; keep the output clean.
    static const bool s_bSilenced = (SetLogSink([](std::string_view) {}), true);
    (void)s_bSilenced;
    const std::vector<zR_DataProviderPtr> vReaders{std::make_shared<MemoryProvider>(pData, nSize)};
    // The first byte picks the password, so that both the plain and the
    // decrypting paths are reached.
    const std::string password = (nSize > 0 && (pData[0] & 1)) ? "vapOrchid" : "";
    zR_DataProviderArchive archive("assets/data", password, vReaders);
    std::vector<std::uint8_t> vBytes;
    int nLeft = 64;
    for (const std::string& name : archive.GetEntryNames()) {
        if (nLeft-- == 0)
            break;
        archive.ReadFile(name, vBytes);
    }
    return 0;
}
