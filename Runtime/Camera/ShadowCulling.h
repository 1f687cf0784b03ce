#pragma once
// Shadow caster culling: for one camera and one shadow-casting light, which
// renderers can throw a shadow into the part of the view that receives
// shadows, split into the material parts that have a shadow-caster pass.
// The camera cull prepares ShadowCullData once; each shadowed light then
// builds a culling volume of at most 10 planes (the frustum planes the light
// leaves through, plus planes through the frustum's silhouette edges as the
// light sees them), culls the scene with it and filters the result.
// Shadow code reports nothing: every reason not to cast yields no caster.
// Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <vector>

class Camera;
class Light;
class Shader;
class Transform;
struct CullingOutput;
struct SceneNode;
struct ShadowCascadeInfo;
struct Quaternionf;
namespace Tovix
{
class Material;
}

// The caster volume of one light or one cascade.
struct ShadowCasterCull
{
    Plane planes[10];
    int planeCount = 0;
};

struct ShadowCullContext
{
    const ShadowCullData* shadowCullData = nullptr;
    bool excludeLightmapped = false;
    uint32_t cullingMask = 0; // camera mask AND light mask
};

struct ShadowCasterData
{
    const SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    uint32_t partsStart = 0;
    uint32_t partsEnd = 0;
    uint32_t visibleCascades = 1; // bit i: drawn into cascade i
};

struct ShadowCasterPartData
{
    int subMeshIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr; // the replacement shader when one is active
    Tovix::Material* material = nullptr;
};

typedef std::vector<ShadowCasterData, stl_allocator<ShadowCasterData, kMemTempAllocId, 16>> ShadowCasters;
typedef std::vector<ShadowCasterPartData, stl_allocator<ShadowCasterPartData, kMemTempAllocId, 16>> ShadowCasterParts;

// Fills every field once per camera cull. sceneParams is kept by pointer.
void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const ShaderReplaceData& replaceData,
                         const SceneCullingParameters* sceneParams, ShadowCullData& out);

// min(far clip, the quality level's shadow distance).
float CalculateShadowDistance(const Camera& camera);
// How far a stable-fit sphere moves forward, as a share of the shadow
// distance: 0 for a 180 degree view, 0.4 for a 0 degree one.
float CalculateShadowSphereOffset(float fieldOfViewDegrees);
float CalculateShadowSphereOffset(const Camera& camera);
// Stable fit only: the spherical shadow range; false (and both untouched)
// with close fit.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& outCenter, float& outRadius);
// The fade of a light's shadow with distance (x 1 - strength, y far over
// shadow distance, z and w the linear fade over the last 20 % of the range)
// and the fade centre with w 1 when the sphere is used. Returns that flag.
bool CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outFade, Vector4f& outCenterAndType);

// The caster volume. lightVector: the travel direction of a directional
// light, else the light position. A plane flagged already tested is not
// appended, nor are the silhouette edges that start from it.
void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                               ShadowCasterCull& out, const bool alreadyTested[6]);
void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Transform& lightTransform,
                               ShadowCasterCull& out);

// One plane through the silhouette edge shared by frustum planes a and b
// (0 left, 1 right, 2 bottom, 3 top, 4 near, 5 far); c picks the edge's
// ends. Faces into the volume like a and b. Returns 0, writing nothing, for
// a directional light parallel to the edge, else 1.
int AddShadowCasterCullPlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                             float nearScale, float farScale, int a, int b, int c, int lightType,
                             const Vector3f& lightVector, Plane& out);

// The test every caster passes whatever the light type.
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& box);

// Culls the scene's renderers for one light into output, whose five lists
// must have been made for the scene parameters' renderer lists.
void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmapped,
                       CullingOutput& output);
// Turns culled indices into casters and parts; grows casterBounds by the
// casters a directional light's view sees.
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& cullData, const CullingOutput& output,
                               MinMaxAABB& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts);
// Sets each caster's visibleCascades from the enabled cascades.
void CullDirectionalCascades(ShadowCasters& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                             const Quaternionf& lightRotation, const Vector3f& lightDirection,
                             const ShadowCullData& cullData);
