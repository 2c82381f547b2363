// Loading of the string files that the configuration lists.
#pragma once

#include <string>

class zR_StringTableSeam {
public:
    virtual ~zR_StringTableSeam() = default;

    virtual void Load(const std::string& sName) = 0;
};
