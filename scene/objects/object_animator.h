// One property animator of a scene object: a keyframe track whose values are
// applied to one property every frame, either on top of the object's own
// values (relative) or in place of them (absolute).
#pragma once

#include <memory>
#include <string>

#include "core/data/data_script_function.h"
#include "scene/objects/keyframe_track.h"
#include "scene/objects/object_animator_base.h"

// Property codes; the script names are those CodeFromName maps.
enum zR_AnimatorCode : int {
    zR_Anim_PosX = 0,      // "pos_x"
    zR_Anim_PosY = 1,      // "pos_y"
    zR_Anim_Unused = 2,    // by number only; evaluated, changes nothing
    zR_Anim_PosXY = 3,     // "pos_xy"
    zR_Anim_ScaleX = 4,    // "scale_x"
    zR_Anim_ScaleY = 5,    // "scale_y"
    zR_Anim_ScaleXY = 6,   // "scale_xy"
    zR_Anim_Angle = 7,     // "ang"
    zR_Anim_Alpha = 8,     // "alp"
    zR_Anim_ColorR = 9,    // "color_r"
    zR_Anim_ColorG = 10,   // "color_g"
    zR_Anim_ColorB = 11,   // "color_b"
    zR_Anim_ColorRGB = 12, // "color_rgb"
    zR_Anim_LoadKey = 13,  // any other name: applied through Load under that key
};

class zR_ObjectAnimator : public zR_ObjectAnimatorBase {
public:
    // Code 13 is never relative. A null track counts as refused.
    zR_ObjectAnimator(int nCode, const std::string& sKey, const zR_DataScriptFunction& finishScript, bool bRelative,
                      std::unique_ptr<zR_KeyframeTrack> pTrack);

    // The number of values per key: 1, 2 or 3; 0 for a code outside 0..13,
    // which makes its track refused.
    static int GetValueCount(int nCode);
    // The code of a property name of the script call; 13 for any other name.
    static int CodeFromName(const std::string& sName);

    int GetCode() const override { return m_nCode; }
    std::string GetKey() const override { return m_sKey; }
    void Apply(zR_Object& object, const zR_FrameTime& frameTime) override;
    bool TakeFire() override;
    bool IsFinished() const override;
    zR_DataScriptFunction GetFinishScript() const override { return m_finishScript; }

    bool IsRelative() const { return m_bRelative; }
    const zR_KeyframeTrack* GetTrack() const { return m_pTrack.get(); }

private:
    void ApplyRelative(zR_Object& object, float fA, float fB, float fC) const;
    void ApplyAbsolute(zR_Object& object, float fA, float fB, float fC) const;

    int m_nCode;
    std::string m_sKey;
    zR_DataScriptFunction m_finishScript;
    bool m_bRelative;
    std::unique_ptr<zR_KeyframeTrack> m_pTrack;
};
