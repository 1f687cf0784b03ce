/*
 * Accumulates the visible lights of a pre-pass camera into a light buffer. RenderPrePassLighting
 * fills a LightingFrame and calls RenderLight for each visible light, the main light last.
 * RenderLight creates the buffer for the first light, renders shadow maps where wanted, then draws
 * the light's volume or quad under depth and stencil tests against the camera's own depth surface.
 * Shadow rendering switches target and projection, so both are put back before the light is drawn.
 * The main light's shadow texture outlives the call as a temporary of the render loop.
 */
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassLightBuffer.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassStencil.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowBlur.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/InternalMaterial.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/Tessaline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
ProfilerInformation gLightingProfile("RenderPrePass.Lighting", kProfilerRender);
ProfilerInformation gLightProfile("RenderPrePass.Light", kProfilerRender);

const char* const kLightMeshNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// Instance IDs are kept instead of pointers, so a mesh that has since been destroyed is noticed on
// lookup and fetched again.
int s_LightMeshIDs[3] = {0, 0, 0};
int s_LightMaterialID = 0;
int s_CollectorMaterialID = 0;

// The internal material, null while its shader is missing or unsupported.
Tovix::Material* SupportedInternalMaterial(const char* shaderName, int& materialID)
{
    Tovix::Material* material = GetInternalMaterial(shaderName, materialID);
    return material != nullptr && material->GetShader()->IsSupported() ? material : nullptr;
}

void SetGlobalVector(const char* name, const Vector4f& v)
{
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetVector(Tessaline::MakeFastPropertyName(name), v.x, v.y, v.z, v.w);
}

float Linearised(float c, bool linear)
{
    return linear ? GammaToLinearSpace(c) : c;
}

// Recognises a box nothing was added to, by a minimum of +infinity or a maximum of -infinity on
// all three axes. A box with finite but swapped corners doesn't count as empty.
bool IsEmpty(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f& lo = box.GetMin();
    const Vector3f& hi = box.GetMax();
    return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
}

// Leaves out the object's scale, so that a scaled parent can't stretch the light volume; its size
// comes from range and angle alone. A light without object or transform sits at the origin.
Matrix4x4f LightLocalToWorld(const Light& light)
{
    const Tovix::GameObject* go = light.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
}

Matrix4x4f LightWorldToLocal(const Light& light)
{
    const Tovix::GameObject* go = light.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    return transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
}

// The product applies b first, then a.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// The light's texture-space matrix of the lighting shader.
Matrix4x4f PrePassLightMatrix(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f scale, offset;
    offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.GetType())
    {
        case kLightDirectional:
        {
            // With a cookie size of 10, s is 0.1, so light-space x from -5 to 5 maps to 0 to 1
            // after the offset. A size of 0 falls back to a scale of 1 to avoid the division.
            const float s = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
            scale.SetScale(Vector3f(s, s, 0.0f));
            return Multiply(offset, Multiply(scale, worldToLight));
        }
        case kLightSpot:
        {
            // Perspective with near 0 and far the range: w carries the depth.
            Matrix4x4f projection;
            projection.SetIdentity();
            projection.Get(2, 2) = 0.0f;
            projection.Get(3, 3) = 0.0f;
            const float cot = light.GetCotanHalfSpotAngle();
            projection.Get(0, 0) = cot;
            projection.Get(1, 1) = cot;
            // Depth becomes z divided by the range, with the range clamped so that 0 doesn't
            // divide.
            projection.Get(2, 2) = 1.0f / std::max(light.GetRange(), 0.000001f);
            projection.Get(3, 2) = 1.0f;
            scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            Matrix4x4f toTexture = Multiply(scale, projection);
            // The offset of 0.5 is applied in projective space: add 0.5 w.
            toTexture.Get(0, 2) += 0.5f;
            // Since w is z, adding half of z before the divide adds 0.5 after it. For a 90 degree
            // spot (cotangent 1), the light-space point (2, 0, 2) gives x = -1 + 1 = 0 and u = 0;
            // the point (-2, 0, 2) gives x = 2, w = 2 and u = 1.
            toTexture.Get(1, 2) += 0.5f;
            return Multiply(toTexture, worldToLight);
        }
        default: return worldToLight;
    }
}

// Lets every pixel through and changes nothing in the stencil buffer. It's set before shadow maps
// are drawn and once the lights are done, so that no light's stencil test carries over.
const GfxStencilState kStencilOffDesc = [] {
    GfxStencilState s;
    s.stencilEnable = false;
    s.readMask = 0xFF;
    s.writeMask = 0xFF;
    s.stencilFuncFront = s.stencilFuncBack = kFuncAlways;
    s.stencilPassOpFront = s.stencilPassOpBack = kStencilOpKeep;
    s.stencilFailOpFront = s.stencilFailOpBack = kStencilOpKeep;
    s.stencilZFailOpFront = s.stencilZFailOpBack = kStencilOpKeep;
    return s;
}();

// Opaque blending with a choice of written channels: mask 0 writes no colour, mask 15 all four
// channels.
const DeviceBlendState* ColorWrites(GfxDevice& device, int mask)
{
    GfxBlendState desc;
    desc.srcBlend = kBlendOne;
    desc.dstBlend = kBlendZero;
    desc.srcBlendAlpha = kBlendOne;
    desc.dstBlendAlpha = kBlendZero;
    desc.blendOp = kBlendOpAdd;
    desc.blendOpAlpha = kBlendOpAdd;
    desc.renderTargetWriteMask = mask;
    desc.alphaTest = 0;
    desc.alphaToMask = false;
    return device.CreateBlendState(desc);
}

const DeviceRasterState* Culling(GfxDevice& device, int cullMode)
{
    GfxRasterState desc;
    desc.cullMode = cullMode;
    desc.depthBias = 0;
    desc.slopeScaledDepthBias = 0.0f;
    return device.CreateRasterState(desc);
}

// Depth writing stays off because the lights test against the camera's own depth, which later
// lights need unchanged.
const DeviceDepthState* DepthTest(GfxDevice& device, int func)
{
    GfxDepthState desc;
    desc.depthWrite = false;
    desc.depthFunc = func;
    return device.CreateDepthState(desc);
}

// Binds a fresh colour buffer together with the camera target's depth surface, which the light
// volumes are tested against. Returns null, with the targets unchanged, when the pool can't supply
// a buffer.
RenderTexture* MakeLightBuffer(RenderTexture* cameraTarget, int width, int height, bool hdr)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat format = hdr ? device.GetDefaultHDRRTFormat() : kRTFormatARGB32;
    RenderTexture* buffer = pool != nullptr ? pool->GetTempBuffer(width, height, kDepthFormatNone, format, 0, kRTReadWriteLinear) : nullptr;
    if (buffer == nullptr)
        return nullptr;
    buffer->SetFilterMode(0);
    // The surface has to exist before its handle is taken below.
    if (!buffer->IsCreated())
        buffer->Create();
    RenderSurfaceHandle color = buffer->GetColorSurfaceHandle();
    RenderSurfaceHandle depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActive(1, &color, depth, &buffer, 0, kCubeFaceUnknown, 4u);
    float clear[4];
    GetPrePassLightBufferClearColor(hdr, clear);
    // Clears colour only: depth and stencil belong to the camera and hold what the light draws
    // test against.
    device.Clear(kGfxClearColor, clear, 1.0f, 0);
    GPUProfiler::GPUTimeSample();
    return buffer;
}

// Binds the same pair of surfaces as MakeLightBuffer but without a clear, so the light summed so
// far is kept. The buffer must not be null.
void BindLightBuffer(RenderTexture* lightBuffer, RenderTexture* cameraTarget)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = lightBuffer->GetColorSurfaceHandle();
    RenderSurfaceHandle depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActive(1, &color, depth, &lightBuffer, 0, kCubeFaceUnknown, 4u);
}

// What the lights of one camera share. The pointers are borrowed from RenderPrePassLighting's
// arguments and locals, so the struct must not outlive that call.
struct LightingFrame
{
    RenderLoopContext* context;
    // Null when the context has no shadow cull data; RenderLight then draws without shadows.
    ShadowCameraData* shadowData;
    int shadowQuality;
    int lightmapsMode;
    // Points to the caller's own pointer, so the buffer created for the first light is seen by the
    // later ones and by the caller.
    RenderTexture** lightBuffer;
    RenderTexture* cameraTarget;
    const DeviceStencilState* stencilOff;
    MinMaxAABB* receiverBounds;
    Vector4f fade;
    const LightingLayers* layers;
    Tovix::Material* lightMaterial;
    Tovix::Material* collectorMaterial;
    // The camera projection as it was before any light, put back after shadow rendering has
    // replaced it.
    Matrix4x4f savedProjection;
};

// The main directional light's map collected into a screen-space texture.
RenderTexture* CollectMainShadow(const LightingFrame& frame, const Light& light, int shadowType, RenderTexture* shadowMap,
                                 const Matrix4x4f& lightWorldToLocal)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *frame.context->camera;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // On both early returns the caller gets its shadow map back unreleased. On success the map
    // goes back to the pool and the collector takes its place, so the caller has one texture to
    // look after either way.
    if (frame.collectorMaterial == nullptr || pool == nullptr)
        return shadowMap;
    RenderTexture* collector = pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear);
    if (collector == nullptr)
        return shadowMap;
    RenderTexture::SetActive(collector);
    const float clear[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(kGfxClearColor, clear, 1.0f, 0);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    frame.collectorMaterial->SetTexture(Tessaline::MakeFastPropertyName("_ShadowMapTexture"), shadowMap);
    frame.collectorMaterial->SetPass(0);
    const float farDistance = camera.GetFar();
    const Vector3f eye = camera.GetPosition();
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& c : corners)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(c[0], c[1], farDistance));
        // Despite its name, this is the corner's position in light space; it travels in the vertex
        // normal. The far plane is flat, so interpolating the four corners gives each pixel its
        // own far-plane point.
        const Vector3f ray = lightWorldToLocal.MultiplyPoint3(world);
        // The collector rebuilds world positions from the camera along the
        // corner's far-plane ray.
        const Vector3f worldRay = world - eye;
        device.ImmediateTexCoord(0, c[0], c[1], 0.0f);
        device.ImmediateTexCoord(1, worldRay.x, worldRay.y, worldRay.z);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(c[0], c[1], 0.1f);
    }
    device.ImmediateEnd();
    GPUProfiler::GPUTimeSample();
    // The map can be given back only now, as the quad above samples it.
    pool->ReleaseTempBuffer(shadowMap);
    SetShadowsKeywords(kLightDirectional, shadowType, true, true);
    // Blurs in screen space, for soft shadows only and only while they're enabled.
    if (shadowType == 2 && GetSoftShadowsEnabled())
        return BlurScreenShadowMap(collector, shadowType, farDistance, light.GetShadowSettings().m_Softness,
                                   light.GetShadowSettings().m_SoftnessFade);
    return collector;
}

// Draws one light into the shared buffer. The result is the main light's shadow texture, or null
// for other lights and for a main light without shadows. The frame's light material must not be
// null.
RenderTexture* RenderLight(LightingFrame& frame, const ActiveLight& active, bool isMainLight)
{
    const Light& light = *active.light;
    ProfilerScope sample(gLightProfile, &light);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gLightProfile.name);
    RenderLoopContext& context = *frame.context;
    Camera& camera = *context.camera;
    const bool hdr = camera.GetUsingHDR();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    const int mode = GetPrePassLightmappingMode(light);
    const Matrix4x4f lightMatrix = LightLocalToWorld(light);
    const Vector3f position = lightMatrix.GetPosition();
    const Vector3f direction = lightMatrix.GetAxisZ();

    // Created on demand, so a camera without drawn lights never takes a full-size buffer. Sizes
    // are cut to whole pixels and kept at 1 or more: a width of 0.6 becomes 1.
    if (*frame.lightBuffer == nullptr)
    {
        const int width = std::max(1, int(context.renderRect.width));
        const int height = std::max(1, int(context.renderRect.height));
        *frame.lightBuffer = MakeLightBuffer(frame.cameraTarget, width, height, hdr);
    }
    RenderTexture* lightBuffer = *frame.lightBuffer;
    if (lightBuffer == nullptr)
    {
        device.EndProfileEvent();
        return nullptr;
    }

    light.SetLightKeyword();
    const ColorRGBAf& color = light.GetColor();
    // The colour is linearised before scaling, since the conversion is a curve and would distort a
    // scaled value. An intensity of 0.5 gives a scale of 1 and leaves the colour as it is. Alpha
    // is scaled but not converted.
    const float scale = light.GetIntensity() * 2.0f;
    SetGlobalVector("_LightColor", Vector4f(Linearised(color.r, linear) * scale, Linearised(color.g, linear) * scale,
                                            Linearised(color.b, linear) * scale, color.a * scale));
    SetBuiltinMatrix("_LightMatrix0", PrePassLightMatrix(light));

    Tovix::Material& material = *frame.lightMaterial;
    const Tessaline::FastPropertyName lightTexture = Tessaline::MakeFastPropertyName("_LightTexture0");
    Tovix::Texture* cookie = light.GetCookie();
    // Only spot lights fall back to the default cookie from the render settings. The texture is
    // assigned for each light, as all of them share one material.
    if (cookie == nullptr && light.GetType() == kLightSpot && GetRenderSettingsPtr() != nullptr)
        cookie = GetRenderSettings().GetDefaultSpotCookie();
    material.SetTexture(lightTexture, cookie);

    const PrePassLightVolume volume = ChoosePrePassLightVolume(light.GetType(), mode, active.intersectsNear, active.intersectsFar);
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetFloat(Tessaline::MakeFastPropertyName("_LightAsQuad"), volume.asQuad ? 1.0f : 0.0f);
    const float range = light.GetRange();
    // The fourth component is the inverse squared range: a range of 10 gives 0.01, so a squared
    // distance times it reaches 1 at the range. A range of 0 gives 0 instead of dividing.
    SetGlobalVector("_LightPos", Vector4f(position.x, position.y, position.z, range != 0.0f ? 1.0f / (range * range) : 0.0f));
    SetGlobalVector("_LightDir", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    material.SetTexture(Tessaline::MakeFastPropertyName("_LightTextureB0"), builtintex::GetAttenuationTexture());

    // Shadows.
    RenderTexture* shadowTexture = nullptr;
    // The cull marks the lights whose shadows this camera draws.
    const bool shadowed = active.shadowedLight != nullptr;
    // An empty receiver box means nothing could show the shadow, so the map isn't rendered at all.
    const bool wantsShadows = shadowed && !IsEmpty(*frame.receiverBounds) && frame.shadowQuality != 0 && frame.shadowData != nullptr;
    if (wantsShadows)
    {
        int shadowType = light.GetShadows();
        // Shadow quality 1 turns soft shadows (type 2) into type 1.
        if (shadowType == 2 && frame.shadowQuality == 1)
            shadowType = 1;
        SetShadowsKeywords(light.GetType(), shadowType, false, true);
        device.SetViewMatrix(context.worldToCamera.GetPtr());
        // The previous light left its own stencil test set, which must not reject shadow map
        // pixels.
        device.SetStencilState(frame.stencilOff, 0);
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
        Matrix4x4f matrices[kMaxShadowCascades];
        shadowTexture = RenderShadowMaps(*frame.shadowData, active, *frame.receiverBounds, false, matrices);
        if (shadowTexture == nullptr)
            SetNoShadowsKeywords();
        else
        {
            // In effect while the collector draws; the pass loop below sets it again from the
            // fades. A strength of 0.8 gives 0.2.
            SetBuiltinVector("_LightShadowData", Vector4f(1.0f - light.GetShadowSettings().m_Strength, 0.0f, 0.0f, 0.0f));
            if (light.GetType() == kLightSpot)
                SetBuiltinMatrix("_World2Shadow", matrices[0]);
            else if (light.GetType() == kLightDirectional)
            {
                SetBuiltinMatrix("_World2Shadow", matrices[0]);
                // The cascade matrices and splits have to be in place before CollectMainShadow
                // draws with them.
                SetCascadedShadowShaderParams(matrices, frame.shadowData->splitDistances, frame.shadowData->splitSpheres);
                SetShadowsKeywords(kLightDirectional, shadowType, false, false);
                shadowTexture = CollectMainShadow(frame, light, shadowType, shadowTexture, LightWorldToLocal(light));
            }
            if (shadowTexture != nullptr)
            {
                const float w = float(std::max(1, shadowTexture->GetGLWidth()));
                const float h = float(std::max(1, shadowTexture->GetGLHeight()));
                // Four half-texel steps around a sample: for a 1024 x 1024 texture each is
                // 0.000488 in either direction. For a collected directional shadow the size is
                // that of the screen texture, not of the shadow map.
                SetBuiltinVector("_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0.0f, 0.0f));
                SetBuiltinVector("_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0.0f, 0.0f));
                SetBuiltinVector("_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0.0f, 0.0f));
                SetBuiltinVector("_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0.0f, 0.0f));
                material.SetTexture(Tessaline::MakeFastPropertyName("_ShadowMapTexture"), shadowTexture);
            }
            // Shadow rendering has bound targets and a projection of its own, so the light's draws
            // need the buffer and the camera's projection back.
            BindLightBuffer(lightBuffer, frame.cameraTarget);
            device.SetProjectionMatrix(frame.savedProjection);
            SetClippingPlaneShaderProps(device);
        }
    }
    else
        SetNoShadowsKeywords();

    const bool dualLightmaps = frame.lightmapsMode == kDualLightmapsMode;
    const PrePassLightStencilPlan plan = MakePrePassLightStencilPlan(mode, dualLightmaps);
    // Stencil bits of the layers that the light's culling mask leaves out, used by the volume mark
    // and the light passes alike.
    const uint32_t layerBits = frame.layers->GetExcludedLayerStencilBits(light.GetCullingMask());

    // Draws both faces of the volume with no colour or depth writes, so that just the stencil
    // buffer can change. The light passes below are told of the mark through volume.markVolume.
    if (volume.markVolume)
    {
        Tovix::Material* marker = Tovix::Material::GetDefault();
        const ChannelAssigns* markChannels = marker != nullptr ? marker->SetPass(0) : nullptr;
        device.SetBlendState(ColorWrites(device, 0), 0.0f);
        device.SetRasterState(Culling(device, kCullOff));
        device.SetDepthState(DepthTest(device, kFuncLEqual));
        const PrePassStencilSetup mark = MakePrePassVolumeMarkStencil(layerBits);
        device.SetStencilState(device.CreateStencilState(mark.state), mark.reference);
        RenderPrePassLightGeom(context, active, position, lightMatrix, false, markChannels);
        // Colour writes come back on, as the mark had masked all channels.
        device.SetBlendState(ColorWrites(device, 15), 0.0f);
    }

    // The plan may ask for several passes over the same geometry, each with its own fades and
    // stencil test.
    for (int pass = 0; pass < plan.passCount; ++pass)
    {
        const PrePassLightPassFades fades = MakePrePassLightPassFades(mode, pass, frame.fade, light.GetShadowSettings().m_Strength);
        SetBuiltinVector("tovix_LightmapFade", fades.lightmapFade);
        SetBuiltinVector("_LightShadowData", fades.shadowData);
        if (const Tessaline::PropertySheet* sheet = material.GetRuntimePropertiesIfBuilt())
            if (Tessaline::TexEnv* env = sheet->GetTexEnv(lightTexture))
                env->TextureMipBiasChanged(-8.0f);
        // The second material pass is taken for an HDR camera, provided the material has one.
        const int lightPass = material.GetPassCount() >= 2 && camera.GetUsingHDR() ? 1 : 0;
        const ChannelAssigns* channels = material.SetPass(lightPass);

        const PrePassStencilSetup stencil = MakePrePassLightStencil(plan, pass, layerBits, volume.markVolume);
        // Set after SetPass, as are the raster and depth states below, so that they override the
        // states the pass brings along.
        device.SetStencilState(device.CreateStencilState(stencil.state), stencil.reference);
        // With the camera inside the volume its front faces may be cut off by the near plane, so
        // the back faces are drawn where they lie behind the scene. A back face at depth 0.8
        // lights a surface at 0.5 but not one at 0.9.
        if (volume.insideVolume)
        {
            device.SetRasterState(Culling(device, kCullFront));
            device.SetDepthState(DepthTest(device, kFuncGreater));
        }
        else
        {
            // From outside, the front faces are drawn where they lie in front of the scene: a
            // front face at depth 0.3 covers a surface at 0.5 but not one at 0.2.
            device.SetRasterState(Culling(device, kCullBack));
            device.SetDepthState(DepthTest(device, kFuncLEqual));
        }
        RenderPrePassLightGeom(context, active, position, lightMatrix, volume.asQuad, channels);
    }

    // Released after the last pass has sampled it. The main light's texture is kept for the
    // caller.
    if (shadowTexture != nullptr && !isMainLight)
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(shadowTexture);
        shadowTexture = nullptr;
    }
    device.EndProfileEvent();
    return isMainLight ? shadowTexture : nullptr;
}
} // namespace

// Accepts 0 to 2, the order of kLightMeshNames; any other index gives null. The mesh is looked up
// by its remembered ID first and fetched from the built-in resources when that finds nothing.
Mesh* GetPrePassLightMesh(int which)
{
    if (which < 0 || which > 2)
        return nullptr;
    if (Mesh* kept = dynamic_cast<Mesh*>(Object::IDToPointer(s_LightMeshIDs[which])))
        return kept;
    Mesh* mesh = dynamic_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), kLightMeshNames[which]));
    s_LightMeshIDs[which] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    return mesh;
}

// Draws the shape that covers a light's reach: a sphere-like mesh for a point light, a pyramid for
// a spot light, a screen rectangle for directional lights and whenever asQuad is set. Without a
// mesh or channels, the mesh cases draw nothing.
void RenderPrePassLightGeom(const RenderLoopContext& context, const ActiveLight& active, const Vector3f& position,
                            const Matrix4x4f& lightMatrix, bool asQuad, const ChannelAssigns* channels)
{
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    const float range = light.GetRange();
    if (!asQuad && light.GetType() == kLightPoint)
    {
        Mesh* mesh = GetPrePassLightMesh(PrePassPointLightUsesIcosphere(active.screenRect.height) ? 1 : 0);
        if (mesh != nullptr && channels != nullptr)
        {
            Matrix4x4f matrix;
            // The mesh is scaled by the range on every axis; the light's rotation doesn't matter
            // for a sphere.
            matrix.SetTRS(position, Quaternionf::identity(), Vector3f(range, range, range));
            DrawUtil::DrawMesh(*channels, *mesh, matrix, -1);
        }
        return;
    }
    if (!asQuad && light.GetType() == kLightSpot)
    {
        Mesh* mesh = GetPrePassLightMesh(2);
        if (mesh != nullptr && channels != nullptr)
        {
            const float cot = std::max(light.GetCotanHalfSpotAngle(), 0.000001f);
            Matrix4x4f scale;
            // Range divided by the cotangent is the half-width at the far end: a range of 10 with
            // a 60 degree spot gives 10 / 1.732 = 5.77. The scale applies in light space, before
            // the light's own matrix.
            scale.SetScale(Vector3f(range / cot, range / cot, range));
            DrawUtil::DrawMesh(*channels, *mesh, Multiply(lightMatrix, scale), -1);
        }
        return;
    }

    Camera& camera = *context.camera;
    // Puts the device matrices back on leaving the function, as the full-screen projection would
    // spoil the next light volume.
    DeviceMVPMatricesState saved(device);
    // The quad lies at z 0, just in front of everything the camera sees.
    LoadFullScreenOrthoMatrix(-1.0f, camera.GetProjectionFar(), false, device);
    const Rectf& r = active.screenRect;
    // Slightly beyond the near plane: a near distance of 0.3 gives 0.3003. The corners are in
    // viewport units, both for the vertices and for the rays.
    const float depth = camera.GetNear() * 1.001f;
    const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& c : corners)
    {
        // The normal carries the corner's camera-space position, which gives the view ray of each
        // pixel once interpolated.
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(c[0], c[1], depth));
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
    GPUProfiler::GPUTimeSample();
}

// Returns the main light's shadow texture, or null. It's already registered with the render loop,
// so the caller must not release it. lightBuffer is filled in when it comes in null, and
// receiverBounds is enlarged in place.
RenderTexture* RenderPrePassLighting(RenderLoopContext& context, const ActiveLights& lights, RenderTexture* cameraTarget,
                                     RenderTexture* depthTexture, RenderTexture* normals, RenderTexture*& lightBuffer,
                                     const Vector4f& fade, const LightingLayers& layers, MinMaxAABB& receiverBounds)
{
    ProfilerScope sample(gLightingProfile);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gLightingProfile.name);
    const GPUSectionScope section(kGPUSectionDeferredLighting);
    RenderTexture* mainShadow = nullptr;

    const QualitySettings* quality = GetQualitySettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const ShadowCullData* cullData = static_cast<const ShadowCullData*>(context.shadowCullData);
    ShadowCameraData shadowData = cullData != nullptr ? ShadowCameraData(*cullData) : ShadowCameraData();
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    // Gives flat receivers some thickness: a floor with y from 0 to 0 becomes -0.01 to 0.01. An
    // empty box is left as it is, so RenderLight still recognises it.
    if (!IsEmpty(receiverBounds))
        receiverBounds = MinMaxAABB(receiverBounds.GetMin() - grow, receiverBounds.GetMax() + grow);

    LightingFrame frame;
    frame.context = &context;
    frame.shadowData = cullData != nullptr ? &shadowData : nullptr;
    // Without quality settings the value is 0, which turns shadows off.
    frame.shadowQuality = quality != nullptr ? quality->GetCurrent().shadows : 0;
    frame.lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    frame.lightBuffer = &lightBuffer;
    frame.cameraTarget = cameraTarget;
    frame.receiverBounds = &receiverBounds;
    frame.fade = fade;
    frame.layers = &layers;
    frame.lightMaterial = SupportedInternalMaterial("Hidden/Internal-PrePassLighting", s_LightMaterialID);
    frame.collectorMaterial = SupportedInternalMaterial("Hidden/Internal-PrePassCollectShadows", s_CollectorMaterialID);

    if (Tessaline::g_GlobalProperties != nullptr)
    {
        if (depthTexture != nullptr)
            depthTexture->SetGlobalProperty(Tessaline::MakeFastPropertyName("_CameraDepthTexture"));
        if (normals != nullptr)
            normals->SetGlobalProperty(Tessaline::MakeFastPropertyName("_CameraNormalsTexture"));
    }

    const bool wireframe = device.GetWireframe();
    // Light volumes and quads must be filled to cover their pixels; the caller's setting is put
    // back at the end.
    device.SetWireframe(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    frame.stencilOff = device.CreateStencilState(kStencilOffDesc);
    {
        // The inner block bounds the life of this object, so the matrices are restored before the
        // function returns.
        DeviceMVPMatricesState savedMatrices(device);
        frame.savedProjection = device.GetProjectionMatrix();
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());

        if (frame.lightMaterial != nullptr)
        {
            const size_t count = lights.lights.size();
            // Entry 0 is the main light when there is one. With four lights the order is then 1,
            // 2, 3, 0, so the texture returned belongs to the last light drawn.
            const size_t first = lights.hasMainLight ? 1 : 0;
            for (size_t i = first; i < count; ++i)
                if (lights.lights[i].isVisible)
                    RenderLight(frame, lights.lights[i], false);
            if (lights.hasMainLight && count > 0)
            {
                mainShadow = RenderLight(frame, lights.lights[0], true);
                // Hands the texture to the render loop, as RenderLight leaves the main light's
                // texture unreleased.
                AddRenderLoopTempBuffer(context.renderLoop, mainShadow);
            }
        }

        // The last light's keywords, fade and stencil test are replaced here so that they don't
        // reach later rendering.
        SetNoShadowsKeywords();
        const bool dual = frame.lightmapsMode == kDualLightmapsMode;
        // Outside dual lightmaps mode the last two components are 1 instead of the fade's own.
        SetBuiltinVector("tovix_LightmapFade", Vector4f(fade.x, fade.y, dual ? fade.z : 1.0f, dual ? fade.w : 1.0f));
        device.SetStencilState(frame.stencilOff, 0);

        // Still null when no light was drawn, the light material isn't available or the full-size
        // buffer couldn't be made.
        if (lightBuffer == nullptr)
            lightBuffer = MakePrePassEmptyLightBuffer(cameraTarget, context.camera->GetUsingHDR());
    }
    device.SetWireframe(wireframe);
    device.EndProfileEvent();
    return mainShadow;
}
