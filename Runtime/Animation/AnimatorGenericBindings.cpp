#include "Runtime/Animation/AnimatorGenericBindings.h"

namespace TovixEngine
{
namespace Animation
{
AvatarBindingConstant* CreateAvatarBindingConstant(Transform&, const kinemar::animation::AvatarConstant*,
                                                   kinemar::memory::Allocator&)
{
    return nullptr;
}

AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform&, const kinemar::animation::AvatarConstant*,
                                                      kinemar::memory::Allocator&)
{
    return nullptr;
}

void DestroyAvatarBindingConstant(AvatarBindingConstant*, kinemar::memory::Allocator&) {}

AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings&, Transform&,
                                                              const kinemar::animation::AvatarConstant*,
                                                              const kinemar::animation::ControllerConstant*, bool,
                                                              kinemar::memory::Allocator&)
{
    return nullptr;
}

AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings&, Transform&,
                                                                 const kinemar::animation::AvatarConstant*,
                                                                 const kinemar::animation::ControllerConstant*, bool,
                                                                 kinemar::memory::Allocator&)
{
    return nullptr;
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant*, kinemar::memory::Allocator&) {}

ControllerBindingConstant* CreateControllerBindingConstant(const kinemar::animation::ControllerConstant*,
                                                           const kinemar::animation::AnimationSet*,
                                                           const kinemar::ValueArrayConstant*, std::uint32_t,
                                                           const kinemar::animation::AvatarConstant*,
                                                           kinemar::memory::Allocator&)
{
    return nullptr;
}

void DestroyControllerBindingConstant(ControllerBindingConstant*, kinemar::memory::Allocator&) {}

void InitializeDefaultValues(const AnimatorGenericBindingConstant&, const kinemar::animation::AvatarConstant*, bool,
                             ControllerBindingConstant&)
{
}

void RegisterAvatarBindingObjects(AvatarBindingConstant*) {}
void UnregisterAvatarBindingObjects(AvatarBindingConstant*) {}
void RegisterGenericBindingObjects(AnimatorGenericBindingConstant*) {}
void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant*) {}
void InvalidateAvatarBindingObject(AvatarBindingConstant*, const Object*) {}
void InvalidateGenericBindingObject(AnimatorGenericBindingConstant*, const Object*) {}

void GenerateTransformBindingMapRecursive(Transform&, std::uint32_t, BoundTransforms&,
                                          const kinemar::animation::AvatarConstant*, bool)
{
}

std::int32_t SkeletonFindNodeIndexByNameID(const kinemar::animation::AvatarConstant*, std::uint32_t)
{
    return -1;
}

std::int32_t FindTransformBindingIndexByBindingHash(const BoundTransforms&, std::uint32_t)
{
    return -1;
}

std::int32_t FindTransformBindingIndexBySkeletonIndex(const BoundTransforms&, std::int32_t)
{
    return -1;
}

bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings)
{
    return bindings.rootPositionIndex != -1 || bindings.rootRotationIndex != -1 || bindings.rootScaleIndex != -1;
}

std::uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings&,
                                                                        const BoundTransforms&, const std::int32_t*,
                                                                        const kinemar::animation::AvatarConstant*,
                                                                        bool)
{
    return 0;
}

void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant&, const kinemar::ValueArray&, Transform*)
{
}
void SetHumanTransformPropertyValues(const AvatarBindingConstant&, const kinemar::skeleton::SkeletonPose&) {}
void SetTransformPropertyApplyMainThread(Transform&, const AnimatorGenericBindingConstant*,
                                         const AvatarBindingConstant*)
{
}
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant&, const kinemar::ValueArray&) {}
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant&, const kinemar::ValueArray&) {}
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant&, const kinemar::ValueArray&,
                                           Transform&)
{
}
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant&, const kinemar::skeleton::SkeletonPose&)
{
}
} // namespace Animation
} // namespace TovixEngine
