#pragma once
// Muscle clips for tests, built from keyframed curves by the clip builders.
//
// Humanoid clips animate the root (mass centre), both feet goals (relative to
// the root), a few body muscles and a finger muscle, and with
// `motionCurves` also the motion; generic clips animate the transforms of a
// small rig ("Root", "Root/Child") and the motion of its root. The motions:
//   kStill  nothing moves (every curve constant);
//   kWalk   forward along +z at `speed`, the root bobbing twice per length,
//           legs and arms swinging once per length;
//   kTurn   turning in place about +y at `turnRate` (left turn positive);
//   kLoop   swaying in place: every curve ends where it starts.
// Curves are keyed from the formulas of RootAt and MotionAt (slopes from
// their derivatives) at 0, 1 / keyRate, ... up to `length`.
#include <memory>
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimationClipSettings.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"

namespace MuscleClipFixture
{
enum Motion
{
    kStill,
    kWalk,
    kTurn,
    kLoop
};

struct Options
{
    float length = 1.0f;        // seconds
    float keyRate = 60.0f;      // keys per second (above the sample rate: streamed)
    float speed = 1.5f;         // kWalk: metres per second
    float turnRate = 90.0f;     // kTurn: degrees per second
    float rootHeight = 1.0f;    // the root's height above the ground
    float footHeight = 0.1f;    // the feet goals' height above the ground
    bool motionCurves = false;  // humanoid clips: also the seven motion curves
    bool forceStreamed = false; // every curve that is not constant streamed
    float sampleRate = 30.0f;   // the builder's (classification, dense samples)
    bool deltaPose = true;      // the builder's delta-pose flag
    // Used as given: a test that changes `length` sets the stop time too.
    AnimationClipSettings settings;
};

// The transform paths of the generic rig.
extern const char* const kRootPath;  // "Root"
extern const char* const kChildPath; // "Root/Child"

// The muscle-clip curve indices the humanoid clips animate besides the root
// and feet: upper legs and arms front-back, spine twist, left thumb.
extern const int kAnimatedMuscleCurves[6];

// The formulas the curves are keyed from, at a clip time: the humanoid root
// (RootT, RootQ) or the generic "Root" transform; the motion (MotionT with
// y 0, MotionQ the root's heading); a humanoid foot goal relative to the root.
math::xform RootAt(Motion motion, const Options& options, float time);
math::xform MotionAt(Motion motion, const Options& options, float time);
math::xform FootAt(Motion motion, const Options& options, float time, bool left);
// The value of muscle curve kAnimatedMuscleCurves[i] at a clip time.
float MuscleAt(Motion motion, const Options& options, float time, int i);

// A built clip with the arena that holds it and its bindings.
struct BuiltClip
{
    kinemar::memory::ChainedAllocator arena;
    TovixEngine::Animation::AnimationClipBindingConstant bindings;
    kinemar::animation::ClipMuscleConstant* constant = nullptr;
};

std::unique_ptr<BuiltClip> BuildHumanoidClip(Motion motion, const Options& options = Options());
std::unique_ptr<BuiltClip> BuildGenericClip(Motion motion, const Options& options = Options());

// The same into the caller's allocator (a clip asset's arena, say); null when
// the allocator gives nothing.
kinemar::animation::ClipMuscleConstant* BuildHumanoidClip(Motion motion, const Options& options,
                                                          kinemar::memory::Allocator& alloc,
                                                          TovixEngine::Animation::AnimationClipBindingConstant& bindings);
kinemar::animation::ClipMuscleConstant* BuildGenericClip(Motion motion, const Options& options,
                                                         kinemar::memory::Allocator& alloc,
                                                         TovixEngine::Animation::AnimationClipBindingConstant& bindings);

// The binding of muscle-clip curve `curveIndex` (0 to 133).
TovixEngine::Animation::GenericBinding MuscleBinding(int curveIndex);
} // namespace MuscleClipFixture
