#pragma once
// A custom binding of animation curves to values of one component class, for
// the animator's generic binding cache: the cache asks each registered binding
// to turn a curve attribute into a binding, binds accepted ones to a target,
// and then reads and writes values through it. Main thread only.
#include <cstdint>
#include <string>

class Object;

namespace TovixEngine
{
namespace Animation
{
// A curve as the cache knows it before binding.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0; // filled by GenerateBinding
    int classID = 0;
    uint8_t customType = 0;
    bool isPPtrCurve = false;
};

// A curve bound to its target.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int targetIndex = 0; // the binding's own index inside the target
    int customType = 0;
};
} // namespace Animation
} // namespace TovixEngine

class IAnimationBinding
{
public:
    typedef TovixEngine::Animation::BoundCurve BoundCurve;
    typedef TovixEngine::Animation::GenericBinding GenericBinding;

    // The value type a float curve binds as.
    static constexpr int kBindFloatValue = 100002;

    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bound) const = 0;
    // False when this binding does not take the attribute.
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    // The value type, or -1 when the target has nothing to bind to.
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const = 0;
    // "" when the path is not one of this binding's.
    virtual std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const = 0;
    virtual ~IAnimationBinding() {}
};
