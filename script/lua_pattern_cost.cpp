#include "script/lua_pattern_cost.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Past the "]" of the set that starts at i, as the matcher reads it: the
// first character (after a "^") never closes it, and "%" escapes one.
std::size_t SetEnd(const char* p, std::size_t m, std::size_t i)
{
    std::size_t j = i + 1;
    if (j < m && p[j] == '^')
        ++j;
    do {
        if (j >= m)
            return m;
        if (p[j++] == '%' && j < m)
            ++j;
    } while (j < m && p[j] != ']');
    return j < m ? j + 1 : m;
}

long long Saturated(double fSteps)
{
    return fSteps >= 9.0e18 ? LLONG_MAX : static_cast<long long>(std::ceil(fSteps));
}

} // namespace

long long LuaPatternSteps(std::size_t nSubject, const char* p, std::size_t m, bool bPlain)
{
    const double n = static_cast<double>(nSubject);
    if (bPlain)
        return Saturated((n + 1.0) * (static_cast<double>(m) + 1.0));
    // Items that take any length (x*, x+, x-, %b, a back reference), items
    // that take one or none (x?), all items, and the longest set a single
    // item compares against.
    int nRepeated = 0;
    int nOptional = 0;
    int nItems = 0;
    std::size_t nLongestSet = 0;
    std::size_t i = m > 0 && p[0] == '^' ? 1 : 0;
    while (i < m) {
        ++nItems;
        const char c = p[i];
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < m) {
            const char d = p[i + 1];
            if (d == 'b' || (d >= '0' && d <= '9')) {
                ++nRepeated;
                i += d == 'b' ? 4 : 2;
                continue;
            }
            if (d == 'f') {
                const std::size_t nEnd = i + 2 < m ? SetEnd(p, m, i + 2) : m;
                nLongestSet = std::max(nLongestSet, nEnd - i);
                i = nEnd;
                continue;
            }
        }
        std::size_t nEnd = i + 1;
        if (c == '%') {
            nEnd = i + 2;
        } else if (c == '[') {
            nEnd = SetEnd(p, m, i);
            nLongestSet = std::max(nLongestSet, nEnd - i);
        }
        if (nEnd < m && (p[nEnd] == '*' || p[nEnd] == '+' || p[nEnd] == '-')) {
            ++nRepeated;
            ++nEnd;
        } else if (nEnd < m && p[nEnd] == '?') {
            ++nOptional;
            ++nEnd;
        }
        i = nEnd;
    }
    // The matcher tries each start and, along one try, each repeated item
    // at each length that leaves room for the next ones: the start and the
    // lengths are at most the subject's length together, which allows
    // C(n + k + 1, k + 1) choices for k repeated items; each optional item
    // doubles them. Every choice passes each item once, and an item
    // compares against at most its set.
    double fChoices = 1.0;
    for (int k = 1; k <= nRepeated + 1 && fChoices < 1.0e19; ++k)
        fChoices = fChoices * (n + k) / k;
    fChoices *= std::pow(2.0, std::min(nOptional, 64));
    return Saturated(fChoices * (nItems + 1.0) * (static_cast<double>(nLongestSet) + 1.0));
}
