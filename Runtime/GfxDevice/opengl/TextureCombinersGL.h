#pragma once
// Fixed-function texture combiners: the shader language packs each stage into
// one 32-bit word for colour and one for alpha; these turn them into GL
// texture-environment state on the active unit.
#include <cstdint>

namespace Tessaline
{
class PropertySheet;
struct TextureBinding;
}

// What a combiner handle points at. The bindings are the pass's own, not
// copied: the pass outlives the handle it deletes.
struct TextureCombinersGL
{
    int count;
    const Tessaline::TextureBinding* texEnvs;

    // Whether this hardware can do the colour combiner word.
    static bool IsCombineModeSupported(uint32_t combiner);
    // Null when the stages need more units, combine modes the hardware lacks,
    // or (with a sheet) textures it cannot sample.
    static TextureCombinersGL* Create(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props);
};

// Sends the words that differ from the cached ones and updates the caches.
void ApplyCombinerGL(uint32_t& cachedColor, uint32_t& cachedAlpha, uint32_t color, uint32_t alpha);
