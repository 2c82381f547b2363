#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

void WriteToStderr(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

zR_LogSink& CurrentSink()
{
    static zR_LogSink sink = WriteToStderr;
    return sink;
}

} // namespace

void LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 10);
    std::vsnprintf(buffer.data(), static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    const zR_LogSink& sink = CurrentSink();
    if (sink)
        sink(std::string_view(buffer.data(), static_cast<size_t>(length)));
}

zR_LogSink SetLogSink(zR_LogSink sink)
{
    zR_LogSink previous = std::move(CurrentSink());
    CurrentSink() = sink ? std::move(sink) : zR_LogSink(WriteToStderr);
    return previous;
}
