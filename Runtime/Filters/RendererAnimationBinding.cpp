/*
 * Lets animation curves drive a renderer's material slots and its material property values. For
 * either kind, GenerateBinding turns a curve's attribute text into a 32-bit number, BindValue
 * turns that number into the slot kept in the bound curve, and the get and set methods work from
 * the slot alone, so no text is parsed while sampling. Property writes go to the renderer's
 * property block and reads look there first, so an override hides the material's own value. The
 * getters at the end return null until initialisation has run and again after clean-up.
 */
#include "Runtime/Filters/RendererAnimationBinding.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <climits>
#include <cstring>

using TovixEngine::Animation::GetBoundCurveSlot;
using TovixEngine::Animation::SetBoundCurveSlot;

namespace
{
// The name takes the low 28 bits and the flags the top four, with no overlap. BindValue depends on
// this split to exchange the name and keep the flags.
const uint32_t kNameMask = 0x0FFFFFFFu;
const uint32_t kComponentShift = 28;
const uint32_t kColorBit = 1u << 30;
const uint32_t kFloatBit = 1u << 31;
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
const int kMaterialSlotCustomType = 21;
const int kMaterialPropertyCustomType = 22;

RendererAnimationBinding* s_MaterialSlots = nullptr;
RendererMaterialAnimationBinding* s_MaterialProperties = nullptr;

Renderer* TargetRenderer(const IAnimationBinding::BoundCurve& bound)
{
    // The cast gives null for a null target as well as for an object that is not a renderer, so
    // callers need only one test.
    return dynamic_cast<Renderer*>(bound.targetObject);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed first.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The slot written after the "[": digits only, no sign, no overflow.
bool ParseSlot(const std::string& text, size_t at, int& outSlot)
{
    long long value = 0;
    size_t i = at;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value is at most INT_MAX before the next multiplication and
        // cannot overflow long long. 2147483647 is accepted and 2147483648 is refused.
        if (value > INT_MAX)
            return false;
    }
    // No digit was read, as in "data[]" or "data[-1]".
    if (i == at)
        return false;
    outSlot = int(value);
    return true;
}

// Component of x/y/z/w or r/g/b/a; -1 for any other character.
int ComponentOf(char c, bool& outColor)
{
    const char* vector = "xyzw";
    const char* color = "rgba";
    for (int i = 0; i < 4; ++i)
    {
        if (c == vector[i])
        {
            outColor = false;
            return i;
        }
        if (c == color[i])
        {
            outColor = true;
            return i;
        }
    }
    // outColor is left as it was here, so callers must test the result before using it.
    return -1;
}
} // namespace

// ---- Material slots ----------------------------------------------------------

bool RendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const
{
    if (!isPPtrCurve || attribute.find('[') == std::string::npos || attribute.find(']') == std::string::npos ||
        !StartsWith(attribute, kMaterialSlotPrefix))
        return false;
    int slot = 0;
    // sizeof counts the terminating zero, so subtracting one gives the position just after the
    // "[". "m_Materials.Array.data[3]" yields slot 3.
    if (!ParseSlot(attribute, sizeof(kMaterialSlotPrefix) - 1, slot))
        return false;
    outBinding.attribute = uint32_t(slot);
    return true;
}

// The slot is not compared with the target's material count here. The get and set methods do that
// on each call, because the list can change size after binding.
int RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    SetBoundCurveSlot(bound, binding.attribute);
    return ClassID(Material);
}

int RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    // GetMaterial indexes the vector unchecked, so this test is what keeps a stale slot from
    // reading past the end. Instance ID 0 stands for no material.
    if (renderer == nullptr || GetBoundCurveSlot(bound) >= uint32_t(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterial(int(GetBoundCurveSlot(bound))).GetInstanceID();
}

// A slot beyond the current list is ignored; animation replaces entries but never grows the list.
void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int instanceID) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr || GetBoundCurveSlot(bound) >= uint32_t(renderer->GetMaterialCount()))
        return;
    renderer->SetMaterial(PPtr<Tovix::Material>(instanceID), int(GetBoundCurveSlot(bound)));
}

// ---- Material property values --------------------------------------------------

bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                       GenericBinding& outBinding) const
{
    if (isPPtrCurve || !StartsWith(attribute, kMaterialPropertyPrefix))
        return false;
    const std::string rest = attribute.substr(sizeof(kMaterialPropertyPrefix) - 1);
    const size_t dot = rest.find('.');
    // Without a component suffix the property is a plain float: "material._Cutoff" becomes the
    // hash of "_Cutoff" with bit 31 set.
    if (dot == std::string::npos)
    {
        outBinding.attribute = Tessaline::GenerateFastPropertyName28BitHash(rest.c_str()) | kFloatBit;
        return true;
    }
    // Exactly one character must follow the first dot, so "_Color." and "_Color.rgb" are both
    // refused. This also makes the read of rest[dot + 1] below valid.
    if (dot + 2 != rest.size())
        return false;
    bool color = false;
    const int component = ComponentOf(rest[dot + 1], color);
    if (component < 0)
        return false;
    const std::string name = rest.substr(0, dot);
    // For "material._Color.a" the component is 3 and the colour bit is set, so the top four bits
    // are 0111 and the result is 0x70000000 combined with the hash of "_Color".
    outBinding.attribute = Tessaline::GenerateFastPropertyName28BitHash(name.c_str()) | (uint32_t(component) << kComponentShift) |
                           (color ? kColorBit : 0u);
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    Tessaline::FastPropertyName name;
    name.InitBy28BitHash(binding.attribute & kNameMask);
    // The hash is exchanged for the name's index, which the property block and materials are
    // looked up by; the component and kind bits pass through unchanged.
    SetBoundCurveSlot(bound, (uint32_t(name.index) & kNameMask) | (binding.attribute & ~kNameMask));
    return kBindFloatValueType;
}

// Looks in the property block first, then in the materials in slot order, and gives 0 when neither
// has the property.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr)
        return 0.0f;
    const uint32_t slot = GetBoundCurveSlot(bound);
    Tessaline::FastPropertyName name;
    name.index = int(slot & kNameMask);
    const int component = int((slot >> kComponentShift) & 3u);
    const bool isFloat = (slot & kFloatBit) != 0;
    const bool isColor = (slot & kColorBit) != 0;

    // A block that lacks this property, or holds it as another kind, falls through to the
    // materials below.
    if (const MaterialPropertyBlock* block = renderer->GetCustomProperties())
    {
        if (isFloat)
        {
            if (const float* value = block->FindFloat(name.index))
                return *value;
        }
        else if (isColor)
        {
            ColorRGBAf color;
            if (block->GetColor(name.index, color))
                return color.GetPtr()[component];
        }
        else if (const float* vector = block->FindVector(name.index))
            return vector[component];
    }
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Tovix::Material* material = renderer->GetMaterial(i);
        // Empty slots and materials without the property are skipped, so the first material that
        // has it decides the value even if later ones differ.
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (isFloat)
            return material->GetFloat(name);
        // Vector properties are read through GetColor too; component 0 to 3 picks x/r to w/a
        // alike.
        return material->GetColor(name).GetPtr()[component];
    }
    return 0.0f;
}

// Changes one component of a four-component property, or a whole float. The curves for "_Color.r"
// and "_Color.g" therefore arrive as separate calls on the same name.
void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr)
        return;
    const uint32_t slot = GetBoundCurveSlot(bound);
    const int32_t name = int32_t(slot & kNameMask);
    const uint8_t component = uint8_t((slot >> kComponentShift) & 3u);
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    if (slot & kFloatBit)
        block.ReplacePropertyFloat(name, value);
    else if (slot & kColorBit)
        block.ReplacePartialFloatColorProperty(name, value, 4, component);
    else
        block.ReplacePartialFloatProperty(name, value, 4, component);
    // Required after any write through GetPropertyBlockRememberToUpdateHash; otherwise the hash
    // would still describe the old contents.
    renderer->ComputeCustomPropertiesHash();
}

// ---- Set-up ----------------------------------------------------------------------

void InitializeRendererAnimationBindingInterface()
{
    // A second call does nothing, so the registered instances are not replaced and leaked.
    if (s_MaterialSlots != nullptr)
        return;
    s_MaterialSlots = TOVIX_NEW(RendererAnimationBinding(), kMemAnimation);
    s_MaterialProperties = TOVIX_NEW(RendererMaterialAnimationBinding(), kMemAnimation);
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(Renderer), kMaterialSlotCustomType, s_MaterialSlots);
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(Renderer), kMaterialPropertyCustomType,
                                                            s_MaterialProperties);
}

void CleanupRendererAnimationBindingInterface()
{
    // Unregister before deleting, so the cache never holds a pointer to a freed binding.
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(Renderer), kMaterialSlotCustomType, nullptr);
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(Renderer), kMaterialPropertyCustomType, nullptr);
    TOVIX_DELETE(s_MaterialSlots, kMemAnimation);
    TOVIX_DELETE(s_MaterialProperties, kMemAnimation);
    // Null pointers make the getters report that nothing exists and let initialisation run again.
    s_MaterialSlots = nullptr;
    s_MaterialProperties = nullptr;
}

const RendererAnimationBinding* GetRendererAnimationBinding()
{
    return s_MaterialSlots;
}

const RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding()
{
    return s_MaterialProperties;
}
