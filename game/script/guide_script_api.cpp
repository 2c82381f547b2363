// The strategy guide: an XML document read into one nested table, so that the
// guide's screens only walk tables. Elements are picked by tag and place;
// everything else in the document is ignored.
#include "game/script/game_script_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/files/file_manager.h"
#include "core/formats/xml_data.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// The guide screen turns it into a line break.
const char* const kLineBreak = "&nl&";

// A missing "__text" key gives an empty string, so callers can not tell an element without text
// from one whose text is empty.
std::string Text(const zR_DataTable& element)
{
    const zR_Data* pText = element.AtKey("__text");
    return pText ? pText->GetString() : std::string();
}

// A null element, or one without "__type", matches no tag, so callers may pass a failed lookup
// straight in.
bool IsElement(const zR_DataTable* pElement, const char* szTag)
{
    const zR_Data* pType = pElement ? pElement->AtKey("__type") : nullptr;
    return pType && pType->GetString() == szTag;
}

// The child elements in document order.
std::vector<const zR_DataTable*> Children(const zR_DataTable& element)
{
    // The pointers belong to the document's tree: they are valid only while GetStrategyGuide holds
    // the parsed document.
    std::vector<const zR_DataTable*> vChildren;
    const zR_Data* pChilds = element.AtKey("__childs");
    const zR_DataArray* pArray = pChilds ? pChilds->AsArray() : nullptr;
    if (!pArray)
        return vChildren;
    // Entries that are not tables are dropped here, so the places JoinItems and GetStrategyGuide
    // count are places among elements.
    for (const zR_Data* pChild : pArray->GetItems()) {
        if (const zR_DataTable* pTable = pChild ? pChild->AsTable() : nullptr)
            vChildren.push_back(pTable);
    }
    return vChildren;
}

// A separator follows every item that is not the ul's last child element,
// so a ul that ends in anything else leaves a trailing one.
std::string JoinItems(const zR_DataTable& list)
{
    const std::vector<const zR_DataTable*> vChildren = Children(list);
    std::string sText;
    for (size_t i = 0; i < vChildren.size(); ++i) {
        if (!IsElement(vChildren[i], "li"))
            continue;
        sText += Text(*vChildren[i]);
        // With items a and b alone the text is a&nl&b; with a p after them, i + 1 is still below 3
        // at b, which gives a&nl&b&nl&.
        if (i + 1 < vChildren.size())
            sText += kLineBreak;
    }
    return sText;
}

// Each key appears only when its element does: a toc without h2 has no "header", and one without
// ul has no "chapters".
void ReadContents(const zR_DataTable& toc, zR_DataTable& result)
{
    for (const zR_DataTable* pChild : Children(toc)) {
        if (IsElement(pChild, "h2")) {
            result.SetString("header", Text(*pChild));
        } else if (IsElement(pChild, "ul")) {
            zR_DataArray* pTitles = result.AddArray("chapters");
            for (const zR_DataTable* pItem : Children(*pChild)) {
                if (IsElement(pItem, "li"))
                    pTitles->AddString(Text(*pItem));
            }
        }
    }
}

void ReadPage(const zR_DataTable& page, zR_DataTable& result)
{
    // Added before the loop, so a page without pictures still has an empty list; "text" is set
    // only when a ul is met.
    zR_DataArray* pImages = result.AddArray("images");
    for (const zR_DataTable* pChild : Children(page)) {
        if (IsElement(pChild, "img")) {
            zR_DataTable* pImage = pImages->AddTable();
            const zR_Data* pPosition = pChild->AtKey("position");
            const zR_Data* pSource = pChild->AtKey("src");
            // Missing attributes become 0 and an empty string, so each image entry has both keys.
            pImage->SetInt("position", pPosition ? pPosition->GetInt() : 0);
            pImage->SetString("src", pSource ? pSource->GetString() : std::string());
        } else if (IsElement(pChild, "ul")) {
            result.SetString("text", JoinItems(*pChild));
        }
    }
}

void ReadChapters(const zR_DataTable& guide, zR_DataArray& chapters)
{
    for (const zR_DataTable* pChapter : Children(guide)) {
        // Skipped before a table is added, so the result has one entry per chapter element and no
        // gaps.
        if (!IsElement(pChapter, "chapter"))
            continue;
        zR_DataTable* pResult = chapters.AddTable();
        zR_DataArray* pPages = pResult->AddArray("pages");
        for (const zR_DataTable* pChild : Children(*pChapter)) {
            if (IsElement(pChild, "h2"))
                pResult->SetString("header", Text(*pChild));
            else if (IsElement(pChild, "page"))
                ReadPage(*pChild, *pPages->AddTable());
        }
    }
}

void GetStrategyGuide(zR_DataArray& args, void*, zR_DataArray& results)
{
    std::vector<std::uint8_t> vBytes;
    const std::string sPath = String(args, 0);
    // Returning before results is touched is what makes an unreadable file answer nothing instead
    // of an empty table.
    if (!zR_FileManager::ReadWholeFile(sPath, vBytes))
        return;
    const std::unique_ptr<zR_DataTable> pDocument(
        ParseXmlToData(std::string_view(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()), sPath));
    // The skeleton is added before the document's shape is checked: a file with another root still
    // answers a table with an empty toc and an empty chapters list.
    zR_DataTable* pResult = results.AddTable();
    zR_DataTable* pContents = pResult->AddTable("toc");
    zR_DataArray* pChapters = pResult->AddArray("chapters");

    // Only a document with exactly one top entry has a root; the size test also keeps begin() from
    // being read on an empty table.
    const zR_Data* pRootData = pDocument->GetSize() == 1 ? pDocument->begin()->second : nullptr;
    const zR_DataTable* pRoot = pRootData ? pRootData->AsTable() : nullptr;
    if (!IsElement(pRoot, "xml"))
        return;
    const std::vector<const zR_DataTable*> vParts = Children(*pRoot);
    // The parts go by place: toc must be the first child element and guide the second. A document
    // with guide alone has it at place 0, so no chapters are read.
    if (!vParts.empty() && IsElement(vParts[0], "toc"))
        ReadContents(*vParts[0], *pContents);
    if (vParts.size() > 1 && IsElement(vParts[1], "guide"))
        ReadChapters(*vParts[1], *pChapters);
}

const zR_ScriptFunctionRow kGuideFunctions[] = {
    {"GetStrategyGuide", GetStrategyGuide,
     "Reads the strategy guide, an XML file whose root `xml` holds `toc` (an `h2` heading and a `ul` of `li` "
     "chapter titles) then `guide` (`chapter` elements of an `h2` and `page` elements, each of `img` elements "
     "with `position` and `src` and a `ul` of `li` paragraphs). A file that can not be read logs an error."
     "|path: string, the XML file's path with its extension"
     "|-> table or nothing, `{toc = {header, chapters = titles}, chapters = {{header, pages = {{images = "
     "{{position, src}}, text}}}}}`, a page's paragraphs joined by `&nl&`; nothing when the file can not be "
     "read"},
};

} // namespace

void RegisterGuideScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kGuideFunctions, nullptr);
}
