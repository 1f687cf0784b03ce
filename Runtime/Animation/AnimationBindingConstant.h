#pragma once
// The clip's bindings in stored form, and the binding predicates the
// animator's binding code shares with the clip.
#include <string>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TovixEngine
{
namespace Animation
{
// Transform channels in GenericBinding::attribute.
enum { kBindTransformPosition = 1, kBindTransformRotation = 2, kBindTransformScale = 3 };
enum { kAnimatorClassID = 95, kTransformClassID = 4, kRectTransformClassID = 224, kBindMuscle = 8 };

inline bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == kAnimatorClassID && binding.customType == kBindMuscle;
}
inline bool IsTransformType(int classID)
{
    return classID == kTransformClassID || classID == kRectTransformClassID;
}
// The binding of a transform channel (kBindTransformPosition, ...) of the
// transform at `path`: the path's CRC-32, class Transform, custom type 0.
inline void CreateTransformBinding(const std::string& path, int attribute, GenericBinding& binding)
{
    kinemar::crc32 crc;
    crc.process_bytes(path.data(), path.size());
    binding = GenericBinding();
    binding.path = crc.checksum();
    binding.attribute = std::uint32_t(attribute);
    binding.classID = kTransformClassID;
}

struct AnimationClipBindingConstant
{
    DECLARE_SERIALIZE(AnimationClipBindingConstant)

    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object>> pptrCurveMapping;
};
} // namespace Animation
} // namespace TovixEngine

// GenericBinding lives below the object model, so its script is an instance
// ID there; stored, it is a PPtr<Object> (20 bytes with no padding).
template<>
struct SerializeTraits<TovixEngine::Animation::GenericBinding>
{
    typedef TovixEngine::Animation::GenericBinding Binding;
    static const char* GetTypeString(const void* = nullptr) { return "GenericBinding"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(Binding& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.path, "path");
        transfer.Transfer(data.attribute, "attribute");
        PPtr<Object> script(data.script);
        transfer.Transfer(script, "script");
        data.script = script.GetInstanceID();
        transfer.Transfer(data.classID, "classID");
        transfer.Transfer(data.customType, "customType");
        transfer.Transfer(data.isPPtrCurve, "isPPtrCurve");
    }
};

template<class TransferFunction>
void TovixEngine::Animation::AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(genericBindings, "genericBindings");
    transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
}
