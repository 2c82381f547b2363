// A 64-bit floating-point node.
#pragma once

#include "core/data/data.h"

class zR_DataDouble : public zR_Data {
public:
    explicit zR_DataDouble(double fValue = 0.0);

    // Truncated toward zero; NaN gives 0 and values beyond the range clamp to it.
    int32_t GetInt() const override;
    int64_t GetLong() const override;
    // Beyond the float range: an infinity of the same sign.
    float GetFloat() const override;
    double GetDouble() const override;
    // A NaN is true.
    bool GetBool() const override;
    // printf "%f".
    std::string GetString() const override;
    zR_Data* Clone() const override;

    double GetValue() const { return m_fValue; }
    void SetValue(double fValue) { m_fValue = fValue; }

private:
    double m_fValue;
};
