// The description setters of render textures: frozen while the surfaces exist.
#include "Runtime/Graphics/Textures/RenderTexture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void RenderTexture::SetWidth(int width)
{
    // The created check runs first and without comparing values, so assigning the current width to
    // a created texture logs an error too.
    if (IsCreated())
    {
        ErrorString("Resizing of render texture that is loaded not supported!");
        return;
    }
    m_Width = width;
    // This runs after the store so that the texel size is refreshed with the new width already in
    // place.
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorString("Resizing of render texture that is loaded not supported!");
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // The equal value leaves before both checks, so repeating the current sample count is silent
    // even on a created texture.
    if (samples == m_AntiAliasing)
        return;
    // Validation precedes the created check: asking for 3 samples on a created texture reports the
    // bad value, not the frozen state.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorString("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    if (IsCreated())
    {
        ErrorString("Setting anti-aliasing of already created render texture is not supported!");
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth)
        return;
    if (IsCreated())
    {
        ErrorString("Setting volume depth of already created render texture is not supported!");
        return;
    }
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        ErrorString("Setting dimension of already created render texture is not supported!");
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipmap)
{
    // The request is reduced to what is supported before it is compared. If true comes back as
    // false and mipmaps are already off, the call ends silently, even on a created texture.
    mipmap = GetSupportedMipMapFlag(mipmap);
    if (mipmap == m_MipMap)
        return;
    if (IsCreated())
    {
        ErrorString("Setting mipmap mode of render texture that is loaded not supported!");
        return;
    }
    m_MipMap = mipmap;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    if (IsCreated())
    {
        ErrorString("Can't change mipmap generation of already created RenderTexture");
        return;
    }
    // Reaching this point with generate false means m_GenerateMips is true, since equal values
    // returned above. With mipmaps and a depth buffer the request is turned back to true, so the
    // store below changes nothing and only the warning remains.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        DebugStringToFile("Mipmapped RenderTextures with manual mip generation can't have depth buffer", 0, __FILE__, __LINE__,
                          kLogModeWarning, GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (IsCreated())
    {
        ErrorString("Changing srgb mode of render texture that is loaded not supported!");
        return;
    }
    // Without a device there is no default HDR format to compare with, so only the request and the
    // active colour space decide the flag. The result reflects the colour format held at the time
    // of the call.
    const bool hdrDefault = IsGfxDevice() && m_ColorFormat == GetGfxDevice().GetDefaultHDRRTFormat();
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && !hdrDefault;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite)
        return;
    if (IsCreated())
    {
        ErrorString("Can't change random write mode of already created render texture!");
        return;
    }
    m_EnableRandomWrite = enable;
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    if (IsCreated())
    {
        ErrorString("Setting depth of render texture that is loaded not supported!");
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    if (IsCreated())
    {
        ErrorString("Changing format of render texture that is loaded not supported!");
        return;
    }
    // An unknown format is refused before anything is written, so the colour format and the
    // anisotropy both keep their values.
    if (!IsKnownRTFormat(format))
    {
        ErrorString(Format("Unknown render texture format %d: the format is unchanged", int(format)).c_str());
        return;
    }
    // Value 7 is resolved here, so the field receives the device's default format, or ARGB32 when
    // there is no device. The depth test below also sees the resolved format.
    if (format == RenderTextureFormat(7))
        format = IsGfxDevice() ? GetGfxDevice().GetDefaultRTFormat() : kRTFormatARGB32;
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}
