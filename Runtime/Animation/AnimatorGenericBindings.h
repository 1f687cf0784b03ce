#pragma once
// Ties one Animator's shared animation set bindings and avatar to the concrete
// hierarchy below its avatar root, and writes evaluated values back. Three
// per-Animator records: the avatar bindings (skeleton nodes to Transforms),
// the generic bindings (every transform, float and reference value slot to its
// target) and the evaluation's controller binding constant.
//
// Creation, destruction, the destruction callbacks and the property writers
// run on the main thread. SetGenericTransformPropertyValues and
// SetHumanTransformPropertyValues run on the Animator's write job: they touch
// only that Animator's Transforms, set change bits and send nothing.
#include <cstdint>
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinemar/animation/AvatarEvaluate.h"
#include "Runtime/kinemar/memory/Allocator.h"

class Object;
class Transform;
struct Quaternionf;

namespace TovixEngine
{
namespace Animation
{
struct AnimationSetBindings;

using kinemar::animation::ControllerBindingConstant;
using kinemar::animation::SkeletonTQSMap;

// One Transform of the hierarchy, found while walking it.
struct BoundTransform
{
    std::uint32_t pathHash = 0; // of the path from the root; the root itself is 0
    Transform* transform = nullptr;
    std::int32_t skeletonIndex = -1;
};

// A Transform sitting directly under the root of an optimised hierarchy.
struct ExposedTransform
{
    Transform* transform = nullptr;
    std::int32_t boneIndex = -1; // the skeleton node named like the Transform
    std::int32_t poseIndex = -1; // the node whose global pose it follows
};

struct AvatarBindingConstant
{
    std::uint32_t skeletonBindingsCount = 0; // avatar skeleton nodes (full hierarchy), else 0
    Transform** skeletonBindings = nullptr;  // per node: its Transform for human nodes, else null
    std::uint32_t transformChangedMask = 0;  // 3 once any node has a Transform
    std::uint32_t exposedTransformCount = 0; // optimised hierarchy only
    ExposedTransform* exposedTransforms = nullptr;
};

struct AnimatorGenericBindingConstant
{
    std::uint32_t transformBindingsCount = 0;
    BoundCurve* transformBindings = nullptr; // targetType the attribute, targetObject the Transform or null
    std::uint32_t genericBindingsCount = 0;
    BoundCurve* genericBindings = nullptr; // by float value index
    std::uint32_t genericPPtrBindingsCount = 0;
    BoundCurve* genericPPtrBindings = nullptr; // by int value index
    std::uint32_t transformChangedMask = 0;    // 3, plus 8 with a bound scale
    bool hasRectTransform = false;
    ControllerBindingConstant* controllerBindingConstant = nullptr;
    bool allowConstantClipSamplingOptimization = false;
    std::int32_t rootPositionIndex = -1; // value index of the root Transform's own channels
    std::int32_t rootRotationIndex = -1;
    std::int32_t rootScaleIndex = -1;
};

typedef dynamic_array<BoundTransform> BoundTransforms;

// --- creation and destruction -------------------------------------------------
// Full hierarchy: skeleton nodes bound by path.
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const kinemar::animation::AvatarConstant* avatar,
                                                   kinemar::memory::Allocator& alloc);
// Optimised hierarchy: the exposed Transforms directly under the root.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root,
                                                      const kinemar::animation::AvatarConstant* avatar,
                                                      kinemar::memory::Allocator& alloc);
void DestroyAvatarBindingConstant(AvatarBindingConstant* bindings, kinemar::memory::Allocator& alloc);

AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& setBindings, Transform& root,
                                                              const kinemar::animation::AvatarConstant* avatar,
                                                              const kinemar::animation::ControllerConstant* controller,
                                                              bool allowConstantClipSamplingOptimization,
                                                              kinemar::memory::Allocator& alloc);
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& setBindings,
                                                                 Transform& root,
                                                                 const kinemar::animation::AvatarConstant* avatar,
                                                                 const kinemar::animation::ControllerConstant* controller,
                                                                 bool allowConstantClipSamplingOptimization,
                                                                 kinemar::memory::Allocator& alloc);
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* bindings, kinemar::memory::Allocator& alloc);

ControllerBindingConstant* CreateControllerBindingConstant(const kinemar::animation::ControllerConstant* controller,
                                                           const kinemar::animation::AnimationSet* animationSet,
                                                           const kinemar::ValueArrayConstant* valuesConstant,
                                                           std::uint32_t valueCount,
                                                           const kinemar::animation::AvatarConstant* avatar,
                                                           kinemar::memory::Allocator& alloc);
void DestroyControllerBindingConstant(ControllerBindingConstant* binding, kinemar::memory::Allocator& alloc);

// Defaults of the values the bindings write: the bound objects' current values.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& bindings,
                             const kinemar::animation::AvatarConstant* avatar, bool hasTransformHierarchy,
                             ControllerBindingConstant& controllerBinding);

// --- destruction callbacks ------------------------------------------------------
void RegisterAvatarBindingObjects(AvatarBindingConstant* bindings);
void UnregisterAvatarBindingObjects(AvatarBindingConstant* bindings);
void RegisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings);
void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings);
// Clears every reference to the object.
void InvalidateAvatarBindingObject(AvatarBindingConstant* bindings, const Object* object);
void InvalidateGenericBindingObject(AnimatorGenericBindingConstant* bindings, const Object* object);

// --- queries --------------------------------------------------------------------
// Pre-order, root first; skeletonMode: skeleton indices by path in the avatar
// skeleton, else by the path hash among the avatar's node name IDs.
void GenerateTransformBindingMapRecursive(Transform& transform, std::uint32_t pathRegister, BoundTransforms& output,
                                          const kinemar::animation::AvatarConstant* avatar, bool skeletonMode);
std::int32_t SkeletonFindNodeIndexByNameID(const kinemar::animation::AvatarConstant* avatar, std::uint32_t nameID);
std::int32_t FindTransformBindingIndexByBindingHash(const BoundTransforms& transforms, std::uint32_t hash);
std::int32_t FindTransformBindingIndexBySkeletonIndex(const BoundTransforms& transforms, std::int32_t skeletonIndex);
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings);
// How many transform bindings need writing: the animated ones, and the
// constant ones up to the last whose constant differs from the object's value.
// bindingToMap: per transform binding of the set, its map entry or -1.
std::uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(
    const AnimationSetBindings& setBindings, const BoundTransforms& map, const std::int32_t* bindingToMap,
    const kinemar::animation::AvatarConstant* avatar, bool hasTransformHierarchy);

// --- writing --------------------------------------------------------------------
// Write job: every bound Transform but `skip`, no notification.
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                       const kinemar::ValueArray& values, Transform* skip);
// Write job: the human skeleton nodes from node 1 on, no notification.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& bindings,
                                     const kinemar::skeleton::SkeletonPose& localPose);
// The rotation a Transform is given from an evaluated quaternion: q / |q|,
// the same to the bit on every processor. A zero q gives non-numbers, which
// the Transform refuses.
Quaternionf NormalizedRotation(const math::float4& q);
// Main thread: the pending change notifications below the root.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant* genericBindings,
                                         const AvatarBindingConstant* avatarBindings);
// Main thread: the property curves. An active flag or a custom binding (a
// script's enabled flag) runs scripts, which may clear the owner of the
// bindings (by deactivating it): after such a write `stillBound(context)`,
// when given, decides whether the walk may go on.
typedef bool StillBoundCall(void* context);
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinemar::ValueArray& values,
                                   StillBoundCall* stillBound = nullptr, void* context = nullptr);
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinemar::ValueArray& values,
                                  StillBoundCall* stillBound = nullptr, void* context = nullptr);
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                           const kinemar::ValueArray& values, Transform& root);
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& bindings,
                                              const kinemar::skeleton::SkeletonPose& globalPose);
} // namespace Animation
} // namespace TovixEngine
