#pragma once
// Local lights of a camera cull through the occlusion kit: a light stays
// visible when its box may be seen and its sphere touches a room the camera
// sees. A light whose whole volume lies in unseen rooms is dropped, even if a
// visible renderer's bounds reach through a wall into its range.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/Vector4.h"

// Shrinks the visible light indices in place; spheres are centre and radius.
// Without a successful occlusion query of this cull nothing is dropped.
void OcclusionCullLocalLights(const SceneCullingParameters& params, const Vector4f* spheres, int sphereCount, IndexList& visible);
