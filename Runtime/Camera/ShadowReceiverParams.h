#pragma once
// The shader values a light's shadow receivers read: the world-to-shadow
// matrix and map, a point light's position and range, the fade with
// distance and the four sample offsets of the map. Main thread only.

#include "Runtime/Math/Matrix4x4.h"

class Camera;
class Light;
class RenderTexture;

// dualLightmaps: the fade's z and w are zeroed in _LightShadowData (the
// lightmaps take over with distance instead).
void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* shadowMap,
                         const Matrix4x4f& shadowMatrix, bool dualLightmaps);
