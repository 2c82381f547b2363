/*
 * Parses JSON text by recursive descent into newly allocated data nodes. ReadValue() takes the
 * common cases directly and leaves the rest to ScanToken, whose tokens go to ReadValue(token),
 * DecodeString or DecodeNumber; ReadObject and ReadArray call back into ReadValue() for their
 * contents. They all share the cursor m_pCurrent. A failure travels up as null or false after
 * ReportError has logged it, and the first place reported is kept for GetErrorPlace.
 */
#include "core/formats/json_reader.h"

#include <charconv>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "core/data/data_tree.h"
#include "core/log.h"
#include "core/formats/utf8_string.h"

namespace {

const char kErrorPrefix[] = "Error. zR_JsonParser : ";

bool IsDigit(char c)
{
    // The cast wraps characters below '0' to large values, so one comparison checks both ends: '/'
    // gives 255.
    return static_cast<unsigned char>(c - '0') <= 9;
}

bool IsNumberMark(char c)
{
    return c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The first quote or backslash from p on, or pEnd. Eight bytes are looked at
// a time: a byte of the word xor the pattern is zero exactly where the byte
// matched, and the lowest byte so flagged is the first match (a borrow can
// only flag bytes above a match). The word is put together byte by byte so
// that its lowest byte is the first whatever the machine's byte order.
const char* FindQuoteOrBackslash(const char* p, const char* pEnd)
{
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    while (pEnd - p >= 8) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
        const uint64_t word = uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
                              uint64_t{b[4]} << 32 | uint64_t{b[5]} << 40 | uint64_t{b[6]} << 48 |
                              uint64_t{b[7]} << 56;
        const uint64_t quotes = word ^ (ones * '"');
        const uint64_t backslashes = word ^ (ones * '\\');
        const uint64_t flags = (((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes)) & highs;
        // A match sets the top bit of its byte, so the lowest set bit divided by 8 is the offset:
        // a quote at offset 3 sets bit 31, and 31 / 8 is 3.
        if (flags != 0)
            return p + __builtin_ctzll(flags) / 8;
        p += 8;
    }
    // Fewer than eight bytes are left here, and loading a whole word would read past pEnd.
    while (p != pEnd && *p != '"' && *p != '\\')
        ++p;
    return p;
}

// Indexed by the number of fraction digits. Each of these powers is exact in a double, which the
// single division in DecodeNumber relies on.
const double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

zR_JsonParser::zR_JsonParser(const char* pBegin, const char* pEnd)
    : m_pBegin(pBegin), m_pEnd(pEnd), m_pCurrent(pBegin)
{
}

zR_Data* zR_JsonParser::ReadValue()
{
    // Plain strings and numbers, most of the values, go the short way; any
    // other value, and every error, the way of the tokens.
    SkipSpaces();
    if (m_pCurrent != m_pEnd) {
        const char c = *m_pCurrent;
        if (c == '"') {
            // Null means a backslash or no closing quote. The cursor is then still on the opening
            // quote, and ScanToken below starts over from there.
            if (const char* end = PlainStringEnd()) {
                zR_Data* text = new zR_DataString(std::string(m_pCurrent + 1, end - 1));
                m_pCurrent = end;
                return text;
            }
        } else if (c == '-' || IsDigit(c)) {
            return DecodeNumber(ScanNumber());
        } else if (c == '{' || c == '[') {
            // One byte settles this token, so it is made by hand; passing it to ReadValue(token)
            // keeps the depth check in one place.
            Token token;
            token.nType = c == '{' ? Token_ObjectBegin : Token_ArrayBegin;
            token.pStart = m_pCurrent++;
            token.pEnd = m_pCurrent;
            return ReadValue(token);
        }
    }
    return ReadValue(ScanToken());
}

void zR_JsonParser::SkipSpaces()
{
    const char* p = m_pCurrent;
    while (p != m_pEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    m_pCurrent = p;
}

bool zR_JsonParser::MatchAfter(const char*& pCursor, const char* szPattern, int nLength) const
{
    // The length comes first so that nothing past m_pEnd is read. The cursor moves only on a full
    // match: "trux" leaves it after the "t", and the error token is that one letter.
    if (m_pEnd - pCursor < nLength)
        return false;
    for (int i = 0; i < nLength; ++i) {
        if (pCursor[i] != szPattern[i])
            return false;
    }
    pCursor += nLength;
    return true;
}

zR_JsonParser::Token zR_JsonParser::ScanToken()
{
    SkipSpaces();
    Token token;
    token.pStart = m_pCurrent;
    if (m_pCurrent == m_pEnd) {
        token.nType = Token_End;
        token.pEnd = m_pCurrent;
        return token;
    }
    const char* const end = m_pEnd;
    const char* p = m_pCurrent;
    const char c = *p++;
    switch (c) {
    case '\0': token.nType = Token_End; break;
    case '{': token.nType = Token_ObjectBegin; break;
    case '}': token.nType = Token_ObjectEnd; break;
    case '[': token.nType = Token_ArrayBegin; break;
    case ']': token.nType = Token_ArrayEnd; break;
    case ',': token.nType = Token_ArraySeparator; break;
    case ':': token.nType = Token_MemberSeparator; break;
    case '"': {
        // Stays an error until the closing quote turns up, so an unclosed string gives an error
        // token that runs to m_pEnd.
        token.nType = Token_Error;
        for (;;) {
            p = FindQuoteOrBackslash(p, end);
            if (p == end)
                break;
            if (*p++ == '"') {
                token.nType = Token_String;
                break;
            }
            // The escaped byte is taken whatever it is.
            token.bMarked = true;
            // Stepping over it keeps an escaped quote from ending the string; a backslash that is
            // the last byte has nothing after it to skip.
            if (p != end)
                ++p;
        }
        break;
    }
    case 't': token.nType = MatchAfter(p, "rue", 3) ? Token_True : Token_Error; break;
    case 'f': token.nType = MatchAfter(p, "alse", 4) ? Token_False : Token_Error; break;
    case 'n': token.nType = MatchAfter(p, "ull", 3) ? Token_Null : Token_Error; break;
    case '/':
        // The cursor and the token's end are set before the report because it reads both. The
        // caller reports the error token again, but the place recorded here stays.
        m_pCurrent = p;
        token.nType = Token_Error;
        token.pEnd = p;
        ReportError("Comments are not compatible", token);
        break;
    default:
        // Only p has moved, so ScanNumber still finds m_pCurrent on the first character.
        if (c == '-' || IsDigit(c))
            return ScanNumber();
        token.nType = Token_Error;
        break;
    }
    m_pCurrent = p;
    token.pEnd = p;
    return token;
}

zR_JsonParser::Token zR_JsonParser::ScanNumber()
{
    const char* const end = m_pEnd;
    const char* p = m_pCurrent;
    Token token;
    token.nType = Token_Number;
    token.pStart = p;
    // The digits are summed on the way: the leading ones for the integers,
    // and those around the point of the "-12.375" form for the reals.
    const char c = *p++;
    uint64_t magnitude = c == '-' ? 0u : static_cast<uint64_t>(c - '0');
    size_t digits = c == '-' ? 0 : 1;
    while (p != end && IsDigit(*p)) {
        magnitude = magnitude * 10u + static_cast<uint64_t>(*p++ - '0');
        ++digits;
    }
    size_t fraction = 0;
    // A point right after a lone minus is left to the loop below, so "-.5" does not count as plain
    // and is read by from_chars.
    if (p != end && *p == '.' && digits > 0) {
        token.bMarked = true;
        const char* point = p++;
        while (p != end && IsDigit(*p))
            magnitude = magnitude * 10u + static_cast<uint64_t>(*p++ - '0');
        fraction = static_cast<size_t>(p - point - 1);
    }
    bool plain = true;
    // Exponents and stray marks join the same token, but their digits are not summed. Clearing
    // plain keeps DecodeNumber from using the magnitude of "1.5e3", which is only 15.
    while (p != end && (IsDigit(*p) || IsNumberMark(*p))) {
        token.bMarked = true;
        plain = false;
        ++p;
    }
    token.nMagnitude = magnitude;
    // "-12.375" has the magnitude 12375, 2 digits and a fraction of 3, so nPlainFraction becomes
    // 3. With more than 15 digits the magnitude may not be exact in a double, or may have wrapped,
    // and the text is parsed instead.
    if (plain && fraction > 0 && digits + fraction <= 15)
        token.nPlainFraction = static_cast<int>(fraction);
    token.pEnd = p;
    m_pCurrent = p;
    return token;
}

const char* zR_JsonParser::PlainStringEnd() const
{
    // The cursor must be on an opening quote. The result is one past the closing quote, or null
    // when a backslash comes first or the string is not closed.
    const char* p = FindQuoteOrBackslash(m_pCurrent + 1, m_pEnd);
    return p != m_pEnd && *p == '"' ? p + 1 : nullptr;
}

bool zR_JsonParser::Take(char c)
{
    // Spaces are consumed even when c is not there, so after a miss the cursor is on the byte
    // found instead.
    SkipSpaces();
    if (m_pCurrent == m_pEnd || *m_pCurrent != c)
        return false;
    ++m_pCurrent;
    return true;
}

zR_Data* zR_JsonParser::ReadValue(const Token& token)
{
    switch (token.nType) {
    case Token_ObjectBegin:
    case Token_ArrayBegin: {
        // The limit bounds the recursion, and with it the stack. Both readers signal failure by
        // returning null, so the count goes down again on that path too.
        if (m_nDepth >= zR_JsonParser::kMaxDepth) {
            ReportError("Nesting too deep", token);
            return nullptr;
        }
        ++m_nDepth;
        zR_Data* container = token.nType == Token_ObjectBegin ? ReadObject(token) : ReadArray();
        --m_nDepth;
        return container;
    }
    case Token_String: {
        // Without the mark there is no backslash inside, and the bytes between the quotes are the
        // value.
        if (!token.bMarked)
            return new zR_DataString(std::string(token.pStart + 1, token.pEnd - 1));
        std::string text;
        if (!DecodeString(token, text))
            return nullptr;
        return new zR_DataString(std::move(text));
    }
    case Token_Number: return DecodeNumber(token);
    case Token_True: return new zR_DataBool(true);
    case Token_False: return new zR_DataBool(false);
    case Token_Null: return new zR_Data();
    // The end of the text, error tokens, separators and closing brackets land here. That is how
    // "[1,]" fails: after the comma a value is due, and "]" is none.
    default:
        ReportError("Syntax error: value, object or array expected", token);
        return nullptr;
    }
}

zR_Data* zR_JsonParser::ReadObject(const Token& openToken)
{
    // Both containers are stacks shared by all open objects, and this object's run starts at its
    // base. The bases are indexes, not pointers, because nested objects can make the vector
    // reallocate.
    const size_t nBase = m_vMembers.size();
    const size_t nKeysBase = m_lDecodedKeys.size();
    // On any way out the run is dropped; values still in it are deleted.
    struct Run {
        zR_JsonParser& parser;
        size_t nBase;
        size_t nKeysBase;
        ~Run()
        {
            // When a later member fails, the values read before it are in no table yet and would
            // leak without this loop.
            for (size_t i = nBase; i < parser.m_vMembers.size(); ++i)
                delete parser.m_vMembers[i].second;
            parser.m_vMembers.resize(nBase);
            while (parser.m_lDecodedKeys.size() > nKeysBase)
                parser.m_lDecodedKeys.pop_back();
        }
    } run{*this, nBase, nKeysBase};
    const auto finish = [&] {
        auto table = std::make_unique<zR_DataTable>();
        // The names are views of the text or of m_lDecodedKeys, so the table has to be filled
        // while those keys exist. The return value is built before the destructor of run drops
        // them.
        table->Adopt(m_vMembers.data() + nBase, m_vMembers.data() + m_vMembers.size());
        return table.release();
    };
    // The name outlives its member: a "}" after a comma is taken as the end
    // only when the previous member's name was empty. The errors name the
    // object's "{" and are placed at the token found instead.
    bool bNameEmpty = true;
    for (;;) {
        // Plain names stay views of the text; decoded ones are kept aside
        // until the table is made.
        SkipSpaces();
        std::string_view name;
        const char* plainEnd = m_pCurrent != m_pEnd && *m_pCurrent == '"' ? PlainStringEnd() : nullptr;
        if (plainEnd != nullptr) {
            name = std::string_view(m_pCurrent + 1, static_cast<size_t>(plainEnd - m_pCurrent - 2));
            m_pCurrent = plainEnd;
        } else {
            Token token = ScanToken();
            // The flag starts as true, which lets "{}" through, while the brace in {"a":1,} is
            // refused because the last name was "a".
            if (token.nType == Token_ObjectEnd && bNameEmpty)
                return finish();
            if (token.nType != Token_String) {
                ReportError("Missing '}' or object member name", openToken, token.pStart);
                return nullptr;
            }
            // The new string must keep its address while further keys are added, because name and
            // the entry in m_vMembers only view it.
            m_lDecodedKeys.emplace_back();
            if (!DecodeString(token, m_lDecodedKeys.back()))
                return nullptr;
            name = m_lDecodedKeys.back();
        }
        bNameEmpty = name.empty();

        if (!Take(':')) {
            // Scanned only to learn where the unexpected token starts. If it is a "/", ScanToken
            // reports the comment first, and that place is the one kept.
            const Token found = ScanToken();
            ReportError("Missing ':' after object member name", openToken, found.pStart);
            return nullptr;
        }
        zR_Data* value = ReadValue();
        if (!value)
            return nullptr;
        // Added only once the value is complete. Nested objects put their members on top of the
        // vector and drop them again while the value is read, so this object's run stays in one
        // piece.
        m_vMembers.emplace_back(name, value);

        if (Take(','))
            continue;
        if (Take('}'))
            return finish();
        const Token found = ScanToken();
        ReportError("Missing ',' or '}' in object declaration", openToken, found.pStart);
        return nullptr;
    }
}

zR_Data* zR_JsonParser::ReadArray()
{
    auto array = std::make_unique<zR_DataArray>();
    SkipSpaces();
    // An empty array is settled before the loop, which always starts by reading a value.
    if (m_pCurrent != m_pEnd && *m_pCurrent == ']') {
        ScanToken();
        return array.release();
    }
    for (;;) {
        zR_Data* value = ReadValue();
        // The failed value has already been reported, and the unique_ptr deletes the unfinished
        // array.
        if (!value)
            return nullptr;
        array->PushBack(value);
        if (Take(','))
            continue;
        if (Take(']'))
            return array.release();
        const Token token = ScanToken();
        if (token.nType == Token_ArrayEnd)
            return array.release();
        if (token.nType != Token_ArraySeparator) {
            ReportError("Missing ',' or ']' in array declaration", token);
            return nullptr;
        }
    }
}

zR_Data* zR_JsonParser::DecodeNumber(const Token& token)
{
    const bool isReal = token.bMarked;
    if (isReal) {
        // The token holds only digits, signs, points and exponent letters, so
        // this reads what "%lf" would: the longest leading number.
        double value = 0.0;
        if (token.nPlainFraction > 0) {
            // At most 15 digits: the digits as a whole number are exact in a
            // double, and so is the power of ten, so one division gives the
            // correctly rounded value that from_chars would.
            const double magnitude = static_cast<double>(token.nMagnitude) / kPowersOfTen[token.nPlainFraction];
            // The magnitude has no sign, so it is put back here: "-12.375" gives 12375 / 1000 =
            // 12.375, then -12.375.
            value = *token.pStart == '-' ? -magnitude : magnitude;
        } else {
            const auto result = std::from_chars(token.pStart, token.pEnd, value);
            // Reached when no number starts the token, as in "-e5".
            if (result.ec == std::errc::invalid_argument) {
                ReportError("string is not a number", token);
                return nullptr;
            }
            if (result.ec == std::errc::result_out_of_range) {
                // Past the double range strtod's infinity or tiny value is wanted.
                const std::string text(token.pStart, token.pEnd);
                // from_chars leaves value unchanged when the result is out of range, and strtod
                // needs the terminated copy because the token is not terminated.
                value = std::strtod(text.c_str(), nullptr);
            }
        }
        if (value >= FLT_MIN && value <= FLT_MAX)
            return new zR_DataFloat(static_cast<float>(value));
        return new zR_DataDouble(value);
    }

    // Overlong integers wrap like 64-bit two's complement arithmetic; the
    // arithmetic is unsigned so that the wrap is defined.
    uint64_t magnitude = token.nMagnitude;
    // For "-5" this gives 2^64 - 5, which is -5 once converted to int64_t.
    if (*token.pStart == '-')
        magnitude = 0u - magnitude;
    const int64_t value = static_cast<int64_t>(magnitude);
    // The value picks the node type, not the number of digits: -2147483648 still fits a
    // zR_DataInt, 2147483648 becomes a zR_DataLong.
    if (value >= INT32_MIN && value <= INT32_MAX)
        return new zR_DataInt(static_cast<int32_t>(value));
    return new zR_DataLong(value);
}

bool zR_JsonParser::DecodeString(const Token& token, std::string& sOut)
{
    const char* cursor = token.pStart + 1;
    const char* end = token.pEnd - 1; // the closing quote
    if (!token.bMarked) {
        sOut.assign(cursor, end);
        return true;
    }
    const char* plain = cursor;
    // The stretch before the first backslash is copied at once; only the rest is taken byte by
    // byte.
    while (plain < end && *plain != '\\')
        ++plain;
    sOut.assign(cursor, plain);
    if (plain == end)
        return true;
    cursor = plain;
    while (cursor < end) {
        const char c = *cursor++;
        if (c != '\\') {
            sOut += c;
            continue;
        }
        const char* const backslash = cursor - 1;
        if (cursor == end) {
            ReportError("Empty escape sequence in string", token, backslash);
            return false;
        }
        const char escape = *cursor++;
        switch (escape) {
        case '"': sOut += '"'; break;
        case '/': sOut += '/'; break;
        case '\\': sOut += '\\'; break;
        case 'b': sOut += '\b'; break;
        case 'f': sOut += '\f'; break;
        case 'n': sOut += '\n'; break;
        case 'r': sOut += '\r'; break;
        case 't': sOut += '\t'; break;
        case 'u': {
            unsigned int codePoint = 0;
            if (!DecodeUnicodeCodePoint(token, cursor, end, codePoint)) {
                // The exact cause is already logged by then; this adds a more general line for the
                // same backslash.
                ReportError("Bad unicode sequence in string", token, backslash);
                return false;
            }
            sOut += Utf8FromCodePoint(codePoint);
            break;
        }
        default:
            ReportError("Bad escape sequence in string", token, backslash);
            return false;
        }
    }
    return true;
}

bool zR_JsonParser::DecodeUnicodeCodePoint(const Token& token, const char*& pCursor, const char* pEnd,
                                           unsigned int& nCodePoint)
{
    // Every error of the escape is placed at its backslash.
    const char* const escape = pCursor - 2;
    if (!DecodeUnicodeEscape(token, pCursor, pEnd, nCodePoint, escape))
        return false;
    if (nCodePoint < 0xD800 || nCodePoint > 0xDBFF)
        return true;
    // A first half, 0xD800 to 0xDBFF, needs a whole second escape, and its six characters must fit
    // before the closing quote at pEnd.
    if (pEnd - pCursor < 6) {
        ReportError("additional six characters expected to parse unicode surrogate pair", token, escape);
        return false;
    }
    if (pCursor[0] != '\\' || pCursor[1] != 'u') {
        ReportError("expecting another \\u token to begin the second half of a unicode surrogate pair",
                    token, escape);
        return false;
    }
    pCursor += 2;
    unsigned int low = 0;
    if (!DecodeUnicodeEscape(token, pCursor, pEnd, low, escape))
        return false;
    nCodePoint = 0x10000 + ((nCodePoint & 0x3FF) << 10) + (low & 0x3FF);
    return true;
}

bool zR_JsonParser::DecodeUnicodeEscape(const Token& token, const char*& pCursor, const char* pEnd,
                                        unsigned int& nValue, const char* pEscape)
{
    if (pEnd - pCursor < 4) {
        ReportError("Bad unicode escape sequence in string: four digits expected", token, pEscape);
        return false;
    }
    nValue = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *pCursor++;
        // Makes room for the next digit, highest first: "00e9" runs through 0, 0, 0xe and ends as
        // 0xe9.
        nValue <<= 4;
        if (c >= '0' && c <= '9') {
            nValue += static_cast<unsigned int>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            nValue += static_cast<unsigned int>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            nValue += static_cast<unsigned int>(c - 'A' + 10);
        } else {
            ReportError("Bad unicode escape sequence in string: hexadecimal digit expected", token, pEscape);
            return false;
        }
    }
    return true;
}

bool zR_JsonParser::GetErrorPlace(int& nLine, int& nColumn) const
{
    // No error was recorded, and the two outputs are left as they were.
    if (!m_pErrorAt)
        return false;
    nLine = 1;
    nColumn = 1;
    for (const char* p = m_pBegin; p < m_pErrorAt && p < m_pEnd; ++p) {
        if (*p == '\n') {
            ++nLine;
            nColumn = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            // A character's continuation bytes take no column of their own.
            ++nColumn;
        }
    }
    return true;
}

void zR_JsonParser::ReportError(const char* szMessage, const Token& token, const char* pAt) const
{
    // Only the first place is kept. Inner methods report before their callers do, so it is the
    // closest to the cause.
    if (!m_pErrorAt)
        m_pErrorAt = pAt ? pAt : token.pStart;
    const size_t tokenLength = static_cast<size_t>(token.pEnd - token.pStart);
    // The token of an unclosed string reaches to the end of the text, so at most 500 bytes of it
    // are logged.
    const std::string tokenText(token.pStart, tokenLength < 500 ? tokenLength : 500);
    const std::string message = std::string(kErrorPrefix) + szMessage;
    char line[1024];
    std::snprintf(line, sizeof(line), "%.500s.1 Pos: %d Error token: %s", message.c_str(),
                  static_cast<int>(m_pCurrent - m_pBegin), tokenText.c_str());
    // The file's reader says where in lines and columns, on stderr as well.
    LogFilePrintf("%s", line);
}
