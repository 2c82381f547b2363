// Where the platform layers report what went wrong. They sit below the log,
// so the engine connects this sink to it for its lifetime; without a sink the
// lines go to the standard error stream.
#pragma once

#include <functional>
#include <string_view>

#if defined(__GNUC__)
#define ZR_DIAGNOSTIC_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZR_DIAGNOSTIC_FORMAT(fmt, args)
#endif

// Receives each finished line, "Error: " prefix included, without its line break.
using zR_DiagnosticsSink = std::function<void(std::string_view line)>;

// Installs a sink and answers the one it replaces; an empty sink restores stderr.
zR_DiagnosticsSink SetDiagnosticsSink(zR_DiagnosticsSink sink);

// One "Error: " line, formatted with printf rules.
void ReportPlatformError(const char* format, ...) ZR_DIAGNOSTIC_FORMAT(1, 2);
