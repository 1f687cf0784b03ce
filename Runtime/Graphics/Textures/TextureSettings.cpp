/*
 * Holds a texture's filter, wrap, anisotropy and mip bias settings and passes them to the device,
 * with anisotropy first adjusted to limits shared by all textures.
 */
#include "Runtime/Graphics/Textures/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Main thread only: quality settings and the anisotropy mode write them.
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
} // namespace

void TextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kTexWrapRepeat;
}

// Brings out-of-range modes to the nearest valid value, so the enum casts in Apply get known ones.
void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, int(kTexFilterCount) - 1);
    m_WrapMode = std::clamp(m_WrapMode, 0, int(kTexWrapCount) - 1);
    // Every sample of the texture is biased by it in the shaders.
    if (!std::isfinite(m_MipBias))
        m_MipBias = 0.0f;
}

// Anisotropy 0 and nearest filtering opt out even of a forced minimum. With limits 9 and 16, a
// setting of 4 gives 9 and 12 stays 12.
int TextureSettings::GetEffectiveAniso() const
{
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(m_Aniso, gUserMaxAniso);
}

void TextureSettings::Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace, bool) const
{
    GetGfxDevice().SetTextureParams(texture, dimension, TextureFilterMode(m_FilterMode), TextureWrapMode(m_WrapMode),
                                    GetEffectiveAniso(), hasMipMap, colorSpace);
}

// Limits outside the range are reported but still stored.
void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void TextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}
