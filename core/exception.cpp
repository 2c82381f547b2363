/*
 * Formats the message once into a buffer inside the exception object, so copying and what()
 * allocate nothing; only the formatting constructor logs, so a copy made while throwing adds no
 * second line.
 */
#include "core/exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

zR_Exception::zR_Exception(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // At most 499 characters survive, because vsnprintf ends the buffer with a NUL.
    std::vsnprintf(m_szMessage, sizeof(m_szMessage), format, args);
    va_end(args);
    // Logged through "%s": a percent sign in the message is never formatted twice.
    LogPrintf("%s", m_szMessage);
}

zR_Exception::zR_Exception(const zR_Exception& other) noexcept : std::exception(other)
{
    std::memcpy(m_szMessage, other.m_szMessage, sizeof(m_szMessage));
}

zR_Exception& zR_Exception::operator=(const zR_Exception& other) noexcept
{
    std::exception::operator=(other);
    std::memcpy(m_szMessage, other.m_szMessage, sizeof(m_szMessage));
    return *this;
}

zR_Exception::~zR_Exception() = default;

const char* zR_Exception::what() const noexcept
{
    return m_szMessage;
}
