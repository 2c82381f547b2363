// The text a registration row carries about its function, for the reference
// page that the build writes. One sentence or more saying what the function
// does, then "|"-separated items: each argument in call order as
// "name: type, meaning", then each result in order as "-> type, meaning", or
// "-> nothing" for a function that answers nothing:
//   "Stops every sound of that name.|name: string, the name it was played with"
//   "|fade: number, seconds of fading out; 0 stops it at once|-> nothing"
// A type is one of kScriptDocTypes, or several joined by " or ". The name
// "..." stands for any further arguments and comes last.
#pragma once

#include <string>
#include <vector>

extern const char* const kScriptDocTypes[];

struct zR_ScriptFunctionDoc {
    struct Item {
        // Empty for a result.
        std::string sName;
        std::string sType;
        std::string sMeaning;
    };
    std::string sSummary;
    std::vector<Item> vArguments;
    // Empty for a function that answers nothing.
    std::vector<Item> vResults;
};

// Empty when the text has that form, else what is wrong with it; a null or
// empty text is a missing one.
std::string ParseScriptFunctionDoc(const char* szDoc, zR_ScriptFunctionDoc& doc);
