#pragma once
// A custom animation binding: how animation curves read and write a property
// that is not a plain stored field. The animation system resolves each
// GenericBinding once against its target (BindValue) and then calls the
// getters and setters with the resulting BoundCurve every frame.

#include <cstdint>
#include <string>

class Object;
class IAnimationBinding;

namespace TovixEngine
{
namespace Animation
{
// The stored description of one animated property. A custom binding encodes
// what it needs in `attribute`.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    // The script of a script property as an instance ID, 0 for none; stored
    // as a PPtr<Object> (the animation library transfers the record).
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0; // 1 for a reference curve, else a float curve
};

// A binding resolved against one target.
struct BoundCurve
{
    // The animated value inside the target (a float, a bool byte, a managed
    // reference slot), or whatever a custom binding chose to keep there.
    void* targetPtr = nullptr;
    // 0 unbound, 5 float member, 6 bool member, 7 GameObject active flag,
    // 9 script reference field, 20-24 a custom binding type.
    int32_t targetType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};
static_assert(sizeof(void*) != 8 || sizeof(BoundCurve) == 32, "a bound curve is four words");

// For custom bindings that keep an index rather than an address.
inline uint32_t GetBoundCurveSlot(const BoundCurve& bound)
{
    return uint32_t(reinterpret_cast<uintptr_t>(bound.targetPtr));
}
inline void SetBoundCurveSlot(BoundCurve& bound, uint32_t slot)
{
    bound.targetPtr = reinterpret_cast<void*>(uintptr_t(slot));
}
} // namespace Animation
} // namespace TovixEngine

// The value type BindValue answers for a float or a bool property; a
// reference answers its class ID, a failure -1.
enum
{
    kBindBoolValueType = 100001,
    kBindFloatValueType = 100002,
    kBindFailedValueType = -1
};

class IAnimationBinding
{
public:
    typedef TovixEngine::Animation::GenericBinding GenericBinding;
    typedef TovixEngine::Animation::BoundCurve BoundCurve;

    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bound) const = 0;
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    // "" when the path is not one of this binding's.
    virtual std::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const { return std::string(); }
    virtual std::string CurveAttributeToSerializedPath(const BoundCurve&) const { return std::string(); }
    virtual ~IAnimationBinding() {}
};
