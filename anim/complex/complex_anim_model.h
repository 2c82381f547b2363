// The records of a complex animation: a tree of animation objects (a textured
// quad or grid mesh with an optional text, particle system and children) and
// named functions, each a set of tracks of keyed lines that animate objects
// by id. The resource (complex_anim_res.h) owns one such model and shares it;
// players clone the objects and the function they play.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/frame_time.h"
#include "core/engine/input_event.h"
#include "core/maths/draw_state.h"
#include "core/maths/rect.h"
#include "core/maths/vector3.h"
#include "scene/textures/texture.h"

class zR_ComplexAnimRes;
class zR_IndexList;
class zR_Object;
class zR_PartSysImpl_Rnd;
class zR_Render;
class zR_Text;

// One code per animated parameter, shared by the lines, the dependent
// parameters and the key-frame evaluator. 2, 3, 6, 12 and 19 are never made.
enum zR_AnimParam : int {
    ZR_ANIM_POS_X = 0,
    ZR_ANIM_POS_Y = 1,
    ZR_ANIM_SCALE_X = 4,
    ZR_ANIM_SCALE_Y = 5,
    ZR_ANIM_ANGLE = 7,
    ZR_ANIM_ALPHA = 8,
    ZR_ANIM_COLOR_R = 9,
    ZR_ANIM_COLOR_G = 10,
    ZR_ANIM_COLOR_B = 11,
    ZR_ANIM_OTHER_DEPEND = 13, // a dependent parameter of any other name
    ZR_ANIM_OTHER_LINE = 14,   // a line of any other name: animates nothing
    ZR_ANIM_FRAME = 15,
    ZR_ANIM_BLEND_MODE = 16, // dependent parameters only
    ZR_ANIM_OFFSET_X = 17,   // dependent parameters only
    ZR_ANIM_OFFSET_Y = 18,   // dependent parameters only
    ZR_ANIM_GRID = 20,
    ZR_ANIM_TEXT = 21,
    ZR_ANIM_CROP_RECT = 22,
};

// The code of a line's "tp" name; 14 for any other name.
int ComplexAnimLineCode(const std::string& sName);
// The code of a dependent parameter's name; 13 for any other name.
int ComplexAnimDependCode(const std::string& sName);
// The name of a code, empty for the two catch-all codes and unused ones.
const char* ComplexAnimParamName(int nCode);

// What a free particle system takes over from its object.
class SDependendParam {
public:
    virtual ~SDependendParam() = default;

    int m_nParam = ZR_ANIM_OTHER_DEPEND;
    bool m_bFlag = false; // stored, never consulted
};

class SVertex {
public:
    virtual ~SVertex() = default;

    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fTu = 0.0f; // within the frame's UV rectangle, 0..1
    float m_fTv = 0.0f;
};
using SVertexList = std::vector<std::unique_ptr<SVertex>>;
std::unique_ptr<SVertexList> CloneVertices(const SVertexList& vertices);

class STriangle {
public:
    virtual ~STriangle() = default;

    int m_nV0 = 0;
    int m_nV1 = 0;
    int m_nV2 = 0;
};

class SAnimObject {
public:
    SAnimObject();
    virtual ~SAnimObject();
    SAnimObject(const SAnimObject&) = delete;
    SAnimObject& operator=(const SAnimObject&) = delete;

    // The direct children in order first, then each child's subtree in order.
    SAnimObject* FindChildByName(const std::string& sName) const;
    SAnimObject* FindChildById(int nId) const;
    // Pre-order below this object (never the object itself).
    SAnimObject* FindChildByAnimTag(const std::string& sTag) const;
    SAnimObject* FindChildByTextWidthTag(const std::string& sTag) const;
    SAnimObject* FindChildByTextHeightTag(const std::string& sTag) const;
    // Whether a dependent parameter takes scale x (4) or scale y (5).
    void HasScaleDependencies(bool& bScaleX, bool& bScaleY) const;
    // The particle system takes the scale of this object's world matrix on
    // each axis a dependent parameter names, and the given scale on the others.
    void ApplyDependentScale(float fScaleX, float fScaleY);

    // prefix is the animation's folder, ending in '/'.
    void LoadResources(const std::string& sPrefix);
    void LoadTexture(const std::string& sPrefix);
    void ReleaseResources();

    // A deep copy of the settings and the subtree, without run-time state.
    std::unique_ptr<SAnimObject> Clone() const;

    // The tag setters visit the subtree below this object, not the object.
    // A frame below 0 leaves the frames alone.
    void SetResByTag(const std::string& sTag, const std::string& sRes, const std::string& sPrefix, int nFrame);
    void SetFrameByTag(const std::string& sTag, int nFrame);
    void SetBlurByTag(const std::string& sTag, float fBlur);
    void SetGrayscaleByTag(const std::string& sTag, bool bGrayscale);

    // Per frame, with the drawing code: settings back into the draw state,
    // transform and particles, drawing and input.
    void Reset();
    void UpdateTransform(const zR_DrawState& parentState, bool bCalc, const zR_FrameTime& frameTime);
    void Draw(zR_Render* pRender, const zR_DrawState& parentState);
    void DrawChildren(zR_Render* pRender, const zR_DrawState& parentState);
    void DrawParticles(zR_Render* pRender, const zR_DrawState& ownState, const zR_DrawState& parentState);
    zR_Object* HandleInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& parentState);

    // Settings.
    std::string m_sName;
    int m_nId = 0xFFFF; // unique within the resource
    std::string m_sRes; // relative to the animation's folder unless it starts with "assets"
    std::string m_sResTag;
    int m_nResourceId = 0; // binary form: key into the resource path group
    int m_nFrame = 0;
    zR_Vector3 m_vDrawOffset; // z stays 0
    zR_Vector3 m_vPosition;   // z orders the top-level objects
    int m_nBlendMode = 0;
    bool m_bSubFunc = false;
    bool m_bSbfLoop = false;
    float m_fBlur = 0.0f;
    bool m_bGrayscale = false;
    std::string m_sBlurTag;
    std::string m_sGrayscaleTag;
    std::string m_sTextWidthTag;
    std::string m_sTextHeightTag;
    std::string m_sAnimTag;
    bool m_bCropRectInit = false;
    zR_Rect m_cropRect;

    zR_TexturePtr m_pTexture;

    // Run-time state of a player's clone.
    zR_DrawState m_currentState;
    zR_DrawState m_initialState;
    bool m_bDirty = true; // the initial draw state must be rebuilt
    zR_Vector3 m_vAnimOffset;
    zR_Vector3 m_vAnimScale{1.0f, 1.0f, 0.0f};
    float m_fAngle = 0.0f; // radians
    bool m_bShown = false;
    // Set by "crop_rect" keys; replaces the crop rectangle while set.
    std::unique_ptr<zR_Rect> m_pAnimCropRect;
    // Not owned: drawn and fed input in place of the object's own picture.
    zR_Object* m_pAttached = nullptr;

    // Particle system.
    bool m_bHasParticleSystem = false;
    std::unique_ptr<zR_PartSysImpl_Rnd> m_pParticleSystem;
    bool m_bParticleFree = false;     // lives in the parent's space
    bool m_bPsProcessLoop = false;    // never stopped by the player
    int m_nPsFrIndex = 0;             // key index from which it runs
    bool m_bParticlesStarted = false; // updated and drawn this frame

    // Grid mesh: three indices per triangle, and the current vertices.
    std::unique_ptr<zR_IndexList> m_pGridTriangles;
    std::unique_ptr<SVertexList> m_pGridVertices;

    std::unique_ptr<zR_Text> m_pText;
    float m_fTextOffsetX = 0.0f;
    float m_fTextOffsetY = 0.0f;

    std::vector<std::unique_ptr<SAnimObject>> m_vChildren;
    std::vector<std::unique_ptr<SDependendParam>> m_vDependParams;
    SAnimObject* m_pParent = nullptr;           // not owned
    zR_ComplexAnimRes* m_pOwnerRes = nullptr;   // not owned; used while loading

private:
    template <class Match>
    SAnimObject* FindChildPreOrder(const Match& match) const;
    template <class Visit>
    void VisitBelow(const Visit& visit);
};

// A key frame of a line.
class SFrame {
public:
    SFrame() = default;
    virtual ~SFrame();
    SFrame(const SFrame&) = delete;
    SFrame& operator=(const SFrame&) = delete;

    virtual std::unique_ptr<SFrame> Clone() const;

    float m_fT = 0.0f;     // seconds from the start of the line
    float m_fValue = 0.0f;
    float m_fFmT = 0.0f;   // forward handle (time, value)
    float m_fFmV = 0.0f;
    float m_fBmT = 0.0f;   // backward handle
    float m_fBmV = 0.0f;
    // Towards the next key: 0 linear, 1 sine in, 2 sine out, 3 sine in-out,
    // 4 cubic Bezier on the value handles, anything else linear.
    int m_nInterpolation = 0;
    std::unique_ptr<SVertexList> m_pGridVertices; // grid keys only
    std::string m_sTag;                           // scripts replace the value by it
    std::unique_ptr<zR_Rect> m_pCropRect;         // crop keys only

protected:
    void CopyInto(SFrame& copy) const;
};

// A key of a "text" line: only t, interpolation, grid vertices, tag and text count.
class STextFrame : public SFrame {
public:
    std::unique_ptr<SFrame> Clone() const override;

    std::string m_sText;
};

// One animated parameter of one object.
class SAnimLine {
public:
    SAnimLine() = default;
    virtual ~SAnimLine();
    SAnimLine(const SAnimLine&) = delete;
    SAnimLine& operator=(const SAnimLine&) = delete;

    std::unique_ptr<SAnimLine> Clone() const;
    // Keys tagged so get the value; "grid_<name>_<vertex>_<x|y|u|v>" reaches
    // one vertex component of the grid keys tagged "grid_<name>".
    void ApplyValueByTag(const std::string& sTag, float fValue);
    // Text lines only.
    void ApplyTextByTag(const std::string& sTag, const std::string& sText);

    int m_nParam = ZR_ANIM_OTHER_LINE;
    std::vector<std::unique_ptr<SFrame>> m_vFrames; // ascending in time
    bool m_bLoop = false;
    int m_nLoopFrame = 0;      // an existing key index
    float m_fLoopOffset = 0.0f; // run-time: time taken off the function time
    std::vector<std::unique_ptr<STriangle>> m_vTriangles; // binary grid lines
};

// The track of one object inside a function.
class SAnimFunctionObject {
public:
    SAnimFunctionObject() = default;
    virtual ~SAnimFunctionObject();
    SAnimFunctionObject(const SAnimFunctionObject&) = delete;
    SAnimFunctionObject& operator=(const SAnimFunctionObject&) = delete;

    std::unique_ptr<SAnimFunctionObject> Clone() const;
    void ApplyValueByTag(const std::string& sTag, float fValue);
    void ApplyTextByTag(const std::string& sTag, const std::string& sText);

    int m_nObjectId = 0xFFFF;
    std::vector<std::unique_ptr<SAnimLine>> m_vLines;
};

class SFunction {
public:
    SFunction() = default;
    virtual ~SFunction();
    SFunction(const SFunction&) = delete;
    SFunction& operator=(const SFunction&) = delete;

    // An instance: the tracks, loop and length; no name.
    std::unique_ptr<SFunction> Clone() const;

    bool m_bLoop = false;
    float m_fLength = 0.0f; // the largest key time of its lines
    std::string m_sName;
    std::map<int, std::unique_ptr<SAnimFunctionObject>> m_mTracks; // by object id
};
