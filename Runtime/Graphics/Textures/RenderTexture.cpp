/*
 * Manages the device surfaces behind a texture that can be rendered into. The setters and Transfer
 * describe the texture, AwakeFromLoad corrects that description and links the object into a global
 * list, and Create turns it into colour, resolve and depth surfaces, either directly or when a
 * surface handle is first asked for. Release destroys the surfaces but keeps the object and its
 * description, so Create can run again. The list lets ReleaseAll and the statistics reach each
 * linked texture, and a global byte count follows what Create registered.
 */
#include "Runtime/Graphics/Textures/RenderTexture.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>
#include <string>

namespace
{
// Bytes per pixel, indexed by the colour format, so a format must pass IsKnownRTFormat before it
// is used here.
const int kRenderTextureFormatBPP[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
// Indexed by the depth format; a 24-bit depth buffer counts as four bytes.
const int kDepthFormatBPP[kDepthFormatCount] = {0, 2, 4};
const RenderTextureFormat kRTFormatDefault = RenderTextureFormat(7);
const RenderTextureFormat kRTFormatDefaultHDR = RenderTextureFormat(9);
const int kNotEditableMask = 1 << 4;

// Capabilities the device record does not carry yet; the OpenGL device has
// none of these.
const bool kCanSampleDepthOfColorRenderTexture = false;
const bool kResolvesMultisampleAutomatically = false;
const bool kBuggyMipmappedCubemapRenderTextures = false;
const bool kBuggyMipmapped3DRenderTextures = false;

// Surface creation bits of the description (the device's meaning).
const uint32_t kCreateMipChain = 0x02, kCreateSRGB = 0x04, kCreateShadowCompare = 0x08, kCreateRandomWrite = 0x10,
               kCreateDepthHint = 0x20, kCreateNoTexture = 0x40, kCreateAutoMips = 0x80;
const uint32_t kScriptSurfaceFlag = 2;

bool gIsRenderTexEnabled = true;
int64_t gRenderTextureBytes = 0; // what created textures registered
RenderTexture* gFirstRenderTexture = nullptr;

const ProfilerInformation gGrabPixelsProfile("RenderTexture.GrabPixels", kProfilerRender);

bool IsPOT(int n) { return n > 0 && (n & (n - 1)) == 0; }

// For these formats the depth surface itself is the texture, so no colour memory is counted and
// Create asks for no colour storage.
bool IsNativeDepthFormat(RenderTextureFormat format)
{
    return (format == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
           (format == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap);
}

int SaturateToInt(int64_t value)
{
    // Just the upper end is checked, since the estimates passed in are not negative.
    return value > INT_MAX ? INT_MAX : int(value);
}
} // namespace

// Whole 64-bit products: 16384² four-float colour with 8 samples is far beyond an int.
int64_t EstimateRenderTextureSize64(int width, int height, int depth, RenderTextureFormat format,
                                    DepthBufferFormat depthFormat, TextureDimension dimension, bool mipmap)
{
    // With 4 bytes of colour and 4 of depth per pixel, 1024 by 1024 comes to 4194304 + 4194304 =
    // 8388608 bytes. Negative sizes count as 0.
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    int64_t color = 0;
    if (!IsNativeDepthFormat(format) && IsKnownRTFormat(format))
        color = kRenderTextureFormatBPP[format] * pixels;
    if (dimension == kTexDimCUBE)
        color *= 6;
    else if (dimension == kTexDim3D)
        color *= std::max(depth, 1);
    // A full mip chain adds 1/4 + 1/16 + ... of the top level, which approaches one third.
    if (gGraphicsCaps.hasAutoMipMapGeneration && mipmap)
        color += color / 3;
    const int depthBytes = depthFormat >= 0 && depthFormat < kDepthFormatCount ? kDepthFormatBPP[depthFormat] : 0;
    // Depth is added after the other factors, so it is counted once whatever the number of faces,
    // slices or mip levels.
    return color + pixels * depthBytes;
}

int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat,
                              TextureDimension dimension, bool mipmap)
{
    return SaturateToInt(EstimateRenderTextureSize64(width, height, depth, format, depthFormat, dimension, mipmap));
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1), m_ColorFormat(kRTFormatARGB32),
      m_DepthFormat(kDepthFormat24), m_Dimension(kTexDim2D), m_MipMap(false), m_GenerateMips(true), m_SRGB(false),
      m_EnableRandomWrite(false), m_CreatedFromScript(false), m_DepthSurfaceHint(false), m_InvertProjection(true),
      m_SecondaryTexIDUsed(false), m_RegisteredSizeForStats(0), m_ListPrev(nullptr), m_ListNext(nullptr), m_Linked(false)
{
    // The second texture ID exists for the whole life of the object, whether Create uses it or
    // not, and the destructor frees it.
    m_SecondaryTexID = Tovix::CreateTextureIDOnRealDevice();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

// The surfaces and render target slots need a device; unlinking and freeing the ID happen without
// one too.
RenderTexture::~RenderTexture()
{
    if (IsGfxDevice())
    {
        Release();
        // A texture bound in another slot must not be left behind as a dangling pointer.
        GfxDevice& device = GetGfxDevice();
        RenderTexture* slots[kMaxSupportedRenderTargets];
        bool changed = false;
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        {
            slots[i] = device.GetActiveRenderTexture(i);
            if (slots[i] == this)
            {
                slots[i] = nullptr;
                changed = true;
            }
        }
        if (changed)
            device.SetActiveRenderTextures(device.GetActiveRenderTextureCount(), slots);
    }
    // The list holds raw pointers, so a texture left in it would be followed after its memory is
    // gone.
    UnlinkFromList();
    UnregisterTextureID(m_SecondaryTexID);
    Tovix::FreeTextureIDOnRealDevice(m_SecondaryTexID);
}

// The wrap mode is set after the settings' own reset, which would otherwise replace it.
void RenderTexture::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

// Unlinking first makes a repeated call harmless: a texture that awakes twice moves to the head
// instead of tying the list into a loop.
void RenderTexture::LinkIntoList()
{
    UnlinkFromList();
    m_ListNext = gFirstRenderTexture;
    if (gFirstRenderTexture != nullptr)
        gFirstRenderTexture->m_ListPrev = this;
    gFirstRenderTexture = this;
    m_Linked = true;
}

// The flag is needed because a texture outside the list and the head of the list both have a null
// previous pointer. Without it, unlinking a texture that is not linked would set the head to null
// and lose the whole list.
void RenderTexture::UnlinkFromList()
{
    if (!m_Linked)
        return;
    if (m_ListPrev != nullptr)
        m_ListPrev->m_ListNext = m_ListNext;
    else
        gFirstRenderTexture = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrev = m_ListPrev;
    m_ListPrev = m_ListNext = nullptr;
    m_Linked = false;
}

// Empties the list without releasing or destroying the textures. Each unlink moves the head on,
// which ends the loop.
void RenderTexture::CleanupRenderTextureList()
{
    while (gFirstRenderTexture != nullptr)
        gFirstRenderTexture->UnlinkFromList();
}

bool RenderTexture::IsNativeDepth() const
{
    return IsNativeDepthFormat(m_ColorFormat);
}

// Both sizes become positive here, so a sign set by CorrectVerticalTexelSize is lost and must be
// set again. A size of 0 leaves the old values.
void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
}

// The sample count multiplies colour and depth alike; the separate resolve surface is not added.
int64_t RenderTexture::GetRuntimeMemorySize64() const
{
    return EstimateRenderTextureSize64(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap) *
           std::max(m_AntiAliasing, 1);
}

int RenderTexture::GetRuntimeMemorySize() const
{
    return SaturateToInt(GetRuntimeMemorySize64());
}

bool RenderTexture::IsEnabled()
{
    return gGraphicsCaps.hasRenderToTexture && gIsRenderTexEnabled;
}

// Surfaces are released on the change from enabled to disabled. Enabling creates nothing; textures
// come back through their next Create.
void RenderTexture::SetEnabled(bool enable)
{
    if (!enable && gIsRenderTexEnabled)
        ReleaseAll();
    gIsRenderTexEnabled = enable;
}

void RenderTexture::ReleaseAll()
{
    if (!IsGfxDevice())
        return;
    // Clearing the active target first keeps Release from finding its texture active and logging
    // an error. Release does not unlink, so the walk through the list stays valid.
    SetActive(nullptr, 0, kCubeFaceUnknown, 0);
    for (RenderTexture* rt = gFirstRenderTexture; rt != nullptr; rt = rt->m_ListNext)
        rt->Release();
}

int RenderTexture::GetCreatedRenderTextureCount()
{
    int count = 0;
    for (RenderTexture* rt = gFirstRenderTexture; rt != nullptr; rt = rt->m_ListNext)
        count += rt->IsCreated() ? 1 : 0;
    return count;
}

// Worked out from the current fields, so it can differ from the registered total when a
// description changed after Create.
int64_t RenderTexture::GetCreatedRenderTextureBytes()
{
    int64_t bytes = 0;
    for (RenderTexture* rt = gFirstRenderTexture; rt != nullptr; rt = rt->m_ListNext)
        if (rt->IsCreated())
            bytes += rt->GetRuntimeMemorySize64();
    return bytes;
}

int64_t RenderTexture::GetRegisteredRenderTextureBytes()
{
    return gRenderTextureBytes;
}

bool RenderTexture::GetSupportedMipMapFlag(bool mipmap) const
{
    return mipmap && gGraphicsCaps.hasAutoMipMapGeneration && !(m_Dimension == kTexDim3D && kBuggyMipmapped3DRenderTextures) &&
           !(m_Dimension == kTexDimCUBE && kBuggyMipmappedCubemapRenderTextures);
}

void RenderTexture::DestroySurfaces()
{
    // The count is corrected even without a device. Setting the registered size to 0 makes a
    // second call, or the call after a failed Create, subtract nothing.
    gRenderTextureBytes -= m_RegisteredSizeForStats;
    m_RegisteredSizeForStats = 0;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle.IsValid())
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device.DestroyRenderSurface(m_DepthHandle);
}

// An active texture is taken off the device before its surfaces go, so the device is not left
// rendering into them. The object stays in the list and can be created again.
void RenderTexture::Release()
{
    if (IsGfxDevice() && GetGfxDevice().GetActiveRenderTexture(0) == this)
    {
        ErrorString("Releasing render texture that is set to be RenderTexture.active!");
        RenderTexture* none[kMaxSupportedRenderTargets] = {};
        GetGfxDevice().SetActiveRenderTextures(1, none);
    }
    if (IsCreated())
        DestroySurfaces();
}

// Checks the description against the device, decides which surface gets the texture ID, creates
// the surfaces and then registers their size. It can change the description: the size may shrink
// and a missing depth format may become 16 bit. On false there are no usable surfaces.
bool RenderTexture::Create()
{
    if (!IsEnabled() || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Old surfaces are destroyed before the checks, so a failed second Create leaves the texture
    // without the ones it had.
    if (IsCreated())
        DestroySurfaces();

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!IsPOT(m_Width) || !IsPOT(m_Height) || m_Width != m_Height))
    {
        ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    // A power-of-two size the device refuses is halved until it fits, so 8192 by 8192 becomes 4096
    // by 4096 if that is the first size accepted. Other sizes fail at once, because halving them
    // would not keep the proportions exact.
    while (!device.IsRenderTargetConfigValid(uint32_t(m_Width), uint32_t(m_Height), m_ColorFormat, m_DepthFormat))
    {
        if (!IsPOT(m_Width) || !IsPOT(m_Height))
        {
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        if (gGraphicsCaps.maxRenderTextureSize < 4)
        {
            ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        // Neither side goes below 4: 64 by 8 becomes 32 by 4 and then 16 by 4.
        const int width = std::max(m_Width / 2, 4), height = std::max(m_Height / 2, 4);
        if (width == m_Width && height == m_Height)
        {
            // A device that refuses even the smallest size would otherwise halve forever.
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        m_Width = width;
        m_Height = height;
    }
    // The range check comes first because the format indexes the capability table.
    if (!IsKnownRTFormat(m_ColorFormat) || !gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorString("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    const bool pot = IsPOT(m_Width) && IsPOT(m_Height);
    if (!pot && gGraphicsCaps.npotRT == 0)
    {
        ErrorString("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!gGraphicsCaps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorString("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (m_Dimension == kTexDim3D && (!gGraphicsCaps.has3DTexture || !gGraphicsCaps.hasRenderTo3DTexture))
    {
        ErrorString("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }
    const bool nativeDepth = IsNativeDepth();
    // In these formats the depth surface is what gets sampled, so the texture cannot do without
    // one.
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        DebugStringToFile("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                          "Changing to a 16 bit depth buffer.",
                          0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    // Mip levels need power-of-two sizes; for other sizes the request is dropped without an error.
    const bool mipmaps = pot && GetSupportedMipMapFlag(m_MipMap);
    // Cube and volume textures stay at one sample whatever was asked.
    int samples = 1;
    if (m_Dimension == kTexDim2D && gGraphicsCaps.hasMultiSample)
        samples = std::clamp(m_AntiAliasing, 1, 8);

    // m_TexID, the ID that shaders sample, goes to one surface: depth for a native depth format,
    // the resolve surface when multisampled, otherwise colour. A multisampled colour surface
    // therefore has no texture ID of its own.
    TextureID colorID, resolveID, depthID;
    bool separateResolve = false;
    m_SecondaryTexIDUsed = false;
    if (nativeDepth)
    {
        if (samples == 1)
            depthID = m_TexID;
    }
    else
    {
        separateResolve = samples > 1 && !kResolvesMultisampleAutomatically;
        (separateResolve ? resolveID : colorID) = m_TexID;
        if (m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && kCanSampleDepthOfColorRenderTexture &&
            samples == 1 && !gGraphicsCaps.buggyPackedDepthStencil)
        {
            depthID = m_SecondaryTexID;
            m_SecondaryTexIDUsed = true;
        }
    }

    // The multisampled surface and its resolve surface are created with the same flags, so neither
    // gets a mip chain.
    uint32_t colorFlags = 0;
    if (mipmaps && samples == 1)
        colorFlags |= kCreateMipChain;
    if (m_GenerateMips)
        colorFlags |= kCreateAutoMips;
    if (m_SRGB)
        colorFlags |= kCreateSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kCreateRandomWrite;
    // A colour surface without storage is still created, since the check below needs a valid
    // colour handle. A multisampled surface is exempt: it has no texture ID but does need storage.
    if (nativeDepth || (!colorID.IsValid() && samples < 2))
        colorFlags |= kCreateNoTexture;
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                    m_ColorFormat, colorFlags);
    if (separateResolve)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                                                m_ColorFormat, colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kCreateShadowCompare;
    if (m_DepthSurfaceHint)
        depthFlags |= kCreateDepthHint;
    // The same holds for depth: with no depth format a surface handle is still made, without a
    // texture.
    if (!depthID.IsValid() && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kCreateNoTexture;
    m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // One of the surfaces may exist when the other failed, so whatever was made is destroyed
    // before returning.
    if (!m_ColorHandle.IsValid() || !m_DepthHandle.IsValid())
    {
        ErrorString("RenderTexture.Create failed");
        DestroySurfaces();
        return false;
    }
    // The amount is remembered so that DestroySurfaces subtracts exactly what was added, even if
    // the description changes in between.
    m_RegisteredSizeForStats = GetRuntimeMemorySize64();
    gRenderTextureBytes += m_RegisteredSizeForStats;
    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorHandle, kScriptSurfaceFlag, ~3u);
        device.SetSurfaceFlags(m_DepthHandle, kScriptSurfaceFlag, ~3u);
    }
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    ApplySettings();
    // Needed again after waking, because the loop above may have halved the size.
    UpdateTexelSize();
    return true;
}

// Anisotropy is switched off in the stored settings themselves, so it stays off if the format
// changes later.
void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, false);
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.Apply(m_SecondaryTexID, GetDimension(), HasMipMap(), colorSpace, false);
    NotifyMipBiasChanged();
}

// Called while reading. A bad value is logged and replaced so that loading goes on with a usable
// texture.
void RenderTexture::SetLoadedFormats(int colorFormat, int depthFormat)
{
    // Stored values index the byte tables and the format capabilities: they
    // are checked before they become enumerators.
    if (!IsKnownRTFormat(colorFormat))
    {
        ErrorStringObject(Format("RenderTexture '%s' has an invalid color format %d; using ARGB32", GetName(), colorFormat).c_str(),
                          GetInstanceID());
        colorFormat = kRTFormatARGB32;
    }
    if (depthFormat < 0 || depthFormat >= kDepthFormatCount)
    {
        ErrorStringObject(Format("RenderTexture '%s' has an invalid depth format %d; using 24 bit", GetName(), depthFormat).c_str(),
                          GetInstanceID());
        depthFormat = kDepthFormat24;
    }
    m_ColorFormat = RenderTextureFormat(colorFormat);
    m_DepthFormat = DepthBufferFormat(depthFormat);
}

// Brings stored values into range before they are used. The sample count is clamped to 1..8 but
// not rounded to a power of two, so 3 stays 3.
void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // A cube takes its height from its width, so 256 by 128 becomes 256 by 256. This comes before
    // the power-of-two test, which must see the final size.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsPOT(m_Width) || !IsPOT(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // From here on ReleaseAll and the statistics can reach the texture; no surfaces exist yet
    // unless they were created before.
    LinkIntoList();
    UpdateTexelSize();
}

// Tells the device that the old pixels are not needed. A texture without surfaces is left alone,
// not created.
void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        if (m_ColorHandle.IsValid())
            device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle.IsValid())
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (depth && m_DepthHandle.IsValid())
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::MarkRestoreExpected()
{
    GfxDevice& device = GetGfxDevice();
    device.IgnoreNextUnresolveOnRS(m_ColorHandle);
    device.IgnoreNextUnresolveOnRS(m_DepthHandle);
    device.IgnoreNextUnresolveOnRS(m_ResolvedColorHandle);
}

// Does nothing for a single-sampled texture, because Create makes a resolve surface only above one
// sample.
void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorHandle.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

// Creates the surfaces on first use. Create can refuse, so the handle has to be checked with
// IsValid.
RenderSurfaceHandle RenderTexture::GetColorSurfaceHandle()
{
    if (!IsCreated())
        Create();
    return m_ColorHandle;
}

bool RenderTexture::HasSurface(const void* surface) const
{
    return surface == m_ColorHandle.object || surface == m_ResolvedColorHandle.object || surface == m_DepthHandle.object;
}

RenderSurfaceHandle RenderTexture::GetDepthSurfaceHandle()
{
    if (!IsCreated())
        Create();
    return m_DepthHandle;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    // A multisampled texture takes part through its resolve surface, which is the one shaders
    // sample.
    const RenderSurfaceHandle source = m_AntiAliasing < 2 ? m_ColorHandle : m_ResolvedColorHandle;
    if (!source.IsValid())
        return;
    // A start left of the edge is cut off, not shifted: x = -10 with width 100 becomes x = 0 with
    // width 90. The same goes for y.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    ProfilerScope sample(gGrabPixelsProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(source, m_DepthHandle, x, y, width, height);
    if (device.GetFrameStats().IsEnabled())
        ++device.GetFrameStats().GetStateStats().renderTexture;
}

// The sign marks the vertical direction. Taking the magnitude first makes repeated calls harmless:
// a height of 256 gives 1/256 or -1/256, whatever the sign was before.
void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    if (GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    const float magnitude = m_TexelSizeY < 0 ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = positive ? magnitude : -magnitude;
}

Tessaline::TexEnv* RenderTexture::SetGlobalProperty(const Tessaline::FastPropertyName& name)
{
    Tessaline::PropertySheet* sheet = Tessaline::g_GlobalProperties;
    if (sheet == nullptr)
        return nullptr;
    Tessaline::TexEnv* texEnv = sheet->SetTextureWithPlacement(name, this, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    if (texEnv != nullptr)
    {
        // The matrix is set to identity so that one left on this property by an earlier texture
        // does not carry over.
        Matrix4x4f identity;
        identity.SetIdentity();
        texEnv->SetTextureMatrix(identity);
    }
    return texEnv;
}

// Null covers a null argument, disabled render textures and a failed Create, so callers have one
// case to test.
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* rt)
{
    if (rt == nullptr || !RenderTexture::IsEnabled())
        return nullptr;
    if (!rt->IsCreated())
        rt->Create();
    return rt->IsCreated() ? rt : nullptr;
}

// Null stands for the frame buffer, whose depth format the device reports. A 16-bit depth buffer
// counts as having no stencil.
bool RenderTextureSupportsStencil(RenderTexture* rt)
{
    const DepthBufferFormat format = rt != nullptr ? rt->GetDepthFormat() : GetGfxDevice().GetFramebufferDepthFormat();
    return gGraphicsCaps.hasStencil && format == kDepthFormat24;
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the stored layout, so moving or inserting one changes how
    // existing data is read.
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    // The enumerators travel as plain ints, so a stored value can be checked before it becomes an
    // enumerator.
    int depthFormat = int(m_DepthFormat), colorFormat = int(m_ColorFormat);
    transfer.Transfer(depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    if constexpr (TransferFunction::IsReading())
        SetLoadedFormats(colorFormat, depthFormat);
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // The three bools before this take a byte each; aligning pads them so that the settings start
    // on a boundary.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
IMPLEMENT_CLASS(RenderTexture)
