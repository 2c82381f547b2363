// A 64-bit integer node.
#pragma once

#include "core/data/data.h"

class zR_DataLong : public zR_Data {
public:
    explicit zR_DataLong(int64_t nValue = 0);

    // Always 0: a long never narrows to an int, however small it is.
    int32_t GetInt() const override;
    int64_t GetLong() const override;
    float GetFloat() const override;
    double GetDouble() const override;
    bool GetBool() const override;
    // printf "%lld".
    std::string GetString() const override;
    zR_Data* Clone() const override;

    int64_t GetValue() const { return m_nValue; }
    void SetValue(int64_t nValue) { m_nValue = nValue; }

private:
    int64_t m_nValue;
};
