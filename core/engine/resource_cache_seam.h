// The resource cache's clean-up, run whenever the window loses the focus.
#pragma once

class zR_ResourceCacheSeam {
public:
    virtual ~zR_ResourceCacheSeam() = default;

    // Drops the resources that only the cache still holds.
    virtual void ClearUsedRes(bool bAll) = 0;
};
