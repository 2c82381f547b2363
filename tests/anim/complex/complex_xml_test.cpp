// The XML form of a complex animation read into its model: the object tree
// and its ids, numbers read as ints or floats, texts, dependent parameters,
// particle systems, functions, lines and keys, and the tag defaults.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "anim/complex/anim_complex_eval.h"
#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"

namespace {

// The XML document dies when this returns, so whatever the tests read later must have been copied
// into the model. EXPECT is used because gtest's ASSERT macros cannot appear in a function that
// returns a value; after a failed parse the load is still tried.
std::unique_ptr<zR_ComplexAnimRes> LoadXml(const std::string& sXml)
{
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS) << sXml;
    auto pRes = std::make_unique<zR_ComplexAnimRes>();
    EXPECT_TRUE(pRes->LoadXml(&document));
    return pRes;
}

const SAnimLine& OnlyLine(const zR_ComplexAnimRes& res, const std::string& sFunction, int nObjectId)
{
    const SFunction& function = *res.m_mFunctions.at(sFunction);
    return *function.m_mTracks.at(nObjectId)->m_vLines.at(0);
}

TEST(ComplexXml, ObjectsGetIdsInPreOrderAndKeepTheirTree)
{
    // Ids follow the order of the opening tags: a is 0, its child a1 is 1, the grandchild a11 is
    // 2, then a2 is 3 and the second root b is 4.
    const auto pRes = LoadXml(R"(<animation type="complex" calc_type="1"><objs>
        <obj name="a"><obj name="a1"><obj name="a11"/></obj><obj name="a2"/></obj>
        <obj name="b"/>
    </objs></animation>)");
    EXPECT_TRUE(pRes->m_bCalc);
    ASSERT_EQ(pRes->m_vObjects.size(), 2u);
    const SAnimObject& a = *pRes->m_vObjects[0];
    ASSERT_EQ(a.m_vChildren.size(), 2u);
    const struct {
        const char* szName;
        int nId;
    } rows[] = {{"a", 0}, {"a1", 1}, {"a11", 2}, {"a2", 3}, {"b", 4}};
    for (const auto& row : rows) {
        const SAnimObject* pObject = pRes->FindObjectByName(row.szName, true);
        ASSERT_NE(pObject, nullptr) << row.szName;
        EXPECT_EQ(pObject->m_nId, row.nId) << row.szName;
        // Both look-ups must lead to the same object, not merely to equal data.
        EXPECT_EQ(pRes->FindObjectById(row.nId, true), pObject) << row.szName;
        EXPECT_EQ(pObject->m_pOwnerRes, pRes.get());
    }
    EXPECT_EQ(a.m_vChildren[0]->m_pParent, &a);
    EXPECT_EQ(a.m_vChildren[0]->m_vChildren[0]->m_pParent, a.m_vChildren[0].get());
    EXPECT_EQ(a.m_pParent, nullptr);
    // Shallow look-ups see the top level only.
    EXPECT_EQ(pRes->FindObjectByName("a1", false), nullptr);
    EXPECT_EQ(pRes->FindObjectById(2, false), nullptr);
    // The id is no index into m_vObjects: b has id 4 but sits at position 1, because the ids in
    // between belong to the descendants of a.
    EXPECT_EQ(pRes->FindObjectById(4, false), pRes->m_vObjects[1].get());
}

TEST(ComplexXml, CalcTypeOtherThanOneClearsTheFlag)
{
    // The flag needs the value 1; another number does not count as true, and neither does a
    // missing attribute.
    EXPECT_FALSE(LoadXml(R"(<animation calc_type="2"/>)")->m_bCalc);
    EXPECT_FALSE(LoadXml(R"(<animation/>)")->m_bCalc);
}

TEST(ComplexXml, ObjectAttributesReadAsIntsDropFractionsAndFloatsKeepThem)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="o" res="pics/a" res_tag="face" frame="2.7" drawoff_x="1.5" drawoff_y="-2.25"
             pos_x="10.5" pos_y="20.25" pos_z="3.5" blendmode="2.9" anim_tag="hand" blur="1.5" grayscale="1"
             croprect_init="1" croprect_x="10.9" croprect_y="-3.5" croprect_w="40.2" croprect_h="x"
             subfunc="1" sbfloop="1" text_width_tag="tw" text_height_tag="th"/>
        <obj name="p" croprect_x="10" subfunc="0" sbfloop="1" grayscale="2" frame="junk"/>
    </objs></animation>)");
    const SAnimObject& o = *pRes->m_vObjects[0];
    EXPECT_EQ(o.m_sRes, "pics/a");
    EXPECT_EQ(o.m_sResTag, "face");
    // Truncation, not rounding: "2.7" becomes frame 2, and "2.9" below becomes blend mode 2.
    EXPECT_EQ(o.m_nFrame, 2);
    EXPECT_FLOAT_EQ(o.m_vDrawOffset.x, 1.5f);
    EXPECT_FLOAT_EQ(o.m_vDrawOffset.y, -2.25f);
    EXPECT_FLOAT_EQ(o.m_vDrawOffset.z, 0.0f);
    EXPECT_FLOAT_EQ(o.m_vPosition.x, 10.5f);
    EXPECT_FLOAT_EQ(o.m_vPosition.y, 20.25f);
    EXPECT_FLOAT_EQ(o.m_vPosition.z, 3.5f);
    EXPECT_EQ(o.m_nBlendMode, 2);
    EXPECT_EQ(o.m_sAnimTag, "hand");
    EXPECT_FLOAT_EQ(o.m_fBlur, 1.5f);
    EXPECT_TRUE(o.m_bGrayscale);
    EXPECT_TRUE(o.m_bCropRectInit);
    // The crop values drop their fractions towards zero, so "-3.5" gives -3 where flooring would
    // give -4. The unreadable "x" gives 0.
    EXPECT_EQ(o.m_cropRect, zR_Rect(10.0f, -3.0f, 40.0f, 0.0f));
    EXPECT_TRUE(o.m_bSubFunc);
    EXPECT_TRUE(o.m_bSbfLoop);
    EXPECT_TRUE(o.m_bDirty);
    EXPECT_EQ(o.m_nResourceId, 0);
    // A width or height tag is entered with 0 by the load, so it can be looked up before a real
    // size is known.
    EXPECT_EQ(pRes->m_mTextWidthTags.at("tw"), 0.0f);
    EXPECT_EQ(pRes->m_mTextHeightTags.at("th"), 0.0f);

    // The crop values need croprect_init 1, sbfloop needs subfunc 1.
    const SAnimObject& p = *pRes->m_vObjects[1];
    EXPECT_FALSE(p.m_bCropRectInit);
    EXPECT_EQ(p.m_cropRect, zR_Rect());
    EXPECT_FALSE(p.m_bSbfLoop);
    // Like calc_type, grayscale accepts just 1, so "2" leaves it off. The unreadable frame "junk"
    // becomes 0.
    EXPECT_FALSE(p.m_bGrayscale);
    EXPECT_EQ(p.m_nFrame, 0);
}

TEST(ComplexXml, FrameAttributesAreTruncatedAsAnimatedFramesAre)
{
    // The largest float below 2^31 still fits an int; the XML reader and the
    // animated frames agree on every value.
    for (const char* szFrame : {"2147483520", "3e9", "-3e9", "-2.9", "nan"}) {
        const auto pRes =
            LoadXml(std::string("<animation><objs><obj name=\"o\" frame=\"") + szFrame + "\"/></objs></animation>");
        ASSERT_EQ(pRes->m_vObjects.size(), 1u) << szFrame;
        // Text is turned into a float first, as the animated value would be, so the comparison
        // covers just the step from float to frame number.
        EXPECT_EQ(pRes->m_vObjects[0]->m_nFrame, ComplexFrameIndex(std::strtof(szFrame, nullptr))) << szFrame;
    }
    // Pins one result to a fixed number; the loop above would also pass if both sides were wrong
    // in the same way. The value is 2^31 - 128, the last float before 2^31.
    EXPECT_EQ(ComplexFrameIndex(2147483520.0f), 2147483520);
}

TEST(ComplexXml, TheFirstCarrierOfATagGivesItsDefault)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="a" res="pics/a" res_tag="face" blur="2" blur_tag="soft" grayscale="1" grayscale_tag="grey"/>
        <obj name="b" res="pics/b" res_tag="face" blur="5" blur_tag="soft" grayscale="0" grayscale_tag="grey"/>
    </objs><funcs><func name="f">
        <obj name="a"><anim tp="alpha"><fr t="0" v="0.25" tag="fade"/><fr t="1" v="0.75" tag="fade"/></anim>
            <anim tp="text"><fr t="0" v="hello" tag="caption"/><fr t="1" v="bye" tag="caption"/></anim></obj>
    </func></funcs></animation>)");
    // Both objects carry "face", with pics/a before pics/b, so the later one must not overwrite
    // the entry. The same goes for the blur of 2 against 5 and the grey flag of 1 against 0.
    EXPECT_EQ(pRes->m_mResTags.at("face"), "pics/a");
    EXPECT_FLOAT_EQ(pRes->m_mBlurTags.at("soft"), 2.0f);
    EXPECT_TRUE(pRes->m_mGrayscaleTags.at("grey"));
    // For keys the order within the line decides: the key at t=0 gives 0.25, and the 0.75 of the
    // key at t=1 is ignored.
    EXPECT_FLOAT_EQ(pRes->m_mValueTags.at("fade"), 0.25f);
    EXPECT_EQ(pRes->m_mTextTags.at("caption"), "hello");
    // Tags on text keys go into their own map; an entry among the numeric tags would offer a
    // number for something that is a string.
    EXPECT_EQ(pRes->m_mValueTags.count("caption"), 0u);
}

TEST(ComplexXml, TextSettingsBecomeTheTextObjectsStyle)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="t"><text fname="serif" fsize="18.8" fstyle="1" format="9" maxw="120" r="0.5" g="0.25"
              line_spacing="1.5" x="2.5" y="-4"><outline r="0.1" a="0.5" size="3"/><shadow x="4" y="6" g="0"/></text></obj>
        <obj name="plain"><text/></obj>
    </objs></animation>)");
    const SAnimObject& t = *pRes->m_vObjects[0];
    ASSERT_TRUE(t.m_pText);
    // The font name is appended to a fixed folder, so the XML holds just the bare name.
    EXPECT_EQ(t.m_pText->GetRes(), "assets/fonts/serif");
    EXPECT_EQ(t.m_pText->GetMaxWidth(), 120);
    const zR_TextStyle& style = t.m_pText->GetTextStyle();
    EXPECT_EQ(style.m_nFontSize, 18);
    EXPECT_EQ(style.m_nFontType, 1);
    // In binary 9 is 1001: the low pair 01 gives 1 and the next pair 10 gives 2.
    EXPECT_EQ(style.m_nAlign, 1);  // bits 0-1 of 9
    EXPECT_EQ(style.m_nAlignV, 2); // bits 2-3 of 9
    EXPECT_FLOAT_EQ(style.m_fFontColorR, 0.5f);
    EXPECT_FLOAT_EQ(style.m_fFontColorG, 0.25f);
    // Blue is not in the XML; a missing colour channel defaults to full intensity, as the
    // outline's green does below.
    EXPECT_FLOAT_EQ(style.m_fFontColorB, 1.0f);
    EXPECT_FLOAT_EQ(style.m_fLineSpacing, 1.5f);
    // The presence of the outline element switches the outline on; no attribute asks for it. The
    // shadow works the same way.
    EXPECT_TRUE(style.m_bDisplayOutline);
    EXPECT_FLOAT_EQ(style.m_fOutlineColorR, 0.1f);
    EXPECT_FLOAT_EQ(style.m_fOutlineColorG, 1.0f);
    EXPECT_FLOAT_EQ(style.m_fOutlineAlpha, 0.5f);
    EXPECT_EQ(style.m_nOutlineSize, 3);
    EXPECT_TRUE(style.m_bDisplayShadow);
    EXPECT_FLOAT_EQ(style.m_fShadowPosX, 4.0f);
    EXPECT_FLOAT_EQ(style.m_fShadowPosY, 6.0f);
    EXPECT_FLOAT_EQ(style.m_fShadowColorR, 1.0f);
    EXPECT_FLOAT_EQ(style.m_fShadowColorG, 0.0f);
    EXPECT_FLOAT_EQ(style.m_fShadowAlpha, 1.0f);
    // The x and y of the text element land on the object, not in the style, unlike the x and y of
    // the shadow.
    EXPECT_FLOAT_EQ(t.m_fTextOffsetX, 2.5f);
    EXPECT_FLOAT_EQ(t.m_fTextOffsetY, -4.0f);

    const SAnimObject& plain = *pRes->m_vObjects[1];
    ASSERT_TRUE(plain.m_pText);
    const zR_TextStyle& defaults = plain.m_pText->GetTextStyle();
    // An empty text element still creates a text object, so the pointer says that the element was
    // there, not that a font was named. The folder stands alone in that case.
    EXPECT_EQ(plain.m_pText->GetRes(), "assets/fonts/");
    EXPECT_EQ(defaults.m_nFontSize, 0);
    EXPECT_EQ(defaults.m_nAlign, 0);
    EXPECT_FLOAT_EQ(defaults.m_fLineSpacing, 1.0f);
    EXPECT_FALSE(defaults.m_bDisplayOutline);
    EXPECT_FALSE(defaults.m_bDisplayShadow);
    // -1 marks an absent maxw.
    EXPECT_EQ(plain.m_pText->GetMaxWidth(), -1);
}

TEST(ComplexXml, TextColoursThatAreNoNumbersAreZeroAndAlphasStayWithinOne)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="t"><text fname="serif" r="nan" g="0.5" b="inf"><outline g="nan" a="nan"/>
            <shadow b="-nan" a="1e10"/></text></obj>
        <obj name="u"><text fname="serif"><outline a="-2"/><shadow a="0.25"/></text></obj>
    </objs></animation>)");
    const zR_TextStyle& style = pRes->m_vObjects[0]->m_pText->GetTextStyle();
    // NaN must be replaced explicitly, since it would spread through any later colour arithmetic.
    // Infinity is a number in this sense and stays in blue, as colours get no upper limit.
    EXPECT_EQ(style.m_fFontColorR, 0.0f);
    EXPECT_FLOAT_EQ(style.m_fFontColorG, 0.5f);
    EXPECT_EQ(style.m_fFontColorB, std::numeric_limits<float>::infinity());
    EXPECT_EQ(style.m_fOutlineColorG, 0.0f);
    // Alphas are held between 0 and 1: NaN gives 0, 1e10 gives 1, and the -2 of the second object
    // gives 0, while 0.25 passes unchanged.
    EXPECT_EQ(style.m_fOutlineAlpha, 0.0f);
    EXPECT_EQ(style.m_fShadowColorB, 0.0f);
    EXPECT_EQ(style.m_fShadowAlpha, 1.0f);
    const zR_TextStyle& other = pRes->m_vObjects[1]->m_pText->GetTextStyle();
    EXPECT_EQ(other.m_fOutlineAlpha, 0.0f);
    EXPECT_FLOAT_EQ(other.m_fShadowAlpha, 0.25f);
}

TEST(ComplexXml, DependentParametersAndParticleSystems)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="fx"><depend_params alpha="1" scale_x="0" blend_mode="1" offset_y="x" grid="1"/>
            <ps is_particle_free="1" is_ps_process_loop="1"/></obj>
        <obj name="other"/>
    </objs><funcs><func name="f">
        <obj name="fx"><ps ps_fr_index="2" ver="1.3"><emit name="e" lifetime="1"/></ps>
            <anim tp="alpha"><fr t="0" v="1"/></anim></obj>
        <obj name="other"><ps ps_fr_index="3"/><anim tp="alpha"><fr t="0" v="1"/></anim></obj>
    </func></funcs></animation>)");
    const SAnimObject& fx = *pRes->m_vObjects[0];
    // Parameters keep the order of their attributes. Those with "0" or the unreadable "x" are
    // still listed, with a false flag, and the unrecognised name "grid" is listed under a
    // catch-all code instead of being dropped.
    const struct {
        int nCode;
        bool bFlag;
    } rows[] = {{ZR_ANIM_ALPHA, true}, {ZR_ANIM_SCALE_X, false}, {ZR_ANIM_BLEND_MODE, true},
                {ZR_ANIM_OFFSET_Y, false}, {ZR_ANIM_OTHER_DEPEND, true}};
    ASSERT_EQ(fx.m_vDependParams.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(fx.m_vDependParams[i]->m_nParam, rows[i].nCode) << i;
        EXPECT_EQ(fx.m_vDependParams[i]->m_bFlag, rows[i].bFlag) << i;
    }
    // Both flags start opposite to the expected answers, so the call must write each of them, the
    // negative one too. For scale_x being listed is enough, although its own flag is false.
    bool bScaleX = false, bScaleY = true;
    fx.HasScaleDependencies(bScaleX, bScaleY);
    EXPECT_TRUE(bScaleX);
    EXPECT_FALSE(bScaleY);
    EXPECT_TRUE(fx.m_bHasParticleSystem);
    ASSERT_TRUE(fx.m_pParticleSystem);
    EXPECT_TRUE(fx.m_pParticleSystem->IsEmbedded());
    // The emitter is defined in the function's ps element, yet it ends up in the system that the
    // object's own ps element created.
    EXPECT_EQ(fx.m_pParticleSystem->GetEmitters().size(), 1u);
    EXPECT_TRUE(fx.m_bParticleFree);
    EXPECT_TRUE(fx.m_bPsProcessLoop);
    EXPECT_EQ(fx.m_nPsFrIndex, 2);
    // Without its own "ps" element the object takes the index but no system.
    const SAnimObject& other = *pRes->m_vObjects[1];
    EXPECT_FALSE(other.m_pParticleSystem);
    EXPECT_FALSE(other.m_bHasParticleSystem);
    EXPECT_EQ(other.m_nPsFrIndex, 3);
}

TEST(ComplexXml, FunctionsTracksLinesAndKeys)
{
    const auto pRes = LoadXml(R"(<animation><objs><obj name="a"><obj name="kid"/></obj></objs><funcs>
        <func name="walk" loop="1">
            <obj name="a"><anim tp="pos_x" loop="1" loop_frame="1">
                <fr t="0" v="1" i="4" fm_t="0.3" fm_v="2"/><fr t="1.5" v="3.5" bm_v="3"/><fr t="2.5" v="0"/></anim>
                <anim tp="wobble"><fr t="0.5" v="1"/></anim></obj>
            <obj name="kid"><anim tp="crop_rect"><fr t="3" croprect_x="10.9" croprect_y="1" croprect_w="5" croprect_h="6"/></anim></obj>
            <obj name="nobody"><anim tp="alpha"><fr t="9" v="1"/></anim></obj>
        </func>
        <func name="empty"/>
    </funcs></animation>)");
    ASSERT_EQ(pRes->m_mFunctions.size(), 2u);
    const SFunction& walk = *pRes->m_mFunctions.at("walk");
    EXPECT_EQ(walk.m_sName, "walk");
    EXPECT_TRUE(walk.m_bLoop);
    // The track of an unknown object is skipped with its keys.
    EXPECT_FLOAT_EQ(walk.m_fLength, 3.0f);
    ASSERT_EQ(walk.m_mTracks.size(), 2u);
    // Tracks are keyed by object id, not by name, so kid is found under 1 below.
    const SAnimFunctionObject& track = *walk.m_mTracks.at(0);
    EXPECT_EQ(track.m_nObjectId, 0);
    ASSERT_EQ(track.m_vLines.size(), 2u);
    const SAnimLine& line = *track.m_vLines[0];
    EXPECT_EQ(line.m_nParam, ZR_ANIM_POS_X);
    EXPECT_TRUE(line.m_bLoop);
    EXPECT_EQ(line.m_nLoopFrame, 1);
    ASSERT_EQ(line.m_vFrames.size(), 3u);
    const SFrame& k0 = *line.m_vFrames[0];
    EXPECT_EQ(k0.m_nInterpolation, 4);
    // The fm pair comes from the XML, while the bm pair that is left out falls back to the key's
    // own time 0 and value 1.
    EXPECT_FLOAT_EQ(k0.m_fFmT, 0.3f);
    EXPECT_FLOAT_EQ(k0.m_fFmV, 2.0f);
    EXPECT_FLOAT_EQ(k0.m_fBmT, 0.0f);
    EXPECT_FLOAT_EQ(k0.m_fBmV, 1.0f);
    const SFrame& k1 = *line.m_vFrames[1];
    EXPECT_FLOAT_EQ(k1.m_fT, 1.5f);
    EXPECT_FLOAT_EQ(k1.m_fValue, 3.5f);
    // The defaults work per attribute: this key gives just bm_v, so its fm pair falls back to the
    // key's own 1.5 and 3.5.
    EXPECT_FLOAT_EQ(k1.m_fFmT, 1.5f);
    EXPECT_FLOAT_EQ(k1.m_fFmV, 3.5f);
    EXPECT_FLOAT_EQ(k1.m_fBmV, 3.0f);
    EXPECT_FALSE(k1.m_pCropRect);
    // A line with an unrecognised type is kept under a catch-all code, in contrast to the track of
    // an unrecognised object.
    EXPECT_EQ(track.m_vLines[1]->m_nParam, ZR_ANIM_OTHER_LINE);

    const SAnimLine& crop = *walk.m_mTracks.at(1)->m_vLines[0];
    EXPECT_EQ(crop.m_nParam, ZR_ANIM_CROP_RECT);
    ASSERT_TRUE(crop.m_vFrames[0]->m_pCropRect);
    // The crop rectangle of a key keeps its fraction, 10.9, whereas the same attribute on an
    // object is cut to 10.
    EXPECT_EQ(*crop.m_vFrames[0]->m_pCropRect, zR_Rect(10.9f, 1.0f, 5.0f, 6.0f));

    const SFunction& empty = *pRes->m_mFunctions.at("empty");
    EXPECT_FALSE(empty.m_bLoop);
    EXPECT_FLOAT_EQ(empty.m_fLength, 0.0f);
    EXPECT_TRUE(empty.m_mTracks.empty());
}

TEST(ComplexXml, LoopFrameOutsideTheKeysLoopsToTheFirst)
{
    const struct {
        const char* szLoopFrame;
        // There are three keys, so 0 to 2 are valid: "2" is the last one accepted and "3" the
        // first to fall back to 0. "1.9" is truncated to 1 before the range is checked.
        int nExpected;
    } rows[] = {{"2", 2}, {"3", 0}, {"99", 0}, {"-1", 0}, {"1.9", 1}};
    for (const auto& row : rows) {
        const auto pRes = LoadXml(std::string(R"(<animation><objs><obj name="a"/></objs><funcs><func name="f">
            <obj name="a"><anim tp="alpha" loop="1" loop_frame=")") + row.szLoopFrame +
                                  R"("><fr t="0"/><fr t="1"/><fr t="2"/></anim></obj></func></funcs></animation>)");
        EXPECT_EQ(OnlyLine(*pRes, "f", 0).m_nLoopFrame, row.nExpected) << row.szLoopFrame;
    }
}

TEST(ComplexXml, LaterFunctionsAndTracksReplaceEarlierOnes)
{
    const auto pRes = LoadXml(R"(<animation><objs><obj name="a"/></objs><funcs>
        <func name="f"><obj name="a"><anim tp="alpha"><fr t="1" v="0.1"/></anim></obj></func>
        <func name="f"><obj name="a"><anim tp="alpha"><fr t="2" v="0.2"/></anim></obj>
                       <obj name="a"><anim tp="angle"><fr t="3" v="0.3"/></anim></obj></func>
    </funcs></animation>)");
    ASSERT_EQ(pRes->m_mFunctions.size(), 1u);
    const SAnimLine& line = OnlyLine(*pRes, "f", 0);
    EXPECT_EQ(line.m_nParam, ZR_ANIM_ANGLE);
    EXPECT_FLOAT_EQ(line.m_vFrames[0]->m_fValue, 0.3f);
}

TEST(ComplexXml, GridLinesGiveTheObjectTrianglesAndTheKeysVertices)
{
    const auto pRes = LoadXml(R"(<animation><objs><obj name="sheet"/><obj name="bare"/></objs><funcs><func name="f">
        <obj name="sheet"><anim tp="grid"><triangles><tr v0="0" v1="1" v2="2"/><tr v0="2" v1="1" v2="3"/></triangles>
            <fr t="0" tag="grid_sheet"><vertexs><v x="1" y="2" tu="0.5" tv="0.25"/><v x="-3"/></vertexs></fr>
            <fr t="1"/></anim></obj>
        <obj name="bare"><anim tp="grid"><fr t="0"/></anim></obj>
    </func></funcs></animation>)");
    const SAnimObject& sheet = *pRes->m_vObjects[0];
    ASSERT_TRUE(sheet.m_pGridTriangles);
    // The corners are written out triangle by triangle in the order given, (0,1,2) then (2,1,3).
    // The indices belong to the object, while the vertices sit on the single keys, so keys can
    // move the points of one shared mesh.
    EXPECT_EQ(sheet.m_pGridTriangles->GetIndices(), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    const SAnimLine& line = OnlyLine(*pRes, "f", 0);
    ASSERT_TRUE(line.m_vFrames[0]->m_pGridVertices);
    const SVertexList& vertices = *line.m_vFrames[0]->m_pGridVertices;
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_FLOAT_EQ(vertices[0]->m_fX, 1.0f);
    EXPECT_FLOAT_EQ(vertices[0]->m_fY, 2.0f);
    EXPECT_FLOAT_EQ(vertices[0]->m_fTu, 0.5f);
    EXPECT_FLOAT_EQ(vertices[0]->m_fTv, 0.25f);
    EXPECT_FLOAT_EQ(vertices[1]->m_fX, -3.0f);
    // Attributes left out of a vertex read as 0.
    EXPECT_FLOAT_EQ(vertices[1]->m_fTv, 0.0f);
    // A key without a vertexs element has no list at all, so users of the key must test the
    // pointer first.
    EXPECT_FALSE(line.m_vFrames[1]->m_pGridVertices);
    // Without "triangles" the list is there and empty.
    ASSERT_TRUE(pRes->m_vObjects[1]->m_pGridTriangles);
    EXPECT_TRUE(pRes->m_vObjects[1]->m_pGridTriangles->IsEmpty());
}

TEST(ComplexXml, TextLinesHoldTextKeys)
{
    const auto pRes = LoadXml(R"(<animation><objs><obj name="a"/></objs><funcs><func name="f">
        <obj name="a"><anim tp="text"><fr t="0.5" v="Hi there" i="2"/></anim></obj></func></funcs></animation>)");
    const SAnimLine& line = OnlyLine(*pRes, "f", 0);
    // The frames are held through their base type, so the text is reached by a cast, which gives
    // null for an ordinary key. The assertion stops the test before that null could be used.
    const auto* pKey = dynamic_cast<const STextFrame*>(line.m_vFrames.at(0).get());
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->m_sText, "Hi there");
    EXPECT_FLOAT_EQ(pKey->m_fT, 0.5f);
    EXPECT_EQ(pKey->m_nInterpolation, 2);
}

TEST(ComplexXml, MissingSectionsGiveAnEmptyModel)
{
    // The three inputs are an empty root, a root with another name and sections without content.
    // LoadXml in this test file also expects the load to report success, so none of them counts as
    // an error.
    for (const char* szXml : {"<animation/>", "<other/>", "<animation><objs/><funcs/></animation>"}) {
        const auto pRes = LoadXml(szXml);
        EXPECT_TRUE(pRes->m_vObjects.empty()) << szXml;
        EXPECT_TRUE(pRes->m_mFunctions.empty()) << szXml;
    }
}

} // namespace
