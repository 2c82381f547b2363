/*
 * Checks the text a registration row carries and splits it into a summary, arguments and results.
 * ParseScriptFunctionDoc cuts the text at each "|", then reads the parts in order, and what
 * earlier parts left in the doc decides whether a later one may follow. The type and meaning of
 * arguments and results go through one shared reader. Problems travel up as strings, an empty one
 * meaning success, and the first one found ends the parse.
 */
#include "script/script_function_doc.h"

#include <cctype>
#include <cstring>

// The null at the end stops the loops that walk this list, so new types go before it. The list is
// also printed in the message about an unknown type.
const char* const kScriptDocTypes[] = {"string",      "number", "integer", "boolean", "table",   "list",
                                       "function",    "value",  "nil",     "nothing", "object name", nullptr};

namespace {

// Strips spaces only; a tab or line break stays part of the text.
std::string Trimmed(const std::string& sText)
{
    const size_t nFirst = sText.find_first_not_of(' ');
    if (nFirst == std::string::npos)
        return std::string();
    // The count includes both ends: "  ab " has its first letter at 2 and its last at 3, giving 2
    // characters.
    return sText.substr(nFirst, sText.find_last_not_of(' ') - nFirst + 1);
}

bool IsKnownType(const std::string& sType)
{
    for (const char* const* pType = kScriptDocTypes; *pType; ++pType) {
        if (sType == *pType)
            return true;
    }
    return false;
}

// Empty when every alternative of "a or b" is a known type.
std::string CheckType(const std::string& sType, const std::string& sWhose)
{
    size_t nStart = 0;
    while (true) {
        // The separator includes its spaces, so "object name" stays whole. For "string or nil" it
        // is found at 6, and the next type starts at 10.
        const size_t nOr = sType.find(" or ", nStart);
        const std::string sOne = sType.substr(nStart, nOr == std::string::npos ? std::string::npos : nOr - nStart);
        if (!IsKnownType(sOne)) {
            std::string sKnown;
            for (const char* const* pType = kScriptDocTypes; *pType; ++pType)
                sKnown += std::string(sKnown.empty() ? "" : ", ") + *pType;
            return sWhose + " has the type \"" + sOne + "\", which is none of " + sKnown;
        }
        if (nOr == std::string::npos)
            return std::string();
        nStart = nOr + 4;
    }
}

bool IsName(const std::string& sName)
{
    // Tested first, as the dots would fail the letter checks below.
    if (sName == "...")
        return true;
    // The cast matters: a plain char may be negative, which the cctype functions do not accept.
    if (sName.empty() || !std::islower(static_cast<unsigned char>(sName[0])))
        return false;
    for (char c : sName) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// "type, meaning" into the item; empty when both are there.
std::string ReadTypeAndMeaning(const std::string& sText, const std::string& sWhose, zR_ScriptFunctionDoc::Item& item)
{
    // Only the first comma separates, so a meaning may hold more: "string, the name, as typed" has
    // the type "string" and the meaning "the name, as typed".
    const size_t nComma = sText.find(',');
    item.sType = Trimmed(sText.substr(0, nComma));
    item.sMeaning = nComma == std::string::npos ? std::string() : Trimmed(sText.substr(nComma + 1));
    if (item.sType.empty())
        return sWhose + " has no type";
    if (const std::string sProblem = CheckType(item.sType, sWhose); !sProblem.empty())
        return sProblem;
    if (item.sMeaning.empty())
        return sWhose + " says nothing of what it means (\"" + item.sType + ", meaning\")";
    // The page ends the sentences it makes of them.
    if (item.sMeaning.back() == '.')
        return sWhose + " ends its meaning with a full stop";
    return std::string();
}

} // namespace

// The doc is reset first, so nothing of an earlier parse remains. After a failure it still holds
// the parts accepted before it.
std::string ParseScriptFunctionDoc(const char* szDoc, zR_ScriptFunctionDoc& doc)
{
    doc = zR_ScriptFunctionDoc();
    if (!szDoc || !*szDoc)
        return "has no doc beside its row";
    std::vector<std::string> vItems;
    for (const char* szAt = szDoc;;) {
        const char* szBar = std::strchr(szAt, '|');
        // Runs at least once, so front() below has an element. A "|" at the very end adds an empty
        // last part, which is refused further down.
        vItems.push_back(Trimmed(szBar ? std::string(szAt, szBar) : std::string(szAt)));
        if (!szBar)
            break;
        szAt = szBar + 1;
    }
    doc.sSummary = vItems.front();
    if (doc.sSummary.empty())
        return "its doc begins with no sentence saying what the function does";
    if (doc.sSummary.back() != '.')
        return "its doc's first part (what the function does) does not end with a full stop";

    // Tells "-> nothing" apart from a text that names no result, since both leave vResults empty.
    bool bAnswersNothing = false;
    for (size_t i = 1; i < vItems.size(); ++i) {
        const std::string& sItem = vItems[i];
        if (sItem.empty())
            return "its doc's part " + std::to_string(i + 1) + " is empty";
        // Tested before the colon search, so a result whose meaning holds a colon is not read as
        // an argument.
        if (sItem.compare(0, 2, "->") == 0) {
            const std::string sResult = Trimmed(sItem.substr(2));
            if (sResult == "nothing") {
                if (!doc.vResults.empty() || bAnswersNothing)
                    return "its doc says it answers nothing beside other results";
                bAnswersNothing = true;
                continue;
            }
            if (bAnswersNothing)
                return "its doc says it answers nothing beside other results";
            zR_ScriptFunctionDoc::Item result;
            const std::string sWhose = "result " + std::to_string(doc.vResults.size() + 1);
            if (const std::string sProblem = ReadTypeAndMeaning(sResult, sWhose, result); !sProblem.empty())
                return sProblem;
            doc.vResults.push_back(result);
            continue;
        }
        const size_t nColon = sItem.find(':');
        if (nColon == std::string::npos)
            return "its doc's part \"" + sItem + "\" is neither \"name: type, meaning\" nor \"-> type, meaning\"";
        zR_ScriptFunctionDoc::Item argument;
        argument.sName = Trimmed(sItem.substr(0, nColon));
        const std::string sWhose = "argument " + std::to_string(doc.vArguments.size() + 1) + " \"" +
                                   argument.sName + "\"";
        if (!IsName(argument.sName))
            return sWhose + " is not a name (a lower-case letter, then letters, digits and \"_\", or \"...\")";
        if (bAnswersNothing || !doc.vResults.empty())
            return sWhose + " comes after what the function answers";
        // Also catches a second "...", before the search for equal names.
        if (!doc.vArguments.empty() && doc.vArguments.back().sName == "...")
            return sWhose + " comes after \"...\", which stands for all further arguments";
        for (const zR_ScriptFunctionDoc::Item& earlier : doc.vArguments) {
            if (earlier.sName == argument.sName)
                return sWhose + " is named twice";
        }
        if (const std::string sProblem = ReadTypeAndMeaning(sItem.substr(nColon + 1), sWhose, argument);
            !sProblem.empty())
            return sProblem;
        // The shared type check accepts "nothing", so it is refused here for arguments, also
        // inside a joined type such as "string or nothing".
        if (argument.sType.find("nothing") != std::string::npos)
            return sWhose + " has the type \"nothing\", which only a result can have";
        doc.vArguments.push_back(argument);
    }
    if (!bAnswersNothing && doc.vResults.empty())
        return "its doc does not say what the function answers (end it with \"|-> nothing\" or \"|-> type, "
               "meaning\")";
    return std::string();
}
