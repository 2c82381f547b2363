/*
 * Parses as long and clamps afterwards, so "99999999999" gives INT_MAX whether long has 32 or 64
 * bits.
 */
#include "core/formats/leading_int.h"

#include <climits>
#include <cstdlib>

int ReadLeadingInt(const char* szText)
{
    if (!szText)
        return 0;
    const long nValue = std::strtol(szText, nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}
