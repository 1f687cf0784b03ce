// Internal calls of TovixEngine.Shader and TovixEngine.Material: finding
// shaders, global and per-material keywords, global shader properties,
// material properties, materials made from text, a shader or a material,
// blending two materials, and the one material pass a script sets up for its
// own immediate drawing (which the drawing calls then read).
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/Camera/RenderQueueUtility.h"
#include "Runtime/Camera/ShaderWarmup.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/PropertyIDArgument.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/ScriptingCurrentPass.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/Strings/ScriptingStringToProperty.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>
#include <vector>

namespace
{
// Carries script calls on shaders and materials to the native objects: an entry point checks the
// main thread, turns wrappers, names and ids into native values, and forwards them. A required
// object is resolved with GetRefOrRaise, which raises to the script if it is missing, while an
// optional one, such as a texture, is passed on as a pointer that may be null. Global values go
// into the shared sheet g_GlobalProperties and are dropped while it does not exist. New materials
// are created natively first and then connected to the managed object that waits for them.
typedef ReadOnlyScriptingObjectOfType<Shader> ShaderArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;
typedef ScriptingObjectOfType<Tovix::Material> NewMaterialArg;
typedef ScriptingObjectWithIntPtrField<ComputeBuffer> ComputeBufferArg;

// Render queue of a shader without a parsed form: the geometry queue.
const int kGeometryQueue = 2000;

// Stores the id as the index without any lookup or check, so it must already be a valid property
// id; calls that take an id from a script go through RequirePropertyID instead.
Tessaline::FastPropertyName PropertyOfID(int id)
{
    Tessaline::FastPropertyName name;
    name.index = id;
    return name;
}

// For the calls that take a property by name. It uses the same conversion as Shader.PropertyToID,
// so a name and its cached id lead to the same property.
Tessaline::FastPropertyName PropertyOfString(ICallString name)
{
    return PropertyOfID(ScriptingStringToProperty(name.GetScriptingString()));
}

// A wrapper without a native buffer becomes handle 0, so a script may pass null to SetBuffer or
// SetGlobalBuffer and the call still goes through.
ComputeBufferID BufferIDOf(ComputeBufferArg buffer)
{
    const ComputeBuffer* native = buffer.GetPtr();
    return native != nullptr ? native->GetBufferHandle() : 0;
}

// The keyword index of the name, registered on first use; false (warned)
// when the registry is full, so that no bit changes.
bool KeywordOf(ICallString name, ShaderKeyword& keyword)
{
    const std::string text = name.AsUTF8();
    // The output is written even when the call fails, so a caller must test the result before
    // using the keyword.
    keyword = keywords::Create(text);
    // Valid indices run from 0 to kMaxShaderKeywords - 1; an index equal to the maximum is already
    // refused.
    if (keyword >= kMaxShaderKeywords)
    {
        WarningString(Format("Maximum number (%d) of shader keywords exceeded, keyword %s will be ignored.", int(kMaxShaderKeywords),
                             text.c_str())
                          .c_str());
        return false;
    }
    return true;
}

// ---- Shader

MonoObject* Shader_CUSTOM_Find(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Find");
    // Without a mapper there is nothing to search, and the script gets null as the answer.
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return Scripting::ScriptingWrapperFor(mapper->FindShader(name.AsUTF8()));
}

// Looks the name up among the built-in resources, limited to the Shader class, and does not
// consult the mapper that Find uses.
MonoObject* Shader_CUSTOM_FindBuiltin(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("FindBuiltin");
    return Scripting::ScriptingWrapperFor(GetBuiltinResourceManager().GetResource(ClassID(Shader), name.AsUTF8()));
}

// Has no default for a missing shader: GetRefOrRaise ends the call with a managed exception.
ScriptingBool Shader_Get_Custom_PropIsSupported(ShaderArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isSupported");
    return GetRefOrRaise(self).IsSupported();
}

// Turns the keyword on in the shared global set. Material.EnableKeyword works on one material and
// does not touch this set.
void Shader_CUSTOM_EnableKeyword(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("EnableKeyword");
    ShaderKeyword keyword;
    if (KeywordOf(name, keyword))
        g_ShaderKeywords.Enable(keyword);
}

// Uses the same lookup as enabling, so turning off a name that was never used still registers it
// and takes up an index.
void Shader_CUSTOM_DisableKeyword(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("DisableKeyword");
    ShaderKeyword keyword;
    if (KeywordOf(name, keyword))
        g_ShaderKeywords.Disable(keyword);
}

int Shader_Get_Custom_PropMaximumLOD(ShaderArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_maximumLOD");
    return GetRefOrRaise(self).GetMaximumShaderLOD();
}

void Shader_Set_Custom_PropMaximumLOD(ShaderArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_maximumLOD");
    Shader& shader = GetRefOrRaise(self);
    // An unchanged value is not written again, so a script that assigns the same LOD every frame
    // causes no repeated work.
    if (shader.GetMaximumShaderLOD() != value)
        shader.SetMaximumShaderLOD(value);
}

int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    TOVIX_BINDING_MAIN_THREAD("get_globalMaximumLOD");
    return Shader::GetGlobalMaximumShaderLOD();
}

// Static, with no shader argument. Unlike the per-shader setter it hands the value on even when it
// is unchanged.
void Shader_Set_Custom_PropGlobalMaximumLOD(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_globalMaximumLOD");
    Shader::SetGLobalMaximumShaderLOD(value);
}

// The queue comes from the parsed shader. Without one the answer is 2000 and not an error.
int Shader_Get_Custom_PropRenderQueue(ShaderArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_renderQueue");
    const Tessaline::IntShader* parsed = GetRefOrRaise(self).GetTessalineShader();
    return parsed != nullptr ? parsed->GetDefaultRenderQueue() : kGeometryQueue;
}

void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(int name, const ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetGlobalColor");
    // The id and the colour are checked before the sheet is looked at, so a bad argument is
    // reported even while there is no global sheet.
    const auto property = RequirePropertyID("Shader.SetGlobalColor", name);
    // Stored as given, whatever the colour space; as Material.SetColor, a
    // channel that is not finite blends to NaN in every pixel drawn with it.
    RequireFinite("Shader.SetGlobalColor", color);
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetVector(property, color.r, color.g, color.b, color.a);
}

// The id check is part of the argument list, so it runs only while the global sheet exists;
// without a sheet the call does nothing at all.
void Shader_CUSTOM_SetGlobalFloat(int name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalFloat");
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetFloat(RequirePropertyID("Shader.SetGlobalFloat", name), value);
}

// The texture may be null: the pointer is stored as it is, with no raise for a missing texture.
void Shader_CUSTOM_SetGlobalTexture(int name, TextureArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalTexture");
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetTexture(RequirePropertyID("Shader.SetGlobalTexture", name), texture.GetPtr());
}

// Stored as one value property of 16 floats, one for each element of the 4x4 matrix, in the order
// the matrix keeps them in memory.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(int name, const Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetGlobalMatrix");
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetValueProp(RequirePropertyID("Shader.SetGlobalMatrix", name), 16, matrix.GetPtr());
}

// A name without a global texture entry has nothing to change: ignored.
void Shader_CUSTOM_SetGlobalTexGenMode(ICallString propertyName, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalTexGenMode");
    // The mode arrives as a plain int, and the cast below would accept any number. Accepted values
    // go from kTexGenDisabled up to kTexGenCount - 1.
    if (mode < kTexGenDisabled || mode >= kTexGenCount)
    {
        ErrorString(Format("SetGlobalTexGenMode: invalid mode %d", mode).c_str());
        return;
    }
    if (Tessaline::g_GlobalProperties == nullptr)
        return;
    if (Tessaline::TexEnv* texEnv = Tessaline::g_GlobalProperties->GetTexEnv(PropertyOfString(propertyName)))
        texEnv->SetTexGen(TexGenMode(mode));
}

void Shader_CUSTOM_SetGlobalTextureMatrixName(ICallString propertyName, ICallString matrixName)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalTextureMatrixName");
    // Null is tested first, so that the length is asked only of a real string. Both names are
    // checked before either is converted, so a bad matrix name leaves the texture entry as it was.
    if (propertyName.IsNull() || propertyName.Length() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (matrixName.IsNull() || matrixName.Length() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    if (Tessaline::g_GlobalProperties == nullptr)
        return;
    // Only the id of the matrix name is recorded in the texture entry; no matrix value is read or
    // copied here. A property without an entry is left alone.
    if (Tessaline::TexEnv* texEnv = Tessaline::g_GlobalProperties->GetTexEnv(PropertyOfString(propertyName)))
        texEnv->SetMatrixName(PropertyOfString(matrixName));
}

// The sheet gets the buffer's handle and not the object, with 0 standing for no buffer.
void Shader_CUSTOM_SetGlobalBuffer(ICallString propertyName, ComputeBufferArg buffer)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalBuffer");
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetComputeBuffer(PropertyOfString(propertyName), BufferIDOf(buffer));
}

// The id returned is what the calls with an int name expect, so a script can convert a name once
// and reuse the number instead of passing the string each time.
int Shader_CUSTOM_PropertyToID(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("PropertyToID");
    return ScriptingStringToProperty(name.GetScriptingString());
}

void Shader_CUSTOM_WarmupAllShaders()
{
    TOVIX_BINDING_MAIN_THREAD("WarmupAllShaders");
    WarmupAllShaders();
}

// ---- Material

MonoObject* Material_Get_Custom_PropShader(MaterialArg self)
{
    // Only the material has to exist; whatever shader it reports is turned into its managed
    // wrapper.
    TOVIX_BINDING_MAIN_THREAD("get_shader");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetShader());
}

// The material must exist, but the shader may be null: its pointer goes to SetShader without a
// raise.
void Material_Set_Custom_PropShader(MaterialArg self, ShaderArg shader)
{
    TOVIX_BINDING_MAIN_THREAD("set_shader");
    GetRefOrRaise(self).SetShader(shader.GetPtr());
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(MaterialArg self, int name, const ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetColor");
    auto& material = GetRefOrRaise(self);
    // Both checks come before the write, so a refused id or colour leaves the material unchanged.
    const auto property = RequirePropertyID("Material.SetColor", name);
    // A colour channel that is not finite blends to NaN in every pixel drawn with it.
    RequireFinite("Material.SetColor", color);
    material.SetColor(property, color);
}

// The colour is returned through the reference. If the material or the id is refused, the raise
// comes before the assignment and the caller's variable keeps its old content.
void Material_CUSTOM_GetColor(MaterialArg self, int name, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetColor");
    value = GetRefOrRaise(self).GetColor(RequirePropertyID("Material.GetColor", name));
}

// As with the global texture, null is a legal argument and is handed to the material as a null
// pointer.
void Material_CUSTOM_SetTexture(MaterialArg self, int name, TextureArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetTexture");
    GetRefOrRaise(self).SetTexture(RequirePropertyID("Material.SetTexture", name), texture.GetPtr());
}

MonoObject* Material_CUSTOM_GetTexture(MaterialArg self, int name)
{
    TOVIX_BINDING_MAIN_THREAD("GetTexture");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetTexture(RequirePropertyID("Material.GetTexture", name)));
}

// The texture is given by name, not by id, so RequirePropertyID plays no part here; the scale
// getter and both setters work in the same way.
void Material_CUSTOM_Internal_GetTextureOffset(MaterialArg self, ICallString name, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTextureOffset");
    output = GetRefOrRaise(self).GetTextureOffset(PropertyOfString(name));
}

void Material_CUSTOM_Internal_GetTextureScale(MaterialArg self, ICallString name, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTextureScale");
    output = GetRefOrRaise(self).GetTextureScale(PropertyOfString(name));
}

// The offset is checked before the material is resolved, so if both are bad the script hears about
// the offset first. An infinite or NaN component never reaches the material.
void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MaterialArg self, ICallString name, const Vector2f& offset)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetTextureOffset");
    RequireFinite("Material.SetTextureOffset", offset);
    GetRefOrRaise(self).SetTextureOffset(PropertyOfString(name), offset);
}

// Only non-finite components are refused here; zero and negative scales are passed on.
void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(MaterialArg self, ICallString name, const Vector2f& scale)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetTextureScale");
    RequireFinite("Material.SetTextureScale", scale);
    GetRefOrRaise(self).SetTextureScale(PropertyOfString(name), scale);
}

// The whole matrix is handed over in one call; its elements are not tested for being finite, as a
// texture offset's are.
void Material_CUSTOM_INTERNAL_CALL_SetMatrix(MaterialArg self, int name, const Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetMatrix");
    GetRefOrRaise(self).SetMatrix(RequirePropertyID("Material.SetMatrix", name), matrix);
}

void Material_CUSTOM_GetMatrix(MaterialArg self, int name, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetMatrix");
    value = GetRefOrRaise(self).GetMatrix(RequirePropertyID("Material.GetMatrix", name));
}

void Material_CUSTOM_SetFloat(MaterialArg self, int name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloat");
    GetRefOrRaise(self).SetFloat(RequirePropertyID("Material.SetFloat", name), value);
}

float Material_CUSTOM_GetFloat(MaterialArg self, int name)
{
    TOVIX_BINDING_MAIN_THREAD("GetFloat");
    return GetRefOrRaise(self).GetFloat(RequirePropertyID("Material.GetFloat", name));
}

// The material is given a number and not the ComputeBuffer itself, so this call creates no link
// that would keep the buffer alive.
void Material_CUSTOM_SetBuffer(MaterialArg self, ICallString name, ComputeBufferArg buffer)
{
    TOVIX_BINDING_MAIN_THREAD("SetBuffer");
    GetRefOrRaise(self).SetComputeBuffer(PropertyOfString(name), BufferIDOf(buffer));
}

// Asks about an id that is already valid: one that RequirePropertyID refuses is reported as a bad
// argument and does not come back as false.
ScriptingBool Material_CUSTOM_HasProperty(MaterialArg self, int name)
{
    TOVIX_BINDING_MAIN_THREAD("HasProperty");
    return GetRefOrRaise(self).HasProperty(RequirePropertyID("Material.HasProperty", name));
}

MonoString* Material_CUSTOM_GetTag(MaterialArg self, ICallString tag, ScriptingBool searchFallbacks, ICallString defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetTag");
    Tovix::Material& material = GetRefOrRaise(self);
    MonoString* result;
    {
        // The flag is inverted on the way: a script that passes true for searchFallbacks makes the
        // native argument false, and false makes it true.
        const std::string value = material.GetTag(tag.AsUTF8(), searchFallbacks == 0, defaultValue.AsUTF8());
        // The managed string is created while the native one still exists, since c_str() points
        // into it. The inner block then frees the native string before the function returns.
        result = scripting_string_new(value.c_str());
    }
    return result;
}

// The material's float and colour values between the start's and the end's.
void Material_CUSTOM_Lerp(MaterialArg self, MaterialArg start, MaterialArg end, float t)
{
    TOVIX_BINDING_MAIN_THREAD("Lerp");
    Tovix::Material& from = GetRefOrRaise(start);
    Tovix::Material& to = GetRefOrRaise(end);
    Tovix::Material& material = GetRefOrRaise(self);
    // Property sheets are built on demand. All three are made ready before any sheet pointer is
    // taken, because LerpProperties reads two of them and writes the third.
    for (Tovix::Material* each : {&from, &to, &material})
        if (!each->HasRuntimeProperties())
            each->BuildProperties();
    Tessaline::PropertySheet* sheet = material.GetRuntimePropertiesIfBuilt();
    const Tessaline::PropertySheet* fromSheet = from.GetRuntimePropertiesIfBuilt();
    const Tessaline::PropertySheet* toSheet = to.GetRuntimePropertiesIfBuilt();
    // A sheet can still be missing after the build; the material then keeps its values and nothing
    // is invalidated.
    if (sheet == nullptr || fromSheet == nullptr || toSheet == nullptr)
        return;
    // The factor is held within 0 to 1, so 1.5 gives the end's values and -0.2 the start's. With a
    // float of 2 in the start and 6 in the end, 0.25 gives 3.
    sheet->LerpProperties(*fromSheet, *toSheet, ClampOrLow(t, 0.0f, 1.0f)); // NaN: the start's values
    // The recorded passes hold the old values.
    material.InvalidateDisplayLists();
    // The blend writes straight into the sheet, past the material's own setters, so the hashes
    // have to be brought up to date here, after the values have changed.
    material.UpdateHashes();
}

int Material_Get_Custom_PropPassCount(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_passCount");
    return GetRefOrRaise(self).GetPassCount();
}

// The passes the call may apply: those of the active sub-shader that the
// count reports, and never beyond the first sub-shader's own passes, which
// are the ones applied.
int SettablePassCount(const Tovix::Material& material, int& reported)
{
    // Written before any return, because SetPass prints this number even when no pass can be
    // applied.
    reported = material.GetPassCount();
    const Shader* shader = material.GetShader();
    const Tessaline::IntShader* parsed = shader != nullptr ? shader->GetTessalineShader() : nullptr;
    // Returns 0 for a material with no shader, no parsed form or no sub-shader, so every index is
    // refused. It also keeps GetSubShader(0) from being called on an empty list.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return 0;
    const int firstSubShaderPasses = parsed->GetSubShader(0).GetTotalPassCount();
    // The smaller count wins: 5 reported passes with 3 in the first sub-shader allow indices 0 to
    // 2, and 2 reported with 4 allow only 0 and 1.
    return reported < firstSubShaderPasses ? reported : firstSubShaderPasses;
}

ScriptingBool Material_CUSTOM_SetPass(MaterialArg self, int pass)
{
    TOVIX_BINDING_MAIN_THREAD("SetPass");
    Tovix::Material& material = GetRefOrRaise(self);
    int reported = 0;
    const int settable = SettablePassCount(material, reported);
    // A negative index is refused before any pass table is read.
    if (pass < 0 || pass >= settable)
    {
        ErrorStringObject(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                                 material.GetName(), reported)
                              .c_str(),
                          material.GetInstanceID());
        // This return and the next one come before SetScriptingCurrentPass, so after a refused
        // call the pass recorded earlier is still the current one.
        return false;
    }
    // A valid index can still be turned down here. The script then gets false with no error
    // logged.
    if (!CheckShouldRenderPass(pass, material))
        return false;
    const int shaderID = material.GetShaderPPtr().GetInstanceID();
    const ChannelAssigns* channels = material.SetPass(pass, 0, true);
    // Recorded even when SetPass gave no channels, so that later drawing calls do not go on with
    // the channels of an earlier pass. The script sees that case as false.
    SetScriptingCurrentPass(shaderID, channels);
    return channels != nullptr;
}

// Reports the queue in effect, which is not always the custom value that the setter stores.
int Material_Get_Custom_PropRenderQueue(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_renderQueue");
    return GetRefOrRaise(self).GetActualRenderQueue();
}

void Material_Set_Custom_PropRenderQueue(MaterialArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_renderQueue");
    Tovix::Material& material = GetRefOrRaise(self);
    // Compared with the custom queue, not the one in effect. If the effective queue is 2000 while
    // the custom value is something else, assigning 2000 is still a change and is stored.
    if (material.GetCustomRenderQueue() != value)
        material.SetCustomRenderQueue(value);
}

// Last step of the three creation calls. It takes the managed object itself, as there is no native
// material behind it yet to resolve. If creation gave null, the object stays unconnected.
void ConnectNewMaterial(NewMaterialArg self, Tovix::Material* material)
{
    if (material != nullptr)
        Scripting::ConnectScriptingWrapperToObject(self.GetScriptingObject(), material);
}

// The text may not yield a material; the null result is passed on, and ConnectNewMaterial leaves
// the managed object as it is.
void Material_CUSTOM_Internal_CreateWithString(NewMaterialArg self, ICallString contents)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateWithString");
    Tovix::Material* material = Tovix::Material::CreateMaterial(contents.AsUTF8(), 0);
    ConnectNewMaterial(self, material);
}

void Material_CUSTOM_Internal_CreateWithShader(NewMaterialArg self, ShaderArg shader)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateWithShader");
    // Resolved before anything is created, so a missing shader raises without leaving behind a
    // native material that no managed object refers to.
    Shader& source = GetRefOrRaise(shader);
    ConnectNewMaterial(self, Tovix::Material::CreateMaterial(source, 0));
}

// Follows the same order as creation from a shader: the source is resolved first, and only then is
// the new material made from it and connected.
void Material_CUSTOM_Internal_CreateWithMaterial(NewMaterialArg self, MaterialArg source)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateWithMaterial");
    Tovix::Material& original = GetRefOrRaise(source);
    ConnectNewMaterial(self, Tovix::Material::CreateMaterial(original, 0));
}

void Material_CUSTOM_CopyPropertiesFromMaterial(MaterialArg self, MaterialArg other)
{
    TOVIX_BINDING_MAIN_THREAD("CopyPropertiesFromMaterial");
    // A missing source is only logged and the call returns, while a missing target raises. The
    // source is tested first, so when both are missing only the log entry appears.
    Tovix::Material* source = other.GetPtr();
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    GetRefOrRaise(self).CopyPropertiesFromMaterial(*source);
}

// The name goes to the material as text, without KeywordOf, so the warning about a full registry
// is not given by this function.
void Material_CUSTOM_EnableKeyword(MaterialArg self, ICallString keyword)
{
    TOVIX_BINDING_MAIN_THREAD("EnableKeyword");
    Tovix::Material& material = GetRefOrRaise(self);
    material.EnableKeyword(keyword.AsUTF8());
}

void Material_CUSTOM_DisableKeyword(MaterialArg self, ICallString keyword)
{
    TOVIX_BINDING_MAIN_THREAD("DisableKeyword");
    Tovix::Material& material = GetRefOrRaise(self);
    material.DisableKeyword(keyword.AsUTF8());
}

MonoArray* Material_Get_Custom_PropShaderKeywords(MaterialArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_shaderKeywords");
    const std::vector<std::string>& names = GetRefOrRaise(self).GetShaderKeywords();
    // The array has one slot for each name, in the material's order; a material without keywords
    // gives an empty array and not null.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*), names.size());
    // The elements are references to managed strings, so they are stored one by one through the
    // scripting helper and not copied as a block, as an array of plain structs can be.
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, int(i), scripting_string_new(names[i].c_str()));
    return array;
}

// Upper bound on the names accepted in one assignment. It also keeps each index small enough for
// the cast to int in the loop of the setter below.
const int64_t kMaxMaterialKeywordNames = 65536;

void Material_Set_Custom_PropShaderKeywords(MaterialArg self, MonoArray* names)
{
    TOVIX_BINDING_MAIN_THREAD("set_shaderKeywords");
    // Resolved before the list is built, so that the raise skips nothing.
    Tovix::Material& material = GetRefOrRaise(self);
    const uintptr_t count = scripting_array_length_safe(names);
    // A material uses a few dozen keywords; a list of millions would only
    // cost its copies in memory and time.
    RequireAtMost("Material.shaderKeywords", int64_t(count), kMaxMaterialKeywordNames);
    // Allocated only after the limit was checked, so the script's array length cannot ask for an
    // unbounded amount of memory. Every entry starts as an empty string.
    std::vector<std::string> keywords(count);
    // A null element is skipped and its slot stays empty, so positions are kept: "A", null, "B"
    // becomes "A", "", "B".
    for (uintptr_t i = 0; i < count; ++i)
        if (MonoString* name = Scripting::GetScriptingArrayStringElementNoRefImpl(names, int(i)))
            keywords[i] = scripting_cpp_string_for(name);
    // The full list is handed over in a single call once all names are converted, so the material
    // is not touched while the managed array is being read.
    material.SetShaderKeywords(keywords);
}

// Each string must match the managed declaration letter for letter, and each function its
// parameters, as the names are plain text to the compiler. The names with INTERNAL_CALL_ belong to
// functions that take a struct, such as a colour or a matrix, by const reference.
#define TOVIX_SHADER_ICALLS(X)                                                                                  \
    X("TovixEngine.Shader::Find", Shader_CUSTOM_Find)                                                           \
    X("TovixEngine.Shader::FindBuiltin", Shader_CUSTOM_FindBuiltin)                                             \
    X("TovixEngine.Shader::get_isSupported", Shader_Get_Custom_PropIsSupported)                                 \
    X("TovixEngine.Shader::EnableKeyword", Shader_CUSTOM_EnableKeyword)                                         \
    X("TovixEngine.Shader::DisableKeyword", Shader_CUSTOM_DisableKeyword)                                       \
    X("TovixEngine.Shader::get_maximumLOD", Shader_Get_Custom_PropMaximumLOD)                                   \
    X("TovixEngine.Shader::set_maximumLOD", Shader_Set_Custom_PropMaximumLOD)                                   \
    X("TovixEngine.Shader::get_globalMaximumLOD", Shader_Get_Custom_PropGlobalMaximumLOD)                       \
    X("TovixEngine.Shader::set_globalMaximumLOD", Shader_Set_Custom_PropGlobalMaximumLOD)                       \
    X("TovixEngine.Shader::get_renderQueue", Shader_Get_Custom_PropRenderQueue)                                 \
    X("TovixEngine.Shader::INTERNAL_CALL_SetGlobalColor", Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor)           \
    X("TovixEngine.Shader::SetGlobalFloat", Shader_CUSTOM_SetGlobalFloat)                                       \
    X("TovixEngine.Shader::SetGlobalTexture", Shader_CUSTOM_SetGlobalTexture)                                   \
    X("TovixEngine.Shader::INTERNAL_CALL_SetGlobalMatrix", Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix)         \
    X("TovixEngine.Shader::SetGlobalTexGenMode", Shader_CUSTOM_SetGlobalTexGenMode)                             \
    X("TovixEngine.Shader::SetGlobalTextureMatrixName", Shader_CUSTOM_SetGlobalTextureMatrixName)               \
    X("TovixEngine.Shader::SetGlobalBuffer", Shader_CUSTOM_SetGlobalBuffer)                                     \
    X("TovixEngine.Shader::PropertyToID", Shader_CUSTOM_PropertyToID)                                           \
    X("TovixEngine.Shader::WarmupAllShaders", Shader_CUSTOM_WarmupAllShaders)                                   \
    X("TovixEngine.Material::get_shader", Material_Get_Custom_PropShader)                                       \
    X("TovixEngine.Material::set_shader", Material_Set_Custom_PropShader)                                       \
    X("TovixEngine.Material::INTERNAL_CALL_SetColor", Material_CUSTOM_INTERNAL_CALL_SetColor)                   \
    X("TovixEngine.Material::GetColor", Material_CUSTOM_GetColor)                                               \
    X("TovixEngine.Material::SetTexture", Material_CUSTOM_SetTexture)                                           \
    X("TovixEngine.Material::GetTexture", Material_CUSTOM_GetTexture)                                           \
    X("TovixEngine.Material::Internal_GetTextureOffset", Material_CUSTOM_Internal_GetTextureOffset)             \
    X("TovixEngine.Material::Internal_GetTextureScale", Material_CUSTOM_Internal_GetTextureScale)               \
    X("TovixEngine.Material::INTERNAL_CALL_SetTextureOffset", Material_CUSTOM_INTERNAL_CALL_SetTextureOffset)   \
    X("TovixEngine.Material::INTERNAL_CALL_SetTextureScale", Material_CUSTOM_INTERNAL_CALL_SetTextureScale)     \
    X("TovixEngine.Material::INTERNAL_CALL_SetMatrix", Material_CUSTOM_INTERNAL_CALL_SetMatrix)                 \
    X("TovixEngine.Material::GetMatrix", Material_CUSTOM_GetMatrix)                                             \
    X("TovixEngine.Material::SetFloat", Material_CUSTOM_SetFloat)                                               \
    X("TovixEngine.Material::GetFloat", Material_CUSTOM_GetFloat)                                               \
    X("TovixEngine.Material::SetBuffer", Material_CUSTOM_SetBuffer)                                             \
    X("TovixEngine.Material::HasProperty", Material_CUSTOM_HasProperty)                                         \
    X("TovixEngine.Material::GetTag", Material_CUSTOM_GetTag)                                                   \
    X("TovixEngine.Material::Lerp", Material_CUSTOM_Lerp)                                                       \
    X("TovixEngine.Material::get_passCount", Material_Get_Custom_PropPassCount)                                 \
    X("TovixEngine.Material::SetPass", Material_CUSTOM_SetPass)                                                 \
    X("TovixEngine.Material::get_renderQueue", Material_Get_Custom_PropRenderQueue)                             \
    X("TovixEngine.Material::set_renderQueue", Material_Set_Custom_PropRenderQueue)                             \
    X("TovixEngine.Material::Internal_CreateWithString", Material_CUSTOM_Internal_CreateWithString)             \
    X("TovixEngine.Material::Internal_CreateWithShader", Material_CUSTOM_Internal_CreateWithShader)             \
    X("TovixEngine.Material::Internal_CreateWithMaterial", Material_CUSTOM_Internal_CreateWithMaterial)         \
    X("TovixEngine.Material::CopyPropertiesFromMaterial", Material_CUSTOM_CopyPropertiesFromMaterial)           \
    X("TovixEngine.Material::EnableKeyword", Material_CUSTOM_EnableKeyword)                                     \
    X("TovixEngine.Material::DisableKeyword", Material_CUSTOM_DisableKeyword)                                   \
    X("TovixEngine.Material::get_shaderKeywords", Material_Get_Custom_PropShaderKeywords)                       \
    X("TovixEngine.Material::set_shaderKeywords", Material_Set_Custom_PropShaderKeywords)

// Has to stay inside the unnamed namespace and below the functions, since the list refers to them
// by name and they are not visible outside this source file.
TOVIX_ICALL_TABLES(ShaderBindings, TOVIX_SHADER_ICALLS)
} // namespace

// The one function here with external linkage; it gives code elsewhere a way to register the
// table, whose contents stay private.
void ExportShaderBindings()
{
    RegisterShaderBindingsTable();
}
