// A configuration and a string table from arbitrary bytes. The first byte
// splits the rest: JSON for the configuration, whose references are resolved
// and read back by path; string-table XML, each of whose ids is formatted
// with arguments cut from the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/exception.h"
#include "core/formats/config.h"
#include "core/formats/json_reader.h"
#include "core/formats/string_table.h"
#include "core/log.h"

namespace {

// The texts between "<id>" and "</id>", the ids a table of that text can have.
std::vector<std::string> Ids(const std::string& xml)
{
    std::vector<std::string> ids;
    for (size_t at = xml.find("<id>"); at != std::string::npos && ids.size() < 32; at = xml.find("<id>", at + 1)) {
        const size_t end = xml.find("</id>", at);
        if (end == std::string::npos)
            break;
        ids.push_back(xml.substr(at + 4, end - at - 4));
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const bool s_bQuiet = (SetLogSink([](std::string_view) {}), true);
    (void)s_bQuiet;
    if (nSize == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    const size_t nSplit = rest.size() * pData[0] / 255;
    const std::string json = rest.substr(0, nSplit);
    const std::string xml = rest.substr(nSplit);

    zR_JsonParser parser(json.data(), json.data() + json.size());
    std::unique_ptr<zR_Data> data(parser.ReadValue());
    if (data && data->AsTable()) {
        zR_Config config(std::shared_ptr<zR_DataTable>(static_cast<zR_DataTable*>(data.release())));
        for (const auto& item : *config.GetRoot()) {
            config.GetString(item.first + ".a");
            try {
                config.GetRequiredString(item.first);
            } catch (const zR_Exception&) {
            }
        }
    }

    zR_StringTable table;
    if (table.LoadFromText("fuzz", xml.data(), xml.size())) {
        const std::vector<std::string> ids = Ids(xml);
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::string& arg = ids[(i + 1) % ids.size()];
            table.Format(ids[i], arg, "%" + arg + "%", "%%", "%", ids[i]);
        }
    }
    return 0;
}
