// A bound on the work of Lua's pattern matcher, which runs without the
// interpreter and so without its hooks: a pattern of a few repeated items
// can take hours on a subject of a few kilobytes.
#pragma once

#include <cstddef>

// The steps string.find, match, gmatch or gsub may take at most over every
// start position of a subject of nSubject bytes, saturating at the largest
// long long. A plain find compares bytes only.
long long LuaPatternSteps(std::size_t nSubject, const char* pPattern, std::size_t nPattern, bool bPlain);
