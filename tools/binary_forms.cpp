/*
 * Converts XML animations and particle systems to binary by loading them with the engine's own
 * classes, copying the loaded values into the plain structures of anm_writer, and serialising
 * those. DescribeSystem serves both conversions: it describes a system embedded in an animation
 * object and one standing alone. Picture paths are gathered into a numbered group while the
 * description is built, so the group is complete only after the walk and is handed over then. A
 * feature with no place in the description stops the walk, and the reason travels back through
 * sError.
 */
#include "tools/binary_forms.h"

#include <tinyxml2.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"
#include "tools/fixtures/anm_writer.h"
#include "tools/fixtures/prst_writer.h"

namespace {

using Resources = std::vector<std::pair<std::uint16_t, std::string>>;

// The id of a path in a resource group, added when it is new (ids from 1).
std::uint16_t ResourceId(Resources& resources, const std::string& sPath)
{
    // Entries are only ever appended, so an id is its entry's position plus one: two new paths get
    // 1 and 2, and asking for the first again answers 1 without adding a row. A linear search
    // keeps the group in id order.
    for (const auto& entry : resources) {
        if (entry.second == sPath)
            return entry.first;
    }
    resources.emplace_back(static_cast<std::uint16_t>(resources.size() + 1), sPath);
    return resources.back().first;
}

// Clamps to 0..1 before scaling, so the cast cannot wrap: -0.2 gives 0, 0.5 gives 127.5 and rounds
// to 128, and 3 gives 255. A NaN becomes 0, since fmax answers its other argument.
std::uint8_t Byte255(float fValue)
{
    return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(fValue, 0.0f), 1.0f) * 255.0f));
}

// The root element of the given name whose "type" is sType.
const tinyxml2::XMLElement* Root(tinyxml2::XMLDocument& document, const std::vector<std::uint8_t>& vXml,
                                 const char* szName, const std::string& sType, const char* szKind,
                                 std::string& sError)
{
    // The length is passed because the bytes carry no terminating zero. Empty input fails here
    // too. The element returned below belongs to the document, so the caller must keep the
    // document alive while using it.
    if (document.Parse(reinterpret_cast<const char*>(vXml.data()), vXml.size()) != tinyxml2::XML_SUCCESS) {
        sError = std::string("not XML: ") + document.ErrorStr();
        return nullptr;
    }
    const tinyxml2::XMLElement* pRoot = document.FirstChildElement(szName);
    if (!pRoot) {
        sError = std::string("no root element \"") + szName + "\"";
        return nullptr;
    }
    // Attribute answers null when there is no "type", so that is tested before the comparison with
    // a std::string, which must not be given null.
    const char* szType = pRoot->Attribute("type");
    if (!szType || szType != sType) {
        sError = std::string("not ") + szKind + " (type=\"" + sType + "\")";
        return nullptr;
    }
    return pRoot;
}

// A curve-driven system as the writers describe it; its emitters' pictures
// go into the given group.
bool DescribeSystem(const zR_PartSysImpl_Rnd& system, Resources& resources, anm_writer::ParticleSystem& out,
                    std::string& sError)
{
    // The description is filled as the emitters are walked, so after a false return it holds those
    // before the refused one and must be discarded.
    out.name = system.GetName();
    // The values as loaded, which an old XML without "ver" has had converted.
    out.version = std::to_string(system.GetVersionMajor()) + "." + std::to_string(system.GetVersionMinor());
    out.free = system.IsFree();
    const std::vector<SEmitter>& emitters = system.GetEmitters();
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        const SEmitter& emitter = emitters[i];
        const std::string sWhere = "emitter " + std::to_string(i) + ": ";
        bool bSpread = false;
        for (float fSpread : emitter.m_afSpreads)
            bSpread = bSpread || fSpread != 0.0f;
        // Checked before the emitter is appended or its picture numbered. One spread other than 0
        // is enough to refuse the whole system.
        if (!emitter.m_vLinks.empty() || emitter.m_mask.m_bPresent || bSpread) {
            sError = sWhere + "links, masks and spreads are not written";
            return false;
        }
        anm_writer::Emitter& e = out.emitters.emplace_back();
        // An emitter with a negative index takes its place in the list: the third one, with -1, is
        // written as 2.
        e.index = static_cast<std::uint16_t>(emitter.m_nIndex >= 0 ? emitter.m_nIndex : static_cast<int>(i));
        e.posMode = static_cast<std::uint8_t>(emitter.m_nPosMode);
        e.level = static_cast<std::uint8_t>(emitter.m_nLevel);
        // 0xFFFF says the emitter has no picture; ResourceId is not called then, as it would add
        // an empty path to the group.
        e.res = emitter.m_sRes.empty() ? 0xFFFF : ResourceId(resources, emitter.m_sRes);
        e.frameIndex = static_cast<std::uint16_t>(emitter.m_nFrameIndex);
        e.lifetime = emitter.m_fLifetime;
        e.playing = emitter.m_bPlaying;
        e.loop = emitter.m_bLoop;
        e.preprocessTime = emitter.m_fPreprocessTime;
        e.blendMode = static_cast<std::uint8_t>(emitter.m_nBlendMode);
        // The names are looked up by curve number, so kRndCurveNames must stay in the order of the
        // RndCurve values. Every curve is written, including those the XML left out.
        for (int c = 0; c < RndCurve_Count; ++c) {
            const SParam& param = emitter.m_aCurves[c];
            anm_writer::Curve& curve = e.curves[kRndCurveNames[c]];
            curve.delta = param.m_fDelta;
            curve.loop = param.m_bLoop;
            // A curve the XML left out is 0 throughout; the binary form would
            // give it its default, which is 1 for some.
            if (param.m_vPoints.empty())
                curve.points.emplace_back(0.0f, 0.0f);
            // Markers are stored as forward t, v, then backward t, v, the order WritePrstCurve
            // reads them in. A curve ends up with either no markers or one per point, which lets
            // that function pair them by index.
            for (const SPoint& point : param.m_vPoints) {
                curve.points.emplace_back(point.m_fT, point.m_fV);
                // Only the keys of a curve that changes use their markers.
                if (param.m_vPoints.size() > 1)
                    curve.markers.push_back({point.m_fMfT, point.m_fMfV, point.m_fMbT, point.m_fMbV});
            }
        }
    }
    return true;
}

// Walks one loaded animation and builds its description, collecting pictures and fonts into tables
// shared by all its objects. It keeps a reference to the resource, which must outlive it, and is
// meant for a single Describe call, since the tables are not cleared between calls.
class AnimationDescriber {
public:
    explicit AnimationDescriber(const zR_ComplexAnimRes& res) : m_res(res) {}

    bool Describe(anm_writer::Animation& out)
    {
        out.calc = m_res.m_bCalc;
        for (const auto& pObject : m_res.m_vObjects) {
            if (!DescribeObject(*pObject, out.objects.emplace_back()))
                return false;
        }
        for (const auto& [sName, pFunction] : m_res.m_mFunctions)
            DescribeFunction(*pFunction, out.functions.emplace_back());
        // Copied after the objects, because describing them is what fills both tables; any earlier
        // and the ids in the objects would point at missing rows.
        out.resources = m_resources;
        out.fonts = m_fonts;
        return true;
    }

    const std::string& Error() const { return m_sError; }

private:
    // Answers false so that a caller can record the reason and leave in one statement. Parents
    // pass a child's false on untouched, so the message names the object that failed, not its
    // ancestors.
    bool Fail(const SAnimObject& object, const std::string& sWhat)
    {
        m_sError = "object \"" + object.m_sName + "\": " + sWhat;
        return false;
    }

    // Recurses through the children after the object itself, so pictures are numbered in that
    // order: the object's own, those of its particle system, then its children's.
    bool DescribeObject(const SAnimObject& object, anm_writer::Object& out)
    {
        out.id = static_cast<std::uint16_t>(object.m_nId);
        out.drawOffsetX = object.m_vDrawOffset.x;
        out.drawOffsetY = object.m_vDrawOffset.y;
        out.blendMode = static_cast<std::uint8_t>(object.m_nBlendMode);
        out.posX = object.m_vPosition.x;
        out.posY = object.m_vPosition.y;
        out.posZ = object.m_vPosition.z;
        out.animTag = object.m_sAnimTag;
        // Without a picture the id keeps the writer's default.
        if (!object.m_sRes.empty())
            out.resourceId = ResourceId(m_resources, object.m_sRes);
        out.frame = static_cast<std::uint16_t>(object.m_nFrame);
        out.subFunc = object.m_bSubFunc;
        out.sbfLoop = object.m_bSbfLoop;
        for (const auto& pParam : object.m_vDependParams)
            out.depends.emplace_back(static_cast<std::uint8_t>(pParam->m_nParam), pParam->m_bFlag ? 1 : 0);
        // The emitters' pictures join the animation's own group, so an object and an emitter using
        // the same path share one id.
        if (object.m_bHasParticleSystem && object.m_pParticleSystem) {
            anm_writer::ParticleData& data = out.particles.emplace();
            data.frameIndex = static_cast<std::int16_t>(object.m_nPsFrIndex);
            data.free = object.m_bParticleFree ? 1 : 0;
            data.processLoop = object.m_bPsProcessLoop ? 1 : 0;
            // DescribeSystem knows only the emitter's number; Fail puts the object's name in
            // front, giving: object "x": emitter 0: and the reason.
            std::string sError;
            if (!DescribeSystem(*object.m_pParticleSystem, m_resources, data.system.emplace(), sError))
                return Fail(object, sError);
        }
        // Without a text object the optional stays empty and the object goes on.
        if (object.m_pText && !DescribeText(object, out.text.emplace()))
            return false;
        out.resTag = object.m_sResTag;
        out.blur = object.m_fBlur;
        out.grayscale = object.m_bGrayscale;
        out.cropInit = object.m_bCropRectInit;
        // The rectangle is copied only when the object has an initial crop; otherwise out.crop
        // keeps its default and cropInit is false.
        if (object.m_bCropRectInit) {
            const zR_Rect& r = object.m_cropRect;
            out.crop = {static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y), static_cast<std::int16_t>(r.w),
                        static_cast<std::int16_t>(r.h)};
        }
        out.blurTag = object.m_sBlurTag;
        out.grayscaleTag = object.m_sGrayscaleTag;
        out.textWidthTag = object.m_sTextWidthTag;
        out.textHeightTag = object.m_sTextHeightTag;
        // Each child is appended to this object's own list and finished before the next is added,
        // so no reference still in use is moved by the list growing.
        for (const auto& pChild : object.m_vChildren) {
            if (!DescribeObject(*pChild, out.children.emplace_back()))
                return false;
        }
        return true;
    }

    // Fonts are written as an index into a table of names relative to the font folder, so the path
    // must begin with that folder.
    bool DescribeText(const SAnimObject& object, anm_writer::Text& out)
    {
        const std::string sFonts = "assets/fonts/";
        const std::string sRes = object.m_pText->GetRes();
        // The length test also refuses the bare folder, which would leave an empty font name.
        if (sRes.size() <= sFonts.size() || sRes.compare(0, sFonts.size(), sFonts) != 0)
            return Fail(object, "a text needs a font of " + sFonts);
        const zR_TextStyle& style = object.m_pText->GetTextStyle();
        if (style.m_fLineSpacing != 1.0f)
            return Fail(object, "a line spacing is not written");
        const std::string sFont = sRes.substr(sFonts.size());
        // The new index is worked out before insertion, and emplace leaves an existing entry
        // alone. Fonts "b", "a", "b" thus get 0, 1, 0: the index follows first use, not the map's
        // alphabetical order, and has to be read from the value.
        out.fontIndex = m_fonts.emplace(sFont, static_cast<std::uint8_t>(m_fonts.size())).first->second;
        out.fontSize = static_cast<std::uint8_t>(style.m_nFontSize);
        out.fontType = static_cast<std::uint8_t>(style.m_nFontType);
        // Packs both alignments into one number, m_nAlign in bits 0 and 1 and m_nAlignV in bits 2
        // and 3: 1 and 2 give 1 | 8 = 9.
        out.format = (style.m_nAlign & 3) | (style.m_nAlignV & 3) << 2;
        // The text colour goes out without an alpha, while outline and shadow below carry theirs
        // as a fourth byte.
        out.color = {Byte255(style.m_fFontColorR), Byte255(style.m_fFontColorG), Byte255(style.m_fFontColorB)};
        out.outline = style.m_bDisplayOutline;
        out.outlineColor = {Byte255(style.m_fOutlineColorR), Byte255(style.m_fOutlineColorG),
                            Byte255(style.m_fOutlineColorB), Byte255(style.m_fOutlineAlpha)};
        out.outlineSize = static_cast<std::uint8_t>(style.m_nOutlineSize);
        out.shadow = style.m_bDisplayShadow;
        out.shadowColor = {Byte255(style.m_fShadowColorR), Byte255(style.m_fShadowColorG),
                           Byte255(style.m_fShadowColorB), Byte255(style.m_fShadowAlpha)};
        out.shadowX = static_cast<std::uint8_t>(style.m_fShadowPosX);
        out.shadowY = static_cast<std::uint8_t>(style.m_fShadowPosY);
        out.offsetX = static_cast<std::int16_t>(object.m_fTextOffsetX);
        out.offsetY = static_cast<std::int16_t>(object.m_fTextOffsetY);
        // A negative maximum width is written as 0.
        out.maxWidth = static_cast<std::int16_t>(std::fmax(object.m_pText->GetMaxWidth(), 0));
        return true;
    }

    void DescribeFunction(const SFunction& function, anm_writer::Function& out)
    {
        out.name = function.m_sName;
        out.loop = function.m_bLoop;
        for (const auto& [nId, pTrack] : function.m_mTracks) {
            anm_writer::Track& track = out.tracks.emplace_back();
            track.objectId = static_cast<std::uint16_t>(nId);
            // The object is needed for a grid line's triangles alone. It may be null, which
            // DescribeLine allows for.
            const SAnimObject* pObject = m_res.FindObjectById(nId, true);
            for (const auto& pLine : pTrack->m_vLines)
                DescribeLine(*pLine, pObject, track.lines.emplace_back());
        }
    }

    // Angles are kept in radians and written in degrees; alphas and colours
    // are kept as 0..1 and written as 0..255.
    static float Stored(int nParam, float fValue)
    {
        // A quarter turn, kept as 1.570796, is written as 90.
        if (nParam == ZR_ANIM_ANGLE)
            return fValue * 180.0f / 3.141592f;
        // The range test relies on the alpha and colour parameters being numbered in one run from
        // ZR_ANIM_ALPHA to ZR_ANIM_COLOR_B. Unlike Byte255 this neither rounds nor clamps: 0.5
        // becomes 127.5.
        if (nParam >= ZR_ANIM_ALPHA && nParam <= ZR_ANIM_COLOR_B)
            return fValue * 255.0f;
        return fValue;
    }

    // Copies a line's keys in order. Text, crop, handles and vertices are set on a key only where
    // the loaded frame has them, so the rest keep the writer's defaults.
    static void DescribeLine(const SAnimLine& line, const SAnimObject* pObject, anm_writer::Line& out)
    {
        const int nParam = line.m_nParam;
        out.param = static_cast<std::uint8_t>(nParam);
        out.loop = line.m_bLoop;
        out.loopFrame = static_cast<std::uint16_t>(line.m_nLoopFrame);
        for (const auto& pFrame : line.m_vFrames) {
            anm_writer::Key& key = out.keys.emplace_back();
            key.t = pFrame->m_fT;
            // Handle values below go through the same conversion; their times do not, so a key and
            // its handles stay in one unit.
            key.value = Stored(nParam, pFrame->m_fValue);
            key.interpolation = static_cast<std::uint8_t>(pFrame->m_nInterpolation);
            key.tag = pFrame->m_sTag;
            // Handles matter to Bezier keys only.
            if (pFrame->m_nInterpolation >= 4)
                key.handles = std::array<float, 4>{pFrame->m_fBmT, Stored(nParam, pFrame->m_fBmV), pFrame->m_fFmT,
                                                   Stored(nParam, pFrame->m_fFmV)};
            // Text keys are a derived frame type, so the cast answers null for the others and
            // leaves their text unset.
            if (const auto* pText = dynamic_cast<const STextFrame*>(pFrame.get()))
                key.text = pText->m_sText;
            if (const zR_Rect* pCrop = pFrame->m_pCropRect.get())
                key.crop = std::array<std::int16_t, 4>{static_cast<std::int16_t>(pCrop->x),
                                                       static_cast<std::int16_t>(pCrop->y),
                                                       static_cast<std::int16_t>(pCrop->w),
                                                       static_cast<std::int16_t>(pCrop->h)};
            if (pFrame->m_pGridVertices) {
                for (const auto& pVertex : *pFrame->m_pGridVertices)
                    key.vertices.push_back({pVertex->m_fX, pVertex->m_fY, pVertex->m_fTu, pVertex->m_fTv});
            }
        }
        // The XML keeps a grid's triangles on its object, the binary form on its line.
        if (nParam == ZR_ANIM_GRID && pObject && pObject->m_pGridTriangles) {
            const std::vector<std::uint16_t>& indices = pObject->m_pGridTriangles->GetIndices();
            // Adding to i rather than subtracting from the size keeps an empty list from wrapping
            // round. Seven indices give two triangles, at 0 and 3; the one left over makes no
            // triangle.
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
                out.triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
        }
    }

    const zR_ComplexAnimRes& m_res;
    Resources m_resources;
    // Font name to the index that texts refer to it by.
    std::map<std::string, std::uint8_t> m_fonts;
    std::string m_sError;
};

// Writes one curve as an element of the open emitter. Array announces the number of points, and
// each point ends with its own Close, so the count and the loop must agree; the last Close ends
// the curve.
void WritePrstCurve(prst_writer::PrstWriter& w, const std::string& sName, const anm_writer::Curve& curve)
{
    using namespace prst_writer;
    w.Open(EmitterFields(), sName);
    w.Number(CurveFields(), "delta", curve.delta).Number(CurveFields(), "loop", curve.loop ? 1 : 0);
    w.Array(CurveFields(), "points", static_cast<int>(curve.points.size()));
    for (std::size_t i = 0; i < curve.points.size(); ++i) {
        w.Number(PointFields(), "t", curve.points[i].first).Number(PointFields(), "v", curve.points[i].second);
        // False throughout for a one-point curve, whose marker list is empty.
        if (i < curve.markers.size()) {
            const std::array<float, 4>& m = curve.markers[i];
            w.Open(PointFields(), "forward").Number(MarkerFields(), "t", m[0]).Number(MarkerFields(), "v", m[1]);
            w.Close().Open(PointFields(), "backward").Number(MarkerFields(), "t", m[2]);
            w.Number(MarkerFields(), "v", m[3]).Close();
        }
        w.Close();
    }
    w.Close();
}

// The stream of a ".prst" file, from the same description an animation embeds.
std::vector<std::uint8_t> WritePrst(const anm_writer::ParticleSystem& system, const Resources& resources,
                                    std::string& sError)
{
    using namespace prst_writer;
    // Errors gather in the writer instead of stopping the calls, so the sequence below runs to its
    // end and is judged once.
    PrstWriter w;
    if (!system.name.empty())
        w.Text(SystemFields(), "name", system.name);
    w.Text(SystemFields(), "version", system.version).Number(SystemFields(), "free", system.free ? 1 : 0);
    // Before the emitters, which look their pictures up in it.
    if (!resources.empty())
        w.Resources(std::vector<std::pair<int, std::string>>(resources.begin(), resources.end()));
    w.Array(SystemFields(), "emitters", static_cast<int>(system.emitters.size()));
    const FieldTable& fields = EmitterFields();
    for (const anm_writer::Emitter& e : system.emitters) {
        w.Number(fields, "index", e.index).Number(fields, "pos_mode", e.posMode).Number(fields, "level", e.level);
        // The picture is already an id of the group written above, or 0xFFFF for none.
        w.Number(fields, "res", e.res).Number(fields, "frame_index", e.frameIndex);
        w.Number(fields, "lifetime", e.lifetime);
        w.Number(fields, "playing", e.playing ? 1 : 0).Number(fields, "loop", e.loop ? 1 : 0);
        w.Number(fields, "preprocess_time", e.preprocessTime).Number(fields, "blendmode", e.blendMode);
        for (const auto& [sName, curve] : e.curves)
            WritePrstCurve(w, sName, curve);
        w.Close();
    }
    w.Close();
    // Replaces whatever the caller's string held. Empty means success, which is what RndXmlToPrst
    // tests; the bytes are returned either way.
    sError = w.Errors();
    return w.Bytes();
}

} // namespace

// On failure vAnm is left as it was. On success sError is not cleared, so callers must go by the
// return value.
bool ComplexAnimXmlToAnm(const std::vector<std::uint8_t>& vXml, std::vector<std::uint8_t>& vAnm, std::string& sError)
{
    // Owns the element pRoot points to, so it has to live until LoadXml has read it.
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* pRoot = Root(document, vXml, "animation", "complex", "a complex animation", sError);
    if (!pRoot)
        return false;
    zR_ComplexAnimRes res;
    res.LoadXml(pRoot);
    AnimationDescriber describer(res);
    anm_writer::Animation animation;
    if (!describer.Describe(animation)) {
        sError = describer.Error();
        return false;
    }
    vAnm = anm_writer::WriteAnm(animation).bytes;
    return true;
}

// Fails in two ways: before writing, with vPrst untouched, or through errors the writer gathered,
// when vPrst has already been replaced and must not be used.
bool RndXmlToPrst(const std::vector<std::uint8_t>& vXml, std::vector<std::uint8_t>& vPrst, std::string& sError)
{
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* pRoot = Root(document, vXml, "ps", "rnd", "a curve-driven particle system", sError);
    if (!pRoot)
        return false;
    // Embedded: loaded, not started.
    zR_PartSysImpl_Rnd system(true);
    system.LoadXml(pRoot);
    // Filled by DescribeSystem and then written ahead of the emitters, whose ids refer to it.
    Resources resources;
    anm_writer::ParticleSystem description;
    if (!DescribeSystem(system, resources, description, sError))
        return false;
    vPrst = WritePrst(description, resources, sError);
    return sError.empty();
}
