// The one log of the system: printf-style lines, "Error: " and "Warning: "
// prefixes are the callers' own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GNUC__)
#define ZR_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZR_PRINTF_FORMAT(fmt, args)
#endif

// Formats its arguments with printf rules and hands the line (without its
// line break) to the current sink.
void LogPrintf(const char* format, ...) ZR_PRINTF_FORMAT(1, 2);

// As LogPrintf, for a detail that another line already tells the maker in
// the terminal: the default sink never writes it to stderr, only to the log
// file (kept lines included).
void LogFilePrintf(const char* format, ...) ZR_PRINTF_FORMAT(1, 2);

// Receives every finished line. The default sink hands the line to the log
// file's writer; a line it does not write goes to stderr instead, and so does
// every "Error: " and "Warning: " line besides. Tests
// install a sink that captures the lines in place of both.
using zR_LogSink = std::function<void(std::string_view line)>;

// Installs a sink and answers the one it replaces. An empty sink restores the
// default.
zR_LogSink SetLogSink(zR_LogSink sink);

// Writes one line to the log file; false when it was not written. The engine
// installs it for its lifetime (the log sits below the files and knows none
// of them); without one the default sink writes to stderr alone. Whatever
// the writer itself logs does not come back into it.
using zR_LogFileWriter = std::function<bool(std::string_view line)>;
zR_LogFileWriter SetLogFileWriter(zR_LogFileWriter writer);

// The engine's Init calls this once it has started the run's fresh log file.
// Until then the default sink also copies every line to stderr, since the
// lines written before are deleted with the previous run's file.
void SetLogFileReady(bool bReady);

// Keeps a copy of every line logged while it lives, for what is read before
// the run's log file is started; the lines still go where they go.
class zR_LogKeeper {
public:
    zR_LogKeeper();
    ~zR_LogKeeper();
    zR_LogKeeper(const zR_LogKeeper&) = delete;
    zR_LogKeeper& operator=(const zR_LogKeeper&) = delete;

    const std::vector<std::string>& GetLines() const { return m_vLines; }

private:
    std::vector<std::string> m_vLines;
    zR_LogSink m_previous;
};

// Hands kept lines to the sink once more; the default sink writes them to the
// log file alone, since they reached stderr when they were logged.
void LogKeptLines(const std::vector<std::string>& vLines);
