// A boolean node.
#pragma once

#include "core/data/data.h"

// The kind is fixed at construction and SetValue changes only the flag. The getters compute their
// answer on each call, so they follow the new value at once.
class zR_DataBool : public zR_Data {
public:
    explicit zR_DataBool(bool bValue = false);

    // 1 or 0 in every number kind.
    int32_t GetInt() const override;
    int64_t GetLong() const override;
    float GetFloat() const override;
    double GetDouble() const override;
    bool GetBool() const override;
    // "1" or "0".
    std::string GetString() const override;
    zR_Data* Clone() const override;

    bool GetValue() const { return m_bValue; }
    void SetValue(bool bValue) { m_bValue = bValue; }

private:
    bool m_bValue;
};
