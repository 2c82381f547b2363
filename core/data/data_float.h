// A 32-bit floating-point node.
#pragma once

#include "core/data/data.h"

class zR_DataFloat : public zR_Data {
public:
    explicit zR_DataFloat(float fValue = 0.0f);

    // Truncated toward zero; NaN gives 0 and values beyond the range clamp to it.
    int32_t GetInt() const override;
    int64_t GetLong() const override;
    float GetFloat() const override;
    double GetDouble() const override;
    // A NaN is true.
    bool GetBool() const override;
    // printf "%g".
    std::string GetString() const override;
    zR_Data* Clone() const override;

    float GetValue() const { return m_fValue; }
    void SetValue(float fValue) { m_fValue = fValue; }

private:
    float m_fValue;
};
