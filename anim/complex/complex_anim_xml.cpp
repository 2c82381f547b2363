// The XML form of a complex animation: "objs" with the object tree, then
// "funcs" with the functions, their tracks, lines and key frames. Numbers
// follow the C conversions: leading digits count, anything else is 0.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "anim/animation/xml_attributes.h"
#include "anim/complex/anim_complex_eval.h"
#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"

using tinyxml2::XMLElement;
using namespace zr_anim_xml;

namespace {

// Because emplace leaves an existing entry alone, the first carrier in reading order sets the
// default: a tag seen with 2 and later with 5 stays at 2. Untagged items have an empty key and are
// skipped.
template <class Map, class Value>
void KeepFirst(Map& map, const std::string& sKey, const Value& value)
{
    if (!sKey.empty())
        map.emplace(sKey, value);
}

// Fills one resource in a single walk over the document. Only the object pass needs the running
// id; the static helpers get what they need through the object or the resource passed in.
class XmlReader {
public:
    explicit XmlReader(zR_ComplexAnimRes& res) : m_res(res) {}

    void Read(const XMLElement* pAnimation)
    {
        m_res.m_bCalc = Int(pAnimation, "calc_type") == 1;
        // Objects must be complete before the functions, since each track finds its target by name
        // in m_vObjects and also writes particle and grid data into it.
        if (const XMLElement* pObjects = pAnimation->FirstChildElement("objs")) {
            for (const XMLElement* pObject = pObjects->FirstChildElement("obj"); pObject;
                 pObject = pObject->NextSiblingElement("obj"))
                m_res.m_vObjects.push_back(ReadObject(pObject, nullptr));
        }
        if (const XMLElement* pFunctions = pAnimation->FirstChildElement("funcs")) {
            for (const XMLElement* pFunction = pFunctions->FirstChildElement("func"); pFunction;
                 pFunction = pFunction->NextSiblingElement("func"))
                ReadFunction(pFunction);
        }
    }

private:
    // Reads one object and, by recursion, its subtree. The parent pointers stay valid when the
    // unique_ptr moves into a list, because the object itself stays at its heap address.
    std::unique_ptr<SAnimObject> ReadObject(const XMLElement* pElement, SAnimObject* pParent)
    {
        auto pObject = std::make_unique<SAnimObject>();
        SAnimObject& object = *pObject;
        // Ids are given in pre-order over the whole file: a first object gets 0, its child 1, that
        // child's child 2, and the next top-level object 3. Tracks are keyed by these ids, so they
        // must not repeat.
        object.m_nId = m_nNextId++;
        object.m_pParent = pParent;
        // Needed later in this load: ReadLine reaches the tag maps through this pointer.
        object.m_pOwnerRes = &m_res;
        object.m_sName = Text(pElement, "name");
        object.m_sRes = Text(pElement, "res");
        object.m_sResTag = Text(pElement, "res_tag");
        KeepFirst(m_res.m_mResTags, object.m_sResTag, object.m_sRes);
        object.m_nFrame = ComplexFrameIndex(Float(pElement, "frame"));
        object.m_vDrawOffset = zR_Vector3(Float(pElement, "drawoff_x"), Float(pElement, "drawoff_y"), 0.0f);
        object.m_vPosition =
            zR_Vector3(Float(pElement, "pos_x"), Float(pElement, "pos_y"), Float(pElement, "pos_z"));
        object.m_nBlendMode = Int(pElement, "blendmode");
        object.m_sAnimTag = Text(pElement, "anim_tag");
        object.m_fBlur = Float(pElement, "blur");
        object.m_bGrayscale = Flag(pElement, "grayscale");
        object.m_sBlurTag = Text(pElement, "blur_tag");
        KeepFirst(m_res.m_mBlurTags, object.m_sBlurTag, object.m_fBlur);
        object.m_sGrayscaleTag = Text(pElement, "grayscale_tag");
        KeepFirst(m_res.m_mGrayscaleTags, object.m_sGrayscaleTag, object.m_bGrayscale);
        object.m_sTextWidthTag = Text(pElement, "text_width_tag");
        // The element gives no measured size, so width and height tags are entered with 0 just to
        // make them known.
        KeepFirst(m_res.m_mTextWidthTags, object.m_sTextWidthTag, 0.0f);
        object.m_sTextHeightTag = Text(pElement, "text_height_tag");
        KeepFirst(m_res.m_mTextHeightTags, object.m_sTextHeightTag, 0.0f);
        object.m_bCropRectInit = Flag(pElement, "croprect_init");
        // The rectangle is read only when the flag is set, and in whole numbers, whereas the keys
        // of a crop line read theirs as floats.
        if (object.m_bCropRectInit) {
            object.m_cropRect = zR_Rect(static_cast<float>(Int(pElement, "croprect_x")),
                                        static_cast<float>(Int(pElement, "croprect_y")),
                                        static_cast<float>(Int(pElement, "croprect_w")),
                                        static_cast<float>(Int(pElement, "croprect_h")));
        }
        object.m_bSubFunc = Flag(pElement, "subfunc");
        // Without "subfunc" a "sbfloop" attribute is ignored and the flag stays false.
        if (object.m_bSubFunc)
            object.m_bSbfLoop = Flag(pElement, "sbfloop");

        if (const XMLElement* pText = pElement->FirstChildElement("text"))
            ReadText(pText, object);
        if (const XMLElement* pDepend = pElement->FirstChildElement("depend_params")) {
            // Here the attribute names are data: each attribute adds one parameter, its name
            // giving the code and its value the flag. Unknown names are kept too, under the
            // catch-all code 13.
            for (const tinyxml2::XMLAttribute* pAttr = pDepend->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
                auto pParam = std::make_unique<SDependendParam>();
                pParam->m_nParam = ComplexAnimDependCode(pAttr->Name());
                int nValue = 0;
                // Text without a leading number counts as 0, so "1" sets the flag while "2" or
                // "yes" leaves it clear.
                if (std::sscanf(pAttr->Value(), "%d", &nValue) != 1)
                    nValue = 0;
                pParam->m_bFlag = nValue == 1;
                object.m_vDependParams.push_back(std::move(pParam));
            }
        }
        // This element only creates the system and its two flags. Its settings come from the "ps"
        // element of a function's track, which ReadTrack loads into the same instance.
        if (const XMLElement* pPs = pElement->FirstChildElement("ps")) {
            object.m_bHasParticleSystem = true;
            object.m_pParticleSystem = std::make_unique<zR_PartSysImpl_Rnd>(true);
            object.m_bParticleFree = Flag(pPs, "is_particle_free");
            object.m_bPsProcessLoop = Flag(pPs, "is_ps_process_loop");
        }
        // Only direct "obj" children are visited here; deeper ones are reached by the nested
        // calls, which keeps document order at every level.
        for (const XMLElement* pChild = pElement->FirstChildElement("obj"); pChild;
             pChild = pChild->NextSiblingElement("obj"))
            object.m_vChildren.push_back(ReadObject(pChild, &object));
        return pObject;
    }

    static void ReadText(const XMLElement* pElement, SAnimObject& object)
    {
        object.m_pText = std::make_unique<zR_Text>();
        object.m_pText->SetRes("assets/fonts/" + Text(pElement, "fname"));
        zR_TextStyle style;
        style.m_nFontSize = Int(pElement, "fsize");
        style.m_nFontType = Int(pElement, "fstyle");
        const int nFormat = Int(pElement, "format");
        // The format packs two alignments of two bits each: 6 is binary 0110, so the horizontal
        // one is 6 & 3 = 2 and the vertical one (6 >> 2) & 3 = 1. Higher bits are ignored.
        style.m_nAlign = nFormat & 3;
        style.m_nAlignV = (nFormat >> 2) & 3;
        style.m_fFontColorR = Float(pElement, "r", 1.0f);
        style.m_fFontColorG = Float(pElement, "g", 1.0f);
        style.m_fFontColorB = Float(pElement, "b", 1.0f);
        style.m_fLineSpacing = Float(pElement, "line_spacing", 1.0f);
        // The presence of the element switches the outline on; there is no separate flag. The
        // shadow below works the same way.
        if (const XMLElement* pOutline = pElement->FirstChildElement("outline")) {
            style.m_bDisplayOutline = true;
            style.m_fOutlineColorR = Float(pOutline, "r", 1.0f);
            style.m_fOutlineColorG = Float(pOutline, "g", 1.0f);
            style.m_fOutlineColorB = Float(pOutline, "b", 1.0f);
            style.m_fOutlineAlpha = Float(pOutline, "a", 1.0f);
            // Only a missing size becomes 1; a size written as 0 stays 0.
            style.m_nOutlineSize = Has(pOutline, "size") ? Int(pOutline, "size") : 1;
        }
        if (const XMLElement* pShadow = pElement->FirstChildElement("shadow")) {
            style.m_bDisplayShadow = true;
            style.m_fShadowColorR = Float(pShadow, "r", 1.0f);
            style.m_fShadowColorG = Float(pShadow, "g", 1.0f);
            style.m_fShadowColorB = Float(pShadow, "b", 1.0f);
            style.m_fShadowAlpha = Float(pShadow, "a", 1.0f);
            style.m_fShadowPosX = Float(pShadow, "x");
            style.m_fShadowPosY = Float(pShadow, "y");
        }
        // Works on the local style, so it has to come after the last colour is read and before the
        // text is given the style.
        style.SanitiseColours();
        object.m_pText->SetTextStyle(style);
        const int nMaxWidth = Int(pElement, "maxw");
        // A missing, zero or negative width leaves the text's own setting untouched.
        if (nMaxWidth > 0)
            object.m_pText->SetMaxWidth(nMaxWidth);
        object.m_fTextOffsetX = Float(pElement, "x");
        object.m_fTextOffsetY = Float(pElement, "y");
    }

    // Builds the function completely before it enters the map. The length starts at 0 and is
    // passed by reference down to ReadLine, which raises it key by key.
    void ReadFunction(const XMLElement* pElement)
    {
        auto pFunction = std::make_unique<SFunction>();
        pFunction->m_sName = Text(pElement, "name");
        pFunction->m_bLoop = Flag(pElement, "loop");
        for (const XMLElement* pTrack = pElement->FirstChildElement("obj"); pTrack;
             pTrack = pTrack->NextSiblingElement("obj")) {
            // The search goes through top-level objects first, so one of those wins over a nested
            // object of the same name. A track whose name matches nothing is dropped, and its keys
            // do not lengthen the function.
            SAnimObject* pObject = m_res.FindObjectByName(Text(pTrack, "name"), true);
            if (!pObject)
                continue;
            // A later track of the same object replaces the earlier one.
            pFunction->m_mTracks[pObject->m_nId] = ReadTrack(pTrack, *pObject, pFunction->m_fLength);
        }
        // A later function of the same name replaces the earlier one.
        m_res.m_mFunctions[pFunction->m_sName] = std::move(pFunction);
    }

    // Reads the lines into the track, but stores particle and grid data on the object itself,
    // which is why the object is passed as non-const.
    static std::unique_ptr<SAnimFunctionObject> ReadTrack(const XMLElement* pElement, SAnimObject& object,
                                                          float& fLength)
    {
        auto pTrack = std::make_unique<SAnimFunctionObject>();
        pTrack->m_nObjectId = object.m_nId;
        if (const XMLElement* pPs = pElement->FirstChildElement("ps")) {
            // The start index belongs to the object, not the track, so if several functions carry
            // a "ps" for one object, the last one read sets it.
            object.m_nPsFrIndex = Int(pPs, "ps_fr_index");
            // The system exists only if the object's own element had a "ps"; otherwise just the
            // index is kept.
            if (object.m_pParticleSystem)
                object.m_pParticleSystem->LoadXml(pPs);
        }
        for (const XMLElement* pLine = pElement->FirstChildElement("anim"); pLine;
             pLine = pLine->NextSiblingElement("anim"))
            pTrack->m_vLines.push_back(ReadLine(pLine, object, fLength));
        return pTrack;
    }

    static std::unique_ptr<SAnimLine> ReadLine(const XMLElement* pElement, SAnimObject& object, float& fLength)
    {
        auto pLine = std::make_unique<SAnimLine>();
        pLine->m_nParam = ComplexAnimLineCode(Text(pElement, "tp"));
        pLine->m_bLoop = Flag(pElement, "loop");
        const int nLoopFrame = Int(pElement, "loop_frame");
        // The triangles replace the object's earlier list, and a grid line without a "triangles"
        // element leaves it with an empty one.
        if (pLine->m_nParam == ZR_ANIM_GRID) {
            auto pIndices = std::make_unique<zR_IndexList>();
            if (const XMLElement* pTriangles = pElement->FirstChildElement("triangles")) {
                for (const XMLElement* pTriangle = pTriangles->FirstChildElement("tr"); pTriangle;
                     pTriangle = pTriangle->NextSiblingElement("tr")) {
                    // Indices are appended flat, three per triangle: (0,1,2) and (2,1,3) become
                    // 0,1,2,2,1,3. They are stored in 16 bits, so the file must keep them within 0
                    // to 65535.
                    for (const char* szVertex : {"v0", "v1", "v2"})
                        pIndices->Add(static_cast<std::uint16_t>(Int(pTriangle, szVertex)));
                }
            }
            object.m_pGridTriangles = std::move(pIndices);
        }
        // Keys keep the file's order and are not sorted here, so the file must list them by
        // ascending time.
        for (const XMLElement* pKey = pElement->FirstChildElement("fr"); pKey; pKey = pKey->NextSiblingElement("fr")) {
            pLine->m_vFrames.push_back(ReadKey(pKey, pLine->m_nParam, *object.m_pOwnerRes));
            // A length of 2 from earlier lines stays 2 after keys at 0 and 1.5, and becomes 3
            // after a key at 3.
            fLength = std::max(fLength, pLine->m_vFrames.back()->m_fT);
        }
        // A loop key that does not exist loops back to the first.
        const int nKeys = static_cast<int>(pLine->m_vFrames.size());
        // This can only be checked once the keys are counted: with four keys 2 stays 2, while 4
        // and -1 become 0. A line without keys also gets 0, though it has no key 0.
        pLine->m_nLoopFrame = nLoopFrame >= 0 && nLoopFrame < nKeys ? nLoopFrame : 0;
        return pLine;
    }

    static std::unique_ptr<SFrame> ReadKey(const XMLElement* pElement, int nParam, zR_ComplexAnimRes& res)
    {
        std::unique_ptr<SFrame> pKey;
        const std::string sTag = Text(pElement, "tag");
        // "v" is text here and a number in other lines. A text key's numeric value stays 0, and
        // its tag goes into the text map rather than the value map.
        if (nParam == ZR_ANIM_TEXT) {
            auto pText = std::make_unique<STextFrame>();
            pText->m_sText = Text(pElement, "v");
            KeepFirst(res.m_mTextTags, sTag, pText->m_sText);
            pKey = std::move(pText);
        } else {
            pKey = std::make_unique<SFrame>();
            pKey->m_fValue = Float(pElement, "v");
            KeepFirst(res.m_mValueTags, sTag, pKey->m_fValue);
        }
        SFrame& key = *pKey;
        key.m_sTag = sTag;
        key.m_fT = Float(pElement, "t");
        key.m_nInterpolation = Int(pElement, "i");
        // Missing handles fall back to the key's own point, so time and value must be read first:
        // a key at t 2 with value 5 and no handles gets (2, 5) for both.
        key.m_fFmT = Float(pElement, "fm_t", key.m_fT);
        key.m_fFmV = Float(pElement, "fm_v", key.m_fValue);
        key.m_fBmT = Float(pElement, "bm_t", key.m_fT);
        key.m_fBmV = Float(pElement, "bm_v", key.m_fValue);
        if (nParam == ZR_ANIM_CROP_RECT) {
            key.m_pCropRect = std::make_unique<zR_Rect>(Float(pElement, "croprect_x"), Float(pElement, "croprect_y"),
                                                        Float(pElement, "croprect_w"), Float(pElement, "croprect_h"));
        }
        if (nParam == ZR_ANIM_GRID) {
            // Without the element the vertex list stays null, while an empty element gives an
            // empty list, so readers of the key must allow for both.
            if (const XMLElement* pVertices = pElement->FirstChildElement("vertexs")) {
                key.m_pGridVertices = std::make_unique<SVertexList>();
                for (const XMLElement* pVertex = pVertices->FirstChildElement("v"); pVertex;
                     pVertex = pVertex->NextSiblingElement("v")) {
                    auto pNew = std::make_unique<SVertex>();
                    pNew->m_fX = Float(pVertex, "x");
                    pNew->m_fY = Float(pVertex, "y");
                    pNew->m_fTu = Float(pVertex, "tu");
                    pNew->m_fTv = Float(pVertex, "tv");
                    key.m_pGridVertices->push_back(std::move(pNew));
                }
            }
        }
        return pKey;
    }

    zR_ComplexAnimRes& m_res;
    // Shared by all recursive calls, so numbering continues from one subtree into the next.
    int m_nNextId = 0;
};

} // namespace

// Expects a resource with no objects yet: a second read would append to the list, with ids
// starting at 0 again.
bool zR_ComplexAnimRes::LoadXml(const tinyxml2::XMLNode* pRoot, zR_AnimImpl_Complex* pPlayer)
{
    // A null player keeps the one given to the constructor.
    if (pPlayer)
        m_pPlayer = pPlayer;
    if (!pRoot)
        return true;
    // ToElement gives null for a document, so the "animation" element is then looked up among its
    // children, as it is for an element of another name.
    const XMLElement* pAnimation = pRoot->ToElement();
    if (!pAnimation || std::string(pAnimation->Name()) != "animation")
        pAnimation = pRoot->FirstChildElement("animation");
    // Without such an element the model stays as it was, and the call still succeeds.
    if (pAnimation)
        XmlReader(*this).Read(pAnimation);
    return true;
}
