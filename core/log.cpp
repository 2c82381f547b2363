#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/text_format.h"

namespace {

bool g_bLogFileReady = false;
// Set while kept lines are handed to the sink again.
bool g_bReplaying = false;
// Set while a line for the log file alone is handed to the sink.
bool g_bFileOnly = false;

void WriteToStderr(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

zR_LogFileWriter& CurrentFileWriter()
{
    static zR_LogFileWriter writer;
    return writer;
}

// A maker running the program from a terminal sees what went wrong there
// too; the log file keeps every line.
// Besides "Error: " the older reports write "Error. " and "Error while".
bool IsErrorOrWarning(std::string_view line)
{
    if (line.substr(0, 5) == "Error" && line.size() > 5)
        return line[5] == ':' || line[5] == '.' || line[5] == ' ';
    return line.substr(0, 8) == "Warning:";
}

void WriteToLogFile(std::string_view line)
{
    // Whatever the write itself logs must not come back here.
    static bool s_bWriting = false;
    bool bWritten = false;
    const zR_LogFileWriter& writer = CurrentFileWriter();
    if (writer && !s_bWriting) {
        s_bWriting = true;
        bWritten = writer(line);
        s_bWriting = false;
    }
    if (!g_bReplaying && !g_bFileOnly && (!bWritten || !g_bLogFileReady || IsErrorOrWarning(line)))
        WriteToStderr(line);
}

zR_LogSink& CurrentSink()
{
    static zR_LogSink sink = WriteToLogFile;
    return sink;
}

void LogLineV(const char* format, va_list args, bool bFileOnly)
{
    std::string line;
    if (!AppendFormatV(line, format, args))
        return;
    const zR_LogSink& sink = CurrentSink();
    if (!sink)
        return;
    // A line the sink logs in turn is its own.
    const bool bOuter = g_bFileOnly;
    g_bFileOnly = bFileOnly;
    sink(line);
    g_bFileOnly = bOuter;
}

} // namespace

void LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogLineV(format, args, false);
    va_end(args);
}

void LogFilePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogLineV(format, args, true);
    va_end(args);
}

zR_LogSink SetLogSink(zR_LogSink sink)
{
    zR_LogSink previous = std::move(CurrentSink());
    CurrentSink() = sink ? std::move(sink) : zR_LogSink(WriteToLogFile);
    return previous;
}

zR_LogFileWriter SetLogFileWriter(zR_LogFileWriter writer)
{
    zR_LogFileWriter previous = std::move(CurrentFileWriter());
    CurrentFileWriter() = std::move(writer);
    return previous;
}

void SetLogFileReady(bool bReady)
{
    g_bLogFileReady = bReady;
}

zR_LogKeeper::zR_LogKeeper()
{
    // The sink replaced is never empty: an empty one stands for the default.
    m_previous = SetLogSink([this](std::string_view line) {
        m_vLines.emplace_back(line);
        m_previous(line);
    });
}

zR_LogKeeper::~zR_LogKeeper()
{
    SetLogSink(std::move(m_previous));
}

void LogKeptLines(const std::vector<std::string>& vLines)
{
    const zR_LogSink& sink = CurrentSink();
    g_bReplaying = true;
    for (const std::string& line : vLines)
        sink(line);
    g_bReplaying = false;
}
