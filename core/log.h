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

// Receives every finished line. The default sink writes to stderr; the file
// manager installs the one that appends to "save/logfile.txt", and tests
// install one that captures the lines.
using zR_LogSink = std::function<void(std::string_view line)>;

// Installs a sink and answers the one it replaces. An empty sink restores the
// default.
zR_LogSink SetLogSink(zR_LogSink sink);
