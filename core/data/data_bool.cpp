/*
 * Answers every scalar query from one stored flag, so the conversions agree: true reads as 1, 1.0
 * and "1", false as 0, 0.0 and "0".
 */
#include "core/data/data_bool.h"

zR_DataBool::zR_DataBool(bool bValue) : zR_Data(Data_Bool), m_bValue(bValue) {}

int32_t zR_DataBool::GetInt() const
{
    return m_bValue ? 1 : 0;
}

int64_t zR_DataBool::GetLong() const
{
    return m_bValue ? 1 : 0;
}

float zR_DataBool::GetFloat() const
{
    return m_bValue ? 1.0f : 0.0f;
}

double zR_DataBool::GetDouble() const
{
    return m_bValue ? 1.0 : 0.0;
}

bool zR_DataBool::GetBool() const
{
    return m_bValue;
}

std::string zR_DataBool::GetString() const
{
    // Text is a digit too, not "true" or "false".
    return m_bValue ? "1" : "0";
}

zR_Data* zR_DataBool::Clone() const
{
    return new zR_DataBool(m_bValue);
}
