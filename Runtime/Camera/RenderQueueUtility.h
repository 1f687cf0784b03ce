#pragma once
// Small per-object steps of the render loops: the render options in force,
// whether a pass may be drawn under them, and the lightmap keywords,
// textures and parameters of one object. The object matrix is set through
// SetupObjectMatrix (RendererServices.h).

#include <cstdint>

class LightmapSettings;
class Vector4f;
namespace Tovix
{
class Material;
}

enum RenderOptions
{
    kRenderOptionSoftVegetation = 1 << 0
};

// A bit set of RenderOptions.
int GetCurrentRenderOptions();

// False also for a pass index the material's shader does not have.
bool CheckShouldRenderPass(int passIndex, Tovix::Material& material);

// True when the object is drawn lightmapped; any index without a lightmap
// switches lightmapping off.
bool SetupObjectLightmaps(const LightmapSettings& settings, uint32_t lightmapIndex, const Vector4f& lightmapST, bool setMatrix);
