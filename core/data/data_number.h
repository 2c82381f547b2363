// Number conversions of the data tree that never reach an undefined cast:
// NaN becomes 0 and values beyond the target's range clamp to it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zR_DataNumber {

template <typename T>
T TruncateToInteger(double fValue)
{
    if (std::isnan(fValue))
        return 0;
    // Both limits are powers of two, exact in a double; the upper bound is
    // exclusive because max() itself is not representable for 64 bits.
    const double fMin = static_cast<double>(std::numeric_limits<T>::min());
    const double fUpper = -fMin;
    if (fValue <= fMin)
        return std::numeric_limits<T>::min();
    if (fValue >= fUpper)
        return std::numeric_limits<T>::max();
    return static_cast<T>(fValue);
}

inline int32_t ToInt32(double fValue)
{
    return TruncateToInteger<int32_t>(fValue);
}

inline int64_t ToInt64(double fValue)
{
    return TruncateToInteger<int64_t>(fValue);
}

// Rounds as the float conversion does; only a double past FLT_MAX plus half
// its last step becomes infinity, so FLT_MAX's shortest decimal text
// (3.4028235e38, a little above it) still reads back as FLT_MAX.
inline float ToFloat(double fValue)
{
    const double fOverflow = 0x1.ffffffp127;
    if (fValue >= fOverflow)
        return std::numeric_limits<float>::infinity();
    if (fValue <= -fOverflow)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(fValue);
}

inline int32_t ClampToInt32(long long nValue)
{
    if (nValue < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (nValue > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(nValue);
}

} // namespace zR_DataNumber
