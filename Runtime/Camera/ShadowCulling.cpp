/*
 * Decides which renderers can throw a shadow into the camera's view for one light, and which
 * cascades of a directional light each one must be drawn into. SetupShadowCullData runs first,
 * once per camera, and the later steps read its planes, matrices and distances. For each light,
 * CullShadowCasters sweeps the camera frustum towards the light and leaves the surviving indices
 * in the culling output. GenerateShadowCasterParts turns those indices into casters with drawable
 * parts, and CullDirectionalCascades then narrows each caster's cascade mask. The shadow distance
 * and the spherical range of stable fit come from shared helpers, so culling and fading agree on
 * where shadows end.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Runtime/IntShader.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indices into every six-plane array here. kClipOffsets follows the same order, so the two must
// change together.
enum
{
    kPlaneLeft = 0,
    kPlaneRight = 1,
    kPlaneBottom = 2,
    kPlaneTop = 3,
    kPlaneNear = 4,
    kPlaneFar = 5
};

// Side planes walked around the frustum, so neighbours share an edge.
const int kSideOrder[4] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop};
// The step from the centre of clip space to each plane. Adding three that meet gives a corner:
// left, bottom and far make (-1, -1, 1). Subtracting one instead of adding it gives the corner at
// the other end of the edge.
const Vector3f kClipOffsets[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                  Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
const bool kNothingTested[6] = {false, false, false, false, false, false};

// Without quality settings this answers 0, close fit, so no spherical range is used.
int CurrentShadowProjection()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
}

Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const Vector4f p = clipToWorld.MultiplyVector4(Vector4f(clip.x, clip.y, clip.z, 1.0f));
    // A point with w near zero has no finite position, so the world origin stands in for it and no
    // infinity enters the plane maths.
    if (std::fabs(p.w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
}

Transform* LightTransform(const Light& light)
{
    const Tovix::GameObject* go = light.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

// Tests whether the matrix is an ordinary perspective frustum with its tip at the eye. Scaling a
// near corner away from the eye by far / near must then land on the matching far corner. The error
// may be up to a tenth of the edge's length, which is 0.01 when squared. Oblique projections fail,
// and so does a frustum whose tip is elsewhere.
bool IsPlainProjectionAroundEye(const Matrix4x4f& clipToWorld, const Vector3f& eye, float near, float far)
{
    Vector3f corners[8];
    GetFrustumPoints(clipToWorld, corners);
    const float g = near != 0.0f ? far / near : 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        const Vector3f expected = eye + (n - eye) * g;
        // A script's far plane can put the corners past 1.8e19: squares in double.
        if (0.01 * SqrMagnitudeWide(f - n) < SqrMagnitudeWide(expected - f))
            return false;
    }
    return true;
}

ProfilerInformation gCullCastersPoint("Shadows.CullCastersPoint", kProfilerRender);
ProfilerInformation gCullCastersSpot("Shadows.CullCastersSpot", kProfilerRender);
ProfilerInformation gCullCastersDir("Shadows.CullCastersDir", kProfilerRender);
} // namespace

// Builds the plane through the frustum edge shared by planes a and b and through the light, or
// along the light's direction for a directional light. Plane c only names one end of the edge.
// Returns the number of planes written, 0 or 1, so a caller can add the result to its count.
int AddShadowCasterCullPlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                             float nearScale, float farScale, int a, int b, int c, int lightType,
                             const Vector3f& lightVector, Plane& out)
{
    const Vector3f clip1 = kClipOffsets[a] + kClipOffsets[b] + kClipOffsets[c];
    const Vector3f clip2 = kClipOffsets[a] + kClipOffsets[b] - kClipOffsets[c];
    Vector3f p1 = ClipToWorldPoint(clipToWorld, clip1);
    Vector3f p2 = ClipToWorldPoint(clipToWorld, clip2);
    // The edges along the view meet at the eye, so scaling a corner from there slides it along its
    // own edge. With a far plane at 1000 and a farScale of 0.15, the far corners land at depth 150
    // without a second matrix inversion.
    p1 = eye + (p1 - eye) * (clip1.z < 0.0f ? nearScale : farScale);
    p2 = eye + (p2 - eye) * (clip2.z < 0.0f ? nearScale : farScale);

    Vector3f n;
    if (lightType == kLightDirectional)
    {
        // The frustum's corners lie as far as a script's far plane puts them:
        // lengths measured without overflow.
        Vector3f e = p1 - p2;
        const double len = MagnitudeNoOverflow(e);
        e = len > 0.0 ? DivideNoOverflow(e, len) : Vector3f(0.0f, 0.0f, 0.0f);
        n = Cross(e, lightVector);
        // The length is the sine of the angle between edge and light, so the limit below drops
        // edges within about 0.06 degrees of the light's direction, whose normal would be mostly
        // rounding error.
        const float nLen = Magnitude(n); // of unit vectors: at most 1
        // An edge parallel to the light spans no plane.
        if (nLen < 0.001f)
            return 0;
        n = n / nLen;
    }
    else
    {
        // Both vectors start at p2, so their cross product is the normal of the plane holding the
        // edge and the light's position.
        Vector3f edge = p1 - p2, toLight = lightVector - p2;
        n = Cross(edge, toLight);
        if (!IsFinite(n))
        {
            // Only the plane's direction is used: sides near the float range
            // are brought down first, whose product would overflow.
            edge = edge / std::max(MaxAbsComponent(edge), 1.0f);
            toLight = toLight / std::max(MaxAbsComponent(toLight), 1.0f);
            n = Cross(edge, toLight);
        }
        const double nLen = MagnitudeNoOverflow(n);
        n = nLen > 0.0 ? DivideNoOverflow(n, nLen) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // The plane passes through p2. The cross product's sign depends on which end of the edge came
    // first, so the normal is turned to agree with the two frustum planes, which point inwards.
    // Without this the plane could reject the casters it should keep.
    out = Plane(n, -Dot(n, p2));
    if (Dot(n, frustum[a].normal + frustum[b].normal) < 0.0f)
    {
        out.normal = -out.normal;
        out.distance = -out.distance;
    }
    return 1;
}

// Shadows never reach past the camera's far plane: a quality distance of 150 gives 150 with a far
// plane at 1000, but 50 with one at 50. Without quality settings the distance is at most 0.
float CalculateShadowDistance(const Camera& camera)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float distance = quality != nullptr ? quality->GetShadowDistanceForRendering() : 0.0f;
    return std::min(camera.GetFar(), distance);
}

// The fraction of the shadow distance by which the stable-fit sphere is moved ahead of the camera.
// It falls from 0.4 at 0 degrees to 0 at 180 and is clamped outside that range; 60 degrees gives
// about 0.267.
float CalculateShadowSphereOffset(float fieldOfViewDegrees)
{
    const float t = 1.0f - fieldOfViewDegrees / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 0.4f;
    return 0.4f * t;
}

float CalculateShadowSphereOffset(const Camera& camera) { return CalculateShadowSphereOffset(camera.GetFov()); }

// The centre offset and the radius add up to the shadow distance, so the sphere's front touches it
// exactly: distance 150 at 60 degrees puts the centre 40 ahead with radius 110. In close fit it
// returns false and leaves both outputs untouched, and callers rely on that by setting their
// defaults first.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& outCenter, float& outRadius)
{
    if (CurrentShadowProjection() == 0)
        return false;
    const float r = CalculateShadowDistance(camera);
    const float o = CalculateShadowSphereOffset(camera);
    outCenter = camera.GetPosition() + camera.GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0.0f, 0.0f, -r * o));
    outRadius = r * (1.0f - o);
    return true;
}

// Packs the fade as a scale in z and an offset in w, so distance * z + w is 0 where the fade
// starts and 1 at the end of the range. The fade takes up a fifth of the shadow distance. With
// close fit at 100 it starts at 80, z is 0.05 and w is -4: 80 gives 0 and 100 gives 1.
bool CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outFade, Vector4f& outCenterAndType)
{
    const float s = CalculateShadowDistance(camera);
    Vector3f center = camera.GetPosition();
    float d = s;
    // In stable fit this replaces centre and d by the sphere's; otherwise they stay the camera
    // position and the shadow distance. The sphere's radius is at least 0.6 of that distance, so d
    // > 0 below also means that s can be divided by.
    const bool sphere = CalculateSphericalShadowRange(camera, center, d);
    outFade.x = 1.0f - shadowStrength;
    if (d > 0.0f)
    {
        outFade.y = camera.GetFar() / s;
        const float start = d - 0.2f * s;
        outFade.z = 1.0f / (d - start);
        outFade.w = -start * outFade.z;
    }
    else
    {
        // With no shadow range the scale is 0 and the offset 1, so every distance counts as fully
        // faded and nothing is divided by zero.
        outFade.y = INFINITY;
        outFade.z = 0.0f;
        outFade.w = 1.0f;
    }
    outCenterAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
    return sphere;
}

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const ShaderReplaceData& replaceData,
                         const SceneCullingParameters* sceneParams, ShadowCullData& out)
{
    // The struct is reused between culls, so it is reset before any field is filled.
    out = ShadowCullData();
    const Rectf rect = camera.GetCameraRect(true);
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.camera = &camera;
    out.eyePos = eyePos;
    // A script's camera matrix may be scaled near the float range.
    const Vector3f forward = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const double length = MagnitudeNoOverflow(forward);
    // A collapsed camera axis gives a zero view direction instead of a division by almost nothing.
    out.viewDir = length > 1e-5 ? DivideNoOverflow(forward, length) : Vector3f(0.0f, 0.0f, 0.0f);
    out.cameraNear = camera.GetNear();
    out.cameraFar = camera.GetFar();
    out.cameraCullingMask = camera.GetCullingMask();

    out.shadowDistance = CalculateShadowDistance(camera);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // The factor that brings the projection's far corners back to the shadow distance, used as
    // farScale when the caster volume is built.
    out.farPlaneScale = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;

    // actualWorldToClip keeps the camera's real matrix even when cameraWorldToClip is replaced
    // below.
    out.actualWorldToClip = out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4_Full(out.cameraWorldToClip.GetPtr(), out.cameraClipToWorld.GetPtr());
    out.cameraCullingOutput = nullptr;
    // The caster volume scales corners from the eye, which holds only for a plain frustum. Any
    // other projection is swapped for the implicit one, and the inverse is recomputed so that the
    // pair still matches. This must come before the planes are taken from cameraWorldToClip.
    if (!IsPlainProjectionAroundEye(out.cameraClipToWorld, eyePos, out.projectionNear, out.projectionFar))
    {
        Matrix4x4f projection;
        camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.cameraWorldToClip);
        InvertMatrix4x4_Full(out.cameraWorldToClip.GetPtr(), out.cameraClipToWorld.GetPtr());
    }

    // The far plane is placed at the shadow distance. baseFarDistance is its distance term for a
    // range of zero, so adding a range to it gives the far plane at that range.
    camera.CalculateFrustumPlanes(out.shadowCullPlanes, out.cameraWorldToClip, out.shadowDistance,
                                  out.baseFarDistance, true);
    for (int i = 0; i < 6; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i];
    // The camera planes differ from the shadow planes in the far plane alone, which goes back to
    // the camera's own far distance.
    out.cameraCullPlanes[kPlaneFar].distance = out.baseFarDistance + camera.GetFar();

    Vector3f center(0.0f, 0.0f, 0.0f);
    // In close fit this huge radius stays in place, so a sphere test would reject practically
    // nothing. Its square, 1e30, still fits a float.
    float radius = 1e15f;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, center, radius);
    out.shadowCullCenter = center;
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;

    const float* distances = camera.GetLayerCullDistances();
    for (int i = 0; i < 32; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.shaderReplaceData = replaceData;
    out.sceneCullParameters = sceneParams;
}

// Builds the volume that holds every caster able to shadow the frustum: the frustum swept towards
// the light. It keeps the planes on the side away from the light and closes the outline with
// planes through the edges where kept and dropped planes meet. lightVector is the direction of
// travel for a directional light, and the light's position otherwise. Planes flagged in
// alreadyTested are not output, but still help to find the outline.
void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                               ShadowCasterCull& out, const bool alreadyTested[6])
{
    out.planeCount = 0;
    bool facing[6];
    bool valid[6];
    for (int i = 0; i < 6; ++i)
    {
        const Plane& plane = frustum[i];
        if (lightType == kLightDirectional)
        {
            valid[i] = true;
            // Light that runs against an inward normal leaves through that plane, so a caster
            // beyond it cannot shadow the inside. With light falling straight down, the bottom
            // plane is kept and the top one dropped, because casters above still count.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            if (facing[i] && !alreadyTested[i])
                out.planes[out.planeCount++] = plane;
        }
        else
        {
            const float dist = plane.GetDistanceToPoint(lightVector);
            facing[i] = dist > -0.01f;
            // A light within 0.01 of a plane gives no reliable side for it, so no edge plane is
            // built from it.
            valid[i] = !(dist > -0.01f && dist < 0.01f);
            if (facing[i] && !alreadyTested[i])
            {
                Plane moved = plane;
                // Pushed through the light when the light is outside it.
                if (dist < 0.0f)
                    moved.distance -= dist;
                out.planes[out.planeCount++] = moved;
            }
        }
    }

    auto addEdge = [&](int a, int b, int c) {
        // A volume holds at most ten planes. Leaving one out only makes the volume larger, so
        // extra casters may be kept but none is lost.
        if (out.planeCount >= 10)
            return;
        out.planeCount += AddShadowCasterCullPlane(frustum, clipToWorld, eyePos, nearScale, farScale, a, b, c,
                                                   lightType, lightVector, out.planes[out.planeCount]);
    };
    // The four edges that run from near to far between neighbouring sides. Callers in this file
    // flag all four sides alike, so checking a is enough.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideOrder[k];
        const int b = kSideOrder[(k + 1) % 4];
        if (!alreadyTested[a] && facing[a] != facing[b] && valid[a] && valid[b])
            addEdge(a, b, kPlaneFar);
    }
    // The four edges around the near plane and the four around the far plane. The next side in the
    // walk is perpendicular to the current one and so names one end of the edge.
    const int caps[2] = {kPlaneNear, kPlaneFar};
    for (int cap : caps)
    {
        if (alreadyTested[cap])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int side = kSideOrder[k];
            if (facing[cap] != facing[side] && valid[cap] && valid[side])
                addEdge(cap, side, kSideOrder[(k + 1) % 4]);
        }
    }
}

void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Transform& lightTransform,
                               ShadowCasterCull& out)
{
    const Vector3f lightVector = lightType == kLightDirectional ? lightTransform.TransformDirection(Vector3f(0, 0, 1))
                                                                : lightTransform.GetPosition();
    CalculateShadowCasterCull(frustum, clipToWorld, eyePos, nearScale, farScale, lightType, lightVector, out,
                              kNothingTested);
}

// The tests that need no light shape, cheapest first: shadow casting, lightmapping, layer mask,
// then the layer's own cull distance.
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& box)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->IsLightmappedForShadows())
        return false;
    const int layer = node.layer & 31;
    if ((context.cullingMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *context.shadowCullData;
    const float dist = data.layerCullDistances[layer];
    // A layer distance of 0 means the layer has no limit of its own.
    if (dist == 0.0f)
        return true;
    // The spherical test measures to the box's centre, so a large object goes when its centre
    // passes the limit. The plane test below uses the whole box.
    if (data.layerCullSpherical)
        return SqrMagnitudeWide(box.GetCenter() - data.eyePos) <= double(dist) * dist; // both squares may pass 3.4e38
    const Plane farPlane(data.shadowCullPlanes[kPlaneFar].normal, data.baseFarDistance + dist);
    return IntersectAABBPlaneBounds(box, &farPlane, 1);
}

// Works in two passes: the scene cull fills output.visible with what touches the swept volume,
// then each list is filtered by renderer settings and the light's shape. If the light has no
// transform, or the camera data is missing, output is left as it was.
void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmapped,
                       CullingOutput& output)
{
    const int type = light.GetType();
    ProfilerInformation& sample =
        type == kLightPoint ? gCullCastersPoint : (type == kLightSpot ? gCullCastersSpot : gCullCastersDir);
    ProfilerScope profile(sample, &light);
    Transform* transform = LightTransform(light);
    if (transform == nullptr || cullData.sceneCullParameters == nullptr || cullData.camera == nullptr)
        return;
    const Vector3f lightVector =
        type == kLightDirectional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();

    ShadowCasterCull volume;
    CalculateShadowCasterCull(cullData.shadowCullPlanes, cullData.cameraClipToWorld, cullData.eyePos, 1.0f,
                              cullData.farPlaneScale, type, lightVector, volume, kNothingTested);

    // The parameters are shared by all lights of this camera, so this light's planes go into a
    // copy.
    SceneCullingParameters params = *cullData.sceneCullParameters;
    cullData.camera->CalculateCustomCullingParameters(params, volume.planes, volume.planeCount);
    // Points back towards the light, opposite to lightVector.
    if (type == kLightDirectional)
        params.shadowDirection = transform->TransformDirection(Vector3f(0, 0, -1));
    // Directional casters can be culled against what the camera sees through
    // the occlusion kit; the kit falls back to the plain cull without data.
    if (type == kLightDirectional && params.useShadowCasterOcclusion)
        CullShadowCastersWithUmbra(params, output);
    else
        CullSceneWithoutUmbra(params, output);

    ShadowCullContext context;
    context.shadowCullData = &cullData;
    context.excludeLightmapped = excludeLightmapped;
    // A layer casts only if both the camera and the light include it.
    context.cullingMask = cullData.cameraCullingMask & light.GetCullingMask();

    Plane spotPlanes[6];
    Matrix4x4f spotMatrix;
    if (type == kLightSpot)
    {
        Matrix4x4f projection, flip, worldToLight;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        // The light looks along +Z, but the projection looks along -Z, so Z is flipped between the
        // two. The matrix without scale keeps the transform's scale from changing the light's
        // range.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        transform->GetWorldToLocalMatrixNoScale(worldToLight);
        Matrix4x4f temp;
        MultiplyMatrices4x4(&flip, &worldToLight, &temp);
        MultiplyMatrices4x4(&projection, &temp, &spotMatrix);
        ExtractProjectionPlanes(spotMatrix, spotPlanes);
    }
    const Sphere pointSphere(transform->GetPosition(), light.GetRange());

    for (int list = 0; list < kCullingListCount; ++list)
    {
        const RendererCullData& data = params.renderers[list];
        IndexList& visible = output.visible[list];
        // Filters the list in place. kept never passes v, so no unread entry is overwritten: 4, 7,
        // 9 with 7 rejected becomes 4, 9 with size 2.
        int kept = 0;
        for (int v = 0; v < visible.size; ++v)
        {
            const int index = visible.indices[v];
            const SceneNode& node = data.nodes[index];
            const AABB& box = data.bounds[index];
            if (!CullCastersCommon(context, node, box))
                continue;
            if (type == kLightSpot)
            {
                // The world box comes first because it needs no matrix work. A rotated object's
                // world box is larger than the object, so survivors are tested again with their
                // local box against the spot's planes in object space.
                if (!IntersectAABBFrustumFull(box, spotPlanes))
                    continue;
                BaseRenderer& renderer = *node.renderer;
                const TransformInfo& info = renderer.GetTransformInfo();
                Matrix4x4f objectMatrix;
                MultiplyMatrices4x4(&spotMatrix, &info.worldMatrix, &objectMatrix);
                Plane objectPlanes[6];
                ExtractProjectionPlanes(objectMatrix, objectPlanes);
                if (!IntersectAABBFrustumFull(info.localAABB, objectPlanes))
                    continue;
            }
            else if (type == kLightPoint && !IntersectAABBSphere(box, pointSphere))
                continue;
            visible.indices[kept++] = index;
        }
        visible.size = kept;
    }
}

// Writes one part per material that can cast and one caster per renderer with at least one part. A
// caster owns the parts from partsStart up to, but not including, partsEnd. It stores pointers
// into the scene's node and bounds arrays, so those must stay in place while the casters are used.
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& cullData, const CullingOutput& output,
                               MinMaxAABB& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts)
{
    if (cullData.sceneCullParameters == nullptr)
        return;
    const ShaderReplaceData& replace = cullData.shaderReplaceData;
    const bool directional = light.GetType() == kLightDirectional;
    for (int list = 0; list < kCullingListCount; ++list)
    {
        const RendererCullData& data = cullData.sceneCullParameters->renderers[list];
        const IndexList& visible = output.visible[list];
        for (int v = 0; v < visible.size; ++v)
        {
            const int index = visible.indices[v];
            const SceneNode& node = data.nodes[index];
            const AABB& box = data.bounds[index];
            if (node.renderer == nullptr)
                continue;
            // Casters outside the camera's view may still throw shadows into it, so they are kept,
            // but they do not widen casterBounds. For other light types the bounds are left alone.
            const bool inView = directional && IntersectAABBFrustumFull(box, cullData.cameraCullPlanes);
            const uint32_t start = uint32_t(parts.size());
            const BaseRenderer& renderer = *node.renderer;
            for (int m = 0; m < renderer.GetMaterialCount(); ++m)
            {
                Tovix::Material* material = renderer.GetMaterial(m);
                if (material == nullptr)
                    continue;
                Shader* own = material->GetShader();
                int subShader = 0;
                // Without a replacement shader the material's own active subshader is used. With a
                // replacement and a tag, the subshader whose tag value matches the material's is
                // used, and materials without a match are skipped. With a replacement and no tag
                // it is subshader 0.
                if (replace.replacementShader == nullptr)
                    subShader = own != nullptr ? own->GetActiveSubShaderIndex() : 0;
                else if (replace.replacementTagSet)
                {
                    if (own == nullptr || own->GetTessalineShader() == nullptr)
                        continue;
                    const int value = own->GetTessalineShader()->GetTag(replace.replacementTagID, true);
                    if (value < 0)
                        continue;
                    subShader = replace.replacementShader->GetSubShaderWithTagValue(replace.replacementTagID, value);
                    if (subShader < 0)
                        continue;
                }
                Shader* shader = replace.replacementShader != nullptr ? replace.replacementShader : own;
                if (shader == nullptr || shader->GetShadowCasterPassToUse(subShader) == nullptr)
                    continue;
                ShadowCasterPartData part;
                part.subMeshIndex = renderer.GetSubsetIndex(m);
                part.subShaderIndex = subShader;
                part.shader = shader;
                part.material = material;
                parts.push_back(part);
            }
            if (parts.size() == start)
                continue;
            ShadowCasterData caster;
            caster.node = &node;
            caster.worldAABB = &box;
            caster.partsStart = start;
            caster.partsEnd = uint32_t(parts.size());
            // Bit 0 stands for the first cascade. This value remains final when
            // CullDirectionalCascades returns early or is not run.
            caster.visibleCascades = 1;
            casters.push_back(caster);
            if (inView)
            {
                casterBounds.Encapsulate(box.GetCenter() - box.GetExtent());
                casterBounds.Encapsulate(box.GetCenter() + box.GetExtent());
            }
        }
    }
}

// Sets bit i of visibleCascades when a caster may matter to cascade i. Stable fit compares
// bounding circles seen along the light; with several cascades each one's swept volume is tested
// as well. Bits of disabled cascades stay set, so a reader must check enabled too.
void CullDirectionalCascades(ShadowCasters& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                             const Quaternionf& lightRotation, const Vector3f& lightDirection,
                             const ShadowCullData& cullData)
{
    const bool stable = CurrentShadowProjection() == 1;
    if (!stable && cascadeCount == 1)
        return;
    // The count is limited to the size of the local arrays below.
    cascadeCount = std::max(1, std::min(cascadeCount, int(kMaxShadowCascades)));
    Matrix4x4f rotation;
    QuaternionToMatrix(lightRotation, rotation);
    const Vector3f axisX = rotation.GetAxisX();
    const Vector3f axisY = rotation.GetAxisY();

    Vector2f sphereCenters[kMaxShadowCascades];
    float sphereRadii[kMaxShadowCascades] = {};
    ShadowCasterCull volumes[kMaxShadowCascades];
    for (int i = 0; i < cascadeCount; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.enabled)
            continue;
        if (stable)
        {
            // Depth along the light is ignored, because a caster can shadow the sphere from any
            // distance up the light.
            sphereCenters[i] = Vector2f(Dot(cascade.sphereCenter, axisX), Dot(cascade.sphereCenter, axisY));
            sphereRadii[i] = cascade.sphereRadius;
        }
        if (cascadeCount == 1)
            continue;
        Plane planes[6];
        for (int p = 0; p < 6; ++p)
            planes[p] = cullData.shadowCullPlanes[p];
        planes[kPlaneNear].distance += cascade.splitNear - cullData.cameraNear;
        // Moves the far plane from the shadow distance to the end of this cascade: with a distance
        // of 150 and a split at 50, its term drops by 100.
        planes[kPlaneFar].distance += cascade.splitFar - cullData.shadowDistance;
        // CullShadowCasters has already applied the sides, the first cascade's near plane and the
        // last one's far plane, so only the boundaries between cascades are added here.
        const bool tested[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
        const float nearScale = cullData.projectionNear != 0.0f ? cascade.splitNear / cullData.projectionNear : 1.0f;
        // Scales the projection's far corners to the split: 50 with a far plane at 1000 gives
        // 0.05.
        const float farScale = cullData.projectionFar != 0.0f ? cascade.splitFar / cullData.projectionFar : 1.0f;
        CalculateShadowCasterCull(planes, cullData.cameraClipToWorld, cullData.eyePos, nearScale, farScale,
                                  kLightDirectional, lightDirection, volumes[i], tested);
    }

    const uint32_t fullMask = (1u << cascadeCount) - 1u;
    for (ShadowCasterData& caster : casters)
    {
        caster.visibleCascades = fullMask;
        const AABB& box = *caster.worldAABB;
        if (stable)
        {
            const Vector2f c(Dot(box.GetCenter(), axisX), Dot(box.GetCenter(), axisY));
            // Half the box's diagonal is the radius of a sphere around it, which holds for any
            // light direction. With a cascade radius of 20 and an extent of 3, a caster 25 away is
            // dropped, since 625 exceeds 529. If reach overflows when squared, the comparison is
            // false and the caster is kept.
            const float extent = DoubleToFloatSaturated(MagnitudeWide(box.GetExtent())); // world extents reach 3.4e38
            for (int i = 0; i < cascadeCount; ++i)
            {
                if (!cascades[i].enabled)
                    continue;
                const Vector2f d = c - sphereCenters[i];
                const float reach = sphereRadii[i] + extent;
                if (d.x * d.x + d.y * d.y > reach * reach)
                    caster.visibleCascades &= ~(1u << i);
            }
        }
        if (cascadeCount > 1)
        {
            for (int i = 0; i < cascadeCount; ++i)
            {
                // A cascade already ruled out by the circles needs no plane test.
                if (!cascades[i].enabled || (caster.visibleCascades & (1u << i)) == 0)
                    continue;
                if (!IntersectAABBPlaneBounds(box, volumes[i].planes, volumes[i].planeCount))
                    caster.visibleCascades &= ~(1u << i);
            }
        }
    }
}
