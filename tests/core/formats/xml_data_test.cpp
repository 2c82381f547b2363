/*
 * Pins down the tree that ParseXmlToData builds from XML text by writing it back as compact JSON
 * and comparing whole strings, so an extra key, a wrong kind or a changed child order shows as a
 * mismatch. The root element becomes a key of the returned table. Within an element the tag goes
 * to __type, the leading text to __text and the child elements to the __childs array, while
 * attributes sit beside them as strings.
 */
#include "core/formats/xml_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/formats/json_writer.h"

namespace {

// The tree as compact JSON, which shows every key, kind and order at once.
std::string Convert(const std::string& xml)
{
    // Convert dereferences the table without a check, so the parser has to return one even for
    // input it cannot parse; the last three cases expect it to be empty.
    std::unique_ptr<zR_DataTable> table(ParseXmlToData(xml));
    std::string text;
    ToJsonText(*table, text, true);
    return text;
}

struct XmlCase {
    const char* name;
    std::string xml;
    std::string json;
};

TEST(XmlDataTest, ElementsBecomeTables)
{
    // In the reserved-name row the tag and the text replace the __type and __text attributes,
    // while __childs keeps the string z because that element has no children.
    const std::vector<XmlCase> cases = {
        {"attribute and child with text", "<book id=\"7\"><page>Hi</page></book>",
         "{\"book\":{\"__childs\":[{\"__text\":\"Hi\",\"__type\":\"page\"}],\"__type\":\"book\",\"id\":\"7\"}}"},
        {"text after a child is dropped", "<a><b/>tail</a>", "{\"a\":{\"__childs\":[{\"__type\":\"b\"}],\"__type\":\"a\"}}"},
        {"only the leading text", "<a>lead<b/>tail</a>",
         "{\"a\":{\"__childs\":[{\"__type\":\"b\"}],\"__text\":\"lead\",\"__type\":\"a\"}}"},
        {"reserved names win over attributes", "<a __type=\"x\" __text=\"y\" __childs=\"z\">t</a>",
         "{\"a\":{\"__childs\":\"z\",\"__text\":\"t\",\"__type\":\"a\"}}"},
        {"entities stay as written", "<a v=\"&amp;&lt;\">1 &amp; 2</a>",
         "{\"a\":{\"__text\":\"1 &amp; 2\",\"__type\":\"a\",\"v\":\"&amp;&lt;\"}}"},
        {"CDATA is text", "<a><![CDATA[<x>]]></a>", "{\"a\":{\"__text\":\"<x>\",\"__type\":\"a\"}}"},
        {"whitespace preserved", "<a>  two  spaces </a>", "{\"a\":{\"__text\":\"  two  spaces \",\"__type\":\"a\"}}"},
        {"children in document order", "<r><c n=\"2\"/><c n=\"1\"/><d/></r>",
         "{\"r\":{\"__childs\":[{\"__type\":\"c\",\"n\":\"2\"},{\"__type\":\"c\",\"n\":\"1\"},{\"__type\":\"d\"}],"
         "\"__type\":\"r\"}}"},
        {"declaration and comments skipped", "<?xml version=\"1.0\"?><!-- c --><r><!-- d --><e/></r>",
         "{\"r\":{\"__childs\":[{\"__type\":\"e\"}],\"__type\":\"r\"}}"},
        {"indentation is no text", "<a>\n  <b/>\n</a>", "{\"a\":{\"__childs\":[{\"__type\":\"b\"}],\"__type\":\"a\"}}"},
        {"empty text", "", "{}"},
        {"no element", "just text", "{}"},
        {"malformed", "<a><b></a>", "{}"},
    };
    for (const XmlCase& c : cases)
        EXPECT_EQ(Convert(c.xml), c.json) << c.name;
}

TEST(XmlDataTest, ResultIsOwnedByTheCaller)
{
    std::unique_ptr<zR_DataTable> table(ParseXmlToData("<guide><page title=\"a\"/></guide>"));
    ASSERT_NE(table, nullptr);
    // The number in the path picks an array item. The fallback differs from the expected value, so
    // a missing step fails.
    EXPECT_EQ(GetStringByPath(table.get(), "guide.__childs.0.title", ""), "a");
    EXPECT_EQ(GetStringByPath(table.get(), "guide.__type", ""), "guide");
}

} // namespace
