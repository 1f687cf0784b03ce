// Internal calls of TovixEngine.Gradient: a script's own colour gradient, the
// native record behind its pointer field. None has the main-thread check: a
// script may use its gradients on any thread (one gradient from one thread at
// a time). Init and Cleanup swap the pointer atomically, so a record is freed
// once and a cleaned-up gradient raises "GetRef" instead of touching freed
// memory.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <mono/metadata/class.h>

namespace
{
typedef ScriptingObjectWithIntPtrField<GradientNEW> GradientArg;

// The managed GradientColorKey (Color, time) and GradientAlphaKey (alpha,
// time) have the native keys' layout.
static_assert(sizeof(GradientNEW::ColorKey) == 20 && sizeof(GradientNEW::AlphaKey) == 8);

const float kTimeUnit = 65535.0f;

void Gradient_CUSTOM_Init(MonoObject* self)
{
    if (self == nullptr)
        return;
    delete static_cast<GradientNEW*>(ExchangeScriptingIntPtrField(self, new GradientNEW()));
}

void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    delete static_cast<GradientNEW*>(ExchangeScriptingIntPtrField(self, nullptr));
}

void Gradient_CUSTOM_Evaluate(GradientArg self, float time, ColorRGBAf& value)
{
    const GradientNEW& gradient = self.GetRef();
    const float clamped = time < 0.0f ? 0.0f : std::min(time, 1.0f);
    const ColorRGBA32 color = gradient.Evaluate(clamped);
    value = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Looked up on every call: any thread may ask, and the engine image's class
// table is locked by the runtime.
MonoClass* KeyClass(const char* name)
{
    return mono_class_from_name(GetEngineImage(), "TovixEngine", name);
}

MonoArray* Gradient_Get_Custom_PropColorKeys(GradientArg self)
{
    const GradientNEW& gradient = self.GetRef();
    const int count = gradient.GetNumColorKeys();
    MonoArray* array = scripting_array_new(KeyClass("GradientColorKey"), int(sizeof(GradientNEW::ColorKey)), uintptr_t(count));
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA32& key = gradient.GetKey(i);
        const GradientNEW::ColorKey value(ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, 1.0f),
                                          gradient.GetColorTime(i) / kTimeUnit);
        std::memcpy(scripting_array_element_ptr(array, i, int(sizeof(value))), &value, sizeof(value));
    }
    return array;
}

MonoArray* Gradient_Get_Custom_PropAlphaKeys(GradientArg self)
{
    const GradientNEW& gradient = self.GetRef();
    const int count = gradient.GetNumAlphaKeys();
    MonoArray* array = scripting_array_new(KeyClass("GradientAlphaKey"), int(sizeof(GradientNEW::AlphaKey)), uintptr_t(count));
    for (int i = 0; i < count; ++i)
    {
        const GradientNEW::AlphaKey value(gradient.GetKey(i).a / 255.0f, gradient.GetAlphaTime(i) / kTimeUnit);
        std::memcpy(scripting_array_element_ptr(array, i, int(sizeof(value))), &value, sizeof(value));
    }
    return array;
}

// Copies a managed key array into keys; false (logged) for null or more than
// eight keys.
template<class Key>
bool ConvertKeys(MonoArray* array, Key (&keys)[GradientNEW::kMaxNumKeys], unsigned& count, const char* nullMessage, const char* limitMessage)
{
    if (array == nullptr)
    {
        ErrorString(nullMessage);
        return false;
    }
    const uintptr_t length = scripting_array_length_safe(array);
    if (length > uintptr_t(GradientNEW::kMaxNumKeys))
    {
        ErrorString(Format(limitMessage, int(GradientNEW::kMaxNumKeys), int(length)).c_str());
        return false;
    }
    count = unsigned(length);
    if (count != 0)
        std::memcpy(keys, scripting_array_element_ptr(array, 0, int(sizeof(Key))), count * sizeof(Key));
    return true;
}

bool ConvertColorKeys(MonoArray* array, GradientNEW::ColorKey (&keys)[GradientNEW::kMaxNumKeys], unsigned& count)
{
    return ConvertKeys(array, keys, count, "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)");
}

bool ConvertAlphaKeys(MonoArray* array, GradientNEW::AlphaKey (&keys)[GradientNEW::kMaxNumKeys], unsigned& count)
{
    return ConvertKeys(array, keys, count, "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)");
}

void Gradient_Set_Custom_PropColorKeys(GradientArg self, MonoArray* keys)
{
    GradientNEW::ColorKey colorKeys[GradientNEW::kMaxNumKeys];
    unsigned count = 0;
    if (ConvertColorKeys(keys, colorKeys, count))
        self.GetRef().SetColorKeys(colorKeys, count);
}

void Gradient_Set_Custom_PropAlphaKeys(GradientArg self, MonoArray* keys)
{
    GradientNEW::AlphaKey alphaKeys[GradientNEW::kMaxNumKeys];
    unsigned count = 0;
    if (ConvertAlphaKeys(keys, alphaKeys, count))
        self.GetRef().SetAlphaKeys(alphaKeys, count);
}

void Gradient_CUSTOM_SetKeys(GradientArg self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    GradientNEW::ColorKey colors[GradientNEW::kMaxNumKeys];
    GradientNEW::AlphaKey alphas[GradientNEW::kMaxNumKeys];
    unsigned colorCount = 0, alphaCount = 0;
    if (!ConvertColorKeys(colorKeys, colors, colorCount) || !ConvertAlphaKeys(alphaKeys, alphas, alphaCount))
        return;
    self.GetRef().SetKeys(colors, colorCount, alphas, alphaCount);
}
} // namespace

void ExportGradientBindings()
{
    RegisterInternalCall("TovixEngine.Gradient::Init", Gradient_CUSTOM_Init);
    RegisterInternalCall("TovixEngine.Gradient::Cleanup", Gradient_CUSTOM_Cleanup);
    RegisterInternalCall("TovixEngine.Gradient::Evaluate", Gradient_CUSTOM_Evaluate);
    RegisterInternalCall("TovixEngine.Gradient::get_colorKeys", Gradient_Get_Custom_PropColorKeys);
    RegisterInternalCall("TovixEngine.Gradient::set_colorKeys", Gradient_Set_Custom_PropColorKeys);
    RegisterInternalCall("TovixEngine.Gradient::get_alphaKeys", Gradient_Get_Custom_PropAlphaKeys);
    RegisterInternalCall("TovixEngine.Gradient::set_alphaKeys", Gradient_Set_Custom_PropAlphaKeys);
    RegisterInternalCall("TovixEngine.Gradient::SetKeys", Gradient_CUSTOM_SetKeys);
}
