// The configuration values the engine reads for itself.
#pragma once

#include <string>
#include <vector>

class zR_ConfigSeam {
public:
    virtual ~zR_ConfigSeam() = default;

    // The text of the value at the dotted path (numbers and bools as text),
    // or the default when there is none.
    virtual std::string GetString(const char* szPath, const char* szDefault) const = 0;
    // True and the text of every element when the value at the path is an array.
    virtual bool GetStringArray(const char* szPath, std::vector<std::string>& vOut) const = 0;
};
