// A text node (bytes, UTF-8 by convention).
#pragma once

#include <utility>

#include "core/data/data.h"

class zR_DataString : public zR_Data {
public:
    explicit zR_DataString(std::string sValue = std::string());
    // Null gives the empty text.
    explicit zR_DataString(const char* szValue);

    // The C library's reading of the leading number: "12abc" is 12, "abc" 0.
    // Integers beyond the 32-bit range clamp to it, for GetLong too.
    int32_t GetInt() const override;
    int64_t GetLong() const override;
    float GetFloat() const override;
    double GetDouble() const override;
    // GetInt() != 0, so "true" is false and "1" is true.
    bool GetBool() const override;
    std::string GetString() const override;
    zR_Data* Clone() const override;

    const std::string& GetValue() const { return m_sValue; }
    void SetValue(std::string sValue) { m_sValue = std::move(sValue); }

private:
    std::string m_sValue;
};
