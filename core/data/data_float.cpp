/*
 * Holds one float and answers the tree's typed readers from it, going through the clamping helpers
 * for integers, while Clone makes a separate node with the same value.
 */
#include "core/data/data_float.h"

#include <cstdio>

#include "core/data/data_number.h"

zR_DataFloat::zR_DataFloat(float fValue) : zR_Data(Data_Float), m_fValue(fValue) {}

int32_t zR_DataFloat::GetInt() const
{
    return zR_DataNumber::ToInt32(m_fValue);
}

int64_t zR_DataFloat::GetLong() const
{
    return zR_DataNumber::ToInt64(m_fValue);
}

float zR_DataFloat::GetFloat() const
{
    return m_fValue;
}

double zR_DataFloat::GetDouble() const
{
    return m_fValue;
}

bool zR_DataFloat::GetBool() const
{
    return m_fValue != 0.0f;
}

std::string zR_DataFloat::GetString() const
{
    // "%g" never needs more than a sign, 6 digits, a point and a 2-digit exponent.
    char szText[32];
    // Six significant digits: 16777216 gives "1.67772e+07", so the text may not read back as the
    // same float.
    std::snprintf(szText, sizeof(szText), "%g", static_cast<double>(m_fValue));
    return szText;
}

zR_Data* zR_DataFloat::Clone() const
{
    return new zR_DataFloat(m_fValue);
}
