// Captures the log lines written while it lives, for tests that assert them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

// Swaps in a log sink that stores each line and puts the previous sink back on destruction, so
// nested captures must end in reverse order.
class LogCapture {
public:
    LogCapture()
    {
        m_previous = SetLogSink([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    ~LogCapture() { SetLogSink(std::move(m_previous)); }
    // The installed sink holds this object's address, so a copy would not receive any lines.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }
    bool Contains(std::string_view line) const
    {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }

private:
    std::vector<std::string> m_lines;
    zR_LogSink m_previous;
};
