// Internal calls of TovixEngine.RenderTexture: creation, the temporary pool,
// the description set before the surfaces exist, the surfaces themselves, the
// active target and render textures as a whole.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/TextureBindingsSupport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Strings/ScriptingStringToProperty.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "External/tessaline/Library/FastPropertyName.h"

namespace
{
// Lets scripts describe, create, use and release render textures. Calls on one texture mostly
// resolve the wrapper with GetRefOrRaise and forward to a single method; those that accept a
// missing texture use GetPtr instead and pass the pointer on or test it. Depth is given in bits by
// scripts and held as a format, with two helpers translating between them. The cubemap and volume
// flags are two views of one dimension value. The active target and the enabled switch belong to
// the RenderTexture class as a whole, so their calls take no self.
typedef ReadOnlyScriptingObjectOfType<RenderTexture> RenderTextureArg;

// Scripts give depth in bits.
DepthBufferFormat DepthFormatFromBits(int bits)
{
    // Zero and negative bit counts both mean no depth buffer.
    if (bits <= 0)
        return kDepthFormatNone;
    // Rounds up to the next format and stops at the largest: 1 to 16 give the 16-bit format, and
    // 17 or more give the 24-bit one, so 32 also ends up as 24.
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

// Turns a format back into bits for scripts. This does not restore the number first asked for: 8
// bits become the 16-bit format and read back as 16.
int DepthBitsOfFormat(DepthBufferFormat format)
{
    // Indexed by the format's value, so the entries must stay in the order of the enum. If the
    // enum grows, the entries not filled in here are 0.
    static const int kBits[kDepthFormatCount] = {0, 16, 24};
    // The range test guards the table lookup; a value outside the enum reads as 0 bits.
    return format >= 0 && format < kDepthFormatCount ? kBits[format] : 0;
}

// A power of two has a single bit set, and subtracting one clears it and sets the bits below, so
// the two share none: 64 & 63 is 0, while 96 & 95 is 64. Zero passes as well.
bool IsPowerOfTwoOrZero(int size)
{
    return (size & (size - 1)) == 0;
}

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectOfType<RenderTexture> mono)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateRenderTexture");
    // Only the object is made here. No size, format or surface is given, since scripts set those
    // through the calls below.
    RenderTexture* rt = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    // Set before Reset and AwakeFromLoad, so both run on a texture that has already been told
    // where it came from.
    rt->SetCreatedFromScript(true);
    rt->Reset();
    // From here on the script's object stands for this texture. It is connected before
    // AwakeFromLoad, in the same order as for a cubemap.
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), rt);
    rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBits, int format, int readWrite, int antiAliasing)
{
    TOVIX_BINDING_MAIN_THREAD("GetTemporary");
    // The plain int is cast to an enum further down, so it is held to the enum's values first. The
    // range includes both ends, hence the count minus one.
    RequireInRange("RenderTexture.GetTemporary format", format, 0, kRTFormatCount - 1);
    // Default and sRGB are the two ends of the accepted range, so this test depends on the order
    // of the enum.
    RequireInRange("RenderTexture.GetTemporary readWrite", readWrite, kRTReadWriteDefault, kRTReadWriteSRGB);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // Without a pool the script gets null and no exception.
    if (pool == nullptr)
        return nullptr;
    // The pool gets a depth format, not bits: a request for 20 bits asks it for the 24-bit format.
    // The flag marks the buffer as asked for by a script.
    RenderTexture* rt = pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBits), RenderTextureFormat(format),
                                            kRBCreatedFromScript, RenderTextureReadWrite(readWrite), antiAliasing);
    return Scripting::ScriptingWrapperFor(rt);
}

void RenderTexture_CUSTOM_ReleaseTemporary(RenderTextureArg temp)
{
    TOVIX_BINDING_MAIN_THREAD("ReleaseTemporary");
    // Does nothing when there is no pool. The texture is taken with GetPtr, so this call raises
    // nothing of its own for a missing one and leaves the pointer to the pool.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(temp.GetPtr());
}

int RenderTexture_CUSTOM_Internal_GetWidth(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetWidth");
    return GetRefOrRaise(self).GetWidth();
}

void RenderTexture_CUSTOM_Internal_SetWidth(RenderTextureArg self, int width)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetWidth");
    GetRefOrRaise(self).SetWidth(width);
}

int RenderTexture_CUSTOM_Internal_GetHeight(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetHeight");
    return GetRefOrRaise(self).GetHeight();
}

void RenderTexture_CUSTOM_Internal_SetHeight(RenderTextureArg self, int height)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetHeight");
    GetRefOrRaise(self).SetHeight(height);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(RenderTextureArg self, ScriptingBool sRGB)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetSRGBReadWrite");
    // This is how scripts change the sRGB setting; the property itself has only a getter in the
    // table, get_sRGB.
    GetRefOrRaise(self).SetSRGBReadWrite(sRGB != 0);
}

int RenderTexture_Get_Custom_PropDepth(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_depth");
    // Reports the format's bits and not the number a script passed in, so the result is 0, 16 or
    // 24.
    return DepthBitsOfFormat(GetRefOrRaise(self).GetDepthFormat());
}

void RenderTexture_Set_Custom_PropDepth(RenderTextureArg self, int bits)
{
    TOVIX_BINDING_MAIN_THREAD("set_depth");
    // Goes through the same rounding as GetTemporary, so equal bit counts choose equal formats on
    // both paths.
    GetRefOrRaise(self).SetDepthFormat(DepthFormatFromBits(bits));
}

ScriptingBool RenderTexture_Get_Custom_PropIsPowerOfTwo(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isPowerOfTwo");
    const RenderTexture& rt = GetRefOrRaise(self);
    // Both sides must pass: 512 by 256 is true, 512 by 300 is false. A side of 0 counts as
    // passing.
    return IsPowerOfTwoOrZero(rt.GetWidth()) && IsPowerOfTwoOrZero(rt.GetHeight());
}

// The size decides: the value is ignored and the texture not even looked up.
void RenderTexture_Set_Custom_PropIsPowerOfTwo(RenderTextureArg, ScriptingBool)
{
    TOVIX_BINDING_MAIN_THREAD("set_isPowerOfTwo");
}

ScriptingBool RenderTexture_Get_Custom_PropSRGB(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sRGB");
    // Reads the same setting that Internal_SetSRGBReadWrite writes.
    return GetRefOrRaise(self).GetSRGBReadWrite();
}

int RenderTexture_Get_Custom_PropFormat(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_format");
    return GetRefOrRaise(self).GetColorFormat();
}

void RenderTexture_Set_Custom_PropFormat(RenderTextureArg self, int format)
{
    TOVIX_BINDING_MAIN_THREAD("set_format");
    GetRefOrRaise(self).SetColorFormat(RenderTextureFormat(format));
}

ScriptingBool RenderTexture_Get_Custom_PropUseMipMap(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useMipMap");
    return GetRefOrRaise(self).GetMipMap();
}

void RenderTexture_Set_Custom_PropUseMipMap(RenderTextureArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_useMipMap");
    // Whether the texture has mip levels is kept apart from whether they are generated, which
    // generateMips sets; changing one here does not write the other.
    GetRefOrRaise(self).SetMipMap(value != 0);
}

ScriptingBool RenderTexture_Get_Custom_PropGenerateMips(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_generateMips");
    return GetRefOrRaise(self).GetGenerateMips();
}

void RenderTexture_Set_Custom_PropGenerateMips(RenderTextureArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_generateMips");
    GetRefOrRaise(self).SetGenerateMips(value != 0);
}

ScriptingBool RenderTexture_Get_Custom_PropIsCubemap(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isCubemap");
    // Derived from the dimension and not stored as a flag, so it can never be true together with
    // isVolume.
    return GetRefOrRaise(self).GetDimension() == kTexDimCUBE;
}

void RenderTexture_Set_Custom_PropIsCubemap(RenderTextureArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isCubemap");
    // Overwrites the dimension whatever it was. Setting false gives a 2D texture even if it was a
    // volume, so a script that sets both flags gets the result of the last assignment.
    GetRefOrRaise(self).SetDimension(value ? kTexDimCUBE : kTexDim2D);
}

ScriptingBool RenderTexture_Get_Custom_PropIsVolume(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isVolume");
    return GetRefOrRaise(self).GetDimension() == kTexDim3D;
}

void RenderTexture_Set_Custom_PropIsVolume(RenderTextureArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isVolume");
    // Shares its value with isCubemap: true after isCubemap was set turns the cubemap into a
    // volume, and false always leaves a 2D texture.
    GetRefOrRaise(self).SetDimension(value ? kTexDim3D : kTexDim2D);
}

int RenderTexture_Get_Custom_PropVolumeDepth(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_volumeDepth");
    // The number of slices of a volume, unrelated to the depth property, which is about the depth
    // buffer's bits.
    return GetRefOrRaise(self).GetVolumeDepth();
}

void RenderTexture_Set_Custom_PropVolumeDepth(RenderTextureArg self, int depth)
{
    TOVIX_BINDING_MAIN_THREAD("set_volumeDepth");
    GetRefOrRaise(self).SetVolumeDepth(depth);
}

int RenderTexture_Get_Custom_PropAntiAliasing(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_antiAliasing");
    return GetRefOrRaise(self).GetAntiAliasing();
}

void RenderTexture_Set_Custom_PropAntiAliasing(RenderTextureArg self, int samples)
{
    TOVIX_BINDING_MAIN_THREAD("set_antiAliasing");
    GetRefOrRaise(self).SetAntiAliasing(samples);
}

ScriptingBool RenderTexture_Get_Custom_PropEnableRandomWrite(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enableRandomWrite");
    return GetRefOrRaise(self).GetEnableRandomWrite();
}

void RenderTexture_Set_Custom_PropEnableRandomWrite(RenderTextureArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enableRandomWrite");
    GetRefOrRaise(self).SetEnableRandomWrite(value != 0);
}

ScriptingBool RenderTexture_CUSTOM_INTERNAL_CALL_Create(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Create");
    // The result tells whether the surfaces are there afterwards. A second call finds them, gives
    // true and never reaches Create; false means that Create was tried and failed.
    RenderTexture& rt = GetRefOrRaise(self);
    // Surfaces that exist are kept, with their contents.
    return rt.IsCreated() || rt.Create();
}

void RenderTexture_CUSTOM_INTERNAL_CALL_Release(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Release");
    // Calls the texture's own Release. The object is not destroyed here and its wrapper stays
    // connected, so the script's reference remains usable.
    GetRefOrRaise(self).Release();
}

ScriptingBool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_IsCreated");
    return GetRefOrRaise(self).IsCreated();
}

void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DiscardContents");
    // Takes no choice from the script. The two-flag call that follows lets the script pick color
    // and depth separately.
    GetRefOrRaise(self).DiscardContents();
}

void RenderTexture_CUSTOM_DiscardContents(RenderTextureArg self, ScriptingBool discardColor, ScriptingBool discardDepth)
{
    TOVIX_BINDING_MAIN_THREAD("DiscardContents");
    // The flags are independent, so one surface can be discarded while the other is left alone.
    GetRefOrRaise(self).DiscardContents(discardColor != 0, discardDepth != 0);
}

void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(RenderTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MarkRestoreExpected");
    GetRefOrRaise(self).MarkRestoreExpected();
}

// A missing texture gives the empty record; otherwise the surfaces are made
// first when neither exists.
void FillRenderBuffer(RenderTextureArg self, ScriptingRenderBuffer& buffer, bool color)
{
    // Both fields are cleared before the lookup, so the early return hands back an empty record
    // and not whatever the script's struct held before.
    buffer.m_RenderTextureInstanceID = 0;
    buffer.m_BufferPtr = nullptr;
    // GetPtr and not GetRefOrRaise, because a missing texture is an accepted case here.
    RenderTexture* rt = self.GetPtr();
    if (rt == nullptr)
        return;
    buffer.m_RenderTextureInstanceID = rt->GetInstanceID();
    // Only the requested surface is asked for. The record keeps a bare pointer and nothing here
    // holds on to the surface, so the pointer is good only as long as the surface is; the ID
    // beside it names the texture it came from.
    buffer.m_BufferPtr = color ? rt->GetColorSurfaceHandle().object : rt->GetDepthSurfaceHandle().object;
}

void RenderTexture_CUSTOM_GetColorBuffer(RenderTextureArg self, ScriptingRenderBuffer& buffer)
{
    TOVIX_BINDING_MAIN_THREAD("GetColorBuffer");
    // The last argument picks the surface: true for color here, false for depth in the next call.
    FillRenderBuffer(self, buffer, true);
}

void RenderTexture_CUSTOM_GetDepthBuffer(RenderTextureArg self, ScriptingRenderBuffer& buffer)
{
    TOVIX_BINDING_MAIN_THREAD("GetDepthBuffer");
    FillRenderBuffer(self, buffer, false);
}

void RenderTexture_CUSTOM_SetGlobalShaderProperty(RenderTextureArg self, ICallString propertyName)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalShaderProperty");
    RenderTexture& rt = GetRefOrRaise(self);
    Tessaline::FastPropertyName name;
    // The shader property is identified by an index, so the name is turned into one first. The
    // managed string is used directly, without the UTF-8 step that set_text takes.
    name.index = ScriptingStringToProperty(propertyName.GetScriptingString());
    rt.SetGlobalProperty(name);
}

MonoObject* RenderTexture_Get_Custom_PropActive()
{
    TOVIX_BINDING_MAIN_THREAD("get_active");
    // There is one active target for the class, so this asks RenderTexture itself and needs no
    // instance.
    return Scripting::ScriptingWrapperFor(RenderTexture::GetActive());
}

void RenderTexture_Set_Custom_PropActive(RenderTextureArg target)
{
    TOVIX_BINDING_MAIN_THREAD("set_active");
    // A null target is a valid assignment, so the pointer is passed on without a check that would
    // raise.
    RenderTexture* rt = target.GetPtr();
    // No particular cube face is named, so a cubemap is not bound to a chosen face through this
    // property.
    RenderTexture::SetActive(rt, 0, kCubeFaceUnknown, 0);
    // Follows the switch and uses the same pointer, so that sRGB writing is chosen for the new
    // target. Left out, the setting would stay as the previous target had it.
    RenderTexture::FindAndSetSRGBWrite(rt);
}

ScriptingBool RenderTexture_Get_Custom_PropEnabled()
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    // A switch for render textures as a whole and not for one of them; set_enabled below writes
    // the same state.
    return RenderTexture::IsEnabled();
}

void RenderTexture_Set_Custom_PropEnabled(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    RenderTexture::SetEnabled(value != 0);
}

void RenderTexture_CUSTOM_Internal_GetTexelOffset(RenderTextureArg tex, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTexelOffset");
    // The device is asked before the texture is resolved. Where it uses no half-texel offset the
    // answer is zero for every texture, so none is looked up.
    if (!GetGfxDevice().UsesHalfTexelOffset())
    {
        output = Vector2f(0.0f, 0.0f);
        return;
    }
    const RenderTexture& rt = GetRefOrRaise(tex);
    // Half a texel along each axis. With a texel size of 1/256 across and 1/128 down, the offset
    // is 1/512 and 1/256.
    output = Vector2f(rt.GetTexelSizeX() * 0.5f, rt.GetTexelSizeY() * 0.5f);
}

ScriptingBool RenderTexture_CUSTOM_SupportsStencil(RenderTextureArg rt)
{
    TOVIX_BINDING_MAIN_THREAD("SupportsStencil");
    // The pointer goes to the helper as it is, without raising here for a missing texture.
    return RenderTextureSupportsStencil(rt.GetPtr());
}

// Ties each script name to its function. The names are strings matched at run time, so a change to
// one has to be made on the script side as well. INTERNAL_CALL_DiscardContents and DiscardContents
// are separate entries, without and with the color and depth flags.
#define TOVIX_RENDERTEXTURE_ICALLS(X)                                                                                     \
    X("TovixEngine.RenderTexture::Internal_CreateRenderTexture", RenderTexture_CUSTOM_Internal_CreateRenderTexture)       \
    X("TovixEngine.RenderTexture::GetTemporary", RenderTexture_CUSTOM_GetTemporary)                                       \
    X("TovixEngine.RenderTexture::ReleaseTemporary", RenderTexture_CUSTOM_ReleaseTemporary)                               \
    X("TovixEngine.RenderTexture::Internal_GetWidth", RenderTexture_CUSTOM_Internal_GetWidth)                             \
    X("TovixEngine.RenderTexture::Internal_SetWidth", RenderTexture_CUSTOM_Internal_SetWidth)                             \
    X("TovixEngine.RenderTexture::Internal_GetHeight", RenderTexture_CUSTOM_Internal_GetHeight)                           \
    X("TovixEngine.RenderTexture::Internal_SetHeight", RenderTexture_CUSTOM_Internal_SetHeight)                           \
    X("TovixEngine.RenderTexture::Internal_SetSRGBReadWrite", RenderTexture_CUSTOM_Internal_SetSRGBReadWrite)             \
    X("TovixEngine.RenderTexture::get_depth", RenderTexture_Get_Custom_PropDepth)                                         \
    X("TovixEngine.RenderTexture::set_depth", RenderTexture_Set_Custom_PropDepth)                                         \
    X("TovixEngine.RenderTexture::get_isPowerOfTwo", RenderTexture_Get_Custom_PropIsPowerOfTwo)                           \
    X("TovixEngine.RenderTexture::set_isPowerOfTwo", RenderTexture_Set_Custom_PropIsPowerOfTwo)                           \
    X("TovixEngine.RenderTexture::get_sRGB", RenderTexture_Get_Custom_PropSRGB)                                           \
    X("TovixEngine.RenderTexture::get_format", RenderTexture_Get_Custom_PropFormat)                                       \
    X("TovixEngine.RenderTexture::set_format", RenderTexture_Set_Custom_PropFormat)                                       \
    X("TovixEngine.RenderTexture::get_useMipMap", RenderTexture_Get_Custom_PropUseMipMap)                                 \
    X("TovixEngine.RenderTexture::set_useMipMap", RenderTexture_Set_Custom_PropUseMipMap)                                 \
    X("TovixEngine.RenderTexture::get_generateMips", RenderTexture_Get_Custom_PropGenerateMips)                           \
    X("TovixEngine.RenderTexture::set_generateMips", RenderTexture_Set_Custom_PropGenerateMips)                           \
    X("TovixEngine.RenderTexture::get_isCubemap", RenderTexture_Get_Custom_PropIsCubemap)                                 \
    X("TovixEngine.RenderTexture::set_isCubemap", RenderTexture_Set_Custom_PropIsCubemap)                                 \
    X("TovixEngine.RenderTexture::get_isVolume", RenderTexture_Get_Custom_PropIsVolume)                                   \
    X("TovixEngine.RenderTexture::set_isVolume", RenderTexture_Set_Custom_PropIsVolume)                                   \
    X("TovixEngine.RenderTexture::get_volumeDepth", RenderTexture_Get_Custom_PropVolumeDepth)                             \
    X("TovixEngine.RenderTexture::set_volumeDepth", RenderTexture_Set_Custom_PropVolumeDepth)                             \
    X("TovixEngine.RenderTexture::get_antiAliasing", RenderTexture_Get_Custom_PropAntiAliasing)                           \
    X("TovixEngine.RenderTexture::set_antiAliasing", RenderTexture_Set_Custom_PropAntiAliasing)                           \
    X("TovixEngine.RenderTexture::get_enableRandomWrite", RenderTexture_Get_Custom_PropEnableRandomWrite)                 \
    X("TovixEngine.RenderTexture::set_enableRandomWrite", RenderTexture_Set_Custom_PropEnableRandomWrite)                 \
    X("TovixEngine.RenderTexture::INTERNAL_CALL_Create", RenderTexture_CUSTOM_INTERNAL_CALL_Create)                       \
    X("TovixEngine.RenderTexture::INTERNAL_CALL_Release", RenderTexture_CUSTOM_INTERNAL_CALL_Release)                     \
    X("TovixEngine.RenderTexture::INTERNAL_CALL_IsCreated", RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated)                 \
    X("TovixEngine.RenderTexture::INTERNAL_CALL_DiscardContents", RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents)     \
    X("TovixEngine.RenderTexture::DiscardContents", RenderTexture_CUSTOM_DiscardContents)                                 \
    X("TovixEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected", RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected) \
    X("TovixEngine.RenderTexture::GetColorBuffer", RenderTexture_CUSTOM_GetColorBuffer)                                   \
    X("TovixEngine.RenderTexture::GetDepthBuffer", RenderTexture_CUSTOM_GetDepthBuffer)                                   \
    X("TovixEngine.RenderTexture::SetGlobalShaderProperty", RenderTexture_CUSTOM_SetGlobalShaderProperty)                 \
    X("TovixEngine.RenderTexture::get_active", RenderTexture_Get_Custom_PropActive)                                       \
    X("TovixEngine.RenderTexture::set_active", RenderTexture_Set_Custom_PropActive)                                       \
    X("TovixEngine.RenderTexture::get_enabled", RenderTexture_Get_Custom_PropEnabled)                                     \
    X("TovixEngine.RenderTexture::set_enabled", RenderTexture_Set_Custom_PropEnabled)                                     \
    X("TovixEngine.RenderTexture::Internal_GetTexelOffset", RenderTexture_CUSTOM_Internal_GetTexelOffset)                 \
    X("TovixEngine.RenderTexture::SupportsStencil", RenderTexture_CUSTOM_SupportsStencil)

// Builds the table from the list above and must come after the functions in it. Its first argument
// is part of the name RegisterTextureBindings_RenderTextureTable.
TOVIX_ICALL_TABLES(TextureBindings_RenderTexture, TOVIX_RENDERTEXTURE_ICALLS)
} // namespace

// Visible outside this file so that ExportTextureBindings can call it, as the last of its groups.
void RegisterRenderTextureBindings()
{
    RegisterTextureBindings_RenderTextureTable();
}
