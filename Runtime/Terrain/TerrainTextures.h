#pragma once
// The clamp wrap mode of the textures the terrain makes. Applying the sampler
// needs a device; the data tools make terrains without one, and then only the
// setting is stored.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

inline void SetTerrainTextureClamped(Texture2D& texture)
{
    const int kWrapClamp = 1;
    if (IsGfxDevice())
        texture.SetWrapMode(kWrapClamp);
    else
        texture.GetSettings().m_WrapMode = kWrapClamp;
}
