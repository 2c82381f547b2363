#include "core/data/data_string.h"

#include <cstdlib>

#include "core/data/data_number.h"

namespace {

// atoi and atol of a 32-bit C library: the leading number, clamped to the
// 32-bit range instead of running into atoi's undefined overflow.
int32_t ReadLeadingInt(const std::string& sText)
{
    return zR_DataNumber::ClampToInt32(std::strtoll(sText.c_str(), nullptr, 10));
}

} // namespace

zR_DataString::zR_DataString(std::string sValue) : zR_Data(Data_String), m_sValue(std::move(sValue)) {}

zR_DataString::zR_DataString(const char* szValue)
    : zR_Data(Data_String), m_sValue(szValue != nullptr ? szValue : "")
{
}

int32_t zR_DataString::GetInt() const
{
    return ReadLeadingInt(m_sValue);
}

int64_t zR_DataString::GetLong() const
{
    return ReadLeadingInt(m_sValue);
}

float zR_DataString::GetFloat() const
{
    return zR_DataNumber::ToFloat(GetDouble());
}

double zR_DataString::GetDouble() const
{
    return std::strtod(m_sValue.c_str(), nullptr);
}

bool zR_DataString::GetBool() const
{
    return GetInt() != 0;
}

std::string zR_DataString::GetString() const
{
    return m_sValue;
}

zR_Data* zR_DataString::Clone() const
{
    return new zR_DataString(m_sValue);
}
