// The one log of the system: printf-style lines, "Error: " and "Warning: "
// prefixes are the callers' own.
#pragma once

#include <functional>
#include <string_view>

#if defined(__GNUC__)
#define ZR_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZR_PRINTF_FORMAT(fmt, args)
#endif

// Formats its arguments with printf rules and hands the line (without its
// line break) to the current sink.
void LogPrintf(const char* format, ...) ZR_PRINTF_FORMAT(1, 2);

// Receives every finished line. The default sink appends the line to
// "save/logfile.txt" through the file manager (mode 0, append), which writes
// nothing while there is no engine or its publisher or game name is empty;
// such lines go to stderr instead. Tests install a sink that captures the
// lines in place of both.
using zR_LogSink = std::function<void(std::string_view line)>;

// Installs a sink and answers the one it replaces. An empty sink restores the
// default.
zR_LogSink SetLogSink(zR_LogSink sink);

// The engine's Init calls this once it has started the run's fresh log file.
// Until then the default sink also copies every line to stderr, since the
// lines written before are deleted with the previous run's file.
void SetLogFileReady(bool bReady);
