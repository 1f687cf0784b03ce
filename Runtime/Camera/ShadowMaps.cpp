/*
 * Draws the shadow map of one light. RenderShadowMaps rejects cases that need no map, chooses size
 * and format, borrows a texture from the render buffer pool, culls the casters and hands over to
 * the directional, spot or point routine. Each of these sets up its view and projection and draws
 * through RenderCasters, which sorts the material parts and batches them. A null result means the
 * light has no shadow this time, and any texture already borrowed has then gone back to the pool.
 * World-to-shadow matrices come out for directional and spot lights; point lights publish position
 * and range instead.
 */
#include "Runtime/Camera/ShadowMaps.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
ProfilerInformation gRenderShadowmap("Shadows.RenderShadowmap", kProfilerRender);
ProfilerInformation gRenderShadowmapDir("Shadows.RenderShadowmapDir", kProfilerRender);
ProfilerInformation gRenderShadowmapPoint("Shadows.RenderShadowmapPoint", kProfilerRender);
ProfilerInformation gRenderShadowmapSpot("Shadows.RenderShadowmapSpot", kProfilerRender);
ProfilerInformation gCullShadowCasters("CullShadowCasters", kProfilerRender);

// The colour matters as well as the depth, because a point light's cube map uses a colour format.
const float kClearWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Near goes into y and far into z; without a global property sheet the call does nothing.
void SetProjectionParams(float nearPlane, float farPlane)
{
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetVector(Tessaline::MakeFastPropertyName("_ShadowProjectionParams"), 0.0f,
                                                 nearPlane, farPlane, 0.0f);
}

void ClearMap()
{
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, kClearWhite, 1.0f, 0);
}

const QualitySettings::QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// Maps clip coordinates from -1..1 to 0..1: -1 becomes 0 and 1 becomes 1. The offset sits in the w
// column, so it is scaled by w and the matrix can be applied before the perspective divide.
Matrix4x4f TextureBias()
{
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

// Material comes first, so parts that can share a pass become neighbours. Within one material the
// key groups by mesh and transform type, then runs from low to high depth.
struct CasterOrder
{
    bool operator()(const CompactCasterSortData& a, const CompactCasterSortData& b) const
    {
        return a.materialKey != b.materialKey ? a.materialKey < b.materialKey : a.key < b.key;
    }
};

// Video memory already taken, which the shadow map's budget leaves out: the
// uploaded textures' registered bytes and the created render textures'.
long long ShadowMapMemoryInUse()
{
    return (long long)MemoryManager::GetRegisteredGfxDriverMemory() + RenderTexture::GetRegisteredRenderTextureBytes();
}

// Size callback for the memory budget. The format, dimension and 16-bit depth must match what
// RenderShadowMaps later asks the pool for, or the budget is judged for a different texture.
long long EstimateMapBytes(int width, int height, void* user)
{
    const int* shape = static_cast<const int*>(user); // format, dimension
    return EstimateRenderTextureSize64(width, height, 1, RenderTextureFormat(shape[0]), kDepthFormat16,
                                       TextureDimension(shape[1]), false);
}

// Goes over the cascades twice. The first pass fits them all, because the caster masks need every
// cascade; the second draws each enabled one into its own cell of the shared map.
void RenderDirectional(ShadowCameraData& data, const Light& light, const Transform& transform, RenderTexture* map,
                       const MinMaxAABB& receiverBounds, const MinMaxAABB& casterBounds, ShadowCasters& casters,
                       const ShadowCasterParts& parts, Matrix4x4f matrices[4])
{
    ProfilerScope profile(gRenderShadowmapDir, &light);
    GfxDevice& device = GetGfxDevice();
    // One clear serves the whole atlas, so it has to happen before the first cell is drawn;
    // clearing inside the loop could wipe finished cascades.
    RenderTexture::SetActive(map);
    ClearMap();

    const QualitySettings::QualitySetting* quality = CurrentQuality();
    ShadowCascadeFitInput input;
    input.shadowProjection = quality != nullptr ? quality->shadowProjection : 0;
    const Quaternionf rotation = transform.GetRotation();
    Matrix4x4f basis;
    QuaternionToMatrix(rotation, basis);
    input.lightRight = basis.GetAxisX();
    input.lightUp = basis.GetAxisY();
    input.lightForward = basis.GetAxisZ();
    input.receiverBounds = receiverBounds;
    input.casterBounds = casterBounds;
    if (data.camera != nullptr)
    {
        Matrix4x4f implicitProjection;
        data.camera->GetImplicitProjectionMatrix(data.projectionNear, data.projectionFar, implicitProjection);
        InvertMatrix4x4_Full(implicitProjection.GetPtr(), input.inverseImplicitProjection.GetPtr());
        input.cameraToWorld = data.camera->GetCameraToWorldMatrix();
        input.sphereOffset = CalculateShadowSphereOffset(*data.camera);
    }

    ShadowCascadeInfo cascades[kMaxShadowCascades];
    const int count = data.cascadeCount;
    for (int i = 0; i < count; ++i)
    {
        const ShadowAtlasCell cell = GetShadowAtlasCell(i, count, map->GetWidth(), map->GetHeight());
        // The fit is given the size in pixels of the cell this cascade will be drawn into, so the
        // cell is worked out first.
        input.cellWidth = cell.width;
        input.cellHeight = cell.height;
        FitShadowCascade(data, i, input, cascades[i]);
        matrices[i] = cascades[i].shadowMatrix;
        // The w component holds the squared radius, which lets a shader compare squared distances
        // without a square root. SetCascadedShadowShaderParams relies on this.
        data.splitSpheres[i] = Vector4f(cascades[i].sphereCenter.x, cascades[i].sphereCenter.y,
                                        cascades[i].sphereCenter.z, cascades[i].sphereRadius * cascades[i].sphereRadius);
        if (!cascades[i].enabled)
            data.splitSpheres[i] = Vector4f(0.0f, 0.0f, 0.0f, cascades[i].sphereRadius * cascades[i].sphereRadius);
    }
    // Has to run after every cascade is fitted and before the first draw, since RenderCasters
    // picks casters by the bits written here.
    CullDirectionalCascades(casters, cascades, count, rotation, input.lightForward, data);

    for (int i = 0; i < count; ++i)
    {
        if (!cascades[i].enabled)
        {
            // Nothing is drawn for a disabled cascade, so its cell keeps the cleared value.
            matrices[i] = Matrix4x4f::identity;
            continue;
        }
        device.SetProjectionMatrix(cascades[i].projectionMatrix);
        device.SetViewMatrix(cascades[i].viewMatrix.GetPtr());
        SetClippingPlaneShaderProps(device);
        // Read back after the projection is set, because the bias must be in the depth scale the
        // device really uses. In an orthographic matrix element (2, 2) shrinks as the depth range
        // grows: with -0.01 there, a bias of 0.05 becomes 0.0005.
        const Matrix4x4f& projection = device.GetDeviceProjectionMatrix();
        SetBuiltinVector("tovix_LightShadowBias",
                         Vector4f(-projection.Get(2, 2) * light.GetShadowSettings().m_Bias, 1.0f, 0.0f, 0.0f));
        SetProjectionParams(cascades[i].projectionNear, cascades[i].projectionFar);
        const ShadowAtlasCell cell = GetShadowAtlasCell(i, count, map->GetWidth(), map->GetHeight());
        const Matrix4x4f atlas = GetShadowAtlasMatrix(cell.column, cell.row, cell.columns, cell.rows);
        // The atlas matrix goes on the left: a world point is first taken into the cascade's own
        // map, then moved and scaled into its cell. This replaces the plain cascade matrix stored
        // by the first pass.
        MultiplyMatrices4x4(&atlas, &cascades[i].shadowMatrix, &matrices[i]);
        device.SetViewport(cell.x, cell.y, cell.width, cell.height);
        RenderCasters(i, casters, parts, data);
    }
}

// Uses a single view drawn as cascade 0, which works because a caster's visibleCascades starts as
// 1. The matrix for the receivers is bias * projection * view.
void RenderSpot(const ShadowCameraData& data, const Light& light, const Transform& transform, RenderTexture* map,
                const ShadowCasters& casters, const ShadowCasterParts& parts, Matrix4x4f matrices[4])
{
    ProfilerScope profile(gRenderShadowmapSpot, &light);
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(map);
    ClearMap();
    Matrix4x4f flip, worldToLight, view, projection;
    // The light shines along its local +z while the projection looks along -z, so z is negated
    // after the move into light space. The scale-free transform keeps a scaled object from
    // distorting the map.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    transform.GetWorldToLocalMatrixNoScale(worldToLight);
    MultiplyMatrices4x4(&flip, &worldToLight, &view);
    const float range = light.GetRange();
    // The near plane sits at 4 % of the range: a range of 10 is drawn from 0.4 to 10.
    // RenderCasters gets no say in this, and SetProjectionParams below must receive the same two
    // numbers.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.04f * range, range);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    SetClippingPlaneShaderProps(device);
    SetBuiltinVector("tovix_LightShadowBias", Vector4f(light.GetShadowSettings().m_Bias, 0.0f, 0.0f, 0.0f));
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&projection, &view, &viewProjection);
    const Matrix4x4f bias = TextureBias();
    MultiplyMatrices4x4(&bias, &viewProjection, &matrices[0]);
    SetProjectionParams(0.04f * range, range);
    RenderCasters(0, casters, parts, data);
}

// Draws the six cube faces one after another. The casters' visibleCascades is reused as a per-face
// flag, so the values left in the list afterwards belong to the last face only.
void RenderPoint(const ShadowCameraData& data, const Light& light, const Transform& transform, RenderTexture* map,
                 ShadowCasters& casters, const ShadowCasterParts& parts)
{
    ProfilerScope profile(gRenderShadowmapPoint, &light);
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = transform.GetPosition();
    const float range = light.GetRange();
    // w is the reciprocal of the range, for instance 0.05 for a range of 20, and 0 for a zero
    // range to avoid the division.
    SetBuiltinVector("_LightPositionRange",
                     Vector4f(position.x, position.y, position.z, range != 0.0f ? 1.0f / range : 0.0f));
    // Per face: x, y and z axes of the face's camera.
    static const float kFaceBases[6][9] = {
        {0, 0, -1, 0, -1, 0, -1, 0, 0}, {0, 0, 1, 0, -1, 0, 1, 0, 0},  {1, 0, 0, 0, 0, 1, 0, -1, 0},
        {1, 0, 0, 0, 0, -1, 0, 1, 0},   {1, 0, 0, 0, -1, 0, 0, 0, -1}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}};
    // The near plane is at most 0.01 and shrinks for ranges below 1: a range of 0.5 gives 0.005.
    // The far plane lies 1 % beyond the range, 20.2 for a range of 20, so a surface right at the
    // limit is not clipped.
    const float nearPlane = std::min(0.01f, 0.01f * range);
    const float farPlane = 1.01f * range;
    Matrix4x4f projection;
    // A 90 degree square view per face makes the six faces meet without gaps or overlap.
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(map, 0, CubemapFace(face));
        ClearMap();
        // The z axis points against the viewing direction: face 0 has z (-1, 0, 0) and so looks
        // along +x. That is why no z flip is needed here, unlike for spot lights.
        const float* b = kFaceBases[face];
        Matrix4x4f basisInverse, translate, view, viewProjection;
        basisInverse.SetOrthoNormalBasisInverse(Vector3f(b[0], b[1], b[2]), Vector3f(b[3], b[4], b[5]),
                                                Vector3f(b[6], b[7], b[8]));
        translate.SetTranslate(-position);
        MultiplyMatrices4x4(&basisInverse, &translate, &view);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view.GetPtr());
        SetClippingPlaneShaderProps(device);
        SetProjectionParams(nearPlane, farPlane);
        MultiplyMatrices4x4(&projection, &view, &viewProjection);
        Plane planes[6];
        ExtractProjectionPlanes(viewProjection, planes);
        // Overwrites the result of the previous face, and a box that crosses a face border is
        // drawn into each face it touches. Bit 0 is the one RenderCasters(0, ...) tests.
        for (ShadowCasterData& caster : casters)
            caster.visibleCascades = IntersectAABBFrustum(*caster.worldAABB, planes, 15) ? 1u : 0u;
        RenderCasters(0, casters, parts, data);
    }
}
} // namespace

// Squeezes a point's depth into the low 14 bits of the sort key; a depth of 0.5 gives 8191. It
// influences draw order only, so clamping costs no correctness.
uint32_t ShadowDepthField(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    float d = clip.w != 0.0f ? clip.z / clip.w : 0.0f;
    // Written as a negated comparison so that NaN also becomes 0 and never reaches the integer
    // conversion.
    if (!(d >= 0.0f))
        d = 0.0f;
    if (d > 1.0f)
        return 16383u;
    return uint32_t(d * 16383.0f) & 0x3FFFu;
}

// Draws the casters whose bit for this cascade is set. The target, viewport, projection and view
// must be set by the caller; view and world matrix are put back at the end, so the view restored
// is the light's.
void RenderCasters(int cascade, const ShadowCasters& casters, const ShadowCasterParts& parts,
                   const ShadowCameraData& data)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetInverseScale(1.0f);

    std::vector<CompactCasterSortData, stl_allocator<CompactCasterSortData, kMemTempAllocId, 16>> entries;
    entries.reserve(parts.size());
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCasterData& caster = casters[c];
        if ((caster.visibleCascades & (1u << cascade)) == 0 || caster.node == nullptr || caster.node->renderer == nullptr)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        const uint32_t depth = ShadowDepthField(data.cameraWorldToClip, caster.worldAABB->GetCenter());
        for (uint32_t p = caster.partsStart; p < caster.partsEnd && p < parts.size(); ++p)
        {
            Tovix::Material* material = parts[p].material;
            material->GetProperties(); // builds the sheet and its hashes when missing
            CompactCasterSortData entry;
            // Mesh id in bits 16 to 31, transform type in 14 and 15, depth in 0 to 13. Mesh 3,
            // type 1 and depth 8191 give 221183, and shifting that right by 14 leaves 13, which is
            // mesh and type without the depth.
            entry.key = (uint32_t(renderer.GetMeshIDSmall()) << 16) | ((uint32_t(info.transformType) & 3u) << 14) | depth;
            entry.materialKey = material->GetShadowCasterHash();
            entry.casterIndex = int(c);
            entry.partIndex = int(p);
            entries.push_back(entry);
        }
    }
    std::sort(entries.begin(), entries.end(), CasterOrder());

    BatchRenderer batch;
    const ChannelAssigns* channels = nullptr;
    const CompactCasterSortData* previous = nullptr;
    uint32_t previousHash = 0;
    for (const CompactCasterSortData& entry : entries)
    {
        const ShadowCasterPartData& part = parts[size_t(entry.partIndex)];
        BaseRenderer& renderer = *casters[size_t(entry.casterIndex)].node->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        // Comes before the comparison below, which reads the renderer's custom properties hash.
        // That hash is not part of the sort order, so neighbours with equal keys can still need
        // separate batches.
        renderer.ApplyCustomProperties(*part.material, part.shader->GetTessalineShader(), part.subShaderIndex);
        const bool sameState = previous != nullptr && (previous->key >> 14) == (entry.key >> 14) &&
                               previous->materialKey == entry.materialKey &&
                               previousHash == renderer.GetCustomPropertiesHash();
        if (!sameState)
        {
            // Parts already queued belong to the old pass and must be drawn before the state
            // changes.
            batch.Flush();
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
        }
        // Without channels the part is skipped, and so are the following parts with the same
        // state, because previous is still advanced and the pass is not tried again for them.
        if (channels != nullptr)
            batch.Add(&renderer, part.subMeshIndex, channels, info.worldMatrix, info.transformType);
        previous = &entry;
        previousHash = renderer.GetCustomPropertiesHash();
    }
    // Draws the last batch, which no state change has flushed, while the light's matrices are
    // still in place.
    batch.Flush();
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// Expects room for four matrices and also updates data with the resolution shift, the splits and,
// for directional lights, the split spheres.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& activeLight,
                                const MinMaxAABB& receiverBounds, bool unused, Matrix4x4f matrices[4])
{
    (void)unused;
    const Light* light = activeLight.light;
    if (light == nullptr)
        return nullptr;
    ProfilerScope profile(gRenderShadowmap, light);
    const Vector3f& rmin = receiverBounds.GetMin();
    const Vector3f& rmax = receiverBounds.GetMax();
    // Bounds that were never grown, or are inverted in x, mean that nothing receives shadows, so
    // the work stops before a texture is borrowed.
    if ((std::isinf(rmin.x) && rmin.x > 0 && std::isinf(rmin.y) && std::isinf(rmin.z)) ||
        (std::isinf(rmax.x) && rmax.x < 0 && std::isinf(rmax.y) && std::isinf(rmax.z)) || rmin.x > rmax.x)
        return nullptr;
    const Tovix::GameObject* go = light->GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    if (transform == nullptr || data.sceneCullParameters == nullptr)
        return nullptr;

    const int type = light->GetType();
    // A resolution setting of 3 gives a shift of 0, and 0 gives a shift of 3.
    data.resolutionShift = 3 - light->GetFinalShadowResolution();
    const QualitySettings::QualitySetting* quality = CurrentQuality();
    const bool orthographic = data.camera != nullptr && data.camera->GetOrthographic();
    // Settles the cascade count, which the matrix clearing, the map height and the atlas cells
    // below all depend on.
    SetupShadowSplits(data, type == kLightDirectional, orthographic, gGraphicsCaps.hasShadowCollectorPass,
                      quality != nullptr ? quality->shadowCascades : 1, data.cameraNear);
    // Matrices beyond the cascade count are zeroed so that none from an earlier light remains;
    // with two cascades these are 2 and 3.
    for (int i = data.cascadeCount; i < 4; ++i)
        std::fill(matrices[i].GetPtr(), matrices[i].GetPtr() + 16, 0.0f);

    const int size = CalculateShadowMapBaseSize(type, data.viewWidth, data.viewHeight, activeLight.screenRect.width,
                                                activeLight.screenRect.height, data.resolutionShift,
                                                gGraphicsCaps.videoMemoryMB, gGraphicsCaps.maxRenderTextureSize,
                                                gGraphicsCaps.maxCubeMapSize);
    const bool cube = type == kLightPoint;
    if (cube && !gGraphicsCaps.hasRenderToCubemap)
        return nullptr;
    const RenderTextureFormat format =
        cube ? kRTFormatARGB32 : (gGraphicsCaps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth);
    int width = size;
    // Two cascades need only half the height: a size of 1024 gives 1024 x 512, room for two 512
    // squares.
    int height = data.cascadeCount == 2 && !cube ? size / 2 : size;
    int shape[2] = {int(format), cube ? int(kTexDimCUBE) : int(kTexDim2D)};
    if (!FitShadowMapToMemoryBudget(width, height, gGraphicsCaps.videoMemoryMB, ShadowMapMemoryInUse(), EstimateMapBytes, shape))
        return nullptr;

    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* map = pool != nullptr ? pool->GetTempBuffer(width, height, kDepthFormat16, format,
                                                               cube ? unsigned(kRBCubemap) : 0u, kRTReadWriteLinear, 1)
                                         : nullptr;
    if (map == nullptr)
        return nullptr;
    // Linear filtering is kept for native shadow maps, where the hardware filters comparison
    // results. On other formats it would blend the stored depths themselves.
    const bool bilinear = format == kRTFormatShadowMap &&
                          (gGraphicsCaps.hasShadowCollectorPass || light->GetShadowSettings().m_Type == 2);
    map->SetFilterMode(bilinear ? 1 : 0);
    map->ApplySettings();
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }

    MinMaxAABB casterBounds;
    ShadowCasters casters;
    ShadowCasterParts parts;
    {
        CullingOutput output;
        // The culling lists live only inside this block: they are created for the scene's renderer
        // lists, filled, turned into casters and parts, and destroyed before drawing starts.
        CreateCullingOutput(data.sceneCullParameters->renderers, output);
        {
            ProfilerScope cullProfile(gCullShadowCasters, light);
            CullShadowCasters(*light, data, data.sceneCullParameters->excludeLightmappedShadowCasters, output);
        }
        casters.reserve(64);
        parts.reserve(64);
        GenerateShadowCasterParts(*light, data, output, casterBounds, casters, parts);
        DestroyCullingOutput(output);
    }
    if (casters.empty())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // Wireframe would leave only triangle edges in the map. There is no return between here and
    // the restore below; the active target and the matrices are not restored, so the caller has to
    // set its own.
    device.SetWireframe(false);
    // Still inverted when no caster has grown the bounds; the receiver bounds then stand in, so
    // the cascade fit gets a real box.
    if (casterBounds.GetMin().x > casterBounds.GetMax().x)
        casterBounds = receiverBounds;
    if (type == kLightDirectional)
        RenderDirectional(data, *light, *transform, map, receiverBounds, casterBounds, casters, parts, matrices);
    else if (type == kLightPoint)
        RenderPoint(data, *light, *transform, map, casters, parts);
    else
        RenderSpot(data, *light, *transform, map, casters, parts, matrices);
    device.SetWireframe(wireframe);
    // The map is still borrowed from the pool at this point, so the caller takes over the duty of
    // releasing it.
    return map;
}
