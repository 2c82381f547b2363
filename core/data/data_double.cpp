/*
 * Holds one double and converts it on request, leaving the narrowing to int, long and float to the
 * shared number helpers.
 */
#include "core/data/data_double.h"

#include <cstdio>

#include "core/data/data_number.h"

zR_DataDouble::zR_DataDouble(double fValue) : zR_Data(Data_Double), m_fValue(fValue) {}

int32_t zR_DataDouble::GetInt() const
{
    return zR_DataNumber::ToInt32(m_fValue);
}

int64_t zR_DataDouble::GetLong() const
{
    return zR_DataNumber::ToInt64(m_fValue);
}

float zR_DataDouble::GetFloat() const
{
    return zR_DataNumber::ToFloat(m_fValue);
}

double zR_DataDouble::GetDouble() const
{
    return m_fValue;
}

bool zR_DataDouble::GetBool() const
{
    // No rounding takes place: 0.5 is true although GetInt gives 0, and -0.0 is false.
    return m_fValue != 0.0;
}

std::string zR_DataDouble::GetString() const
{
    // "%f" of a large double has up to 309 integer digits: measure first.
    const int nLength = std::snprintf(nullptr, 0, "%f", m_fValue);
    if (nLength <= 0)
        return std::string();
    std::string sText(static_cast<size_t>(nLength), '\0');
    // The measured length excludes the terminator, hence the extra byte: 1.5 prints as "1.500000",
    // 8 characters plus the null.
    std::snprintf(sText.data(), sText.size() + 1, "%f", m_fValue);
    return sText;
}

zR_Data* zR_DataDouble::Clone() const
{
    return new zR_DataDouble(m_fValue);
}
