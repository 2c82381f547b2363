// The leading integer of a text, as the data files' attributes are read:
// optional white space and sign, then decimal digits as far as they go
// ("12px" and "12.7" are 12, "abc" is 0). Unlike atoi it has no undefined
// overflow: values beyond the int range are clamped. Null reads as 0.
#pragma once

int ReadLeadingInt(const char* szText);
