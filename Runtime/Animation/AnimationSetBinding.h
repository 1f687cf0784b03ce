#pragma once
// The controller-wide union of the properties that a controller's clips
// animate: one value slot per distinct binding, animated Transform bindings
// ahead of constant ones, and per clip the maps from the slots into its
// curves. Built once per controller asset and shared, read-only, by every
// Animator that plays it.
#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/kinemar/animation/AnimationSet.h"

class AnimationClip;

namespace TovixEngine
{
namespace Animation
{
struct TransformBinding
{
    std::uint32_t path = 0;
    std::uint32_t attribute = 0; // 1 position, 2 rotation, 3 scale
};

struct AnimationSetBindings
{
    std::uint32_t genericBindingsSize = 0;
    GenericBinding* genericBindings = nullptr; // float values, in value-index order
    std::uint32_t genericPPtrBindingsSize = 0;
    GenericBinding* genericPPtrBindings = nullptr; // object references, in value-index order
    std::uint32_t transformBindingsNonConstantSize = 0;
    std::uint32_t transformBindingsSize = 0;
    TransformBinding* transformBindings = nullptr; // animated first, then constant
    std::uint32_t constantCurveValueSize = 0;
    float* constantCurveValues = nullptr; // of the constant transform bindings, in order
    kinemar::animation::AnimationSet* animationSet = nullptr;
};

typedef std::vector<PPtr<AnimationClip>> AnimationClipVector;

// Null when the controller constant is null.
AnimationSetBindings* CreateAnimationSetBindings(const kinemar::animation::ControllerConstant* controller,
                                                 const AnimationClipVector& clips,
                                                 kinemar::memory::Allocator& alloc);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinemar::memory::Allocator& alloc);

inline bool IsPPtrAnimation(const GenericBinding& binding) { return binding.isPPtrCurve != 0; }
int GetCurveCountForBindingType(std::uint32_t transformAttribute);
inline bool DoesBindingSupportConstantCurveOptimization(const GenericBinding& binding)
{
    return binding.classID == 4;
}
} // namespace Animation
} // namespace TovixEngine
