// Internal calls of TovixEngine.Texture: the global quality limits, a
// texture's size, sampling settings, texel size and device handle.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/TextureBindingsSupport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
// Gives scripts the native texture state behind their Texture objects. A call names its managed
// member to the main-thread check first, then resolves self with GetRefOrRaise where it has one,
// and reads or writes the native object. The quality limits are static on the native class, so
// those calls take no texture and affect shared state. Sampling getters read fields of
// GetSettings, while the setters go through methods of the texture. The functions are private to
// this file and reach the scripting runtime through the name table at the end, which
// RegisterTextureClassBindings registers.
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;

int Texture_Get_Custom_PropMasterTextureLimit()
{
    TOVIX_BINDING_MAIN_THREAD("get_masterTextureLimit");
    return Tovix::Texture::GetMasterTextureLimit();
}

// The limit is handed on unchanged, so any clamping is up to SetMasterTextureLimit.
void Texture_Set_Custom_PropMasterTextureLimit(int limit)
{
    TOVIX_BINDING_MAIN_THREAD("set_masterTextureLimit");
    Tovix::Texture::SetMasterTextureLimit(limit, true);
}

// Reads the anisotropic limit as a plain int, the same value set_anisotropicFiltering writes
// through SetAnisoLimit.
int Texture_Get_Custom_PropAnisotropicFiltering()
{
    TOVIX_BINDING_MAIN_THREAD("get_anisotropicFiltering");
    return Tovix::Texture::GetAnisoLimit();
}

void Texture_Set_Custom_PropAnisotropicFiltering(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_anisotropicFiltering");
    Tovix::Texture::SetAnisoLimit(mode);
}

// Both bounds travel in one call, forced minimum first. They are two ints side by side, so swapped
// arguments would still compile.
void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMinimum, int globalMaximum)
{
    TOVIX_BINDING_MAIN_THREAD("SetGlobalAnisotropicFilteringLimits");
    Tovix::Texture::SetGlobalAnisoLimits(forcedMinimum, globalMaximum);
}

// Reports the data width, which is also what GetPixels32 in the Texture2D bindings shifts down to
// size a mip level.
int Texture_CUSTOM_Internal_GetWidth(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetWidth");
    return GetRefOrRaise(self).GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetHeight");
    return GetRefOrRaise(self).GetDataHeight();
}

int Texture_Get_Custom_PropFilterMode(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_filterMode");
    return GetRefOrRaise(self).GetSettings().m_FilterMode;
}

// The argument type is called read only, yet the native texture it resolves to can be changed, as
// this and the other setters do. The mode arrives as a raw int and is passed on without a range
// test.
void Texture_Set_Custom_PropFilterMode(TextureArg self, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_filterMode");
    GetRefOrRaise(self).SetFilterMode(mode);
}

int Texture_Get_Custom_PropAnisoLevel(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_anisoLevel");
    return GetRefOrRaise(self).GetSettings().m_Aniso;
}

void Texture_Set_Custom_PropAnisoLevel(TextureArg self, int level)
{
    TOVIX_BINDING_MAIN_THREAD("set_anisoLevel");
    GetRefOrRaise(self).SetAnisoLevel(level);
}

int Texture_Get_Custom_PropWrapMode(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_wrapMode");
    return GetRefOrRaise(self).GetSettings().m_WrapMode;
}

void Texture_Set_Custom_PropWrapMode(TextureArg self, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_wrapMode");
    GetRefOrRaise(self).SetWrapMode(mode);
}

float Texture_Get_Custom_PropMipMapBias(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mipMapBias");
    return GetRefOrRaise(self).GetSettings().m_MipBias;
}

// The bias is tested before self is resolved, so a NaN or an infinity is dealt with before any
// texture is touched.
void Texture_Set_Custom_PropMipMapBias(TextureArg self, float bias)
{
    TOVIX_BINDING_MAIN_THREAD("set_mipMapBias");
    RequireFinite("Texture.mipMapBias", bias);
    GetRefOrRaise(self).SetMipMapBias(bias);
}

// The result goes back through a reference to the caller's vector. Self is resolved before the
// first write, so when that raises, output keeps its old contents.
void Texture_CUSTOM_Internal_GetTexelSize(TextureArg self, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTexelSize");
    const Tovix::Texture& texture = GetRefOrRaise(self);
    output.x = texture.GetTexelSizeX();
    output.y = texture.GetTexelSizeY();
}

// The handle crosses to scripts as an intptr_t, which holds a full pointer on 32-bit and 64-bit
// platforms alike.
intptr_t Texture_CUSTOM_GetNativeTexturePtr(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetNativeTexturePtr");
    return GetRefOrRaise(self).GetNativeTexturePtr();
}

// The identifier is cast to int, the type this call returns to scripts, whereas
// GetNativeTexturePtr keeps pointer width.
int Texture_CUSTOM_GetNativeTextureID(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetNativeTextureID");
    return int(GetRefOrRaise(self).GetNativeTextureID());
}

// Each entry pairs the full managed name with the function that serves it. The pairing is by
// string, so a renamed managed member needs its entry changed too, and the compiler can't notice a
// mismatch. A new call needs both a function above and a line here.
#define TOVIX_TEXTURE_ICALLS(X)                                                                                        \
    X("TovixEngine.Texture::get_masterTextureLimit", Texture_Get_Custom_PropMasterTextureLimit)                        \
    X("TovixEngine.Texture::set_masterTextureLimit", Texture_Set_Custom_PropMasterTextureLimit)                        \
    X("TovixEngine.Texture::get_anisotropicFiltering", Texture_Get_Custom_PropAnisotropicFiltering)                    \
    X("TovixEngine.Texture::set_anisotropicFiltering", Texture_Set_Custom_PropAnisotropicFiltering)                    \
    X("TovixEngine.Texture::SetGlobalAnisotropicFilteringLimits", Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits)  \
    X("TovixEngine.Texture::Internal_GetWidth", Texture_CUSTOM_Internal_GetWidth)                                      \
    X("TovixEngine.Texture::Internal_GetHeight", Texture_CUSTOM_Internal_GetHeight)                                    \
    X("TovixEngine.Texture::get_filterMode", Texture_Get_Custom_PropFilterMode)                                        \
    X("TovixEngine.Texture::set_filterMode", Texture_Set_Custom_PropFilterMode)                                        \
    X("TovixEngine.Texture::get_anisoLevel", Texture_Get_Custom_PropAnisoLevel)                                        \
    X("TovixEngine.Texture::set_anisoLevel", Texture_Set_Custom_PropAnisoLevel)                                        \
    X("TovixEngine.Texture::get_wrapMode", Texture_Get_Custom_PropWrapMode)                                            \
    X("TovixEngine.Texture::set_wrapMode", Texture_Set_Custom_PropWrapMode)                                            \
    X("TovixEngine.Texture::get_mipMapBias", Texture_Get_Custom_PropMipMapBias)                                        \
    X("TovixEngine.Texture::set_mipMapBias", Texture_Set_Custom_PropMipMapBias)                                        \
    X("TovixEngine.Texture::Internal_GetTexelSize", Texture_CUSTOM_Internal_GetTexelSize)                              \
    X("TovixEngine.Texture::GetNativeTexturePtr", Texture_CUSTOM_GetNativeTexturePtr)                                  \
    X("TovixEngine.Texture::GetNativeTextureID", Texture_CUSTOM_GetNativeTextureID)

// Expands the list into the registration function that is called below; its name is built from the
// first argument, TextureBindings_Texture.
TOVIX_ICALL_TABLES(TextureBindings_Texture, TOVIX_TEXTURE_ICALLS)
} // namespace

// Stands outside the unnamed namespace because ExportTextureBindings calls it from another source
// file, while the table function it forwards to is visible only here.
void RegisterTextureClassBindings()
{
    RegisterTextureBindings_TextureTable();
}
