/*
 * Picks the lights a camera needs and then, for one object at a time, the ones among them that can
 * reach it. SetupLightCullData fills the eye, plane and shadow data that the camera-wide cull
 * reads, so it comes first. FindAndCullActiveLights filters the light manager's list and appends
 * entries in a fixed order: directional, on-screen spot, on-screen point, off-screen spot,
 * off-screen point. CullPerObjectLights walks that flat array by the section counts alone, so the
 * order of writing and the order of reading must change together.
 */
#include "Runtime/Camera/LightCulling.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightOcclusionCulling.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
template<class T> using TempVector = std::vector<T, stl_allocator<T, kMemTempAllocId>>;

struct LocalLightCullingParameters
{
    Vector3f viewDirection;
    // Minus the eye's distance along viewDirection, so Dot(viewDirection, p) + eyePlaneDistance is
    // the depth of p in front of the eye.
    float eyePlaneDistance;
    float farClipDistance;
    // False when the shadow distance does not get past the near plane; every local light then
    // counts as outside the shadow range.
    bool shadowRangeBeyondNear;
    uint32_t cullingMask;
};

// The stored mode counts only once the light has really been lightmapped; until then a light set
// to auto or baked is rendered as realtime. Area lights are baked whatever their settings.
int LightmappingForRender(const Light& light)
{
    if (light.GetType() == kLightArea)
        return kLightmappingBakedOnly;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : kLightmappingRealtimeOnly;
}

Matrix4x4f LightToWorldNoScale(const Light& light)
{
    const Tovix::GameObject* go = light.GetGameObjectPtr();
    // Without a transform the light keeps its cached position and gets no rotation, so a spot then
    // points along the world's +z.
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.SetTranslate(light.GetWorldPosition());
        return m;
    }
    return go->GetTransform().GetLocalToWorldMatrixNoScale();
}

// Fills only what does not depend on the light's shape. Both callers must set visibility, bounding
// box, screen rectangle, fade, clip plane and shadow range fields themselves.
void FillCommon(const Light& light, ActiveLight& out)
{
    // The entry borrows the light and must not be used after the light is gone.
    out.light = const_cast<Light*>(&light);
    out.shadowedLight = nullptr;
    out.lightmappingForRender = LightmappingForRender(light);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = light.HasCookie();
    out.lightRenderMode = light.GetRenderMode();
    out.lightType = light.GetType();
}

void SetupActiveDirectionalLight(const Light& light, ActiveLight& out)
{
    FillCommon(light, out);
    out.insideShadowRange = true;
    out.isVisible = true;
    out.intersectsNear = false;
    out.intersectsFar = false;
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite extent stands for a light that reaches everywhere; CullPerObjectLights tests
    // directional lights by mask and lightmapping, not by box.
    out.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
    out.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    out.isOffscreen = false;
    out.visibilityFade = 1.0f;
}

// The sphere is the light's world position with its culling radius in w. The arguments visible and
// fade are starting values: the far plane and shadow range tests below may still hide the light,
// but its entry stays in the array so that the section counts hold.
void SetupActiveLocalLight(const LocalLightCullingParameters& params, const ShadowCullData& cullData, const Light& light,
                           const Vector4f& sphere, const Rectf& rect, bool visible, float fade, ActiveLight& out)
{
    FillCommon(light, out);
    out.isVisible = visible;
    out.screenRect = rect;
    out.visibilityFade = fade;
    // Follows the argument and not the final isVisible, so it agrees with the section the entry is
    // in even when a later test hides the light.
    out.isOffscreen = !visible;

    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float depth = Dot(params.viewDirection, center) + params.eyePlaneDistance;
    // Both clip distances are moved slightly into the view, so a light that just touches a plane
    // counts as crossing it.
    const float nearClip = cullData.cameraNear * 1.001f;
    const float farClip = cullData.cameraFar * 0.999f;
    float nearestDepth;
    if (light.GetType() == kLightPoint)
    {
        out.boundingBox = AABB(center, Vector3f(radius, radius, radius));
        out.intersectsNear = nearClip >= depth - 1.27f * radius;
        out.intersectsFar = depth + 1.27f * radius >= farClip;
        nearestDepth = depth - radius;
    }
    else
    {
        SpotLightBounds bounds;
        // A spot fills little of its sphere, so its depth range and box come from the apex and the
        // four base corners.
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), LightToWorldNoScale(light), bounds);
        float minDepth = std::numeric_limits<float>::infinity();
        float maxDepth = -std::numeric_limits<float>::infinity();
        Vector3f lo = bounds.points[0], hi = bounds.points[0];
        for (const Vector3f& p : bounds.points)
        {
            const float d = Dot(params.viewDirection, p) + params.eyePlaneDistance;
            minDepth = std::min(minDepth, d);
            maxDepth = std::max(maxDepth, d);
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        out.intersectsNear = nearClip >= minDepth;
        out.intersectsFar = maxDepth >= farClip;
        // The sphere and the corners each give a lower bound for the nearest depth, and the larger
        // one is the tighter. With depth 20, radius 12 and a nearest corner at 15, the result is
        // 15 and not 8.
        nearestDepth = std::max(depth - radius, minDepth);
        if (nearestDepth > params.farClipDistance)
        {
            out.isVisible = false;
            out.screenRect = Rectf();
        }
        out.boundingBox = AABB(CenterOfCorners(lo, hi), ExtentOfCorners(lo, hi));
    }

    // A cheap test by depth alone comes first. With a shadow distance of 40, a point light at
    // depth 50 with radius 15 starts at 35 and goes on to the exact tests; with radius 5 it starts
    // at 45 and is out.
    if (cullData.shadowDistance > nearestDepth)
    {
        out.insideShadowRange = params.shadowRangeBeyondNear;
        if (out.insideShadowRange)
        {
            if (cullData.useSphereCulling)
            {
                // The two spheres touch when their centres are no further apart than the sum of
                // the radii: radius 10 and shadow radius 50 keep a light up to 60 away.
                const float reach = radius + cullData.shadowCullRadius;
                if (SqrMagnitudeWide(center - cullData.shadowCullCenter) > double(reach) * reach) // both may pass 3.4e38
                    out.insideShadowRange = false;
            }
            else if (!IsObjectWithinShadowRange(cullData, out.boundingBox))
                out.insideShadowRange = false;
        }
    }
    else
        out.insideShadowRange = false;

    // An auto light is realtime only within the shadow range; beyond it the entry is hidden,
    // though it still takes its place in the array.
    if (out.lightmappingForRender == kLightmappingAuto && !out.insideShadowRange)
    {
        out.isVisible = false;
        out.screenRect = Rectf();
    }
}

// Appends the four local sections of the array. All visible lights of both types go first, because
// that pass can still move lights into the faded list, which the second pair of loops then reads.
void AddActiveLocalLights(const LocalLightCullingParameters& params, const ShadowCullData& cullData,
                          const TempVector<Vector4f>& spheres, const TempVector<Light*>& lights, IndexList& visible,
                          IndexList& faded, TempVector<float>& fades, ActiveLights& out)
{
    const int types[2] = {kLightSpot, kLightPoint};
    for (int type : types)
    {
        const int count = visible.size;
        for (int v = 0; v < count; ++v)
        {
            const int i = visible.indices[v];
            const Light& light = *lights[size_t(i)];
            if (light.GetType() != type)
                continue;
            Rectf rect;
            // The sphere touched the view but the shape has no extent on screen. The light is kept
            // as an off-screen one at full fade, since it may still light objects. The faded list
            // cannot overflow: a light is in one of the two lists, and each has room for all local
            // lights.
            if (!CalculateLightScreenBounds(cullData, light, LightToWorldNoScale(light), rect))
            {
                faded.indices[faded.size++] = i;
                fades[size_t(i)] = 1.0f;
                continue;
            }
            // A sliver too thin to matter is dropped altogether and appears in neither the
            // on-screen nor the off-screen section.
            if (rect.width <= 0.00001f || rect.height <= 0.00001f)
                continue;
            out.lights.emplace_back();
            SetupActiveLocalLight(params, cullData, light, spheres[size_t(i)], rect, true, 1.0f, out.lights.back());
            (type == kLightSpot ? out.numSpotLights : out.numPointLights) += 1;
        }
    }
    for (int type : types)
    {
        for (int f = 0; f < faded.size; ++f)
        {
            const int i = faded.indices[f];
            const Light& light = *lights[size_t(i)];
            if (light.GetType() != type)
                continue;
            out.lights.emplace_back();
            SetupActiveLocalLight(params, cullData, light, spheres[size_t(i)], Rectf(), false, fades[size_t(i)],
                                  out.lights.back());
            (type == kLightSpot ? out.numOffScreenSpotLights : out.numOffScreenPointLights) += 1;
        }
    }
}

// Ranks directional lights for the choice of main light; zero means the light can't be chosen. The
// weighted colour is its brightness.
float DirectionalImportance(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderModeNotImportant ||
        (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly))
        return 0.0f;
    const ColorRGBAf& c = light.GetColor();
    float importance = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.GetIntensity();
    // Shadows outweigh nearly any brightness: a white shadowed light of intensity 0.6 scores 9.6,
    // while a white one without shadows scores 8 at the maximum intensity of 8.
    if (light.GetShadows() != 0)
        importance *= 16.0f;
    return importance;
}

bool SharesMask(const ActiveLight& light, int layerMask, bool lightmapped, bool dualLightmaps)
{
    // A lightmapped object takes an auto light only with dual lightmaps; an object without a
    // lightmap takes it either way.
    if (lightmapped && light.lightmappingForRender == kLightmappingAuto && !dualLightmaps)
        return false;
    return (light.cullingMask & uint32_t(layerMask)) != 0;
}

bool IsSpotLightCulled(const ActiveLight& active, const AABB& worldAABB, const AABB& localAABB,
                       const Matrix4x4f& localToWorld, int layerMask, bool lightmapped, bool dualLightmaps)
{
    // The mask and the world boxes are cheap and reject most pairs before any matrix is built.
    if (!SharesMask(active, layerMask, lightmapped, dualLightmaps) || !IntersectAABBAABB(worldAABB, active.boundingBox))
        return true;
    const Light& light = *active.light;
    Matrix4x4f projection;
    // The near distance must stay above zero for the projection to be valid: range 100 gives
    // 0.001, and ranges below 10 give the floor of 0.0001.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(light.GetRange() * 0.00001f, 0.0001f),
                                   light.GetRange());
    Matrix4x4f flip;
    // The light shines along +z in its own space while the projection looks along -z, hence the
    // mirrored z.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f a, b, c;
    MultiplyMatrices4x4(&projection, &flip, &a);
    MultiplyMatrices4x4(&a, &light.GetWorldToLocalMatrix(), &b);
    // The product takes object space straight to the light's clip space, so the planes extracted
    // from it are in object space and can be tested against the local box, which fits a rotated
    // object closer than the world box.
    MultiplyMatrices4x4(&b, &localToWorld, &c);
    Plane planes[6];
    ExtractProjectionPlanes(c, planes);
    return !IntersectAABBFrustumFull(localAABB, planes);
}

bool IsPointLightCulled(const ActiveLight& active, const AABB& worldAABB, const AABB& localAABB,
                        const Matrix4x4f& localToWorld, float invScale, RendererType type, int layerMask,
                        bool lightmapped, bool dualLightmaps)
{
    if (!SharesMask(active, layerMask, lightmapped, dualLightmaps) || !IntersectAABBAABB(worldAABB, active.boundingBox))
        return true;
    // Sprites are flat: their local box says too little to cull by.
    if (type == kRendererSprite)
        return false;
    const Light& light = *active.light;
    const Vector3f d = light.GetWorldPosition() - localToWorld.GetPosition();
    // Each axis carries the object's scale, and so does the offset, so the dot products are too
    // large by the scale squared. With scale 2 and a light 6 units along x, the dot product is 12,
    // and 12 * 0.5 * 0.5 gives the local 3. This holds for uniform scale, with invScale as its
    // inverse.
    const Vector3f local(Dot(localToWorld.GetAxisX(), d), Dot(localToWorld.GetAxisY(), d), Dot(localToWorld.GetAxisZ(), d));
    const Sphere sphere(local * (invScale * invScale), light.GetRange() * invScale);
    return !IntersectAABBSphere(localAABB, sphere);
}
} // namespace

// Starts from a default ShadowCullData, so the sphere culling fields keep their defaults here and
// a caller that wants them must set them afterwards.
void SetupLightCullData(const Camera& camera, const SceneCullingParameters& params, ShadowCullData& out)
{
    out = ShadowCullData();
    out.cameraNear = camera.GetNear();
    out.cameraFar = camera.GetFar();
    out.cameraCullingMask = camera.GetCullingMask();
    out.actualWorldToClip = camera.GetWorldToClipMatrix();
    out.eyePos = camera.GetPosition();
    // A script's camera matrix may be scaled near the float range.
    const Vector3f forward = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const double length = MagnitudeNoOverflow(forward);
    // A degenerate camera matrix gives a zero direction instead of a division by almost nothing.
    out.viewDir = length > 1e-5 ? DivideNoOverflow(forward, length) : Vector3f(0.0f, 0.0f, 0.0f);
    out.projectionNear = camera.GetProjectionNear();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float qualityDistance = quality != nullptr ? quality->GetShadowDistanceForRendering() : 0.0f;
    // Shadows never reach past the far plane. Without quality settings the distance is 0, which
    // puts local lights outside the shadow range for a camera with a positive near distance.
    out.shadowDistance = std::min(out.cameraFar, qualityDistance);
    // Must come before plane 5 is set below, or the copy would put the camera's own far plane
    // back.
    for (int i = 0; i < 6 && i < params.planeCount; ++i)
        out.shadowCullPlanes[i] = params.planes[i];
    // The far plane moved in to the shadow distance.
    out.shadowCullPlanes[5].SetNormalAndPosition(-out.viewDir, out.eyePos + out.viewDir * out.shadowDistance);
}

bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& box)
{
    // Only the shadow distance plane is tested, so a box beside the view still passes.
    if (!data.useSphereCulling)
        return IntersectAABBPlaneBounds(box, &data.shadowCullPlanes[5], 1);
    // A square past the float range is +inf: not inside, and the exact test below decides.
    if (SqrMagnitude(box.GetCenter() - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(box, Sphere(data.shadowCullCenter, data.shadowCullRadius));
}

// Builds the light's shape as a convex hull, clips it at the near plane and projects it. The
// rectangle is in viewport units from 0 to 1. False means the hull left no extent in either
// direction.
bool CalculateLightScreenBounds(const ShadowCullData& cullData, const Light& light, const Matrix4x4f& lightToWorld,
                                Rectf& outRect)
{
    Vector3f vertices[24];
    uint8_t counts[6];
    uint8_t faces = 0;
    const float r = light.GetRange();
    if (light.GetType() == kLightPoint)
    {
        const Vector3f c = lightToWorld.GetPosition();
        const Vector3f corner[8] = {c + Vector3f(-r, -r, -r), c + Vector3f(r, -r, -r), c + Vector3f(r, r, -r),
                                    c + Vector3f(-r, r, -r),  c + Vector3f(-r, -r, r), c + Vector3f(r, -r, r),
                                    c + Vector3f(r, r, r),    c + Vector3f(-r, r, r)};
        // Corners run round the edge of each face, with the same winding on all six; a new order
        // must keep that. Only the light's position matters here, as a point light has no
        // direction.
        const int quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = corner[quads[f][k]];
            counts[f] = 4;
        }
        faces = 6;
    }
    else if (light.GetType() == kLightSpot)
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(r, light.GetCotanHalfSpotAngle(), lightToWorld, bounds);
        const Vector3f* p = bounds.points;
        int v = 0;
        vertices[v++] = p[1];
        vertices[v++] = p[2];
        vertices[v++] = p[3];
        vertices[v++] = p[4];
        counts[0] = 4;
        for (int k = 0; k < 4; ++k)
        {
            vertices[v++] = p[0];
            vertices[v++] = p[1 + k];
            // The modulo closes the ring: the last side joins base corner 4 to corner 1.
            vertices[v++] = p[1 + (k + 1) % 4];
            counts[1 + k] = 3;
        }
        faces = 5;
    }

    const Vector3f& viewDir = cullData.viewDir;
    const float g = Dot(viewDir, cullData.eyePos + viewDir * cullData.projectionNear);
    // The plane is pushed a little forward to keep hull points off the eye plane, where the
    // projection divides by zero. The step grows with the coordinates so that it isn't lost in
    // rounding: at g = 1000 and range 10 it is 0.101.
    const Plane nearPlane(viewDir, -(g + 0.0001f * (std::fabs(g) + r)));
    MinMaxAABB bounds;
    CalcHullBounds(vertices, counts, faces, nearPlane, cullData.actualWorldToClip, bounds);
    const Vector3f& lo = bounds.GetMin();
    const Vector3f& hi = bounds.GetMax();
    // Maps clip space -1..1 to 0..1: bounds of -0.5 and 0.5 give a start of 0.25 and a width of
    // 0.5.
    outRect = Rectf((lo.x + 1.0f) * 0.5f, (lo.y + 1.0f) * 0.5f, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f);
    return hi.x > lo.x || hi.y > lo.y;
}

// Expects out to be empty with zero counts: entries are appended and the local counts are added
// to, while CullPerObjectLights reads the sections from index 0.
void FindAndCullActiveLights(const SceneCullingParameters& params, const ShadowCullData& cullData, ActiveLights& out)
{
    LocalLightCullingParameters local;
    local.viewDirection = cullData.viewDir;
    local.eyePlaneDistance = -Dot(cullData.viewDir, cullData.eyePos);
    local.farClipDistance = cullData.cameraFar;
    local.shadowRangeBeyondNear = cullData.shadowDistance > cullData.cameraNear;
    local.cullingMask = cullData.cameraCullingMask;

    LightManager& manager = GetLightManager();
    const size_t lightCount = size_t(manager.GetLightCount());
    TempVector<Vector4f> spheres;
    TempVector<Light*> localLights;
    TempVector<Light*> directional;
    spheres.reserve(lightCount);
    localLights.reserve(lightCount);
    directional.reserve(lightCount);

    for (Light* light = manager.GetFirstLight(); light != nullptr; light = manager.GetNextLight(light))
    {
        const int type = light->GetType();
        if (type == kLightArea)
            continue;
        if (light->GetActuallyLightmapped() && light->GetLightmappingMode() == kLightmappingBakedOnly)
            continue;
        if ((light->GetCullingMask() & local.cullingMask) == 0 || light->GetIntensity() < 0.01f || !light->IsValidToRender())
            continue;
        if (type == kLightDirectional)
            directional.push_back(light);
        else if (type == kLightSpot || type == kLightPoint)
        {
            const Vector3f& p = light->GetWorldPosition();
            float radius = light->GetRange();
            // The sphere is centred on the apex, so it must reach the rim of the cone's base,
            // which is further than the range: range 10 with a 120 degree spot gives 10 * 2 = 20.
            if (type == kLightSpot)
                radius *= light->GetInvCosHalfSpotAngle();
            // The two arrays grow in step; the index lists and fades below use one index for both.
            spheres.push_back(Vector4f(p.x, p.y, p.z, radius));
            localLights.push_back(light);
        }
        else
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
    }

    const int localCount = int(localLights.size());
    IndexList visible, faded;
    InitIndexList(visible, localCount);
    InitIndexList(faded, localCount);
    TempVector<float> fades(size_t(localCount), 0.0f);
    for (int i = 0; i < localCount; ++i)
    {
        const Vector4f& s = spheres[size_t(i)];
        const float d = PointDistanceToFrustum(s, params.planes, params.planeCount);
        // With radius 10, a light 8 from the frustum is visible, one at 15 is faded to 0.5, and
        // one at 20 or more is in neither list and is dropped.
        if (d < s.w)
            visible.indices[visible.size++] = i;
        else if (d < 2.0f * s.w)
        {
            faded.indices[faded.size++] = i;
            fades[size_t(i)] = 1.0f - (d - s.w) / s.w;
        }
    }
    // Faded lights are not tested: they are kept whatever the rooms say.
    if (params.useLightOcclusion)
        OcclusionCullLocalLights(params, spheres.data(), localCount, visible);

    // An upper bound, as each listed light yields at most one entry.
    out.lights.reserve(size_t(visible.size + faded.size) + directional.size());

    Light* mainLight = nullptr;
    float best = 0.0f;
    for (Light* light : directional)
    {
        const float importance = DirectionalImportance(*light);
        // The strict comparison keeps the first of equal lights and leaves no main light when all
        // score zero, as black lights do.
        if (importance > best)
        {
            best = importance;
            mainLight = light;
        }
    }
    out.hasMainLight = mainLight != nullptr;
    if (mainLight != nullptr)
    {
        // The main light goes first, so when hasMainLight is set it is entry 0.
        out.lights.emplace_back();
        SetupActiveDirectionalLight(*mainLight, out.lights.back());
    }
    for (Light* light : directional)
    {
        if (light == mainLight)
            continue;
        out.lights.emplace_back();
        SetupActiveDirectionalLight(*light, out.lights.back());
    }
    out.numDirLights = int(directional.size());

    AddActiveLocalLights(local, cullData, spheres, localLights, visible, faded, fades, out);
    DestroyIndexList(visible);
    DestroyIndexList(faded);
}

// Appends to out, without clearing it, the indices of the lights that reach one object, in
// ascending order. The index must advance for culled lights too, or all later sections would be
// read from the wrong place; keeping it in the loop headers makes continue harmless.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldAABB, const AABB& localAABB,
                         const Matrix4x4f& localToWorld, float invScale, RendererType rendererType, int layerMask,
                         bool lightmapped, bool dualLightmaps, LightIndexArray& out)
{
    uint32_t index = 0;
    for (int i = 0; i < activeLights.numDirLights; ++i, ++index)
    {
        const ActiveLight& light = activeLights.lights[index];
        if ((light.cullingMask & uint32_t(layerMask)) == 0)
            continue;
        if (lightmapped && light.lightmappingForRender == kLightmappingAuto && !dualLightmaps)
            continue;
        out.push_back(index);
    }
    // Must match the order in which AddActiveLocalLights appends. With 2 directional and 3
    // on-screen spot lights, the first on-screen point light is entry 5.
    const int sections[4] = {activeLights.numSpotLights, activeLights.numPointLights, activeLights.numOffScreenSpotLights,
                             activeLights.numOffScreenPointLights};
    for (int s = 0; s < 4; ++s)
    {
        const bool spot = s == 0 || s == 2;
        for (int i = 0; i < sections[s]; ++i, ++index)
        {
            const ActiveLight& light = activeLights.lights[index];
            const bool culled = spot ? IsSpotLightCulled(light, worldAABB, localAABB, localToWorld, layerMask, lightmapped,
                                                         dualLightmaps)
                                     : IsPointLightCulled(light, worldAABB, localAABB, localToWorld, invScale,
                                                          rendererType, layerMask, lightmapped, dualLightmaps);
            if (!culled)
                out.push_back(index);
        }
    }
}
