#pragma once
// Fixed-function texture combiners: the shader language packs each stage into
// one 32-bit word for colour and one for alpha; these turn them into GL
// texture-environment state on the active unit.
#include <cstdint>

namespace TextureCombinersGL
{
// Whether this hardware can do the colour combiner word.
bool IsCombineModeSupported(uint32_t combiner);
}

// Sends the words that differ from the cached ones and updates the caches.
void ApplyCombinerGL(uint32_t& cachedColor, uint32_t& cachedAlpha, uint32_t color, uint32_t alpha);
