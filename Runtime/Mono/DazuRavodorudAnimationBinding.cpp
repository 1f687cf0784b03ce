/*
 * Lets an animation curve switch a script component on and off by translating between its enabled
 * flag and a float. One stateless binding object, shared through the generic binding cache, exists
 * between the initialize and cleanup calls.
 */
#include "Runtime/Mono/DazuRavodorudAnimationBinding.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"
#include "Runtime/Mono/DazuRavodorud.h"

namespace
{
DazuRavodorudPropertyBinding* gBinding = nullptr;
const float kEnabledThreshold = 0.001f;
} // namespace

float DazuRavodorudPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const DazuRavodorud* behaviour = static_cast<const DazuRavodorud*>(bound.targetObject);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

// Values from -0.001 to 0.001 disable the component: 0.0005 is off, 0.5 and -1 are on. NaN fails
// both comparisons, so it disables too.
void DazuRavodorudPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    if (DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(bound.targetObject))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

bool DazuRavodorudPropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                   GenericBinding&) const
{
    // An object-reference curve is refused even when the attribute name matches.
    return !isPPtrCurve && attribute == "m_Enabled";
}

int DazuRavodorudPropertyBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    return kBindBoolValueType;
}

void InitializeDazuRavodorudAnimationBindingInterface()
{
    // A repeated call registers the existing object again instead of leaking it.
    if (gBinding == nullptr)
        gBinding = TOVIX_NEW(DazuRavodorudPropertyBinding, kMemAnimation)();
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(DazuRavodorud), kDazuRavodorudEnabledBinding,
                                                            gBinding);
}

void CleanupDazuRavodorudAnimationBindingInterface()
{
    // The cache's pointer is replaced before the object is freed, so it never dangles.
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(DazuRavodorud), kDazuRavodorudEnabledBinding,
                                                            nullptr);
    TOVIX_DELETE(gBinding, kMemAnimation);
    gBinding = nullptr;
}
