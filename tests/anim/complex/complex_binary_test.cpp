// The ".anm" form of a complex animation, written by the fixture writer and
// read back into the model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "core/streams/serializable_res_object_group.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"
#include "tools/fixtures/anm_writer.h"

namespace {

using namespace anm_writer;

// The model of the bytes (cut to nLength), or null when they do not read.
std::unique_ptr<zR_ComplexAnimRes> Read(const std::vector<std::uint8_t>& vBytes, std::size_t nLength = SIZE_MAX)
{
    // The smaller of the two lengths is taken before the cast, because the default SIZE_MAX does
    // not fit an int. With the default the whole vector is read.
    const int nSize = static_cast<int>(std::min(nLength, vBytes.size()));
    // The buffer is told the cut length, so the reader meets the end there although the vector
    // still holds the bytes behind it.
    zR_ByteBuffer buffer(vBytes.data(), nSize);
    zR_ByteReader reader(&buffer);
    std::string sType;
    // Both a file too short for its type string and one of another type end here, before a model
    // is created.
    if (!reader.ReadHeaderString(&sType) || sType != "complex")
        return nullptr;
    auto pRes = std::make_unique<zR_ComplexAnimRes>();
    // On failure the half-read model is destroyed with its pointer; a caller never gets to see it.
    if (!pRes->LoadBinary(&reader))
        return nullptr;
    return pRes;
}

// The written bytes are a temporary that lives until the inner Read has returned, so the model
// must not keep pointers into them.
std::unique_ptr<zR_ComplexAnimRes> Read(const Animation& animation) { return Read(WriteAnm(animation).bytes); }

// fValue is the number as stored in the file and not as the model shows it: 90 for an angle, 255
// for a full alpha. With ValueForm::None no value is stored and the reader supplies a default.
Key MakeKey(float fT, float fValue, ValueForm form = ValueForm::Float)
{
    Key key;
    key.t = fT;
    key.value = fValue;
    key.valueForm = form;
    return key;
}

// nParam is the number that selects the line's parameter, and with it how the stored values are
// converted, as 8 does for alpha and 7 for an angle.
Line MakeLine(std::uint8_t nParam, std::vector<Key> vKeys)
{
    Line line;
    line.param = nParam;
    line.keys = std::move(vKeys);
    return line;
}

// The smallest function that can be read: one track for the object nId. Tests that need more
// tracks add them to the result.
Function OneTrack(const std::string& sName, std::uint16_t nId, std::vector<Line> vLines)
{
    Function function;
    function.name = sName;
    Track track;
    track.objectId = nId;
    track.lines = std::move(vLines);
    function.tracks.push_back(std::move(track));
    return function;
}

// A system without resources of its own. Its emitter names picture 2, which has to be found in the
// group of the animation that embeds it.
ParticleSystem Sparks()
{
    ParticleSystem system;
    system.name = "sparks";
    Emitter emitter;
    emitter.res = 2;
    emitter.lifetime = 2.0f;
    emitter.curves["part_count"].points = {{0.0f, 4.0f}};
    emitter.curves["alpha"].points = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    system.emitters.push_back(emitter);
    return system;
}

// Every class with its fields: objects with children, a text, dependent
// parameters and an embedded particle system; functions with lines of every
// kind of key; a grid.
Animation FullAnimation()
{
    Animation animation;
    animation.calc = true;
    // Id 1 is the picture of "body", and id 2 is the one that the emitter of Sparks asks for.
    animation.resources = std::vector<std::pair<std::uint16_t, std::string>>{{1, "pics/body"}, {2, "assets/fx/spark"}};
    // The number is the font's index and not its place in the list: the text below uses 3 and gets
    // "serif", the second entry.
    animation.fonts = {{"sans", 0}, {"serif", 3}};

    Object body;
    body.id = 0;
    body.drawOffsetX = 1.5f;
    body.drawOffsetY = -2.5f;
    body.blendMode = 2;
    body.posX = 10.0f;
    body.posY = 20.0f;
    body.posZ = 3.0f;
    body.animTag = "hand";
    body.resourceId = 1;
    body.frame = 4;
    body.subFunc = true;
    body.sbfLoop = true;
    // The codes and flags are chosen to show what is kept: 200 must come back as it is, and the
    // flag 2 must read as true just like 1.
    body.depends = {{4, 1}, {8, 0}, {200, 2}};
    body.resTag = "skin";
    body.blur = 1.25f;
    body.grayscale = true;
    body.cropInit = true;
    // The negative x checks that the rectangle's numbers are read with their sign.
    body.crop = {-5, 6, 70, 80};
    body.blurTag = "soft";
    body.grayscaleTag = "grey";
    body.textWidthTag = "tw";
    body.textHeightTag = "th";

    Object label;
    label.id = 1;
    Text text;
    text.fontIndex = 3;
    text.fontSize = 18;
    text.fontType = 2;
    text.format = 6; // centre, bottom
    // Colours are stored as bytes and read as fractions: 255 becomes 1, and 51 becomes 0.2.
    text.color = {255, 0, 51};
    text.outline = true;
    text.outlineColor = {0, 102, 255, 128};
    text.outlineSize = 3;
    text.shadow = true;
    text.shadowColor = {51, 51, 51, 255};
    text.shadowX = 4;
    text.shadowY = 6;
    text.offsetX = -3;
    text.offsetY = 7;
    text.maxWidth = 150;
    text.writeUnused = true;
    label.text = text;

    Object fx;
    fx.id = 2;
    ParticleData data;
    data.frameIndex = 2;
    data.free = 1;
    data.processLoop = 1;
    data.system = Sparks();
    fx.particles = data;
    fx.depends = {{0, 1}};
    // The children are copied in, so each object must be complete before it is added to its
    // parent: first fx into label, then label into body.
    label.children.push_back(fx);
    body.children.push_back(label);

    Object plain;
    // An id that does not match the position in the list, so an object looked up by index instead
    // of by id would be noticed.
    plain.id = 7;
    plain.posZ = -1.0f;
    animation.objects = {body, plain};

    Key bezier = MakeKey(0.0f, 255.0f, ValueForm::Short);
    bezier.interpolation = 4;
    // The order is time and value of the backward handle, then time and value of the forward one.
    // The values are in the stored unit: 51 and 102 read back as 0.2 and 0.4.
    bezier.handles = std::array<float, 4>{0.2f, 51.0f, 0.4f, 102.0f};
    bezier.handleForm = HandleForm::Short;
    bezier.tag = "fade";
    Key cropped = MakeKey(1.0f, 0.0f, ValueForm::None);
    cropped.crop = std::array<std::int16_t, 4>{1, -2, 30, 40};
    Line alpha = MakeLine(8, {bezier, MakeKey(2.0f, 128.0f, ValueForm::Byte)});
    alpha.loop = true;
    // Loops back to the second of the two keys, the highest index that is still in range.
    alpha.loopFrame = 1;
    Function walk = OneTrack("walk", 0,
                             {alpha, MakeLine(7, {MakeKey(0.5f, 90.0f)}), MakeLine(22, {cropped}),
                              MakeLine(4, {MakeKey(3.5f, 0.0f, ValueForm::None)})});
    walk.loop = true;

    Key first;
    first.t = 0.0f;
    first.text = "Hello";
    first.tag = "greeting";
    first.interpolation = 1;
    Key second;
    second.t = 1.0f;
    second.text = "Bye";
    Key grid0 = MakeKey(0.0f, 0.0f, ValueForm::None);
    // A tag on a key that has no value. It still becomes a value tag, with 0 as its default.
    grid0.tag = "grid_sheet";
    grid0.vertices = {{1.0f, 2.0f, 0.25f, 0.5f}, {3.0f, 4.0f, 1.0f, 0.0f}, {5.0f, 6.0f, 0.0f, 1.0f}};
    Line grid = MakeLine(20, {grid0});
    grid.triangles = {{0, 1, 2}, {2, 1, 0}};
    Track labelTrack;
    // Object 1 is "label", a child of "body", so reading the grid has to find an object below the
    // top level.
    labelTrack.objectId = 1;
    labelTrack.lines = {MakeLine(21, {first, second}), grid};
    walk.tracks.push_back(labelTrack);
    animation.functions = {walk, OneTrack("idle", 2, {MakeLine(0, {MakeKey(0.25f, -12.5f)})})};
    return animation;
}

// Covers the resource itself, its tags and the two top-level objects of FullAnimation; children
// and functions have their own tests below.
TEST(ComplexBinary, TheResourceReadsBackFieldForField)
{
    const auto pRes = Read(FullAnimation());
    ASSERT_TRUE(pRes);
    EXPECT_TRUE(pRes->m_bCalc);
    ASSERT_NE(pRes->GetResourceGroup(), nullptr);
    EXPECT_EQ(pRes->GetResourceGroup()->GetPath(2), "assets/fx/spark");
    EXPECT_EQ(pRes->m_mFonts, (std::map<std::string, std::uint8_t>{{"sans", 0}, {"serif", 3}}));
    // Both belong to the class and not to one resource, so a pointer left behind here would still
    // be seen by the next load.
    EXPECT_EQ(zR_ComplexAnimRes::GetLoadHook(), nullptr);
    EXPECT_EQ(zR_ComplexAnimRes::GetLoadingResource(), nullptr);

    // Only the top level is counted; "label" and "fx" hang below "body".
    ASSERT_EQ(pRes->m_vObjects.size(), 2u);
    const SAnimObject& body = *pRes->m_vObjects[0];
    EXPECT_EQ(body.m_nId, 0);
    EXPECT_FLOAT_EQ(body.m_vDrawOffset.x, 1.5f);
    EXPECT_FLOAT_EQ(body.m_vDrawOffset.y, -2.5f);
    EXPECT_EQ(body.m_nBlendMode, 2);
    EXPECT_FLOAT_EQ(body.m_vPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(body.m_vPosition.y, 20.0f);
    EXPECT_FLOAT_EQ(body.m_vPosition.z, 3.0f);
    EXPECT_EQ(body.m_sAnimTag, "hand");
    EXPECT_EQ(body.m_nResourceId, 1);
    // The file holds just the id 1; the path is filled in from the resource group.
    EXPECT_EQ(body.m_sRes, "pics/body");
    EXPECT_EQ(body.m_nFrame, 4);
    EXPECT_TRUE(body.m_bSubFunc);
    EXPECT_TRUE(body.m_bSbfLoop);
    ASSERT_EQ(body.m_vDependParams.size(), 3u);
    EXPECT_EQ(body.m_vDependParams[0]->m_nParam, 4);
    EXPECT_TRUE(body.m_vDependParams[0]->m_bFlag);
    EXPECT_EQ(body.m_vDependParams[1]->m_nParam, 8);
    EXPECT_FALSE(body.m_vDependParams[1]->m_bFlag);
    EXPECT_EQ(body.m_vDependParams[2]->m_nParam, 200);
    // The stored flag was 2, and anything but zero counts as true.
    EXPECT_TRUE(body.m_vDependParams[2]->m_bFlag);
    EXPECT_EQ(body.m_sResTag, "skin");
    EXPECT_FLOAT_EQ(body.m_fBlur, 1.25f);
    EXPECT_TRUE(body.m_bGrayscale);
    EXPECT_TRUE(body.m_bCropRectInit);
    EXPECT_EQ(body.m_cropRect, zR_Rect(-5.0f, 6.0f, 70.0f, 80.0f));
    EXPECT_EQ(body.m_sBlurTag, "soft");
    EXPECT_EQ(body.m_sGrayscaleTag, "grey");
    EXPECT_EQ(body.m_sTextWidthTag, "tw");
    EXPECT_EQ(body.m_sTextHeightTag, "th");
    EXPECT_TRUE(body.m_bDirty);
    EXPECT_EQ(body.m_pOwnerRes, pRes.get());
    EXPECT_FALSE(body.m_pText);
    EXPECT_FALSE(body.m_bHasParticleSystem);

    // The tags of the objects and keys.
    EXPECT_EQ(pRes->m_mResTags, (std::map<std::string, std::string>{{"skin", "pics/body"}}));
    EXPECT_EQ(pRes->m_mBlurTags, (std::map<std::string, float>{{"soft", 1.25f}}));
    EXPECT_EQ(pRes->m_mGrayscaleTags, (std::map<std::string, bool>{{"grey", true}}));
    // The object carries the tag but has no text, so the default for the width is 0, as it is for
    // the height.
    EXPECT_EQ(pRes->m_mTextWidthTags, (std::map<std::string, float>{{"tw", 0.0f}}));
    EXPECT_EQ(pRes->m_mTextHeightTags, (std::map<std::string, float>{{"th", 0.0f}}));
    EXPECT_EQ(pRes->m_mTextTags, (std::map<std::string, std::string>{{"greeting", "Hello"}}));
    // Just the tags "fade" and "grid_sheet". The text key's tag "greeting" belongs to the text
    // tags and must not appear here too.
    ASSERT_EQ(pRes->m_mValueTags.size(), 2u);
    // The default is the converted value: the key stores 255, which is an alpha of 1.
    EXPECT_FLOAT_EQ(pRes->m_mValueTags.at("fade"), 1.0f);
    EXPECT_FLOAT_EQ(pRes->m_mValueTags.at("grid_sheet"), 0.0f);

    const SAnimObject& plain = *pRes->m_vObjects[1];
    EXPECT_EQ(plain.m_nId, 7);
    EXPECT_EQ(plain.m_sRes, "");
    EXPECT_FLOAT_EQ(plain.m_vPosition.z, -1.0f);
    EXPECT_FALSE(plain.m_bCropRectInit);
}

TEST(ComplexBinary, TextsFindTheirFontWhereverTheFontTableStands)
{
    // A top-level text, a nested one and one whose index the table lacks.
    Animation animation;
    animation.fonts = {{"sans", 0}, {"serif", 3}};
    Object top;
    top.id = 0;
    Text sans;
    sans.fontIndex = 0;
    top.text = sans;
    Object nested;
    nested.id = 1;
    Text serif;
    serif.fontIndex = 3;
    nested.text = serif;
    Object lost;
    lost.id = 2;
    Text unknown;
    unknown.fontIndex = 9;
    lost.text = unknown;
    // The nested texts matter, because a lookup done after the font table is read must go down
    // into the children as well.
    top.children = {nested, lost};
    animation.objects = {top};
    // The table is written before the objects in the first pass and after them in the second. In
    // the second the index cannot be resolved at the moment a text is read, yet the result must be
    // the same.
    for (const bool bFontsLast : {false, true}) {
        animation.fontsLast = bFontsLast;
        const auto pRes = Read(animation);
        ASSERT_TRUE(pRes) << bFontsLast;
        EXPECT_EQ(pRes->m_mFonts.size(), 2u) << bFontsLast;
        const SAnimObject& first = *pRes->m_vObjects.at(0);
        ASSERT_TRUE(first.m_pText) << bFontsLast;
        ASSERT_EQ(first.m_vChildren.size(), 2u) << bFontsLast;
        ASSERT_TRUE(first.m_vChildren[0]->m_pText && first.m_vChildren[1]->m_pText) << bFontsLast;
        EXPECT_EQ(first.m_pText->GetRes(), "assets/fonts/sans") << bFontsLast;
        EXPECT_EQ(first.m_vChildren[0]->m_pText->GetRes(), "assets/fonts/serif") << bFontsLast;
        // An index that is not in the table does not make the file fail: the font name stays empty
        // and only the folder is left.
        EXPECT_EQ(first.m_vChildren[1]->m_pText->GetRes(), "assets/fonts/") << bFontsLast;
    }
}

TEST(ComplexBinary, ChildrenCarryTheirTextAndParticleSystem)
{
    const auto pRes = Read(FullAnimation());
    ASSERT_TRUE(pRes);
    SAnimObject& body = *pRes->m_vObjects[0];
    ASSERT_EQ(body.m_vChildren.size(), 1u);
    const SAnimObject& label = *body.m_vChildren[0];
    EXPECT_EQ(label.m_nId, 1);
    // Compares addresses, so the child must point to the very object that the resource holds and
    // not to a copy.
    EXPECT_EQ(label.m_pParent, &body);
    EXPECT_EQ(label.m_pOwnerRes, pRes.get());
    ASSERT_TRUE(label.m_pText);
    EXPECT_EQ(label.m_pText->GetRes(), "assets/fonts/serif");
    EXPECT_EQ(label.m_pText->GetMaxWidth(), 150);
    EXPECT_FLOAT_EQ(label.m_fTextOffsetX, -3.0f);
    EXPECT_FLOAT_EQ(label.m_fTextOffsetY, 7.0f);
    const zR_TextStyle& style = label.m_pText->GetTextStyle();
    // The single number 6 in the file carries both alignments: 2 for the horizontal one and 1 for
    // the vertical one.
    EXPECT_EQ(style.m_nAlign, 2);
    EXPECT_EQ(style.m_nAlignV, 1);
    EXPECT_EQ(style.m_nFontSize, 18);
    EXPECT_EQ(style.m_nFontType, 2);
    EXPECT_FLOAT_EQ(style.m_fFontColorR, 1.0f);
    EXPECT_FLOAT_EQ(style.m_fFontColorG, 0.0f);
    EXPECT_FLOAT_EQ(style.m_fFontColorB, 0.2f);
    // FullAnimation gives its text no line spacing, so 1 is the model's own default.
    EXPECT_FLOAT_EQ(style.m_fLineSpacing, 1.0f);
    EXPECT_TRUE(style.m_bDisplayOutline);
    EXPECT_FLOAT_EQ(style.m_fOutlineColorG, 0.4f);
    EXPECT_FLOAT_EQ(style.m_fOutlineColorB, 1.0f);
    // The outline colour has four stored bytes, and the last one, 128, is the alpha.
    EXPECT_FLOAT_EQ(style.m_fOutlineAlpha, 128.0f / 255.0f);
    EXPECT_EQ(style.m_nOutlineSize, 3);
    EXPECT_TRUE(style.m_bDisplayShadow);
    EXPECT_FLOAT_EQ(style.m_fShadowColorR, 0.2f);
    EXPECT_FLOAT_EQ(style.m_fShadowAlpha, 1.0f);
    EXPECT_FLOAT_EQ(style.m_fShadowPosX, 4.0f);
    EXPECT_FLOAT_EQ(style.m_fShadowPosY, 6.0f);

    ASSERT_EQ(label.m_vChildren.size(), 1u);
    const SAnimObject& fx = *label.m_vChildren[0];
    EXPECT_EQ(fx.m_nId, 2);
    EXPECT_EQ(fx.m_pParent, &label);
    // The search has to go down two levels, through "body" and "label", and return the same object
    // that the walk through the children found.
    EXPECT_EQ(pRes->FindObjectById(2, true), &fx);
    ASSERT_TRUE(fx.m_bHasParticleSystem);
    ASSERT_TRUE(fx.m_pParticleSystem);
    const zR_PartSysImpl_Rnd& system = *fx.m_pParticleSystem;
    EXPECT_TRUE(system.IsEmbedded());
    EXPECT_EQ(system.GetName(), "sparks");
    EXPECT_EQ(system.GetVersionMajor(), 1);
    ASSERT_EQ(system.GetEmitters().size(), 1u);
    // Its emitters found their pictures in the animation's group.
    EXPECT_EQ(system.GetEmitters()[0].m_sRes, "assets/fx/spark");
    // The group stays the animation's alone: the system keeps no hold on it.
    EXPECT_EQ(system.GetResourceGroup(), nullptr);
    EXPECT_FLOAT_EQ(system.GetEmitters()[0].m_fLifetime, 2.0f);
    // The frame index and the two flags are kept on the object that holds the system and not in
    // the system itself.
    EXPECT_EQ(fx.m_nPsFrIndex, 2);
    EXPECT_TRUE(fx.m_bParticleFree);
    EXPECT_TRUE(fx.m_bPsProcessLoop);
}

TEST(ComplexBinary, FunctionsTracksLinesAndKeys)
{
    const auto pRes = Read(FullAnimation());
    ASSERT_TRUE(pRes);
    ASSERT_EQ(pRes->m_mFunctions.size(), 2u);
    const SFunction& walk = *pRes->m_mFunctions.at("walk");
    EXPECT_EQ(walk.m_sName, "walk");
    EXPECT_TRUE(walk.m_bLoop);
    // The length is not taken from one line: it is the latest key time in the function, here 3.5
    // on the fourth line, while the alpha line ends at 2.
    EXPECT_FLOAT_EQ(walk.m_fLength, 3.5f);
    ASSERT_EQ(walk.m_mTracks.size(), 2u);
    const SAnimFunctionObject& track = *walk.m_mTracks.at(0);
    EXPECT_EQ(track.m_nObjectId, 0);
    ASSERT_EQ(track.m_vLines.size(), 4u);

    const SAnimLine& alpha = *track.m_vLines[0];
    EXPECT_EQ(alpha.m_nParam, ZR_ANIM_ALPHA);
    EXPECT_TRUE(alpha.m_bLoop);
    EXPECT_EQ(alpha.m_nLoopFrame, 1);
    ASSERT_EQ(alpha.m_vFrames.size(), 2u);
    const SFrame& bezier = *alpha.m_vFrames[0];
    EXPECT_EQ(bezier.m_nInterpolation, 4);
    EXPECT_FLOAT_EQ(bezier.m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(bezier.m_fBmT, 0.2f);
    // Handle values are converted like the key's own value, 51 / 255 being 0.2, whereas the handle
    // times stay as stored.
    EXPECT_FLOAT_EQ(bezier.m_fBmV, 0.2f);
    EXPECT_FLOAT_EQ(bezier.m_fFmT, 0.4f);
    EXPECT_FLOAT_EQ(bezier.m_fFmV, 0.4f);
    EXPECT_EQ(bezier.m_sTag, "fade");
    const SFrame& linear = *alpha.m_vFrames[1];
    EXPECT_FLOAT_EQ(linear.m_fT, 2.0f);
    EXPECT_FLOAT_EQ(linear.m_fValue, 128.0f / 255.0f);
    // Without Bezier the handles sit on the key.
    EXPECT_FLOAT_EQ(linear.m_fFmT, 2.0f);
    // The backward handle repeats the key's value, already converted, so code that reads the
    // handles of an ordinary key still gets usable numbers.
    EXPECT_FLOAT_EQ(linear.m_fBmV, 128.0f / 255.0f);

    // The key stores 90 degrees and the model holds radians, calculated with 3.141592.
    EXPECT_FLOAT_EQ(track.m_vLines[1]->m_vFrames[0]->m_fValue, 3.141592f / 2.0f);
    const SFrame& cropped = *track.m_vLines[2]->m_vFrames[0];
    ASSERT_TRUE(cropped.m_pCropRect);
    EXPECT_EQ(*cropped.m_pCropRect, zR_Rect(1.0f, -2.0f, 30.0f, 40.0f));
    EXPECT_FALSE(alpha.m_vFrames[0]->m_pCropRect);

    const SAnimFunctionObject& labelTrack = *walk.m_mTracks.at(1);
    const SAnimLine& text = *labelTrack.m_vLines[0];
    EXPECT_EQ(text.m_nParam, ZR_ANIM_TEXT);
    // Text keys are a class derived from SFrame, so the list of frames has to be cast to reach the
    // string.
    const auto* pFirst = dynamic_cast<const STextFrame*>(text.m_vFrames.at(0).get());
    const auto* pSecond = dynamic_cast<const STextFrame*>(text.m_vFrames.at(1).get());
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ(pFirst->m_sText, "Hello");
    EXPECT_EQ(pFirst->m_sTag, "greeting");
    // The interpolation number is kept for a text key too.
    EXPECT_EQ(pFirst->m_nInterpolation, 1);
    EXPECT_EQ(pSecond->m_sText, "Bye");
    EXPECT_FLOAT_EQ(pSecond->m_fT, 1.0f);

    const SAnimLine& grid = *labelTrack.m_vLines[1];
    EXPECT_EQ(grid.m_nParam, ZR_ANIM_GRID);
    ASSERT_EQ(grid.m_vTriangles.size(), 2u);
    // The second triangle was written as 2, 1, 0. Its order must survive, as the order of the
    // corners gives the triangle its facing.
    EXPECT_EQ(grid.m_vTriangles[1]->m_nV0, 2);
    EXPECT_EQ(grid.m_vTriangles[1]->m_nV2, 0);
    ASSERT_TRUE(grid.m_vFrames[0]->m_pGridVertices);
    const SVertexList& vertices = *grid.m_vFrames[0]->m_pGridVertices;
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_FLOAT_EQ(vertices[0]->m_fX, 1.0f);
    EXPECT_FLOAT_EQ(vertices[0]->m_fY, 2.0f);
    EXPECT_FLOAT_EQ(vertices[0]->m_fTu, 0.25f);
    EXPECT_FLOAT_EQ(vertices[0]->m_fTv, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2]->m_fTv, 1.0f);
    // The grid's triangles went to the object the track animates.
    const SAnimObject& label = *pRes->FindObjectById(1, true);
    ASSERT_TRUE(label.m_pGridTriangles);
    // The two triangles are laid out as one flat list of indices, three for each triangle, in the
    // order of the file.
    EXPECT_EQ(label.m_pGridTriangles->GetIndices(), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 0}));

    const SFunction& idle = *pRes->m_mFunctions.at("idle");
    EXPECT_FALSE(idle.m_bLoop);
    // The only key stands at 0.25, so the function is that long although nothing stands at time 0.
    EXPECT_FLOAT_EQ(idle.m_fLength, 0.25f);
    EXPECT_FLOAT_EQ(idle.m_mTracks.at(2)->m_vLines[0]->m_vFrames[0]->m_fValue, -12.5f);
}

// The same stored number means different things on different lines: codes 8 to 11 are divided by
// 255, code 7 is turned from degrees into radians, and the other codes in the table are left
// alone.
TEST(ComplexBinary, KeyValuesAreConvertedByTheirLinesCode)
{
    // One key per row: the line's code, the form the value is stored in, the stored number and
    // what the model must show. For example, 25.5 on code 11 gives 25.5 / 255 = 0.1.
    const struct {
        std::uint8_t nParam;
        ValueForm form;
        float fStored;
        float fExpected;
    } rows[] = {
        {8, ValueForm::Byte, 128.0f, 128.0f / 255.0f},  {9, ValueForm::Short, 255.0f, 1.0f},
        {10, ValueForm::ByteAlt, 51.0f, 0.2f},          {11, ValueForm::Float, 25.5f, 0.1f},
        {7, ValueForm::Float, 90.0f, 3.141592f / 2.0f}, {7, ValueForm::Short, -180.0f, -3.141592f},
        {0, ValueForm::Float, 12.5f, 12.5f},            {1, ValueForm::Short, -300.0f, -300.0f},
        {15, ValueForm::Byte, 3.0f, 3.0f},              {14, ValueForm::Byte, 200.0f, 200.0f},
        // Without a value: 1 for scale, alpha and colours, else 0.
        {4, ValueForm::None, 0.0f, 1.0f},               {5, ValueForm::None, 0.0f, 1.0f},
        {8, ValueForm::None, 0.0f, 1.0f},               {11, ValueForm::None, 0.0f, 1.0f},
        {0, ValueForm::None, 0.0f, 0.0f},               {7, ValueForm::None, 0.0f, 0.0f},
        {15, ValueForm::None, 0.0f, 0.0f},
    };
    for (const auto& row : rows) {
        Animation animation;
        animation.objects.emplace_back();
        animation.functions = {OneTrack("f", 0, {MakeLine(row.nParam, {MakeKey(0.0f, row.fStored, row.form)})})};
        const auto pRes = Read(animation);
        // The cast to int is needed for a readable message, as a std::uint8_t would be printed as
        // a character.
        ASSERT_TRUE(pRes) << int(row.nParam);
        const SFrame& key = *pRes->m_mFunctions.at("f")->m_mTracks.at(0)->m_vLines[0]->m_vFrames[0];
        EXPECT_FLOAT_EQ(key.m_fValue, row.fExpected) << int(row.nParam) << " " << row.fStored;
    }
}

// Only the form of the handles changes from pass to pass; the numbers and the expected results
// stay the same.
TEST(ComplexBinary, EveryHandleFormIsConverted)
{
    for (HandleForm form : {HandleForm::Float, HandleForm::Short, HandleForm::ShortAlt, HandleForm::FloatAlt}) {
        Key key = MakeKey(0.0f, 45.0f);
        key.interpolation = 4;
        // Times are 0.1 and 0.3, values 90 and -180 degrees. The times must come back unrounded
        // and unconverted in each form, while the values become radians.
        key.handles = std::array<float, 4>{0.1f, 90.0f, 0.3f, -180.0f};
        key.handleForm = form;
        Animation animation;
        animation.objects.emplace_back();
        animation.functions = {OneTrack("f", 0, {MakeLine(7, {key})})};
        const auto pRes = Read(animation);
        ASSERT_TRUE(pRes);
        const SFrame& frame = *pRes->m_mFunctions.at("f")->m_mTracks.at(0)->m_vLines[0]->m_vFrames[0];
        EXPECT_FLOAT_EQ(frame.m_fValue, 3.141592f / 4.0f);
        EXPECT_FLOAT_EQ(frame.m_fBmT, 0.1f);
        EXPECT_FLOAT_EQ(frame.m_fBmV, 3.141592f / 2.0f);
        EXPECT_FLOAT_EQ(frame.m_fFmT, 0.3f);
        EXPECT_FLOAT_EQ(frame.m_fFmV, -3.141592f);
    }
}

// The line's code tells the reader which class of key to create, so it has to be known before the
// first key arrives.
TEST(ComplexBinary, TextKeysNeedTheLinesCodeFirst)
{
    Key key;
    key.t = 0.5f;
    key.text = "hi";
    key.valueForm = ValueForm::None;
    Line before = MakeLine(21, {key});
    // A copy, so that the position of the code is the only difference between the two lines.
    Line after = before;
    after.codeAfterKeys = true;
    Animation animation;
    animation.objects.emplace_back();
    animation.objects.emplace_back();
    animation.objects[1].id = 1;
    animation.functions = {OneTrack("before", 0, {before}), OneTrack("after", 1, {after})};
    const auto pRes = Read(animation);
    ASSERT_TRUE(pRes);
    const SAnimLine& textLine = *pRes->m_mFunctions.at("before")->m_mTracks.at(0)->m_vLines[0];
    const auto* pText = dynamic_cast<const STextFrame*>(textLine.m_vFrames.at(0).get());
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->m_sText, "hi");
    const SAnimLine& late = *pRes->m_mFunctions.at("after")->m_mTracks.at(1)->m_vLines[0];
    EXPECT_EQ(late.m_nParam, ZR_ANIM_TEXT);
    // With the code still unknown, the reader made an ordinary key. The line is later marked as
    // text, so code that walks a text line must be prepared for this cast to give null.
    EXPECT_EQ(dynamic_cast<const STextFrame*>(late.m_vFrames.at(0).get()), nullptr);
    EXPECT_FLOAT_EQ(late.m_vFrames[0]->m_fT, 0.5f);
    // The time is read as usual, but the text is lost and the value stays 0.
    EXPECT_FLOAT_EQ(late.m_vFrames[0]->m_fValue, 0.0f);
}

TEST(ComplexBinary, TheLastCarrierOfATagGivesItsDefault)
{
    Animation animation;
    animation.resources = std::vector<std::pair<std::uint16_t, std::string>>{{1, "pics/a"}, {2, "pics/b"}};
    // Both objects carry the same three tags with different values: "pics/a", 2 and true on the
    // first, "pics/b", 5 and false on the second.
    for (std::uint16_t i = 0; i < 2; ++i) {
        Object object;
        object.id = i;
        object.resourceId = static_cast<std::uint16_t>(i + 1);
        object.resTag = "face";
        object.blurTag = "soft";
        object.blur = i == 0 ? 2.0f : 5.0f;
        object.grayscaleTag = "grey";
        object.grayscale = i == 0;
        animation.objects.push_back(object);
    }
    Key first = MakeKey(0.0f, 51.0f);
    first.tag = "fade";
    Key second = MakeKey(1.0f, 102.0f);
    second.tag = "fade";
    // Both keys sit on an alpha line, so 51 and 102 read as 0.2 and 0.4, and the tag keeps the
    // later one.
    animation.functions = {OneTrack("f", 0, {MakeLine(8, {first, second})})};
    const auto pRes = Read(animation);
    ASSERT_TRUE(pRes);
    EXPECT_EQ(pRes->m_mResTags.at("face"), "pics/b");
    EXPECT_FLOAT_EQ(pRes->m_mBlurTags.at("soft"), 5.0f);
    // The false of the second object must replace the earlier true; merging the two would leave it
    // true.
    EXPECT_FALSE(pRes->m_mGrayscaleTags.at("grey"));
    EXPECT_FLOAT_EQ(pRes->m_mValueTags.at("fade"), 0.4f);
}

TEST(ComplexBinary, LoopFrameOutsideTheKeysLoopsToTheFirst)
{
    const struct {
        std::uint16_t nLoopFrame;
        // With three keys the valid indices are 0 to 2. So 2 is kept, while 3, the first one
        // outside, and 65535, the largest a 16-bit number can hold, both become 0.
        int nExpected;
    } rows[] = {{0, 0}, {2, 2}, {3, 0}, {65535, 0}};
    for (const auto& row : rows) {
        Line line = MakeLine(0, {MakeKey(0.0f, 0.0f), MakeKey(1.0f, 1.0f), MakeKey(2.0f, 2.0f)});
        line.loop = true;
        line.loopFrame = row.nLoopFrame;
        Animation animation;
        animation.objects.emplace_back();
        animation.functions = {OneTrack("f", 0, {line})};
        const auto pRes = Read(animation);
        ASSERT_TRUE(pRes);
        EXPECT_EQ(pRes->m_mFunctions.at("f")->m_mTracks.at(0)->m_vLines[0]->m_nLoopFrame, row.nExpected)
            << row.nLoopFrame;
    }
}

TEST(ComplexBinary, AnEmbeddedSystemWithItsOwnGroupUsesThatOne)
{
    Animation animation;
    // Both groups have an entry for id 2, so the path that the emitter ends up with shows which
    // group was asked.
    animation.resources = std::vector<std::pair<std::uint16_t, std::string>>{{2, "pics/animation"}};
    Object object;
    ParticleData data;
    data.system = Sparks();
    data.system->resources = {{2, "pics/own"}};
    object.particles = data;
    animation.objects.push_back(object);
    const auto pRes = Read(animation);
    ASSERT_TRUE(pRes);
    const zR_PartSysImpl_Rnd& system = *pRes->m_vObjects[0]->m_pParticleSystem;
    EXPECT_EQ(system.GetEmitters()[0].m_sRes, "pics/own");
    ASSERT_NE(system.GetResourceGroup(), nullptr);
    // The system holds a group of its own here, unlike in FullAnimation, where it borrows the
    // animation's while loading and is left with none.
    EXPECT_NE(system.GetResourceGroup(), pRes->GetResourceGroup());
}

TEST(ComplexBinary, ParticleDataWithoutASystemLeavesTheObjectWithout)
{
    Animation animation;
    // Refers to the data inside the object that was just added, so nothing more may be added to
    // the list while it is in use.
    ParticleData& data = animation.objects.emplace_back().particles.emplace();
    data.frameIndex = 5;
    data.free = 1;
    const Output output = WriteAnm(animation);
    // The tagged bytes as the format describes them.
    const std::vector<std::uint8_t> vTags = {14, 1, 5, 0, 2, 1, 0};
    EXPECT_NE(std::search(output.bytes.begin(), output.bytes.end(), vTags.begin(), vTags.end()), output.bytes.end());
    const auto pRes = Read(output.bytes);
    ASSERT_TRUE(pRes);
    const SAnimObject& read = *pRes->m_vObjects[0];
    EXPECT_FALSE(read.m_bHasParticleSystem);
    EXPECT_FALSE(read.m_pParticleSystem);
    // The file does hold a free flag of 1 and a frame index of 5, but without a system they are
    // dropped and the object keeps its defaults.
    EXPECT_FALSE(read.m_bParticleFree);
    EXPECT_EQ(read.m_nPsFrIndex, 0);
}

TEST(ComplexBinary, ResourcesComeOnlyFromTheGroup)
{
    Animation animation;
    Object known;
    known.resourceId = 1;
    Object unknown;
    unknown.id = 1;
    unknown.resourceId = 9;
    animation.objects = {known, unknown};
    // There is no group yet, so even the id that will be known later gives an empty path, and the
    // file still reads.
    EXPECT_EQ(Read(animation)->m_vObjects[0]->m_sRes, "");
    animation.resources = std::vector<std::pair<std::uint16_t, std::string>>{{1, "pics/a"}};
    const auto pRes = Read(animation);
    EXPECT_EQ(pRes->m_vObjects[0]->m_sRes, "pics/a");
    // Id 9 is missing from the group: the object is kept and only its path stays empty.
    EXPECT_EQ(pRes->m_vObjects[1]->m_sRes, "");
}

TEST(ComplexBinary, DuplicateFunctionsAndTracksReplaceEarlierOnes)
{
    Animation animation;
    animation.objects.emplace_back();
    Function twice = OneTrack("f", 0, {MakeLine(0, {MakeKey(4.0f, 1.0f)})});
    // Two tracks for the same object 0, equal except for the value, which becomes 2 in the second
    // one on the next line.
    twice.tracks.push_back(twice.tracks[0]);
    twice.tracks[1].lines[0].keys[0].value = 2.0f;
    // The earlier "f" differs from the later one in its line's code and in its key time of 9, so
    // anything left over from it would show.
    animation.functions = {OneTrack("f", 0, {MakeLine(1, {MakeKey(9.0f, 0.0f)})}), twice};
    const auto pRes = Read(animation);
    ASSERT_TRUE(pRes);
    ASSERT_EQ(pRes->m_mFunctions.size(), 1u);
    const SFunction& function = *pRes->m_mFunctions.at("f");
    ASSERT_EQ(function.m_mTracks.size(), 1u);
    const SAnimLine& line = *function.m_mTracks.at(0)->m_vLines[0];
    EXPECT_EQ(line.m_nParam, ZR_ANIM_POS_X);
    EXPECT_FLOAT_EQ(line.m_vFrames[0]->m_fValue, 2.0f);
    // The length is 4, from the function that stayed; the time 9 of the replaced one no longer
    // counts.
    EXPECT_FLOAT_EQ(function.m_fLength, 4.0f);
}

TEST(ComplexBinary, ACutFileFailsWithoutLeaking)
{
    const Output output = WriteAnm(FullAnimation());
    // The whole file has to read first, otherwise the failures below would prove nothing about the
    // cuts.
    ASSERT_TRUE(Read(output.bytes));
    int nFailing = 0;
    for (std::size_t nCut = 10; nCut < output.bytes.size(); ++nCut) {
        const auto pRes = Read(output.bytes, nCut);
        // The writer lists the lengths at which the read must fail. Other lengths may give a model
        // or null, so nothing is demanded of them.
        if (output.failingCuts.count(nCut)) {
            EXPECT_FALSE(pRes) << "cut at " << nCut;
            ++nFailing;
        }
        // Checked after each attempt, failed ones included: a load that breaks off must reset the
        // hook just as a complete one does.
        EXPECT_EQ(zR_ComplexAnimRes::GetLoadHook(), nullptr);
    }
    // Guards the loop itself, which would pass without testing anything if the writer listed no
    // failing cuts.
    EXPECT_GT(nFailing, 100);
}

TEST(ComplexBinary, BrokenContentFails)
{
    // An embedded system without a version does not read.
    Animation animation;
    Object object;
    ParticleData data;
    data.system = Sparks();
    data.system->version.clear();
    object.particles = data;
    animation.objects.push_back(object);
    EXPECT_FALSE(Read(animation));

    // A field id the class does not know.
    std::vector<std::uint8_t> vBytes = WriteAnm(Animation()).bytes;
    // Inserted before the last byte and not after it, so the reader meets the unknown field while
    // it is still reading the resource.
    vBytes.insert(vBytes.end() - 1, {7, 1});
    EXPECT_FALSE(Read(vBytes));
    vBytes = WriteAnm(Animation()).bytes;
    vBytes.pop_back();
    // The same file without its last byte still reads, so the failure above comes from the unknown
    // field and not from a change at the end of the file.
    EXPECT_TRUE(Read(vBytes));
}

TEST(ComplexBinary, DeepNestingIsRefused)
{
    Animation animation;
    Object root;
    Object* pLeaf = &root;
    // Builds a chain of 300 objects, each the only child of the one above, through a pointer to
    // the current deepest one.
    for (int i = 0; i < 300; ++i) {
        pLeaf->children.emplace_back();
        pLeaf = &pLeaf->children.back();
    }
    // Copies the chain, so it must be complete by now; children added through pLeaf afterwards
    // would not be written.
    animation.objects.push_back(root);
    EXPECT_FALSE(Read(animation));
}

TEST(ComplexBinary, TheParticleSystemStreamStandsAlone)
{
    // The bytes an animation embeds read as a system of their own.
    const std::vector<std::uint8_t> vBytes = WriteParticleSystem(Sparks());
    zR_PartSysImpl_Rnd system(true);
    // A reader takes the first byte as its header flag.
    std::vector<std::uint8_t> vWithFlag = {1};
    vWithFlag.insert(vWithFlag.end(), vBytes.begin(), vBytes.end());
    zR_ByteBuffer flagged(vWithFlag.data(), static_cast<int>(vWithFlag.size()));
    // Reads straight from the flag into the system. There is no type string to read first, as
    // there is in Read, because an embedded system is written without one.
    zR_ByteReader flaggedReader(&flagged);
    ASSERT_TRUE(system.LoadBinary(&flaggedReader));
    EXPECT_EQ(system.GetName(), "sparks");
    ASSERT_EQ(system.GetEmitters().size(), 1u);
    EXPECT_FLOAT_EQ(system.GetEmitters()[0].m_fLifetime, 2.0f);
}

} // namespace
