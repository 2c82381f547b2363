// The complex-animation model: look-ups, clones that share nothing mutable
// with the definition, the tag setters and overrides, and the use-counted
// texture loading of the shared resource.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>

#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/res_hub.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "support/texture_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

// Builds animation resources from XML text and checks the object tree, its functions and its
// textures. The loader returns a resource owned by the caller; the XML document is gone by then,
// so the model has to stand on its own. Most model tests read one common definition, clone an
// object or a function from it, change one side and check that the other kept its values. The
// texture tests add a sandbox of image files and a resource hub, and pair LoadResources with
// ReleaseResources, which share a use count on the resource.
std::unique_ptr<zR_ComplexAnimRes> LoadXml(const std::string& sXml)
{
    tinyxml2::XMLDocument document;
    // A parse error is recorded with the offending text, but the test goes on and loads whatever
    // the document holds.
    EXPECT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS) << sXml;
    auto pRes = std::make_unique<zR_ComplexAnimRes>();
    pRes->LoadXml(&document);
    return pRes;
}

// The tests rely on the order of this tree. The object mid has id 1 and leaf has id 2, and
// function tracks are looked up by object id, so at(1) is the track of mid. Its lines follow the
// anim elements: 0 grid, 1 alpha, 2 text, 3 crop_rect. The same tags are repeated on root, mid and
// leaf to show where a search or a setter stops.
const char* const kTree = R"(<animation><objs>
    <obj name="root" res_tag="face" blur_tag="soft" grayscale_tag="grey" frame="1" anim_tag="top">
        <obj name="mid" res="pics/mid" res_tag="face" blur_tag="soft" grayscale_tag="grey" frame="1"
             anim_tag="slot" text_width_tag="w" croprect_init="1" croprect_x="1" croprect_y="2" croprect_w="3" croprect_h="4"
             drawoff_x="5" pos_z="7" blendmode="2" blur="1.5" subfunc="1" sbfloop="1">
            <text fname="sans" fsize="12"><shadow x="1" y="2"/></text>
            <depend_params scale_y="1" alpha="0"/>
            <ps is_particle_free="1"/>
            <obj name="leaf" res_tag="face" blur_tag="soft" grayscale_tag="grey" frame="2" anim_tag="slot" text_height_tag="h"/>
        </obj>
        <obj name="side" res_tag="other" anim_tag="side" text_width_tag="w"/>
    </obj>
</objs><funcs><func name="f">
    <obj name="mid"><ps ps_fr_index="1" ver="1.3"><emit name="e" lifetime="1" playing="1"/></ps>
        <anim tp="grid"><triangles><tr v0="0" v1="1" v2="2"/></triangles>
            <fr t="0" tag="grid_sheet"><vertexs><v x="1"/><v x="2"/><v x="3"/><v x="4"/></vertexs></fr>
            <fr t="1" tag="grid_sheet"><vertexs><v x="5"/><v x="6"/><v x="7"/><v x="8"/></vertexs></fr></anim>
        <anim tp="alpha" loop="1" loop_frame="1"><fr t="0" v="0.5" i="4" fm_v="0.7" bm_v="0.4" tag="fade"/>
            <fr t="2" v="1" tag="fade"/></anim>
        <anim tp="text"><fr t="0" v="one" tag="caption"/><fr t="1" v="two"/></anim>
        <anim tp="crop_rect"><fr t="0" croprect_w="9" tag="fade"/></anim>
    </obj></func></funcs></animation>)";

TEST(ComplexModel, ChildSearchesGoBreadthFirstByNameAndPreOrderByTag)
{
    const auto pRes = LoadXml(kTree);
    const SAnimObject& root = *pRes->m_vObjects[0];
    // "slot" is carried by mid and by leaf below it: pre-order finds mid.
    EXPECT_EQ(root.FindChildByAnimTag("slot")->m_sName, "mid");
    EXPECT_EQ(root.FindChildByAnimTag("side")->m_sName, "side");
    // The object that starts the search is not a candidate itself: root carries "top" but only its
    // descendants are looked at. The search by name for "root" below follows the same rule.
    EXPECT_EQ(root.FindChildByAnimTag("top"), nullptr);
    // Both mid and side carry this tag; mid comes first in the tree.
    EXPECT_EQ(root.FindChildByTextWidthTag("w")->m_sName, "mid");
    EXPECT_EQ(root.FindChildByTextHeightTag("h")->m_sName, "leaf");
    EXPECT_EQ(root.FindChildByName("leaf")->m_sName, "leaf");
    EXPECT_EQ(root.FindChildById(2)->m_sName, "leaf");
    EXPECT_EQ(root.FindChildByName("root"), nullptr);
    EXPECT_EQ(root.FindChildById(99), nullptr);
}

TEST(ComplexModel, ObjectCloneIsDeepAndStartsWithoutRunTimeState)
{
    const auto pRes = LoadXml(kTree);
    SAnimObject& mid = *pRes->FindObjectByName("mid", true);
    // The definition is given run-time values that differ from the defaults, so a clone that
    // copied them by mistake would fail the checks below.
    mid.m_pText->SetText("caption");
    mid.m_pText->SetDispRawText(true);
    mid.m_bShown = true;
    mid.m_bParticlesStarted = true;
    mid.m_fAngle = 1.0f;
    mid.m_nResourceId = 12;
    mid.m_pAnimCropRect = std::make_unique<zR_Rect>(1.0f, 1.0f, 1.0f, 1.0f);
    zR_Object attached;
    mid.m_pAttached = &attached;
    // Cleared on the source so that a set flag on the copy can only come from Clone. A new copy
    // has to start dirty.
    mid.m_bDirty = false;

    const std::unique_ptr<SAnimObject> pCopy = mid.Clone();
    const SAnimObject& copy = *pCopy;
    EXPECT_EQ(copy.m_sName, "mid");
    EXPECT_EQ(copy.m_nId, mid.m_nId);
    EXPECT_EQ(copy.m_sRes, "pics/mid");
    EXPECT_EQ(copy.m_sResTag, "face");
    EXPECT_EQ(copy.m_nFrame, 1);
    EXPECT_FLOAT_EQ(copy.m_vDrawOffset.x, 5.0f);
    EXPECT_FLOAT_EQ(copy.m_vPosition.z, 7.0f);
    EXPECT_EQ(copy.m_nBlendMode, 2);
    EXPECT_FLOAT_EQ(copy.m_fBlur, 1.5f);
    EXPECT_EQ(copy.m_sAnimTag, "slot");
    EXPECT_EQ(copy.m_sTextWidthTag, "w");
    EXPECT_TRUE(copy.m_bSubFunc);
    EXPECT_TRUE(copy.m_bSbfLoop);
    EXPECT_TRUE(copy.m_bCropRectInit);
    EXPECT_EQ(copy.m_cropRect, zR_Rect(1.0f, 2.0f, 3.0f, 4.0f));
    // The particle flag comes from the ps element in the object tree, while the index checked next
    // comes from the one inside the function. The clone has to carry both.
    EXPECT_TRUE(copy.m_bParticleFree);
    EXPECT_EQ(copy.m_nPsFrIndex, 1);
    // The clone points back to the resource it came from. The resource is held by a unique_ptr
    // here, so this pointer does not keep it alive, and a clone that uses it must not outlive it.
    EXPECT_EQ(copy.m_pOwnerRes, pRes.get());
    // A clone is the top of its own tree, whatever its source hung under. Its children are linked
    // to the copy, as the check on leaf further down shows.
    EXPECT_EQ(copy.m_pParent, nullptr);
    EXPECT_TRUE(copy.m_bDirty);
    // Run-time state and the binary resource id start from their defaults.
    EXPECT_FALSE(copy.m_bShown);
    EXPECT_FALSE(copy.m_bParticlesStarted);
    EXPECT_FLOAT_EQ(copy.m_fAngle, 0.0f);
    EXPECT_EQ(copy.m_nResourceId, 0);
    EXPECT_FALSE(copy.m_pAnimCropRect);
    EXPECT_EQ(copy.m_pAttached, nullptr);

    // Owned parts are copies, not shared.
    ASSERT_EQ(copy.m_vDependParams.size(), 2u);
    // The entries follow the order of the attributes in depend_params: scale_y="1" comes first,
    // with its flag set, then alpha="0".
    EXPECT_EQ(copy.m_vDependParams[0]->m_nParam, ZR_ANIM_SCALE_Y);
    EXPECT_TRUE(copy.m_vDependParams[0]->m_bFlag);
    EXPECT_NE(copy.m_vDependParams[0].get(), mid.m_vDependParams[0].get());
    ASSERT_TRUE(copy.m_bHasParticleSystem);
    ASSERT_TRUE(copy.m_pParticleSystem);
    EXPECT_NE(copy.m_pParticleSystem.get(), mid.m_pParticleSystem.get());
    EXPECT_EQ(copy.m_pParticleSystem->GetEmitters().size(), 1u);
    ASSERT_TRUE(copy.m_pGridTriangles);
    // The triangles are written in the grid animation of the function, yet they are stored on the
    // object, so cloning the object has to copy them as well.
    EXPECT_NE(copy.m_pGridTriangles.get(), mid.m_pGridTriangles.get());
    EXPECT_EQ(copy.m_pGridTriangles->GetIndices(), mid.m_pGridTriangles->GetIndices());
    ASSERT_TRUE(copy.m_pText);
    EXPECT_NE(copy.m_pText.get(), mid.m_pText.get());
    EXPECT_EQ(copy.m_pText->GetText(), "caption");
    EXPECT_EQ(copy.m_pText->GetRes(), "assets/fonts/sans");
    EXPECT_EQ(copy.m_pText->GetTextStyle(), mid.m_pText->GetTextStyle());
    EXPECT_FLOAT_EQ(copy.m_pText->GetTextStyle().m_fShadowPosY, 2.0f);
    ASSERT_EQ(copy.m_vChildren.size(), 1u);
    EXPECT_EQ(copy.m_vChildren[0]->m_sName, "leaf");
    EXPECT_EQ(copy.m_vChildren[0]->m_pParent, &copy);

    // Changing the copy leaves the definition alone.
    pCopy->m_vChildren[0]->m_nFrame = 9;
    pCopy->m_pText->SetText("changed");
    pCopy->m_vDependParams[0]->m_nParam = ZR_ANIM_ANGLE;
    EXPECT_EQ(mid.m_vChildren[0]->m_nFrame, 2);
    EXPECT_EQ(mid.m_pText->GetText(), "caption");
    EXPECT_EQ(mid.m_vDependParams[0]->m_nParam, ZR_ANIM_SCALE_Y);
}

// The XML has no croprect_init, so the clip flag is off although a rectangle is assigned by hand.
// Clone then leaves the copy with a default rectangle. In the test above the flag is on and the
// rectangle is copied.
TEST(ComplexModel, CropRectangleIsClonedOnlyWhenItClips)
{
    const auto pRes = LoadXml(R"(<animation><objs><obj name="o"/></objs></animation>)");
    SAnimObject& o = *pRes->m_vObjects[0];
    o.m_cropRect = zR_Rect(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(o.Clone()->m_cropRect, zR_Rect());
}

TEST(ComplexModel, FunctionCloneIsAnUnnamedDeepCopy)
{
    const auto pRes = LoadXml(kTree);
    SFunction& function = *pRes->m_mFunctions.at("f");
    // The loop offset is not reset by Clone. Setting it on the source first proves that it is
    // carried over, so a function cloned after its lines have wrapped starts with their offsets.
    function.m_mTracks.at(1)->m_vLines[1]->m_fLoopOffset = 0.75f;
    const std::unique_ptr<SFunction> pCopy = function.Clone();
    // The source is named "f", so the empty name is a result of cloning and not of the XML.
    EXPECT_EQ(pCopy->m_sName, "");
    EXPECT_FALSE(pCopy->m_bLoop);
    EXPECT_FLOAT_EQ(pCopy->m_fLength, function.m_fLength);
    ASSERT_EQ(pCopy->m_mTracks.size(), 1u);
    const SAnimFunctionObject& track = *pCopy->m_mTracks.at(1);
    EXPECT_EQ(track.m_nObjectId, 1);
    ASSERT_EQ(track.m_vLines.size(), 4u);

    const SAnimLine& alpha = *track.m_vLines[1];
    EXPECT_EQ(alpha.m_nParam, ZR_ANIM_ALPHA);
    EXPECT_TRUE(alpha.m_bLoop);
    EXPECT_EQ(alpha.m_nLoopFrame, 1);
    EXPECT_FLOAT_EQ(alpha.m_fLoopOffset, 0.75f);
    const SFrame& key = *alpha.m_vFrames[0];
    EXPECT_EQ(key.m_nInterpolation, 4);
    EXPECT_FLOAT_EQ(key.m_fValue, 0.5f);
    EXPECT_FLOAT_EQ(key.m_fFmV, 0.7f);
    EXPECT_FLOAT_EQ(key.m_fBmV, 0.4f);
    EXPECT_EQ(key.m_sTag, "fade");

    // Keys are held through their base type. Copying one as a plain SFrame would drop the string,
    // so the cast checks that the clone kept the derived type.
    const auto* pText = dynamic_cast<const STextFrame*>(track.m_vLines[2]->m_vFrames[0].get());
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->m_sText, "one");
    EXPECT_EQ(pText->m_sTag, "caption");
    ASSERT_TRUE(track.m_vLines[3]->m_vFrames[0]->m_pCropRect);
    EXPECT_FLOAT_EQ(track.m_vLines[3]->m_vFrames[0]->m_pCropRect->w, 9.0f);

    // Grid vertices are copied, not shared.
    SVertexList& vertices = *track.m_vLines[0]->m_vFrames[0]->m_pGridVertices;
    ASSERT_EQ(vertices.size(), 4u);
    // Writing to the first vertex of the clone must leave the x of 1 from the XML in the
    // definition. A shared vertex, or a copied list of the same vertex pointers, would show 100
    // there.
    vertices[0]->m_fX = 100.0f;
    EXPECT_FLOAT_EQ((*function.m_mTracks.at(1)->m_vLines[0]->m_vFrames[0]->m_pGridVertices)[0]->m_fX, 1.0f);
}

// A tag override shifts the handles of a Bezier key by the same amount as its value, which keeps
// the curve's shape around the key. Here the value goes from 0.5 to 0.9, so the handles move by
// 0.4: 0.7 becomes 1.1 and 0.4 becomes 0.8.
TEST(ComplexModel, ValueOverridesKeepBezierHandlesInShape)
{
    const auto pRes = LoadXml(kTree);
    const std::unique_ptr<SFunction> pInstance = pRes->m_mFunctions.at("f")->Clone();
    SAnimFunctionObject& track = *pInstance->m_mTracks.at(1);
    track.ApplyValueByTag("fade", 0.9f);
    const SFrame& bezier = *track.m_vLines[1]->m_vFrames[0];
    EXPECT_FLOAT_EQ(bezier.m_fValue, 0.9f);
    EXPECT_FLOAT_EQ(bezier.m_fFmV, 1.1f);
    EXPECT_FLOAT_EQ(bezier.m_fBmV, 0.8f);
    // The second key carries the tag but no Bezier code. Its value drops from 1 to 0.9 while its
    // handle reads 1.0, so it does not follow.
    const SFrame& linear = *track.m_vLines[1]->m_vFrames[1];
    EXPECT_FLOAT_EQ(linear.m_fValue, 0.9f);
    EXPECT_FLOAT_EQ(linear.m_fFmV, 1.0f);
    // The crop key shares the tag and takes the value too.
    EXPECT_FLOAT_EQ(track.m_vLines[3]->m_vFrames[0]->m_fValue, 0.9f);
    // The definition is untouched.
    EXPECT_FLOAT_EQ(pRes->m_mFunctions.at("f")->m_mTracks.at(1)->m_vLines[1]->m_vFrames[0]->m_fValue, 0.5f);
}

// A grid override is addressed as key tag, vertex index and component letter, joined by
// underscores. "grid_sheet_3_u" sets the u of vertex 3 in keys tagged "grid_sheet". The key tag
// contains an underscore itself, so the name cannot simply be split at the first one.
TEST(ComplexModel, GridOverridesReachOneVertexComponent)
{
    // The last three rows must change nothing: a vertex index past the four vertices, an unknown
    // component letter, and a key tag that no key carries. Their expected x of 4 is the value of
    // vertex 3 in the XML.
    const struct {
        const char* szTag;
        int nVertex;
        float fX, fY, fTu, fTv; // vertex after the override of 0.5
    } rows[] = {
        {"grid_sheet_3_u", 3, 4.0f, 0.0f, 0.5f, 0.0f}, {"grid_sheet_1_x", 1, 0.5f, 0.0f, 0.0f, 0.0f},
        {"grid_sheet_2_y", 2, 3.0f, 0.5f, 0.0f, 0.0f}, {"grid_sheet_0_v", 0, 1.0f, 0.0f, 0.0f, 0.5f},
        {"grid_sheet_99_u", 3, 4.0f, 0.0f, 0.0f, 0.0f}, {"grid_sheet_3_q", 3, 4.0f, 0.0f, 0.0f, 0.0f},
        {"grid_other_3_u", 3, 4.0f, 0.0f, 0.0f, 0.0f},
    };
    const auto pRes = LoadXml(kTree);
    for (const auto& row : rows) {
        // Each row starts from a new clone, otherwise the overrides of earlier rows would still be
        // in the vertices.
        const std::unique_ptr<SFunction> pInstance = pRes->m_mFunctions.at("f")->Clone();
        SAnimLine& grid = *pInstance->m_mTracks.at(1)->m_vLines[0];
        grid.ApplyValueByTag(row.szTag, 0.5f);
        const SVertex& vertex = *(*grid.m_vFrames[0]->m_pGridVertices)[static_cast<std::size_t>(row.nVertex)];
        EXPECT_FLOAT_EQ(vertex.m_fX, row.fX) << row.szTag;
        EXPECT_FLOAT_EQ(vertex.m_fY, row.fY) << row.szTag;
        EXPECT_FLOAT_EQ(vertex.m_fTu, row.fTu) << row.szTag;
        EXPECT_FLOAT_EQ(vertex.m_fTv, row.fTv) << row.szTag;
        // Every key with the tag takes it.
        const SVertex& second = *(*grid.m_vFrames[1]->m_pGridVertices)[static_cast<std::size_t>(row.nVertex)];
        // Only u is compared here because the x values of the second key differ from those of the
        // first (5 to 8 instead of 1 to 4).
        EXPECT_FLOAT_EQ(second.m_fTu, row.fTu) << row.szTag;
    }
}

TEST(ComplexModel, TextOverridesReachOnlyTextLines)
{
    const auto pRes = LoadXml(kTree);
    const std::unique_ptr<SFunction> pInstance = pRes->m_mFunctions.at("f")->Clone();
    SAnimFunctionObject& track = *pInstance->m_mTracks.at(1);
    // Only the first text key has this tag, so "two" in the untagged second key has to stay.
    track.ApplyTextByTag("caption", "three");
    // The tag "fade" exists on alpha and crop keys, but these hold no text. The call has to pass
    // over them and leave the alpha value at 0.5.
    track.ApplyTextByTag("fade", "nothing");
    const auto& keys = track.m_vLines[2]->m_vFrames;
    EXPECT_EQ(dynamic_cast<const STextFrame&>(*keys[0]).m_sText, "three");
    EXPECT_EQ(dynamic_cast<const STextFrame&>(*keys[1]).m_sText, "two");
    EXPECT_FLOAT_EQ(track.m_vLines[1]->m_vFrames[0]->m_fValue, 0.5f);
}

// The setters work on descendants only. Root carries the same tags as mid and leaf, so its
// unchanged values prove that the starting object is skipped.
TEST(ComplexModel, TagSettersChangeTheSubtreeBelowTheObjectOnly)
{
    const auto pRes = LoadXml(kTree);
    SAnimObject& root = *pRes->m_vObjects[0];
    SAnimObject& mid = *root.m_vChildren[0];
    SAnimObject& leaf = *mid.m_vChildren[0];
    SAnimObject& side = *root.m_vChildren[1];
    // All flags are cleared first, so a flag that is set afterwards was set by the call under
    // test.
    for (SAnimObject* pObject : {&root, &mid, &leaf, &side})
        pObject->m_bDirty = false;

    root.SetFrameByTag("face", 2);
    EXPECT_EQ(root.m_nFrame, 1);
    EXPECT_EQ(mid.m_nFrame, 2);
    EXPECT_TRUE(mid.m_bDirty);
    EXPECT_EQ(leaf.m_nFrame, 2);
    EXPECT_FALSE(leaf.m_bDirty); // it already showed frame 2
    EXPECT_FALSE(root.m_bDirty);
    // Its resource tag is "other", so the frame set for "face" does not reach it.
    EXPECT_EQ(side.m_nFrame, 0);

    root.SetBlurByTag("soft", 4.0f);
    root.SetGrayscaleByTag("grey", true);
    EXPECT_FLOAT_EQ(root.m_fBlur, 0.0f);
    EXPECT_FALSE(root.m_bGrayscale);
    for (SAnimObject* pObject : {&mid, &leaf}) {
        EXPECT_FLOAT_EQ(pObject->m_fBlur, 4.0f) << pObject->m_sName;
        EXPECT_TRUE(pObject->m_bGrayscale) << pObject->m_sName;
    }
    EXPECT_FLOAT_EQ(side.m_fBlur, 0.0f);

    // A negative frame keeps the frames; a new path is taken.
    mid.m_bDirty = false;
    // Frame -1 means that the current frame is kept, so mid stays at 2. The new path alone does
    // not set the dirty flag here.
    root.SetResByTag("face", "pics/new", "anims/", -1);
    EXPECT_EQ(root.m_sRes, "");
    EXPECT_EQ(mid.m_sRes, "pics/new");
    EXPECT_EQ(leaf.m_sRes, "pics/new");
    EXPECT_EQ(mid.m_nFrame, 2);
    EXPECT_FALSE(mid.m_bDirty);
    // Frame 0 is a real frame and not a request to keep the old one. The path is the same as
    // before, so it is the step from 2 to 0 that marks mid dirty.
    root.SetResByTag("face", "pics/new", "anims/", 0);
    EXPECT_EQ(mid.m_nFrame, 0);
    EXPECT_TRUE(mid.m_bDirty);
    // A tag without a match is ignored and no frame changes.
    root.SetFrameByTag("nobody", 5);
    EXPECT_EQ(mid.m_nFrame, 0);
}

// Textures of the model, loaded through the resource cache.
class ComplexModelTextures : public ::testing::Test {
protected:
    ComplexModelTextures()
    {
        // Both texture kinds are registered before any test asks for a picture. The image files
        // are then written to the sandbox under the paths that the tests expect after the folder
        // has been joined.
        zR_Texture_Impl::RegisterKind(m_hub);
        zR_FrameTexture::RegisterKind(m_hub);
        for (const char* szName : {"assets/anims/pics/a.png", "assets/shared/b.png", "assets/anims/pics/c.png"})
            m_sandbox.Put(szName, zR_ImageWriter::Png(zR_ImageWriter::MakePattern(4, 4)));
    }

    // The sandbox is declared before the hub, so it is built first and destroyed last; its files
    // are there for as long as the hub exists.
    texture_test::TextureSandbox m_sandbox;
    zR_ResHub m_hub;
};

// The path "pics/a" is joined to the folder and becomes "assets/anims/pics/a", while
// "assets/shared/b" is used as it stands. Names are kept without the .png of the files on disk.
TEST_F(ComplexModelTextures, PathsAreRelativeToTheFolderUnlessTheyStartWithAssets)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="a" res="pics/a"><obj name="b" res="assets/shared/b"/></obj><obj name="none"/>
    </objs></animation>)");
    pRes->LoadResources("assets/anims/");
    const SAnimObject& a = *pRes->m_vObjects[0];
    ASSERT_TRUE(a.m_pTexture);
    EXPECT_EQ(a.m_pTexture->GetName(), "assets/anims/pics/a");
    ASSERT_TRUE(a.m_vChildren[0]->m_pTexture);
    EXPECT_EQ(a.m_vChildren[0]->m_pTexture->GetName(), "assets/shared/b");
    // An object without a res attribute gets no texture at all, rather than one loaded from the
    // bare folder name.
    EXPECT_FALSE(pRes->m_vObjects[1]->m_pTexture);
    // A clone shares the cached picture.
    EXPECT_EQ(a.Clone()->m_pTexture, a.m_pTexture);
    pRes->ReleaseResources();
}

// Every load adds one user and every release removes one. The textures stay while the count goes
// from 2 to 1 and are dropped when it reaches 0. A release at 0 must not go negative, or the next
// load would bring the count only back to 0 while a player is using the pictures.
TEST_F(ComplexModelTextures, TheLastOfTwoPlayersReleasesTheTextures)
{
    const auto pRes = LoadXml(R"(<animation><objs><obj name="a" res="pics/a"/></objs></animation>)");
    const SAnimObject& a = *pRes->m_vObjects[0];
    pRes->LoadResources("assets/anims/");
    pRes->LoadResources("assets/anims/");
    EXPECT_EQ(pRes->m_nUseCount, 2);
    pRes->ReleaseResources();
    EXPECT_EQ(pRes->m_nUseCount, 1);
    EXPECT_TRUE(a.m_pTexture);
    pRes->ReleaseResources();
    EXPECT_EQ(pRes->m_nUseCount, 0);
    EXPECT_FALSE(a.m_pTexture);
    // Releasing more often than loading keeps the count at 0.
    pRes->ReleaseResources();
    EXPECT_EQ(pRes->m_nUseCount, 0);
    // Loading again after the count has dropped to 0 has to bring the texture back.
    pRes->LoadResources("assets/anims/");
    EXPECT_TRUE(a.m_pTexture);
    pRes->ReleaseResources();
}

TEST_F(ComplexModelTextures, SetResByTagReloadsTheTexture)
{
    const auto pRes = LoadXml(R"(<animation><objs>
        <obj name="top"><obj name="a" res="pics/a" res_tag="face"/></obj></objs></animation>)");
    pRes->LoadResources("assets/anims/");
    SAnimObject& a = *pRes->m_vObjects[0]->m_vChildren[0];
    const zR_TexturePtr pBefore = a.m_pTexture;
    // On a loaded resource the new path is joined to the folder passed in the call, by the same
    // rule as in LoadResources, and the texture is exchanged at once.
    pRes->m_vObjects[0]->SetResByTag("face", "pics/c", "assets/anims/", -1);
    ASSERT_TRUE(a.m_pTexture);
    EXPECT_NE(a.m_pTexture, pBefore);
    EXPECT_EQ(a.m_pTexture->GetName(), "assets/anims/pics/c");
    // A path the cache cannot load leaves no picture.
    pRes->m_vObjects[0]->SetResByTag("face", "pics/missing", "assets/anims/", -1);
    // The picture of the previous path must not stay behind when the new one fails to load.
    EXPECT_FALSE(a.m_pTexture);
    pRes->ReleaseResources();
}

// Two look-ups share the names but not always the codes. A line name that is not known gives 14,
// an unknown dependency name gives 13. So "offset_x" is 17 as a dependency and 14 as a line, and
// "grid" is 20 as a line and 13 as a dependency. "Alpha" shows that upper and lower case are told
// apart.
TEST(ComplexModel, ParamNamesAndCodes)
{
    const struct {
        const char* szName;
        int nLine;
        int nDepend;
    } rows[] = {
        {"pos_x", 0, 0},      {"pos_y", 1, 1},       {"scale_x", 4, 4},     {"scale_y", 5, 5},
        {"angle", 7, 7},      {"alpha", 8, 8},       {"color_r", 9, 9},     {"color_g", 10, 10},
        {"color_b", 11, 11},  {"frame", 15, 15},     {"blend_mode", 14, 16}, {"offset_x", 14, 17},
        {"offset_y", 14, 18}, {"grid", 20, 13},      {"text", 21, 13},      {"crop_rect", 22, 13},
        {"Alpha", 14, 13},    {"", 14, 13},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ComplexAnimLineCode(row.szName), row.nLine) << row.szName;
        EXPECT_EQ(ComplexAnimDependCode(row.szName), row.nDepend) << row.szName;
    }
    // The reverse look-up takes codes from both sets: crop_rect is known only as a line and
    // offset_y only as a dependency. The code for other lines has no name and gives an empty
    // string, not a null pointer.
    EXPECT_STREQ(ComplexAnimParamName(ZR_ANIM_CROP_RECT), "crop_rect");
    EXPECT_STREQ(ComplexAnimParamName(ZR_ANIM_OFFSET_Y), "offset_y");
    EXPECT_STREQ(ComplexAnimParamName(ZR_ANIM_OTHER_LINE), "");
}

} // namespace
