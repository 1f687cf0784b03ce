// Internal calls of TovixEngine.ProceduralMaterial and
// TovixEngine.ProceduralTexture: inputs by name, rebuilds, cache sizes,
// presets, the generated textures and their pixels.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <string>
#include <vector>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<ProceduralMaterial> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<ProceduralTexture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;

MonoClass* EngineClass(const char* name)
{
    return scripting_class_from_name(GetEngineImage(), "TovixEngine", name);
}

MonoArray* StringArray(const std::vector<std::string>& strings)
{
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*), strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, int(i), scripting_string_new(strings[i].c_str()));
    return array;
}

void SetField(MonoClass* klass, MonoObject* object, const char* name, void* value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(object, field, value);
}

// ---- Inputs

MonoArray* ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralPropertyDescriptions");
    ProceduralMaterial& material = GetRefOrRaise(self);
    MonoClass* klass = GetScriptingManager().GetCommonClasses().proceduralPropertyDescription;
    if (klass == nullptr)
        klass = EngineClass("ProceduralPropertyDescription");
    const std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    MonoArray* array = scripting_array_new(klass, sizeof(MonoObject*), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const SubstanceInput& input = inputs[i];
        MonoObject* item = scripting_object_new(klass);
        std::vector<std::string> options;
        for (const SubstanceEnumItem& entry : input.enumValues)
            options.push_back(entry.text);
        int type = input.type;
        unsigned char hasRange = (input.flags & kSubstanceInputHasRange) != 0 ? 1 : 0;
        float minimum = input.minimum, maximum = input.maximum, step = input.step;
        SetField(klass, item, "name", scripting_string_new(input.name.c_str()));
        SetField(klass, item, "label", scripting_string_new(input.label.c_str()));
        SetField(klass, item, "group", scripting_string_new(input.group.c_str()));
        SetField(klass, item, "type", &type);
        SetField(klass, item, "hasRange", &hasRange);
        SetField(klass, item, "minimum", &minimum);
        SetField(klass, item, "maximum", &maximum);
        SetField(klass, item, "step", &step);
        SetField(klass, item, "enumOptions", StringArray(options));
        SetField(klass, item, "componentLabels", StringArray(input.componentLabels));
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), item);
    }
    return array;
}

ScriptingBool ProceduralMaterial_CUSTOM_HasProceduralProperty(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("HasProceduralProperty");
    return GetRefOrRaise(self).HasSubstanceProperty(name.AsUTF8());
}

ScriptingBool ProceduralMaterial_CUSTOM_GetProceduralBoolean(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralBoolean");
    return GetRefOrRaise(self).GetSubstanceBoolean(name.AsUTF8());
}

void ProceduralMaterial_CUSTOM_SetProceduralBoolean(MaterialArg self, ICallString name, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("SetProceduralBoolean");
    GetRefOrRaise(self).SetSubstanceBoolean(name.AsUTF8(), value != 0);
}

float ProceduralMaterial_CUSTOM_GetProceduralFloat(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralFloat");
    return GetRefOrRaise(self).GetSubstanceFloat(name.AsUTF8());
}

void ProceduralMaterial_CUSTOM_SetProceduralFloat(MaterialArg self, ICallString name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetProceduralFloat");
    RequireFinite("ProceduralMaterial.SetProceduralFloat", value);
    GetRefOrRaise(self).SetSubstanceFloat(name.AsUTF8(), value);
}

void ProceduralMaterial_CUSTOM_GetProceduralVector(MaterialArg self, ICallString name, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralVector");
    value = GetRefOrRaise(self).GetSubstanceVector(name.AsUTF8());
}

void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(MaterialArg self, ICallString name, const Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetProceduralVector");
    RequireFinite("ProceduralMaterial.SetProceduralVector", value);
    GetRefOrRaise(self).SetSubstanceVector(name.AsUTF8(), value);
}

void ProceduralMaterial_CUSTOM_GetProceduralColor(MaterialArg self, ICallString name, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralColor");
    value = GetRefOrRaise(self).GetSubstanceColor(name.AsUTF8());
}

void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(MaterialArg self, ICallString name, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetProceduralColor");
    RequireFinite("ProceduralMaterial.SetProceduralColor", value);
    GetRefOrRaise(self).SetSubstanceColor(name.AsUTF8(), value);
}

int ProceduralMaterial_CUSTOM_GetProceduralEnum(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralEnum");
    return GetRefOrRaise(self).GetSubstanceEnum(name.AsUTF8());
}

void ProceduralMaterial_CUSTOM_SetProceduralEnum(MaterialArg self, ICallString name, int index)
{
    TOVIX_BINDING_MAIN_THREAD("SetProceduralEnum");
    GetRefOrRaise(self).SetSubstanceEnum(name.AsUTF8(), index);
}

MonoObject* ProceduralMaterial_CUSTOM_GetProceduralTexture(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralTexture");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetSubstanceTexture(name.AsUTF8()));
}

void ProceduralMaterial_CUSTOM_SetProceduralTexture(MaterialArg self, ICallString name, Texture2DArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetProceduralTexture");
    ProceduralMaterial& material = GetRefOrRaise(self);
    material.SetSubstanceTexture(name.AsUTF8(), texture.GetPtr());
}

ScriptingBool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("IsProceduralPropertyCached");
    return GetRefOrRaise(self).IsSubstancePropertyCached(name.AsUTF8());
}

void ProceduralMaterial_CUSTOM_CacheProceduralProperty(MaterialArg self, ICallString name, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("CacheProceduralProperty");
    GetRefOrRaise(self).CacheSubstanceProperty(name.AsUTF8(), value != 0);
}

void ProceduralMaterial_CUSTOM_ClearCache(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("ClearCache");
    GetRefOrRaise(self).ClearCache();
}

// ---- Generation and settings

int ProceduralMaterial_Get_Custom_PropCacheSize(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_cacheSize");
    return GetRefOrRaise(self).GetProceduralMemoryBudget();
}

void ProceduralMaterial_Set_Custom_PropCacheSize(MaterialArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cacheSize");
    GetRefOrRaise(self).SetProceduralMemoryBudget(value);
}

int ProceduralMaterial_Get_Custom_PropAnimationUpdateRate(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_animationUpdateRate");
    return GetRefOrRaise(self).GetAnimationUpdateRate();
}

void ProceduralMaterial_Set_Custom_PropAnimationUpdateRate(MaterialArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_animationUpdateRate");
    GetRefOrRaise(self).SetAnimationUpdateRate(value);
}

void ProceduralMaterial_CUSTOM_RebuildTextures(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RebuildTextures");
    GetRefOrRaise(self).RebuildTextures();
}

void ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RebuildTexturesImmediately");
    GetRefOrRaise(self).RebuildTexturesImmediately();
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsProcessing(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isProcessing");
    return GetRefOrRaise(self).IsProcessing();
}

void ProceduralMaterial_CUSTOM_StopRebuilds()
{
    TOVIX_BINDING_MAIN_THREAD("StopRebuilds");
    ProceduralMaterial::StopProcessing(false);
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isCachedDataAvailable");
    return GetRefOrRaise(self).IsCachedDataAvailable();
}

// Bit 0x4 makes any behaviour load-time generated, as the scripting side
// has always read it.
ScriptingBool ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isLoadTimeGenerated");
    const ProceduralMaterial& material = GetRefOrRaise(self);
    if (material.IsFlag(0x4))
        return true;
    const int behavior = material.GetLoadingBehavior();
    return behavior != kProceduralDoNothing && behavior != kProceduralDoNothingAndCache;
}

void ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated(MaterialArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isLoadTimeGenerated");
    GetRefOrRaise(self).SetLoadingBehavior(value != 0 ? kProceduralGenerate : kProceduralDoNothing);
}

int ProceduralMaterial_Get_Custom_PropLoadingBehavior(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_loadingBehavior");
    return GetRefOrRaise(self).GetLoadingBehavior();
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsSupported()
{
    TOVIX_BINDING_MAIN_THREAD("get_isSupported");
    return ProceduralMaterial::IsSubstanceSupported();
}

int ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage()
{
    TOVIX_BINDING_MAIN_THREAD("get_substanceProcessorUsage");
    return ProceduralMaterial::GetProceduralProcessorUsage();
}

void ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_substanceProcessorUsage");
    ProceduralMaterial::SetProceduralProcessorUsage(value);
}

MonoString* ProceduralMaterial_Get_Custom_PropPreset(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_preset");
    return scripting_string_new(GetRefOrRaise(self).GetPreset().c_str());
}

void ProceduralMaterial_Set_Custom_PropPreset(MaterialArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_preset");
    GetRefOrRaise(self).SetPreset(value.AsUTF8());
}

MonoArray* ProceduralMaterial_CUSTOM_GetGeneratedTextures(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetGeneratedTextures");
    std::vector<ProceduralTexture*> textures;
    GetRefOrRaise(self).GetGeneratedTextures(textures);
    MonoArray* array = scripting_array_new(EngineClass("Texture"), sizeof(MonoObject*), textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), Scripting::ScriptingWrapperFor(textures[i]));
    return array;
}

MonoObject* ProceduralMaterial_CUSTOM_GetGeneratedTexture(MaterialArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetGeneratedTexture");
    ProceduralMaterial& material = GetRefOrRaise(self);
    return Scripting::ScriptingWrapperFor(material.GetGeneratedTexture(name.AsUTF8()));
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsReadable(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isReadable");
    return GetRefOrRaise(self).IsFlag(kProceduralReadable);
}

void ProceduralMaterial_Set_Custom_PropIsReadable(MaterialArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isReadable");
    GetRefOrRaise(self).EnableFlag(kProceduralReadable, value != 0);
}

// ---- Textures

int ProceduralTexture_CUSTOM_GetProceduralOutputType(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralOutputType");
    return GetRefOrRaise(self).GetType();
}

MonoObject* ProceduralTexture_CUSTOM_GetProceduralMaterial(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetProceduralMaterial");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetOwner());
}

ScriptingBool ProceduralTexture_Get_Custom_PropHasAlpha(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_hasAlpha");
    return GetRefOrRaise(self).GetSubstanceFormat() < 2;
}

ScriptingBool ProceduralTexture_CUSTOM_HasBeenGenerated(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("HasBeenGenerated");
    return GetRefOrRaise(self).GetUploadState() == ProceduralTexture::kUploadGenerated;
}

int ProceduralTexture_Get_Custom_PropFormat(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_format");
    const ProceduralTexture& texture = GetRefOrRaise(self);
    const ProceduralMaterial* owner = texture.GetOwner();
    const int behavior = owner != nullptr ? owner->GetLoadingBehavior() : kProceduralGenerate;
    if (behavior == kProceduralBakeAndKeep || behavior == kProceduralBakeAndDiscard)
        return texture.GetUploadedFormat();
    return texture.GetRuntimeFormat();
}

MonoArray* ProceduralTexture_CUSTOM_GetPixels32(TextureArg self, int x, int y, int width, int height)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels32");
    // Made first, at least one element: what the texture cannot give stays zero.
    const uintptr_t count = uintptr_t(width > 0 ? width : 1) * uintptr_t(height > 0 ? height : 1);
    MonoArray* colors = scripting_array_new(GetScriptingManager().GetCommonClasses().color32, sizeof(ColorRGBA32), count);
    ProceduralTexture& texture = GetRefOrRaise(self);
    texture.GetPixels32(x, y, width, height, static_cast<ColorRGBA32*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBA32))));
    return colors;
}

#define TOVIX_SUBSTANCE_ICALLS(X)                                                                                                  \
    X("TovixEngine.ProceduralMaterial::GetProceduralPropertyDescriptions", ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions) \
    X("TovixEngine.ProceduralMaterial::HasProceduralProperty", ProceduralMaterial_CUSTOM_HasProceduralProperty)                  \
    X("TovixEngine.ProceduralMaterial::GetProceduralBoolean", ProceduralMaterial_CUSTOM_GetProceduralBoolean)                    \
    X("TovixEngine.ProceduralMaterial::SetProceduralBoolean", ProceduralMaterial_CUSTOM_SetProceduralBoolean)                    \
    X("TovixEngine.ProceduralMaterial::GetProceduralFloat", ProceduralMaterial_CUSTOM_GetProceduralFloat)                        \
    X("TovixEngine.ProceduralMaterial::SetProceduralFloat", ProceduralMaterial_CUSTOM_SetProceduralFloat)                        \
    X("TovixEngine.ProceduralMaterial::GetProceduralVector", ProceduralMaterial_CUSTOM_GetProceduralVector)                      \
    X("TovixEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector", ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector) \
    X("TovixEngine.ProceduralMaterial::GetProceduralColor", ProceduralMaterial_CUSTOM_GetProceduralColor)                        \
    X("TovixEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor", ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor) \
    X("TovixEngine.ProceduralMaterial::GetProceduralEnum", ProceduralMaterial_CUSTOM_GetProceduralEnum)                          \
    X("TovixEngine.ProceduralMaterial::SetProceduralEnum", ProceduralMaterial_CUSTOM_SetProceduralEnum)                          \
    X("TovixEngine.ProceduralMaterial::GetProceduralTexture", ProceduralMaterial_CUSTOM_GetProceduralTexture)                    \
    X("TovixEngine.ProceduralMaterial::SetProceduralTexture", ProceduralMaterial_CUSTOM_SetProceduralTexture)                    \
    X("TovixEngine.ProceduralMaterial::IsProceduralPropertyCached", ProceduralMaterial_CUSTOM_IsProceduralPropertyCached)        \
    X("TovixEngine.ProceduralMaterial::CacheProceduralProperty", ProceduralMaterial_CUSTOM_CacheProceduralProperty)              \
    X("TovixEngine.ProceduralMaterial::ClearCache", ProceduralMaterial_CUSTOM_ClearCache)                                        \
    X("TovixEngine.ProceduralMaterial::get_cacheSize", ProceduralMaterial_Get_Custom_PropCacheSize)                              \
    X("TovixEngine.ProceduralMaterial::set_cacheSize", ProceduralMaterial_Set_Custom_PropCacheSize)                              \
    X("TovixEngine.ProceduralMaterial::get_animationUpdateRate", ProceduralMaterial_Get_Custom_PropAnimationUpdateRate)          \
    X("TovixEngine.ProceduralMaterial::set_animationUpdateRate", ProceduralMaterial_Set_Custom_PropAnimationUpdateRate)          \
    X("TovixEngine.ProceduralMaterial::RebuildTextures", ProceduralMaterial_CUSTOM_RebuildTextures)                              \
    X("TovixEngine.ProceduralMaterial::RebuildTexturesImmediately", ProceduralMaterial_CUSTOM_RebuildTexturesImmediately)        \
    X("TovixEngine.ProceduralMaterial::get_isProcessing", ProceduralMaterial_Get_Custom_PropIsProcessing)                        \
    X("TovixEngine.ProceduralMaterial::StopRebuilds", ProceduralMaterial_CUSTOM_StopRebuilds)                                    \
    X("TovixEngine.ProceduralMaterial::get_isCachedDataAvailable", ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable)      \
    X("TovixEngine.ProceduralMaterial::get_isLoadTimeGenerated", ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated)          \
    X("TovixEngine.ProceduralMaterial::set_isLoadTimeGenerated", ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated)          \
    X("TovixEngine.ProceduralMaterial::get_loadingBehavior", ProceduralMaterial_Get_Custom_PropLoadingBehavior)                  \
    X("TovixEngine.ProceduralMaterial::get_isSupported", ProceduralMaterial_Get_Custom_PropIsSupported)                          \
    X("TovixEngine.ProceduralMaterial::get_substanceProcessorUsage", ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage)  \
    X("TovixEngine.ProceduralMaterial::set_substanceProcessorUsage", ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage)  \
    X("TovixEngine.ProceduralMaterial::get_preset", ProceduralMaterial_Get_Custom_PropPreset)                                    \
    X("TovixEngine.ProceduralMaterial::set_preset", ProceduralMaterial_Set_Custom_PropPreset)                                    \
    X("TovixEngine.ProceduralMaterial::GetGeneratedTextures", ProceduralMaterial_CUSTOM_GetGeneratedTextures)                    \
    X("TovixEngine.ProceduralMaterial::GetGeneratedTexture", ProceduralMaterial_CUSTOM_GetGeneratedTexture)                      \
    X("TovixEngine.ProceduralMaterial::get_isReadable", ProceduralMaterial_Get_Custom_PropIsReadable)                            \
    X("TovixEngine.ProceduralMaterial::set_isReadable", ProceduralMaterial_Set_Custom_PropIsReadable)                            \
    X("TovixEngine.ProceduralTexture::GetProceduralOutputType", ProceduralTexture_CUSTOM_GetProceduralOutputType)                \
    X("TovixEngine.ProceduralTexture::GetProceduralMaterial", ProceduralTexture_CUSTOM_GetProceduralMaterial)                    \
    X("TovixEngine.ProceduralTexture::get_hasAlpha", ProceduralTexture_Get_Custom_PropHasAlpha)                                  \
    X("TovixEngine.ProceduralTexture::HasBeenGenerated", ProceduralTexture_CUSTOM_HasBeenGenerated)                              \
    X("TovixEngine.ProceduralTexture::get_format", ProceduralTexture_Get_Custom_PropFormat)                                      \
    X("TovixEngine.ProceduralTexture::GetPixels32", ProceduralTexture_CUSTOM_GetPixels32)

TOVIX_ICALL_TABLES(SubstanceUtility, TOVIX_SUBSTANCE_ICALLS)
} // namespace

void ExportSubstanceUtility()
{
    RegisterSubstanceUtilityTable();
}
