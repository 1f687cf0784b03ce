#pragma once
// Building a clip's muscle-clip payload from its keyframed curves: each curve
// is classified as streamed, dense or constant, the three groups are laid
// out as one Clip (curves numbered group by group: streamed, dense, constant;
// inside a group positions x y z, rotations x y z w, scales x y z, generic
// curves, object-reference curves), bindings in the same order, and the
// ClipMuscleConstant with its muscle index map and precomputed fields.
//
// Use: set the sample rate (and keepEvenIfEmpty) first, add curves kind by
// kind (every position curve, then rotations, scales, generic and
// object-reference curves: a group's bindings then stand in its curves'
// order), PrepareClipBuilder, then BuildMuscleClip. The builder keeps
// pointers to the curves: they must outlive the build, unchanged.
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimationClipSettings.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"

struct PPtrKeyframe;

enum ClipOptType
{
    kClipOptNone = -1, // no keys: never added
    kClipOptStreamed = 0,
    kClipOptDense = 1,
    kClipOptConstant = 2,
    kClipOptTypeCount = 3
};

struct KinemarClipBuilder
{
    typedef TovixEngine::Animation::GenericBinding GenericBinding;
    typedef std::vector<PPtrKeyframe> PPtrKeys;

    struct Curves
    {
        dynamic_array<const AnimationCurveVec3*> positionCurves;
        dynamic_array<const AnimationCurveQuat*> rotationCurves;
        dynamic_array<const AnimationCurveVec3*> scaleCurves;
        dynamic_array<const AnimationCurve*> genericCurves;
        dynamic_array<const PPtrKeys*> pptrCurves;
        int curveCount = 0;
        int totalKeyCount = 0;
        dynamic_array<GenericBinding> bindings;
    };

    KinemarClipBuilder()
    {
        for (std::int32_t& index : muscleIndexArray)
            index = -1;
    }

    std::int32_t muscleIndexArray[kinemar::animation::s_ClipMuscleCurveCount];
    Curves curves[kClipOptTypeCount];
    int totalBindingCount = 0;
    int totalCurveCount = 0;
    bool keepEvenIfEmpty = false;
    float startTime = std::numeric_limits<float>::infinity();
    float stopTime = -std::numeric_limits<float>::infinity();
    float sampleRate = 30.0f;
};

// Constant when every key holds the first key's value with zero slopes;
// streamed when forced, or when a slope is not finite or two keys lie closer
// than one sample period; dense otherwise. kClipOptNone without keys.
template<class T>
ClipOptType ClassifyCurve(const AnimationCurveTpl<T>& curve, bool forceStreamed, float sampleRate);

void AddPositionCurveToClipBuilder(const AnimationCurveVec3& curve, const std::string& path,
                                   KinemarClipBuilder& builder, bool forceStreamed);
void AddRotationCurveToClipBuilder(const AnimationCurveQuat& curve, const std::string& path,
                                   KinemarClipBuilder& builder, bool forceStreamed);
void AddScaleCurveToClipBuilder(const AnimationCurveVec3& curve, const std::string& path,
                                KinemarClipBuilder& builder, bool forceStreamed);
void AddGenericCurveToClipBuilder(const AnimationCurve& curve, const TovixEngine::Animation::GenericBinding& binding,
                                  KinemarClipBuilder& builder, bool forceStreamed);
// Always streamed; keys without any, or a binding to a Transform, are ignored.
void AddPPtrCurveToClipBuilder(const std::vector<PPtrKeyframe>& keys,
                               const TovixEngine::Animation::GenericBinding& binding, KinemarClipBuilder& builder);

// The dense range, the counts and the muscle index map; false when there is
// nothing to build.
bool PrepareClipBuilder(KinemarClipBuilder& builder);
// The payload in `alloc` and its bindings in `bindings` (reset first); null
// when the allocator gives nothing.
kinemar::animation::ClipMuscleConstant* BuildMuscleClip(const KinemarClipBuilder& builder,
                                                        const AnimationClipSettings& settings, bool deltaPose,
                                                        TovixEngine::Animation::AnimationClipBindingConstant& bindings,
                                                        kinemar::memory::Allocator& alloc);
