#pragma once
// What one camera cull knows about the camera for shadows: its matrices, its
// frustum cut at the shadow distance, the spherical shadow range of stable
// fit and the per-layer distances. Filled once per camera cull and read by
// light culling, caster culling and shadow map rendering. Plain data.

#include "Runtime/Camera/ShaderReplaceData.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;
struct CullingOutput;
struct SceneCullingParameters;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f cameraClipToWorld;
    // The camera's own world-to-clip matrix, or its implicit one when the
    // projection is oblique or custom: shadow volumes need a plain frustum.
    Matrix4x4f cameraWorldToClip;
    Matrix4x4f actualWorldToClip;
    Vector3f eyePos;
    Vector3f viewDir;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float baseFarDistance = 0.0f;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius = 1e15f;
    float shadowCullSquareRadius = 1e30f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.3f;
    float projectionFar = 1000.0f;
    float farPlaneScale = 1.0f;
    const CullingOutput* cameraCullingOutput = nullptr;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    ShaderReplaceData shaderReplaceData;

    // Light culling's own view of the camera.
    float cameraNear = 0.3f;
    float cameraFar = 1000.0f;
    uint32_t cameraCullingMask = 0xFFFFFFFFu;
};
