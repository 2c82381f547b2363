// The percentile of a set of figures (the element nearest the fraction's
// rank), shared by every benchmark that prints medians or tails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

inline double Percentile(std::vector<double> vValues, double fFraction)
{
    if (vValues.empty())
        return 0.0;
    std::sort(vValues.begin(), vValues.end());
    const std::size_t nIndex = static_cast<std::size_t>(fFraction * static_cast<double>(vValues.size() - 1) + 0.5);
    return vValues[std::min(nIndex, vValues.size() - 1)];
}
