#include "platform/text_format.h"

#include <cstdio>

bool AppendFormatV(std::string& sText, const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return false;
    const size_t nStart = sText.size();
    // vsnprintf writes its terminating zero into the extra byte, cut off again.
    sText.resize(nStart + static_cast<size_t>(length) + 1);
    std::vsnprintf(&sText[nStart], static_cast<size_t>(length) + 1, format, args);
    sText.resize(nStart + static_cast<size_t>(length));
    return true;
}
