// printf-style formatting into a string, shared by the log and the
// platform's diagnostics.
#pragma once

#include <cstdarg>
#include <string>

// Appends the formatted text; false, with nothing appended, when the format
// cannot be applied. Leaves args to the caller's va_end.
bool AppendFormatV(std::string& sText, const char* format, va_list args);
