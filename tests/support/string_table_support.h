// String-file text built from (id, text) rows, for the string table tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

inline std::string StringTableRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::string xml = "<strings><table>";
    for (const auto& [id, text] : rows)
        xml += "<row><id>" + id + "</id><text>" + text + "</text></row>";
    return xml + "</table></strings>";
}
