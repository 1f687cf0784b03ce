#pragma once
// Light culling of one camera: the enabled lights become the camera's active
// lights (directional lights, then on-screen spot and point lights, then
// off-screen ones kept to fade out), and each visible renderer gets the
// indices of the active lights that may touch it. Main thread only.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Camera;
class Light;

typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemTempAllocId>> LightIndexArray;

// What light culling needs to know about the camera and its shadow range.
struct ShadowCullData
{
    float cameraNear = 0.3f;
    float cameraFar = 1000.0f;
    uint32_t cameraCullingMask = 0xFFFFFFFFu;
    Matrix4x4f actualWorldToClip;
    Vector3f eyePos;
    Vector3f viewDir;
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius = 1e15f;
    float shadowCullSquareRadius = 1e30f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.3f;
};

// From the camera and its culling planes (left, right, bottom, top, near, far).
void SetupLightCullData(const Camera& camera, const SceneCullingParameters& params, ShadowCullData& out);

// Whether the box reaches into the shadow range.
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& box);

struct ActiveLight
{
    Light* light;
    int* shadowedLight;
    bool insideShadowRange;
    bool isVisible;
    int lightmappingForRender;
    uint32_t cullingMask;
    bool intersectsNear;
    bool intersectsFar;
    AABB boundingBox;
    Rectf screenRect;
    bool hasCookie;
    int lightRenderMode;
    int lightType;
    bool isOffscreen;
    float visibilityFade;
};

struct ActiveLights
{
    std::vector<ActiveLight, stl_allocator<ActiveLight, kMemTempAllocId>> lights;
    bool hasMainLight = false;
    int numDirLights = 0;
    int numSpotLights = 0;
    int numPointLights = 0;
    int numOffScreenSpotLights = 0;
    int numOffScreenPointLights = 0;

    int GetOnScreenCount() const { return numDirLights + numSpotLights + numPointLights; }
    void Clear()
    {
        lights.clear();
        hasMainLight = false;
        numDirLights = numSpotLights = numPointLights = numOffScreenSpotLights = numOffScreenPointLights = 0;
    }
};

// Fills an empty ActiveLights from the light manager's list.
void FindAndCullActiveLights(const SceneCullingParameters& params, const ShadowCullData& cullData, ActiveLights& out);

// Appends the indices of the active lights that may light one renderer.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldAABB, const AABB& localAABB,
                         const Matrix4x4f& localToWorld, float invScale, RendererType rendererType, int layerMask,
                         bool lightmapped, bool dualLightmaps, LightIndexArray& out);

// The normalised screen rectangle of a spot or point light's volume in front of
// the near plane; false when nothing of it is in front.
bool CalculateLightScreenBounds(const ShadowCullData& cullData, const Light& light, const Matrix4x4f& lightToWorld,
                                Rectf& outRect);
