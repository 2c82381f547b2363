// A 32-bit integer node.
#pragma once

#include "core/data/data.h"

class zR_DataInt : public zR_Data {
public:
    explicit zR_DataInt(int32_t nValue = 0);

    int32_t GetInt() const override;
    int64_t GetLong() const override;
    float GetFloat() const override;
    // Exact for the whole 32-bit range, unlike GetFloat.
    double GetDouble() const override;
    bool GetBool() const override;
    // printf "%d".
    std::string GetString() const override;
    zR_Data* Clone() const override;

    int32_t GetValue() const { return m_nValue; }
    // Changes the number in place: the node keeps its Data_Int kind, and a table holding it needs
    // no update.
    void SetValue(int32_t nValue) { m_nValue = nValue; }

private:
    int32_t m_nValue;
};
