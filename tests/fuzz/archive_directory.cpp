// Feeds arbitrary bytes to the archive provider as "assets/data.pck": the
// directory listing, the entry headers, decryption and inflation must cope.
// Bytes rarely make a valid encrypted entry by chance, so an input whose
// first byte has bit 1 set describes one instead: a real archive is written
// from its entries and then damaged where the input says.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/data_provider_archive.h"
#include "core/log.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/fixtures/zip_writer.h"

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

const char kPassword[] = "vapOrchid";

// Up to four entries (flags byte, name byte, length byte, data), then pairs of
// (position, xor) bytes that damage the written archive.
std::vector<std::uint8_t> WriteArchive(FuzzBytes& bytes)
{
    zR_ZipWriter writer(kPassword, bytes.Byte());
    const int nEntries = 1 + bytes.Byte() % 4;
    for (int i = 0; i < nEntries; ++i) {
        const std::uint8_t nFlags = bytes.Byte();
        zR_ZipWriterEntry entry;
        entry.sName = "assets/e" + std::to_string(bytes.Byte() % 8) + ".txt";
        const std::string data = bytes.Text(bytes.Byte());
        // Repeated so that deflate has something to shrink.
        for (int k = 0; k <= (nFlags >> 4); ++k)
            entry.vData.insert(entry.vData.end(), data.begin(), data.end());
        entry.bDeflate = nFlags & 1;
        entry.bEncrypt = nFlags & 2;
        entry.bDataDescriptor = nFlags & 4;
        entry.bDamageCrc = nFlags & 8;
        writer.Add(std::move(entry));
    }
    std::vector<std::uint8_t> vArchive = writer.Finish();
    while (bytes.RestSize() >= 2 && !vArchive.empty()) {
        const size_t nAt = bytes.Byte() * 7u % vArchive.size();
        vArchive[nAt] ^= bytes.Byte();
    }
    return vArchive;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, size_t nSize)
{
    // Entry names like "/x" are refused with a log line; keep the output clean.
    static const bool s_bSilenced = (SetLogSink([](std::string_view) {}), true);
    (void)s_bSilenced;
    std::vector<std::uint8_t> vWritten;
    if (nSize > 0 && (pData[0] & 2)) {
        FuzzBytes bytes(pData + 1, nSize - 1);
        vWritten = WriteArchive(bytes);
    }
    const std::vector<zR_DataProviderPtr> vReaders{vWritten.empty()
                                                       ? std::make_shared<MemoryProvider>(pData, nSize)
                                                       : std::make_shared<MemoryProvider>(vWritten.data(),
                                                                                          vWritten.size())};
    // The first byte picks the password, so that both the plain and the
    // decrypting paths are reached.
    const std::string password = (nSize > 0 && (pData[0] & 1)) ? kPassword : "";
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
