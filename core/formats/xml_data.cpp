/*
 * Turns an XML document into nested data tables by walking its elements recursively.
 * ParseXmlToData parses the text and puts the root element under its own name; XmlElementToData
 * fills one table and calls itself for each child element.
 */
#include "core/formats/xml_data.h"

#include <tinyxml2.h>

#include "core/data/data_tree.h"
#include "core/formats/xml_file.h"

namespace {

void XmlElementToData(zR_DataTable& table, const tinyxml2::XMLElement& element)
{
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next())
        table.SetString(attribute->Name(), attribute->Value());
    // The reserved keys come after the attributes and win over them.
    table.SetString("__type", element.Name());
    // Only the very first child node counts: "<a>hi<b/></a>" stores "hi", while "<a><b/>hi</a>"
    // gets no "__text".
    const tinyxml2::XMLNode* first = element.FirstChild();
    if (first && first->ToText())
        table.SetString("__text", first->Value());
    // An element without child elements gets no "__childs" key at all, so readers must expect it
    // to be absent.
    if (!element.FirstChildElement())
        return;
    zR_DataArray* childs = table.AddArray("__childs");
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child;
         child = child->NextSiblingElement())
        XmlElementToData(*childs->AddTable(), *child);
}

} // namespace

zR_DataTable* ParseXmlToData(std::string_view sText, const std::string& sFile)
{
    auto* result = new zR_DataTable();
    // Entities stay as written: the texts are handed on unchanged.
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    if (sText.empty())
        return result;
    if (document.Parse(sText.data(), sText.size()) != tinyxml2::XML_SUCCESS) {
        if (!sFile.empty())
            LogXmlParseError(sFile, document);
        return result;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root)
        XmlElementToData(*result->AddTable(root->Name()), *root);
    return result;
}
