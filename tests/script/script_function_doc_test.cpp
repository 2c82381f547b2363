// The doc a registration row carries: its parts, and the texts the reference
// page's build refuses, each with the reason it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_function_doc.h"

namespace {

TEST(ScriptFunctionDoc, AWellFormedDocGivesItsSummaryArgumentsAndResultsInOrder)
{
    zR_ScriptFunctionDoc doc;
    // An empty return text means that the doc was taken. "|" separates the parts: the summary
    // comes first, then the arguments, then the results marked "->". The blanks around the pieces
    // of "fade" are there to be trimmed.
    ASSERT_EQ(ParseScriptFunctionDoc("Plays a sound. It may fade in."
                                     "|name: string, the file's path, without `.ogg`"
                                     "| fade : number ,  seconds; 0 starts at once "
                                     "|target: object name or nil, where: here, or there"
                                     "|-> integer, the id"
                                     "|-> boolean or nothing, whether it played",
                                     doc),
              "");
    // A full stop inside the first part does not end it, so a summary may have several sentences.
    EXPECT_EQ(doc.sSummary, "Plays a sound. It may fade in.");
    ASSERT_EQ(doc.vArguments.size(), 3u);
    EXPECT_EQ(doc.vArguments[0].sName, "name");
    EXPECT_EQ(doc.vArguments[0].sType, "string");
    // Only the first comma ends the type.
    EXPECT_EQ(doc.vArguments[0].sMeaning, "the file's path, without `.ogg`");
    EXPECT_EQ(doc.vArguments[1].sName, "fade");
    EXPECT_EQ(doc.vArguments[1].sType, "number");
    EXPECT_EQ(doc.vArguments[1].sMeaning, "seconds; 0 starts at once");
    EXPECT_EQ(doc.vArguments[2].sType, "object name or nil");
    // The meaning may hold a colon as well: only the first one in the part ends the name.
    EXPECT_EQ(doc.vArguments[2].sMeaning, "where: here, or there");
    ASSERT_EQ(doc.vResults.size(), 2u);
    // Results use the same fields as arguments but have no name, so sName stays empty.
    EXPECT_EQ(doc.vResults[0].sName, "");
    EXPECT_EQ(doc.vResults[0].sType, "integer");
    EXPECT_EQ(doc.vResults[0].sMeaning, "the id");
    EXPECT_EQ(doc.vResults[1].sType, "boolean or nothing");

    // The same doc object is used again on purpose. It held three arguments and two results, so
    // the counts of one and none show that parsing starts afresh instead of appending.
    ASSERT_EQ(ParseScriptFunctionDoc("Ignores all.|...: value, any arguments|-> nothing", doc), "");
    ASSERT_EQ(doc.vArguments.size(), 1u);
    EXPECT_EQ(doc.vArguments[0].sName, "...");
    // "-> nothing" satisfies the need for an answer but adds no entry to the results.
    EXPECT_TRUE(doc.vResults.empty());
}

struct Case {
    // A plain pointer, so that a row can also stand for a registration without any doc, which is
    // null.
    const char* szDoc;
    // Empty for a doc that is taken.
    std::string sProblem;
};

TEST(ScriptFunctionDoc, DocsOutOfFormAreRefusedWithTheirReason)
{
    // Parts are counted with the summary as part 1, so the gap in "Stops.||-> nothing" is part 2,
    // while arguments and results are each counted from 1 on their own. Types joined by "or" are
    // checked one by one: "string or txt" is refused for "txt" alone. Order matters too: "..."
    // must be the last argument, arguments come before results, and "-> nothing" stands alone.
    const std::vector<Case> kCases = {
        {"Stops.|-> nothing", ""},
        {"Answers.|-> string, a text", ""},
        {nullptr, "has no doc beside its row"},
        {"", "has no doc beside its row"},
        {"|name: string, the name|-> nothing", "its doc begins with no sentence saying what the function does"},
        {"Stops|-> nothing", "its doc's first part (what the function does) does not end with a full stop"},
        {"Stops.", "its doc does not say what the function answers (end it with \"|-> nothing\" or \"|-> type, "
                   "meaning\")"},
        {"Stops.|name: string, the name",
         "its doc does not say what the function answers (end it with \"|-> nothing\" or \"|-> type, "
         "meaning\")"},
        {"Stops.||-> nothing", "its doc's part 2 is empty"},
        {"Stops.|string, the name|-> nothing",
         "its doc's part \"string, the name\" is neither \"name: type, meaning\" nor \"-> type, meaning\""},
        {"Stops.|Name: string, the name|-> nothing",
         "argument 1 \"Name\" is not a name (a lower-case letter, then letters, digits and \"_\", or \"...\")"},
        {"Stops.|the name: string, it|-> nothing",
         "argument 1 \"the name\" is not a name (a lower-case letter, then letters, digits and \"_\", or "
         "\"...\")"},
        {"Stops.|name: , the name|-> nothing", "argument 1 \"name\" has no type"},
        {"Stops.|name: text, the name|-> nothing",
         "argument 1 \"name\" has the type \"text\", which is none of string, number, integer, boolean, table, "
         "list, function, value, nil, nothing, object name"},
        {"Stops.|name: string or txt, the name|-> nothing",
         "argument 1 \"name\" has the type \"txt\", which is none of string, number, integer, boolean, table, "
         "list, function, value, nil, nothing, object name"},
        {"Stops.|name: string|-> nothing", "argument 1 \"name\" says nothing of what it means (\"string, meaning\")"},
        {"Stops.|name: string,  |-> nothing",
         "argument 1 \"name\" says nothing of what it means (\"string, meaning\")"},
        {"Stops.|name: string, the name.|-> nothing", "argument 1 \"name\" ends its meaning with a full stop"},
        {"Stops.|name: nothing, none|-> nothing",
         "argument 1 \"name\" has the type \"nothing\", which only a result can have"},
        {"Stops.|name: string, a|name: string, b|-> nothing", "argument 2 \"name\" is named twice"},
        {"Stops.|...: value, any|name: string, b|-> nothing",
         "argument 2 \"name\" comes after \"...\", which stands for all further arguments"},
        {"Stops.|-> nothing|name: string, the name", "argument 1 \"name\" comes after what the function answers"},
        {"Stops.|-> string, a|name: string, the name", "argument 1 \"name\" comes after what the function answers"},
        {"Stops.|-> nothing|-> string, a", "its doc says it answers nothing beside other results"},
        {"Stops.|-> string, a|-> nothing", "its doc says it answers nothing beside other results"},
        {"Stops.|-> string", "result 1 says nothing of what it means (\"string, meaning\")"},
        {"Stops.|-> words, a", "result 1 has the type \"words\", which is none of string, number, integer, "
                               "boolean, table, list, function, value, nil, nothing, object name"},
        {"Stops.|-> string, a text.", "result 1 ends its meaning with a full stop"},
    };
    for (const Case& row : kCases) {
        // A new doc for each row, so nothing parsed from one row can affect the next.
        zR_ScriptFunctionDoc doc;
        // The whole reason is compared, so any change to its wording, or to the list of types it
        // prints, has to be made in the rows above as well. The doc is printed on failure to tell
        // which row it was.
        EXPECT_EQ(ParseScriptFunctionDoc(row.szDoc, doc), row.sProblem) << (row.szDoc ? row.szDoc : "(null)");
    }
}

} // namespace
