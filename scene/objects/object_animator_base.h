// What a scene object needs of one of its property animators. The animator
// code (its records and keyframe tracks) implements it; the object keeps the
// list, runs it in Process, queues the finish scripts and drops ended ones.
#pragma once

#include <string>

#include "core/data/data_script_function.h"
#include "core/engine/frame_time.h"

class zR_Object;

class zR_ObjectAnimatorBase {
public:
    virtual ~zR_ObjectAnimatorBase() = default;

    // Property code 0..13.
    virtual int GetCode() const = 0;
    // The Load key of code 13; empty for the other codes.
    virtual std::string GetKey() const = 0;
    // Evaluates the track with the frame's time step and applies the value:
    // relative effects go to object.GetAnimatorEffects(), absolute ones
    // through the object's setters.
    virtual void Apply(zR_Object& object, const zR_FrameTime& frameTime) = 0;
    // Whether the track reached its end since the last call; clears that.
    virtual bool TakeFire() = 0;
    // The track has ended or was refused: the object drops the animator.
    virtual bool IsFinished() const = 0;
    virtual zR_DataScriptFunction GetFinishScript() const = 0;
};
