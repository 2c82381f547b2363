// JSON text to a data tree in one pass. Comments are refused, numbers take
// the narrowest of four numeric kinds, and only the first value is read.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class zR_Data;

class zR_JsonParser {
public:
    // Objects and arrays nested deeper are refused: they are read by
    // recursion, and a hostile file must not exhaust the stack. Two levels
    // past the deepest value a script converts (kMaxScriptTableDepth), which a
    // profile save wraps in two tables: every save the game writes reads
    // back, and a deeper file holds no value the game could have saved.
    static constexpr int kMaxDepth = 1002;

    // The text runs from pBegin to one before pEnd and must outlive the parse.
    zR_JsonParser(const char* pBegin, const char* pEnd);

    // A new tree owned by the caller, or null after a logged syntax error.
    zR_Data* ReadValue();
    // After a syntax error: the first byte the reading could not take (the
    // token found where another was expected, or the escape that spoils a
    // string), both counted from 1 (the column in characters). False when no error
    // was reported.
    bool GetErrorPlace(int& nLine, int& nColumn) const;

private:
    enum TokenType {
        Token_End = 0,
        Token_ObjectBegin = 1,
        Token_ObjectEnd = 2,
        Token_ArrayBegin = 3,
        Token_ArrayEnd = 4,
        Token_String = 5,
        Token_Number = 6,
        Token_True = 7,
        Token_False = 8,
        Token_Null = 9,
        Token_ArraySeparator = 10,
        Token_MemberSeparator = 11,
        Token_Error = 12,
    };

    struct Token {
        TokenType nType = Token_End;
        const char* pStart = nullptr;
        const char* pEnd = nullptr;
        // A string with a backslash, or a number with a point, a sign
        // after the first byte or an exponent.
        bool bMarked = false;
        // A number's digits as a whole number, wrapping past 64 bits.
        uint64_t nMagnitude = 0;
        // For a "-12.375" form of at most 15 digits, the digits after the
        // point; else 0.
        int nPlainFraction = 0;
    };

    void SkipSpaces();
    // Moves the cursor past the pattern when the text goes on with it.
    bool MatchAfter(const char*& pCursor, const char* szPattern, int nLength) const;
    Token ScanToken();
    // The number token at the cursor, whose first byte is a digit or '-'.
    Token ScanNumber();
    // Past the closing quote of the string at the cursor, or null when the
    // string has an escape or no end.
    const char* PlainStringEnd() const;
    // Skips spaces and the byte c when it is next, as ScanToken would take
    // the one-byte token; else leaves the spaces skipped and answers false.
    bool Take(char c);
    zR_Data* ReadValue(const Token& token);
    zR_Data* ReadObject(const Token& openToken);
    zR_Data* ReadArray();
    zR_Data* DecodeNumber(const Token& token);
    bool DecodeString(const Token& token, std::string& sOut);
    bool DecodeUnicodeCodePoint(const Token& token, const char*& pCursor, const char* pEnd,
                                unsigned int& nCodePoint);
    bool DecodeUnicodeEscape(const Token& token, const char*& pCursor, const char* pEnd,
                             unsigned int& nValue, const char* pEscape);
    // The error is placed at the token's start, or at pAt when given.
    void ReportError(const char* szMessage, const Token& token, const char* pAt = nullptr) const;

    const char* m_pBegin;
    const char* m_pEnd;
    const char* m_pCurrent;
    // Where the first reported error is placed.
    mutable const char* m_pErrorAt = nullptr;
    int m_nDepth = 0;
    // The members of the objects being read, innermost last; each object
    // makes its table from its own run at its end, in one block. Names with
    // escapes point into the decoded keys, whose texts do not move (and a
    // list costs nothing until a name has an escape).
    std::vector<std::pair<std::string_view, zR_Data*>> m_vMembers;
    std::list<std::string> m_lDecodedKeys;
};
