// Any bytes through the JSON reader; whatever it accepts must come back out of
// the writer as text that reads again and settles after one more pass.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/data/data.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"
#include "core/log.h"

namespace {

std::unique_ptr<zR_Data> Parse(const char* pBegin, size_t nSize)
{
    zR_JsonParser parser(pBegin, pBegin + nSize);
    return std::unique_ptr<zR_Data>(parser.ReadValue());
}

std::unique_ptr<zR_Data> ReadWritten(const zR_Data& value, bool bCompact, std::string& sText)
{
    ToJsonText(value, sText, bCompact);
    std::unique_ptr<zR_Data> back = Parse(sText.data(), sText.size());
    if (!back)
        __builtin_trap();
    return back;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool s_bQuiet = [] {
        SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)s_bQuiet;

    std::unique_ptr<zR_Data> value = Parse(reinterpret_cast<const char*>(pData), nSize);
    if (!value)
        return 0;
    std::string styled;
    ReadWritten(*value, false, styled);

    // Reals may narrow to floats on the first reading; after that the text is stable.
    std::string first;
    std::unique_ptr<zR_Data> once = ReadWritten(*value, true, first);
    std::string second;
    std::unique_ptr<zR_Data> twice = ReadWritten(*once, true, second);
    std::string third;
    ReadWritten(*twice, true, third);
    if (third != second)
        __builtin_trap();
    return 0;
}
