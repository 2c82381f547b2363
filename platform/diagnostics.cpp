/*
 * Builds an error line and passes it to a replaceable sink, or to stderr when the sink is empty;
 * both functions share one static sink.
 */
#include "platform/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/text_format.h"

namespace {

// Built on first use, so a report made during static initialisation still finds a constructed
// sink.
zR_DiagnosticsSink& CurrentSink()
{
    static zR_DiagnosticsSink sink;
    return sink;
}

} // namespace

zR_DiagnosticsSink SetDiagnosticsSink(zR_DiagnosticsSink sink)
{
    zR_DiagnosticsSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void ReportPlatformError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = "Error: ";
    const bool bFormatted = AppendFormatV(line, format, args);
    va_end(args);
    if (!bFormatted)
        return;
    const zR_DiagnosticsSink& sink = CurrentSink();
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
