/*
 * Answers the tree's typed readers from one stored int32_t, converting on each call and keeping
 * nothing but the number.
 */
#include "core/data/data_int.h"

zR_DataInt::zR_DataInt(int32_t nValue) : zR_Data(Data_Int), m_nValue(nValue) {}

int32_t zR_DataInt::GetInt() const
{
    return m_nValue;
}

int64_t zR_DataInt::GetLong() const
{
    return m_nValue;
}

float zR_DataInt::GetFloat() const
{
    // Above 2^24 neighbours merge: 16777217 becomes 16777216.
    return static_cast<float>(m_nValue);
}

double zR_DataInt::GetDouble() const
{
    return m_nValue;
}

bool zR_DataInt::GetBool() const
{
    return m_nValue != 0;
}

std::string zR_DataInt::GetString() const
{
    return std::to_string(m_nValue);
}

zR_Data* zR_DataInt::Clone() const
{
    return new zR_DataInt(m_nValue);
}
