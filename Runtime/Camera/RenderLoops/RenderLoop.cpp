/*
 * DoRenderLoop refreshes the context that all the path loops share, has BuildRenderObjectLists
 * fill the opaque and transparent lists from it, and hands both to the path loops, which read the
 * queue range and the cull results back out of the context. What the pre-pass makes in the opaque
 * step, the depth textures and their flag, reaches the transparent step through locals of
 * DoRenderLoop. Temporary textures recorded on the loop outlive that call. CleanupAfterRenderLoop
 * has to return them before the next PrepareFrame, which forgets the pointers without releasing
 * anything.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Runtime/GrabPass.h"
#include "External/tessaline/Runtime/IntShader.h"

#include <cmath>

namespace
{
ProfilerInformation gRenderPrepareProfile("Render.Prepare", kProfilerRender);
ProfilerInformation gOpaqueGeometryProfile("Render.OpaqueGeometry", kProfilerRender);
ProfilerInformation gTransparentGeometryProfile("Render.TransparentGeometry", kProfilerRender);

// A plain flag and not a count: the first EndRenderLoop clears it, however many starts came
// before.
bool s_InsideRenderLoop = false;

// The profiler sample and the device's profile event of one step.
class RenderStepSample
{
public:
    explicit RenderStepSample(ProfilerInformation& info) : m_Sample(info), m_Device(GetUncheckedGfxDevice())
    {
        if (m_Device != nullptr)
            m_Device->BeginProfileEvent(info.name);
    }
    ~RenderStepSample()
    {
        if (m_Device != nullptr)
            m_Device->EndProfileEvent();
    }
    // A copy would end the same device event a second time.
    RenderStepSample(const RenderStepSample&) = delete;
    RenderStepSample& operator=(const RenderStepSample&) = delete;

private:
    // Declared before the device pointer, so it starts before the device event begins and stops
    // after the destructor has ended that event: the event nests inside the sample.
    ProfilerScope m_Sample;
    GfxDevice* m_Device;
};

// An empty material slot draws with the default material. Callers still test the result for null.
Tovix::Material* ResolveMaterial(const BaseRenderer& renderer, int index)
{
    Tovix::Material* material = renderer.GetMaterial(index);
    return material != nullptr ? material : Tovix::Material::GetDefault();
}

// Exponent bits all set: an infinite or not-a-number scale draws nothing sane.
bool IsDegenerateScale(float invScale)
{
    return !std::isfinite(invScale);
}
} // namespace

RenderLoop::RenderLoop(Camera& camera)
{
    // Only the address is kept, so the camera has to outlive the loop. The view and position set
    // below are placeholders until PrepareFrame reads the real ones.
    m_Context.camera = &camera;
    m_Context.renderLoop = this;
    m_Context.worldToCamera.SetIdentity();
    m_Context.cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
}

RenderLoop::~RenderLoop() {}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

// Has to run before BuildRenderObjectLists, which computes its sort distances from the view
// matrix, position and sort mode stored here.
void RenderLoop::PrepareFrame(bool dontRenderRenderables, bool renderingShaderReplace)
{
    Camera& camera = *m_Context.camera;
    m_Context.worldToCamera = camera.GetWorldToCameraMatrix();
    m_Context.cameraPosition = camera.GetPosition();
    m_Context.renderRect = camera.GetRenderRectangle();
    // Mode 2 forces sorting by view depth and mode 1 sorting by distance from the camera position;
    // any other value follows the camera's own projection.
    switch (camera.GetTransparencySortMode())
    {
        case 2: m_Context.sortOrthographic = true; break;
        case 1: m_Context.sortOrthographic = false; break;
        default: m_Context.sortOrthographic = camera.GetOrthographic(); break;
    }
    m_Context.dontRenderRenderables = dontRenderRenderables;
    m_Context.renderingShaderReplace = renderingShaderReplace;
    m_Objects[0].clear();
    m_Objects[1].clear();
    m_TempBuffers.clear();
}

// Appends one record per drawable material in node order and leaves sorting to the path loops. The
// records point into cullResults.nodes, so that list must not move or shrink while they are in
// use.
void BuildRenderObjectLists(RenderLoop& loop, CullResults& cullResults)
{
    RenderLoopContext& context = loop.GetContext();
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    Shader* replacementShader = replace.replacementShader;
    const Tessaline::IntShader* replacementParsed = replacementShader != nullptr ? replacementShader->GetTessalineShader() : nullptr;
    const Matrix4x4f& view = context.worldToCamera;

    for (VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || IsDegenerateScale(node.transformInfo.invScale))
            continue;
        const Vector3f center = node.transformInfo.worldAABB.GetCenter();
        // The third row of the view matrix gives the centre's view-space z, which is negative in
        // front of the camera: an object 5 units ahead has z = -5 and a distanceAlongView of 5.
        const float z = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z + view.Get(2, 3);
        // Only an order: distances beyond 1.8e19 square to -inf and tie, as
        // far objects do; the centres are finite, so the key is never NaN.
        float distance = context.sortOrthographic ? z : -SqrMagnitude(center - context.cameraPosition);
        // A positive fudge makes the renderer count as farther away. With orthographic sorting, z
        // = -5 and a fudge of 2 give -7. Otherwise the key is a negated square, so 3 units away
        // gives -9, and the same fudge gives -11.
        distance -= renderer->GetSortingFudge();

        const int materialCount = renderer->GetMaterialCount();
        const int staticBatchIndex = renderer->GetStaticBatchIndex();
        const uint16_t lightmapIndex = renderer->GetLightmapIndex();
        const int16_t priority = renderer->GetDistanceSortPriority();
        const int32_t layering = int32_t(renderer->GetLayeringData());

        for (int i = 0; i < materialCount; ++i)
        {
            Tovix::Material* material = ResolveMaterial(*renderer, i);
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            const Tessaline::IntShader* parsed = shader != nullptr ? shader->GetTessalineShader() : nullptr;

            int subShaderIndex = -1;
            if (replacementShader != nullptr)
            {
                // Without a tag every material is drawn with the replacement's first sub-shader.
                subShaderIndex = 0;
                if (replace.replacementTagSet)
                {
                    // The tag value comes from the material's own shader. A material whose shader
                    // is missing or lacks the tag drops out here, and one whose value the
                    // replacement does not carry drops out just below.
                    const int value = parsed != nullptr ? parsed->GetTag(replace.replacementTagID, true) : -1;
                    if (value < 0)
                        continue;
                    subShaderIndex = replacementShader->GetSubShaderWithTagValue(replace.replacementTagID, value);
                    if (subShaderIndex == -1)
                        continue;
                }
            }

            // A custom queue of 0 or more wins over any shader. Otherwise the replacement's chosen
            // sub-shader decides, then the material's own shader, then 2000. So a custom queue of
            // 2450 puts a material in the opaque list even if its shader asks for 3000.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                if (replacementParsed != nullptr)
                    queue = replacementParsed->GetRenderQueue(subShaderIndex);
                else
                    queue = parsed != nullptr ? parsed->GetDefaultRenderQueue() : 2000;
            }

            RenderObjectData data;
            data.material = material;
            data.queueIndex = int16_t(queue);
            data.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            data.subShaderIndex = int16_t(subShaderIndex);
            // The slot number lets RenderSceneShaderReplacement resolve the material again from
            // the renderer.
            data.sourceMaterialIndex = uint16_t(i);
            data.lightmapIndex = lightmapIndex;
            data.distanceSortPriority = priority;
            data.staticBatchIndex = staticBatchIndex;
            data.distance = distance;
            data.distanceAlongView = -z;
            // The loop variable is a reference, so this is the address of the element in the cull
            // results and not of a local copy.
            data.visibleNode = &node;
            // With a replacement, a material that has no shader of its own can still be drawn;
            // without one, the null test below drops it.
            data.shader = replacementShader != nullptr ? replacementShader : shader;
            data.layering = layering;
            if (data.shader == nullptr)
                continue;
            (queue <= kGeometryQueueIndexMax ? loop.GetOpaqueObjects() : loop.GetTransparentObjects()).push_back(data);
        }
    }
}

void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool dontRenderRenderables)
{
    RenderLoopContext& context = loop.GetContext();
    context.cullResults = &cullResults;
    context.shadowCullData = cullResults.shadowCullData.camera != nullptr ? &cullResults.shadowCullData : nullptr;
    GfxDevice& device = GetGfxDevice();
    // Saved so that the last line can put it back, whatever the drawing in between does to it.
    const bool wireframe = device.GetWireframe();

    {
        ProfilerScope sample(gRenderPrepareProfile);
        loop.PrepareFrame(dontRenderRenderables, cullResults.shaderReplaceData.replacementShader != nullptr);
        BuildRenderObjectLists(loop, cullResults);
    }
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    Camera& camera = *context.camera;

    // Path 2 hands what its loop cannot draw to the forward loop, with the
    // main light's collected shadow; every loop but vertex-lit's clears first.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthWasCopied = false;
    {
        // Only the pre-pass fills the three variables above. On the other paths both textures stay
        // null, and the update after the transparent step is handed two nulls.
        RenderStepSample sample(gOpaqueGeometryProfile);
        context.renderQueueStart = kQueueIndexMin;
        // The end is exclusive, so this range covers queue 2500 and the transparent range below
        // starts at 2501, matching the split in BuildRenderObjectLists.
        context.renderQueueEnd = kGeometryQueueIndexMax + 1;
        if (renderPath == kRenderPathPrePass)
        {
            RenderObjectDataContainer leftovers;
            RenderTexture* mainShadow = nullptr;
            DoPrePassRenderLoop(context, loop.GetOpaqueObjects(), leftovers, depthTexture, depthNormalsTexture, mainShadow,
                                cullResults.activeLights, linear, depthWasCopied);
            if (!leftovers.empty())
            {
                DoForwardShaderRenderLoop(context, leftovers, true, true, mainShadow, linear, false);
                UpdateCameraDepthTextures(camera, depthTexture, depthNormalsTexture, leftovers, depthWasCopied, true, true);
            }
        }
        else if (renderPath == kRenderPathForward)
            DoForwardShaderRenderLoop(context, loop.GetOpaqueObjects(), true, false, nullptr, linear, true);
        else
            DoForwardVertexRenderLoop(context, loop.GetOpaqueObjects(), true, linear, true);
    }

    // The skybox is drawn with sRGB conversion on write only in linear colour space. It is
    // switched off again before the image filters run.
    device.SetSRGBWrite(linear);
    camera.RenderSkybox();
    device.SetSRGBWrite(false);

    // This has to stay between the skybox and the transparent step: it can change the camera's
    // current target to the texture the filters wrote, and the transparent objects then draw on
    // top of the filtered image.
    RenderImageFilters(loop, camera.GetTargetTexture(), true);

    {
        RenderStepSample sample(gTransparentGeometryProfile);
        context.renderQueueStart = kGeometryQueueIndexMax + 1;
        context.renderQueueEnd = kQueueIndexMax;
        // The pre-pass path draws its transparent objects through the forward loop.
        if (renderPath == kRenderPathVertexLit)
            DoForwardVertexRenderLoop(context, loop.GetTransparentObjects(), false, linear, false);
        else
            DoForwardShaderRenderLoop(context, loop.GetTransparentObjects(), false, false, nullptr, linear, false);
        UpdateCameraDepthTextures(camera, depthTexture, depthNormalsTexture, loop.GetTransparentObjects(), depthWasCopied,
                                  false, false);
    }

    // The cull results belong to the caller, so neither pointer may stay in the context after this
    // call.
    context.cullResults = nullptr;
    context.shadowCullData = nullptr;
    device.SetWireframe(wireframe);
}

// Null arguments are ignored. Nothing checks for duplicates, so a texture must be added once for
// each release it is owed.
void AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture)
{
    if (loop != nullptr && texture != nullptr)
        loop->AddTempBuffer(texture);
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    // Without a pool nothing is released, but the list is still emptied.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        for (RenderTexture* texture : loop.GetTempBuffers())
            pool->ReleaseTempBuffer(texture);
    loop.ClearTempBuffers();
    Tessaline::ClearGrabPassFrameState();
}

void StartRenderLoop()
{
    s_InsideRenderLoop = true;
}

void EndRenderLoop()
{
    s_InsideRenderLoop = false;
}

bool IsInsideRenderLoop()
{
    return s_InsideRenderLoop;
}
