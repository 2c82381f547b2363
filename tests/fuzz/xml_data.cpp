// Any bytes through the XML-to-data conversion; the tree it builds must write
// as JSON that reads back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/data/data_table.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"
#include "core/log.h"
#include "core/formats/xml_data.h"

// Parses the input into a table, writes that as JSON and parses the JSON again. Malformed XML must
// still give a table, since null traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The static's initialiser runs once per process, so later inputs do not set the sink again.
    static const bool s_bQuiet = [] {
        SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)s_bQuiet;

    std::unique_ptr<zR_DataTable> table(
        ParseXmlToData(std::string_view(reinterpret_cast<const char*>(pData), nSize)));
    if (!table)
        __builtin_trap();
    std::string text;
    ToJsonText(*table, text, true);
    zR_JsonParser parser(text.data(), text.data() + text.size());
    std::unique_ptr<zR_Data> back(parser.ReadValue());
    // Only the number of top-level entries is compared, not their values.
    if (!back || !back->AsTable() || back->AsTable()->GetSize() != table->GetSize())
        __builtin_trap();
    return 0;
}
