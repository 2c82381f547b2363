// The one exception of the system: thrown where a required value is missing.
#pragma once

#include <exception>

#include "core/log.h"

class zR_Exception : public std::exception {
public:
    // Formats the message (cut to fit the buffer) and logs it as a plain line.
    explicit zR_Exception(const char* format, ...) ZR_PRINTF_FORMAT(2, 3);
    zR_Exception(const zR_Exception& other) noexcept;
    zR_Exception& operator=(const zR_Exception& other) noexcept;
    ~zR_Exception() override;

    const char* what() const noexcept override;

private:
    char m_szMessage[500];
};
