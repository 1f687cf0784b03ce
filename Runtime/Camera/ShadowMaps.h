#pragma once
// Renders the shadow map of one shadowed light for one camera: directional
// lights in a 1, 2 or 4 cell atlas of cascades, spot lights in one
// perspective map, point lights in a cube map. Casters are culled for the
// light, sorted by caster state, mesh and depth and batched while only the
// depth differs. Every reason not to draw yields no map and an unshadowed
// light; nothing is logged. Main thread only.

#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

struct ActiveLight;
class RenderTexture;

// One caster part to draw, ordered by materialKey then key.
struct CompactCasterSortData
{
    uint32_t key; // mesh ID bits 16-31, transform type bits 14-15, depth bits 0-13
    uint32_t materialKey;
    int casterIndex;
    int partIndex;
};

// The 14-bit depth field of a world point's camera depth: 0 in front of the
// near plane, 16383 behind the far plane.
uint32_t ShadowDepthField(const Matrix4x4f& worldToClip, const Vector3f& point);

// A temporary texture the caller gives back to the pool, or null. matrices:
// one world-to-shadow-texture matrix per cascade (directional), entry 0 for
// a spot light; entries at or past the cascade count are zeroed.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& activeLight,
                                const MinMaxAABB& receiverBounds, bool unused, Matrix4x4f matrices[4]);

// Draws the casters with bit cascade set in visibleCascades.
void RenderCasters(int cascade, const ShadowCasters& casters, const ShadowCasterParts& parts,
                   const ShadowCameraData& data);
