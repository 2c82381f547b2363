/*
 * Moves data trees between memory and JSON files. Saving turns the tree into text and hands the
 * bytes to the file manager; loading reads the bytes, steps over a byte order mark and parses a
 * value, logging the line and column when that fails.
 */
#include "core/formats/data_file.h"

#include <cstdint>
#include <vector>

#include "core/files/file_manager.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"
#include "core/formats/utf8_string.h"
#include "core/log.h"

bool SaveDataToFile(const zR_Data& data, const std::string& sPath, int nMode, bool bCompact)
{
    zR_FileManager* files = zR_FileManager::GetInstance();
    if (!files)
        return false;
    std::string text;
    ToJsonText(data, text, bCompact);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return files->WriteFile(sPath, bytes, nMode, false);
}

zR_Data* LoadDataFromFile(const std::string& sPath, int nMode, bool* pUnparsable)
{
    // Cleared before the read, so a file that can not be read returns null with false here, apart
    // from one that does not parse.
    if (pUnparsable)
        *pUnparsable = false;
    std::vector<std::uint8_t> bytes;
    if (!zR_FileManager::ReadWholeFile(sPath, bytes, nMode))
        return nullptr;
    // A mark some editors write first; lines and columns count after it.
    const std::string_view text =
        SkipUtf8ByteOrderMark(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The parser points into bytes, which must outlive it.
    zR_JsonParser parser(text.data(), text.data() + text.size());
    zR_Data* pData = parser.ReadValue();
    int nLine = 0;
    int nColumn = 0;
    // The parser's own line shows the offset; a maker looks for the line.
    if (!pData && parser.GetErrorPlace(nLine, nColumn)) {
        LogPrintf("Error: %s does not parse: line %d, column %d.", sPath.c_str(), nLine, nColumn);
        if (pUnparsable)
            *pUnparsable = true;
    }
    return pData;
}
