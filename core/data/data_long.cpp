/*
 * Answers the tree's typed readers from one stored int64_t, with GetInt as the exception that
 * ignores the value.
 */
#include "core/data/data_long.h"

zR_DataLong::zR_DataLong(int64_t nValue) : zR_Data(Data_Long), m_nValue(nValue) {}

int32_t zR_DataLong::GetInt() const
{
    return 0;
}

int64_t zR_DataLong::GetLong() const
{
    return m_nValue;
}

float zR_DataLong::GetFloat() const
{
    return static_cast<float>(m_nValue);
}

double zR_DataLong::GetDouble() const
{
    // Not every integer beyond 2^53 fits a double: 9007199254740993 becomes 9007199254740992.
    return static_cast<double>(m_nValue);
}

bool zR_DataLong::GetBool() const
{
    return m_nValue != 0;
}

std::string zR_DataLong::GetString() const
{
    return std::to_string(static_cast<long long>(m_nValue));
}

zR_Data* zR_DataLong::Clone() const
{
    return new zR_DataLong(m_nValue);
}
