/*
 * Lets animation curves read and write the blend-shape weights of a skinned mesh renderer.
 * GenerateBinding turns a curve's name into a hash, BindValue finds the mesh channel with that
 * hash and keeps its index in the bound curve's slot, and the float getter and setter then work
 * from the slot without another lookup. Two more methods translate between curve names and
 * serialized property paths. A single shared instance is registered with the binding cache and
 * must be taken out of it before it is deleted.
 */
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"
#include "Runtime/Interfaces/IAnimationBinding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const kBlendShapePrefix = "blendShape.";
const char* const kBlendShapeSerializedPropertyPath = "m_BlendShapeWeights.Array.data[";

using TovixEngine::Animation::GetBoundCurveSlot;
using TovixEngine::Animation::SetBoundCurveSlot;

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

SkinnedMeshRenderer* AsRenderer(Object* object)
{
    // Gives null both for a null object and for one of another class, so callers need only one
    // check.
    return dynamic_cast<SkinnedMeshRenderer*>(object);
}

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        SkinnedMeshRenderer* renderer = AsRenderer(bound.targetObject);
        // The slot holds the channel index found by BindValue, so the curve must have been bound
        // first.
        return renderer != nullptr ? renderer->GetBlendShapeWeight(unsigned(GetBoundCurveSlot(bound))) : 0.0f;
    }

    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        if (SkinnedMeshRenderer* renderer = AsRenderer(bound.targetObject))
            renderer->SetBlendShapeWeight(unsigned(GetBoundCurveSlot(bound)), value);
    }

    // Weights are plain floats, so the object-reference half of the interface does nothing.
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }

    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        if (isPPtrCurve || !StartsWith(attribute.c_str(), kBlendShapePrefix))
            return false;
        // Only the part after the prefix is hashed: "blendShape.smile" gives the hash of "smile".
        outBinding.attribute = GetBlendShapeNameHash(attribute.c_str() + std::strlen(kBlendShapePrefix));
        return true;
    }

    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        SkinnedMeshRenderer* renderer = AsRenderer(&target);
        Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        // The answer is -1 whenever the curve cannot be bound: another kind of object, no mesh, or
        // no channel with this hash.
        if (mesh == nullptr)
            return -1;
        const int channel = GetChannelIndex(mesh->GetBlendShapeData(), binding.attribute);
        if (channel < 0)
            return -1;
        SetBoundCurveSlot(outBound, uint32_t(channel));
        return kBindFloatValueType;
    }

    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override
    {
        if (propertyPath == nullptr || !StartsWith(propertyPath, kBlendShapeSerializedPropertyPath))
            return std::string();
        SkinnedMeshRenderer* renderer = AsRenderer(&target);
        Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        if (mesh == nullptr)
            return std::string();
        const char* digits = propertyPath + std::strlen(kBlendShapeSerializedPropertyPath);
        // strtoul would accept leading spaces and a sign, and turn "-1" into a huge number, so the
        // first character must be a digit.
        if (*digits < '0' || *digits > '9')
            return std::string();
        // strtoul reports overflow only through errno and never clears it, so an old error would
        // otherwise look like a bad index. For "data[3]" it stops at the bracket and gives 3.
        errno = 0;
        const unsigned long index = std::strtoul(digits, nullptr, 10);
        const BlendShapeData& data = mesh->GetBlendShapeData();
        if (errno != 0 || index >= data.channels.size())
            return std::string();
        return std::string(kBlendShapePrefix) + GetChannelName(data, int(index));
    }

    std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override
    {
        // The reverse needs no mesh: slot 3 gives "m_BlendShapeWeights.Array.data[3]".
        return std::string(kBlendShapeSerializedPropertyPath) + std::to_string(GetBoundCurveSlot(bound)) + "]";
    }
};

BlendshapePropertyBinding* gBinding = nullptr;
const int kBlendShapeCustomType = 20;
} // namespace

void InitializeBlendShapeAnimationBindingInterface()
{
    // A repeated call keeps the existing instance and registers it again.
    if (gBinding == nullptr)
        gBinding = new BlendshapePropertyBinding();
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(SkinnedMeshRenderer), kBlendShapeCustomType,
                                                            gBinding);
}

void CleanupBlendShapeAnimationBindingInterface()
{
    // Unregistered first, so the cache never holds a pointer to the deleted binding. Clearing
    // gBinding lets a later initialisation make a new one.
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(SkinnedMeshRenderer), kBlendShapeCustomType,
                                                            nullptr);
    delete gBinding;
    gBinding = nullptr;
}

IAnimationBinding* GetBlendShapeAnimationBinding()
{
    return gBinding;
}
