// The XML forms made binary by the asset generator: what the engine reads
// from the ".anm" or ".prst" is what it reads from the XML.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"
#include "tools/binary_forms.h"

namespace {

// Copies the characters without a terminating zero, so an XML literal becomes the same kind of
// buffer that SourceFile returns and both can go through the same helpers.
std::vector<std::uint8_t> Bytes(const std::string& sText) { return {sText.begin(), sText.end()}; }

// Takes a path relative to ZEROVA_SOURCE_DIR, so the test does not depend on the directory it is
// started from. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> SourceFile(const std::string& sPath)
{
    // Binary mode keeps the bytes as they stand on disk; text mode on Windows would change the
    // line ends.
    std::ifstream in(std::string(ZEROVA_SOURCE_DIR) + "/" + sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reference side of the comparison: the engine's own XML loading with no conversion between.
// Text that does not parse gives null, which the calling test must assert before it uses the
// model.
std::unique_ptr<zR_ComplexAnimRes> FromXml(const std::vector<std::uint8_t>& vXml)
{
    tinyxml2::XMLDocument document;
    // The length has to be passed, because the vector holds no terminating zero that the parser
    // could stop at.
    if (document.Parse(reinterpret_cast<const char*>(vXml.data()), vXml.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    auto pRes = std::make_unique<zR_ComplexAnimRes>();
    pRes->LoadXml(document.FirstChildElement("animation"));
    // The document is destroyed when this function returns, so the model must not keep pointers
    // into its elements.
    return pRes;
}

// The XML converted by the given function and read back by the binary
// reader of a Model (a file of type sType), or null when it does not read.
template <class Model, class Convert>
std::unique_ptr<Model> Converted(const std::vector<std::uint8_t>& vXml, Convert convert, const std::string& sType,
                                 std::unique_ptr<Model> pModel)
{
    // Both stay local: the converter fills vBinary on success and sError with the reason when it
    // refuses the XML.
    std::vector<std::uint8_t> vBinary;
    std::string sError;
    // An EXPECT and not an ASSERT, since the ASSERT macros return without a value and cannot be
    // used in a function that returns a pointer. After a failed conversion the code therefore goes
    // on to the read below.
    EXPECT_TRUE(convert(vXml, vBinary, sError)) << sError;
    zR_ByteBuffer buffer(vBinary.data(), static_cast<int>(vBinary.size()));
    zR_ByteReader reader(&buffer);
    std::string sRead;
    // The order matters: the type string stands before the body, so it must be read first, and
    // LoadBinary then continues from where the reader stopped. A type other than the expected one,
    // such as "rnd" where "complex" is wanted, ends here before the model reads a byte.
    if (!reader.ReadHeaderString(&sRead) || sRead != sType || !pModel->LoadBinary(&reader))
        return nullptr;
    // The model came in by value, so this function owns it: success hands it on, while the null
    // return above destroys it, half read or not.
    return pModel;
}

std::unique_ptr<zR_ComplexAnimRes> FromAnm(const std::vector<std::uint8_t>& vXml)
{
    return Converted(vXml, ComplexAnimXmlToAnm, "complex", std::make_unique<zR_ComplexAnimRes>());
}

// Never returns null: the system is created whatever the parser says. A test must look at the
// emitters to know that something was loaded.
std::unique_ptr<zR_PartSysImpl_Rnd> RndFromXml(const std::vector<std::uint8_t>& vXml)
{
    tinyxml2::XMLDocument document;
    document.Parse(reinterpret_cast<const char*>(vXml.data()), vXml.size());
    // Made with the same constructor argument as in RndFromPrst, so that a difference between the
    // two systems can only come from the form they were read from.
    auto pSystem = std::make_unique<zR_PartSysImpl_Rnd>(true);
    pSystem->LoadXml(document.FirstChildElement("ps"));
    return pSystem;
}

// The counterpart of RndFromXml: the same bytes go through the converter and the binary reader,
// and null means that the result did not read back.
std::unique_ptr<zR_PartSysImpl_Rnd> RndFromPrst(const std::vector<std::uint8_t>& vXml)
{
    return Converted(vXml, RndXmlToPrst, "rnd", std::make_unique<zR_PartSysImpl_Rnd>(true));
}

// Every value the player uses, emitter by emitter and curve by curve.
void ExpectSameSystem(const zR_PartSysImpl_Rnd& xml, const zR_PartSysImpl_Rnd& binary)
{
    EXPECT_EQ(binary.GetName(), xml.GetName());
    EXPECT_EQ(binary.GetVersionMajor(), xml.GetVersionMajor());
    EXPECT_EQ(binary.GetVersionMinor(), xml.GetVersionMinor());
    EXPECT_EQ(binary.IsFree(), xml.IsFree());
    // An ASSERT, because the loop indexes both lists with one counter. It leaves only this helper,
    // not the calling test, which goes on after it.
    ASSERT_EQ(binary.GetEmitters().size(), xml.GetEmitters().size());
    for (std::size_t i = 0; i < xml.GetEmitters().size(); ++i) {
        const SEmitter& a = xml.GetEmitters()[i];
        const SEmitter& b = binary.GetEmitters()[i];
        EXPECT_EQ(b.m_sRes, a.m_sRes) << i;
        EXPECT_EQ(b.m_nPosMode, a.m_nPosMode) << i;
        EXPECT_EQ(b.m_nLevel, a.m_nLevel) << i;
        EXPECT_EQ(b.m_nFrameIndex, a.m_nFrameIndex) << i;
        EXPECT_FLOAT_EQ(b.m_fLifetime, a.m_fLifetime) << i;
        EXPECT_FLOAT_EQ(b.m_fPreprocessTime, a.m_fPreprocessTime) << i;
        EXPECT_EQ(b.m_bPlaying, a.m_bPlaying) << i;
        EXPECT_EQ(b.m_bLoop, a.m_bLoop) << i;
        EXPECT_EQ(b.m_nBlendMode, a.m_nBlendMode) << i;
        // Curves are compared by what they evaluate to and not point by point, so the two forms
        // may store them differently as long as they play alike.
        for (int c = 0; c < RndCurve_Count; ++c) {
            const SParam& ca = a.m_aCurves[c];
            const SParam& cb = b.m_aCurves[c];
            EXPECT_EQ(cb.m_bLoop, ca.m_bLoop) << kRndCurveNames[c];
            // The times cover different stretches of a curve. For pos_x of the embers text below,
            // with keys at 0, 1 and 2, the times 0.3 and 0.5 fall in the first segment, 1.6 in the
            // second, which has handles, and 2.5 past the last key.
            for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 1.6f, 2.5f})
                EXPECT_FLOAT_EQ(cb.Evaluate(t), ca.Evaluate(t)) << kRndCurveNames[c] << " at " << t;
        }
    }
}

// Compares one object and then, by calling itself, its children. The XML side comes first and
// gives the expected values.
void ExpectSameObject(const SAnimObject& a, const SAnimObject& b)
{
    // Adds the object's name to failure messages until the function returns. As the function
    // recurses, a failure in "label" shows "body" as well, which gives the path to the object.
    SCOPED_TRACE(a.m_sName);
    EXPECT_EQ(b.m_nId, a.m_nId);
    EXPECT_EQ(b.m_sRes, a.m_sRes);
    // Positions are compared exactly, unlike the colours further down: the binary form has to give
    // back the same float.
    EXPECT_EQ(b.m_vPosition.x, a.m_vPosition.x);
    EXPECT_EQ(b.m_vPosition.y, a.m_vPosition.y);
    EXPECT_EQ(b.m_vPosition.z, a.m_vPosition.z);
    EXPECT_EQ(b.m_vDrawOffset.x, a.m_vDrawOffset.x);
    EXPECT_EQ(b.m_nBlendMode, a.m_nBlendMode);
    EXPECT_EQ(b.m_nFrame, a.m_nFrame);
    EXPECT_EQ(b.m_sAnimTag, a.m_sAnimTag);
    EXPECT_EQ(b.m_sResTag, a.m_sResTag);
    EXPECT_EQ(b.m_bSubFunc, a.m_bSubFunc);
    EXPECT_EQ(b.m_bSbfLoop, a.m_bSbfLoop);
    EXPECT_EQ(b.m_bCropRectInit, a.m_bCropRectInit);
    EXPECT_EQ(b.m_cropRect.w, a.m_cropRect.w);
    EXPECT_EQ(b.m_fBlur, a.m_fBlur);
    EXPECT_EQ(b.m_bGrayscale, a.m_bGrayscale);
    // The parameters are paired by index below, so the binary form must keep their order as well
    // as their number.
    ASSERT_EQ(b.m_vDependParams.size(), a.m_vDependParams.size());
    for (std::size_t i = 0; i < a.m_vDependParams.size(); ++i)
        EXPECT_EQ(b.m_vDependParams[i]->m_nParam, a.m_vDependParams[i]->m_nParam);
    // The casts turn the pointers into plain "is there one" flags. Once they agree, testing the
    // XML side alone is enough to use both texts.
    ASSERT_EQ(static_cast<bool>(b.m_pText), static_cast<bool>(a.m_pText));
    if (a.m_pText) {
        const zR_TextStyle& sa = a.m_pText->GetTextStyle();
        const zR_TextStyle& sb = b.m_pText->GetTextStyle();
        EXPECT_EQ(b.m_pText->GetRes(), a.m_pText->GetRes());
        EXPECT_EQ(sb.m_nFontSize, sa.m_nFontSize);
        EXPECT_EQ(sb.m_nAlign, sa.m_nAlign);
        EXPECT_EQ(sb.m_nAlignV, sa.m_nAlignV);
        // Colours go through one byte.
        EXPECT_NEAR(sb.m_fFontColorG, sa.m_fFontColorG, 0.6 / 255);
        EXPECT_EQ(sb.m_bDisplayOutline, sa.m_bDisplayOutline);
        // Rounding to a byte moves a value by at most half a step. The alpha 0.5 of the rich
        // animation is 127.5 steps, so it comes back 0.5/255 off; the limit of 0.6/255 allows that
        // but not a whole step.
        EXPECT_NEAR(sb.m_fOutlineAlpha, sa.m_fOutlineAlpha, 0.6 / 255);
        EXPECT_EQ(sb.m_bDisplayShadow, sa.m_bDisplayShadow);
        EXPECT_EQ(sb.m_fShadowPosX, sa.m_fShadowPosX);
        EXPECT_EQ(b.m_pText->GetMaxWidth(), a.m_pText->GetMaxWidth());
        EXPECT_EQ(b.m_fTextOffsetY, a.m_fTextOffsetY);
    }
    // The flag and the pointer are separate members, so the flags agreeing does not prove that the
    // binary side has a system. That is asserted again before it is dereferenced.
    ASSERT_EQ(b.m_bHasParticleSystem, a.m_bHasParticleSystem);
    if (a.m_pParticleSystem) {
        ASSERT_TRUE(b.m_pParticleSystem);
        EXPECT_EQ(b.m_nPsFrIndex, a.m_nPsFrIndex);
        EXPECT_EQ(b.m_bParticleFree, a.m_bParticleFree);
        ExpectSameSystem(*a.m_pParticleSystem, *b.m_pParticleSystem);
    }
    // The triangles are set on the object although the XML gives them inside a grid line, so this
    // checks that the binary reader hands them over in the same way.
    ASSERT_EQ(static_cast<bool>(b.m_pGridTriangles), static_cast<bool>(a.m_pGridTriangles));
    if (a.m_pGridTriangles) {
        EXPECT_EQ(b.m_pGridTriangles->GetIndices(), a.m_pGridTriangles->GetIndices());
    }
    ASSERT_EQ(b.m_vChildren.size(), a.m_vChildren.size());
    // Children are matched by position, so a child that changed places fails on its id.
    for (std::size_t i = 0; i < a.m_vChildren.size(); ++i)
        ExpectSameObject(*a.m_vChildren[i], *b.m_vChildren[i]);
}

// Walks both models side by side: functions are matched by name, tracks by object id, lines and
// keys by index. Sizes are asserted at each level before anything is looked up or indexed.
void ExpectSameAnimation(const zR_ComplexAnimRes& a, const zR_ComplexAnimRes& b)
{
    EXPECT_EQ(b.m_bCalc, a.m_bCalc);
    ASSERT_EQ(b.m_vObjects.size(), a.m_vObjects.size());
    for (std::size_t i = 0; i < a.m_vObjects.size(); ++i)
        ExpectSameObject(*a.m_vObjects[i], *b.m_vObjects[i]);
    // Equal sizes, together with each name of the XML side being found below, mean that the binary
    // side has no functions of its own either.
    ASSERT_EQ(b.m_mFunctions.size(), a.m_mFunctions.size());
    for (const auto& [sName, pFa] : a.m_mFunctions) {
        // Checked before at(), which throws on a missing name and would hide which function was
        // lost.
        ASSERT_EQ(b.m_mFunctions.count(sName), 1u) << sName;
        const SFunction& fb = *b.m_mFunctions.at(sName);
        EXPECT_EQ(fb.m_bLoop, pFa->m_bLoop) << sName;
        EXPECT_FLOAT_EQ(fb.m_fLength, pFa->m_fLength) << sName;
        ASSERT_EQ(fb.m_mTracks.size(), pFa->m_mTracks.size()) << sName;
        for (const auto& [nId, pTa] : pFa->m_mTracks) {
            ASSERT_EQ(fb.m_mTracks.count(nId), 1u) << nId;
            const SAnimFunctionObject& tb = *fb.m_mTracks.at(nId);
            ASSERT_EQ(tb.m_vLines.size(), pTa->m_vLines.size());
            for (std::size_t l = 0; l < pTa->m_vLines.size(); ++l) {
                const SAnimLine& la = *pTa->m_vLines[l];
                const SAnimLine& lb = *tb.m_vLines[l];
                // Lives for one pass of the loop, so a failure names the parameter of the line it
                // happened in and not those before it.
                SCOPED_TRACE(ComplexAnimParamName(la.m_nParam));
                EXPECT_EQ(lb.m_nParam, la.m_nParam);
                EXPECT_EQ(lb.m_bLoop, la.m_bLoop);
                EXPECT_EQ(lb.m_nLoopFrame, la.m_nLoopFrame);
                ASSERT_EQ(lb.m_vFrames.size(), la.m_vFrames.size());
                for (std::size_t k = 0; k < la.m_vFrames.size(); ++k) {
                    const SFrame& ka = *la.m_vFrames[k];
                    const SFrame& kb = *lb.m_vFrames[k];
                    EXPECT_FLOAT_EQ(kb.m_fT, ka.m_fT);
                    // A tolerance, because some values change their unit on the way. An angle, for
                    // example, is in degrees in the binary form and in radians in the model, so
                    // 3.14159 may come back with a different last digit.
                    EXPECT_NEAR(kb.m_fValue, ka.m_fValue, 1e-5);
                    EXPECT_EQ(kb.m_nInterpolation, ka.m_nInterpolation);
                    // Texts are not interpolated: their keys have no handles.
                    if (la.m_nParam != ZR_ANIM_TEXT) {
                        EXPECT_NEAR(kb.m_fFmV, ka.m_fFmV, 1e-4);
                        EXPECT_FLOAT_EQ(kb.m_fBmT, ka.m_fBmT);
                    }
                    EXPECT_EQ(kb.m_sTag, ka.m_sTag);
                    // A pointer cast gives null for a key of another class. Comparing the two
                    // results catches a text that was read back as an ordinary key, or the
                    // reverse.
                    const auto* pTa2 = dynamic_cast<const STextFrame*>(&ka);
                    const auto* pTb2 = dynamic_cast<const STextFrame*>(&kb);
                    ASSERT_EQ(static_cast<bool>(pTb2), static_cast<bool>(pTa2));
                    if (pTa2) {
                        EXPECT_EQ(pTb2->m_sText, pTa2->m_sText);
                    }
                    ASSERT_EQ(static_cast<bool>(kb.m_pCropRect), static_cast<bool>(ka.m_pCropRect));
                    if (ka.m_pCropRect) {
                        EXPECT_EQ(kb.m_pCropRect->h, ka.m_pCropRect->h);
                    }
                    ASSERT_EQ(static_cast<bool>(kb.m_pGridVertices), static_cast<bool>(ka.m_pGridVertices));
                    if (ka.m_pGridVertices) {
                        ASSERT_EQ(kb.m_pGridVertices->size(), ka.m_pGridVertices->size());
                        // The last vertex stands for the list; in the rich animation it is the
                        // fourth one, with tv 1.
                        EXPECT_EQ(kb.m_pGridVertices->back()->m_fTv, ka.m_pGridVertices->back()->m_fTv);
                    }
                }
            }
        }
    }
}

// One of most things the XML can say: two objects with a child, a text with
// outline and shadow, dependent parameters, a crop rectangle, a particle
// system, and keys of most kinds (a Bezier one, text, crop, grid).
const char* const kRichAnimation = R"(<animation type="complex" calc_type="1">
  <objs>
    <obj name="body" res="body" pos_x="10" pos_y="-4" pos_z="2" drawoff_x="3" blendmode="1" frame="2"
         anim_tag="walker" res_tag="skin" blur="1.5" grayscale="1" croprect_init="1" croprect_x="1"
         croprect_y="2" croprect_w="30" croprect_h="40" subfunc="1" sbfloop="1">
      <depend_params scale_x="1" alpha="0"/>
      <obj name="label" pos_y="-30"><text fname="main" fsize="14" format="6" r="0.5" g="0.25" b="1"
           maxw="120" x="4" y="-6"><outline r="0" g="0" b="0" a="0.5" size="3"/>
           <shadow a="0.75" x="2" y="3"/></text></obj>
    </obj>
    <obj name="cloth" res="assets/anim/grid/cloth"/>
    <obj name="fx"><ps is_particle_free="1"/></obj>
  </objs>
  <funcs>
    <func name="walk" loop="1">
      <obj name="body">
        <anim tp="pos_x" loop="1" loop_frame="1"><fr t="0" v="0"/><fr t="0.5" v="20" i="4" fm_t="0.6" fm_v="25"
          bm_t="0.4" bm_v="15"/><fr t="1" v="40" tag="far"/></anim>
        <anim tp="angle"><fr t="0" v="0"/><fr t="1" v="3.14159"/></anim>
        <anim tp="alpha"><fr t="0" v="0.2"/></anim>
        <anim tp="croprect"><fr t="0" croprect_x="0" croprect_y="0" croprect_w="10" croprect_h="12"/></anim>
      </obj>
      <obj name="label"><anim tp="text"><fr t="0" v="Hello" tag="greeting"/><fr t="2" v="Bye"/></anim></obj>
      <obj name="cloth"><anim tp="grid">
        <triangles><tr v0="0" v1="1" v2="2"/><tr v0="2" v1="1" v2="3"/></triangles>
        <fr t="0"><vertexs><v x="0" y="0" tu="0" tv="0"/><v x="10" y="0" tu="1" tv="0"/><v x="0" y="10" tu="0" tv="1"/>
          <v x="10" y="10" tu="1" tv="1"/></vertexs></fr>
      </anim></obj>
      <obj name="fx">
        <ps type="rnd" ver="1.3" name="burst" ps_fr_index="1"><emit playing="1" loop="1" lifetime="2" res="spark"
            pos_mode="1" level="0" frame_index="2" blendmode="1" preprocess_time="0.5">
          <part_count delta="0.5" loop="1"><p t="0" v="3"/></part_count>
          <pos_x><p t="0" v="5"/><p t="0.8" v="-5" mb_t="0.5" mb_v="1"/></pos_x>
          <particles><alpha><p t="0" v="0.5"/></alpha><speed_y><p t="0" v="-40"/></speed_y></particles>
        </emit><emit lifetime="1" res="star"/></ps>
      </obj>
    </func>
    <func name="idle"><obj name="body"><anim tp="scale_x"><fr t="0" v="2"/></anim></obj></func>
  </funcs>
</animation>)";

TEST(BinaryForms, AnAnimationReadsFromItsAnmAsFromItsXml)
{
    // Two inputs: the text above, which packs many features together, and a demo animation from
    // the source tree. Both go through the same steps.
    for (const std::vector<std::uint8_t>& vXml : {Bytes(kRichAnimation), SourceFile("demo/sources/show.xml")}) {
        auto pXml = FromXml(vXml);
        auto pAnm = FromAnm(vXml);
        ASSERT_TRUE(pXml);
        ASSERT_TRUE(pAnm);
        // Two empty models would compare as equal, so the test first makes sure there is something
        // to compare.
        ASSERT_FALSE(pXml->m_vObjects.empty());
        ExpectSameAnimation(*pXml, *pAnm);
    }
}

TEST(BinaryForms, AParticleSystemReadsFromItsPrstAsFromItsXml)
{
    // Only the second segment of pos_x, from time 1 to 2, has handles, at 1.2 and 1.5. The first
    // segment has none, so one curve covers both cases. The second emitter has no curves written
    // at all.
    const std::string sTwoEmitters = R"(<ps type="rnd" ver="1.3" name="embers" free="1">
      <emit playing="1" loop="1" lifetime="3" res="spark" pos_mode="2" level="0" frame_index="1" blendmode="2">
        <part_count><p t="0" v="4"/></part_count>
        <pos_x><p t="0" v="1"/><p t="1" v="3" mf_t="1.2" mf_v="4"/><p t="2" v="0" mb_t="1.5" mb_v="-2"/></pos_x>
        <particles><color_g><p t="0" v="0.9"/></color_g></particles></emit>
      <emit lifetime="1" res="assets/particles/smoke" preprocess_time="0.25"/></ps>)";
    for (const std::vector<std::uint8_t>& vXml : {Bytes(sTwoEmitters), SourceFile("demo/sources/embers.xml")}) {
        auto pXml = RndFromXml(vXml);
        auto pPrst = RndFromPrst(vXml);
        // Only the converted side can be null, so only that side is checked before use.
        ASSERT_TRUE(pPrst);
        ASSERT_FALSE(pXml->GetEmitters().empty());
        ExpectSameSystem(*pXml, *pPrst);
    }
}

// Each case is well known to be beyond the binary form; the converter must refuse it, say why, and
// leave no output.
TEST(BinaryForms, WhatTheBinaryFormsCannotCarryFailsWithItsReason)
{
    // One refused input: bAnm chooses between the animation converter and the particle system
    // converter, and szReason is what the message must begin with.
    struct Case {
        bool bAnm;
        const char* szXml;
        const char* szReason;
    };
    // The last case has a plain emitter before the refused one, and its reason says "emitter 1".
    // That shows that the number counts from zero and that a later emitter is examined too.
    const Case kCases[] = {
        {true, "<animation/>", "not a complex animation"},
        {true, "<ps/>", "no root element \"animation\""},
        {true, "<animation type=\"complex\"", "not XML"},
        {true,
         R"(<animation type="complex"><objs><obj name="t"><text fname="main" line_spacing="2"/></obj></objs>
            </animation>)",
         "object \"t\": a line spacing is not written"},
        {true, R"(<animation type="complex"><objs><obj name="t"><text/></obj></objs></animation>)",
         "object \"t\": a text needs a font"},
        {false, R"(<ps type="vell"/>)", "not a curve-driven particle system"},
        {false, R"(<ps type="rnd" ver="1.3"><emit><particles><emit_link name="b"/></particles></emit></ps>)",
         "emitter 0: links, masks and spreads are not written"},
        {false, R"(<ps type="rnd" ver="1.3"><emit><mask res="m"/></emit></ps>)",
         "emitter 0: links, masks and spreads are not written"},
        {false, R"(<ps type="rnd" ver="1.3"><emit><delta speed="2"/></emit></ps>)",
         "emitter 0: links, masks and spreads are not written"},
        {false, R"(<ps type="rnd" ver="1.3"><emit/><emit><delta pos="1"/></emit></ps>)",
         "emitter 1: links, masks and spreads are not written"},
    };
    for (const Case& c : kCases) {
        // New for each case, so neither bytes nor a message from the previous case can influence
        // the checks.
        std::vector<std::uint8_t> vOut;
        std::string sError;
        const bool bDone = c.bAnm ? ComplexAnimXmlToAnm(Bytes(c.szXml), vOut, sError)
                                  : RndXmlToPrst(Bytes(c.szXml), vOut, sError);
        EXPECT_FALSE(bDone) << c.szXml;
        // Position 0 means that the message starts with the reason; whatever follows it is not
        // checked. The full message is printed when the beginning differs.
        EXPECT_EQ(sError.find(c.szReason), 0u) << c.szXml << ": " << sError;
        // A refusal must not leave partial bytes that a caller could write to disk by mistake.
        EXPECT_TRUE(vOut.empty()) << c.szXml;
    }
}

} // namespace
