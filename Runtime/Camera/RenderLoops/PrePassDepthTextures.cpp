// Records the pre-pass loop did not draw (its forward leftovers, the
// transparent list) drawn into the depth textures that loop made, by
// replacement with the built-in depth shaders.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gIntoDepthProfile("RenderPrePass.FwdObjectsIntoDepth", kProfilerRender);
ProfilerInformation gIntoDepthNormalsProfile("RenderPrePass.FwdObjectsIntoDepthNormals", kProfilerRender);

// Ties a profiler sample and a device event to one scope. The sample is a member, so it starts
// before the event and ends after it, which keeps the two properly nested.
class ProfiledStep
{
public:
    explicit ProfiledStep(ProfilerInformation& info) : m_Sample(info) { GetGfxDevice().BeginProfileEvent(info.name); }
    ~ProfiledStep() { GetGfxDevice().EndProfileEvent(); }
    // A copy would end the same device event twice.
    ProfiledStep(const ProfiledStep&) = delete;
    ProfiledStep& operator=(const ProfiledStep&) = delete;

private:
    ProfilerScope m_Sample;
};

RenderSurfaceHandle CurrentTargetDepth(const Camera& camera)
{
    RenderTexture* target = camera.GetCurrentTargetTexture();
    return target != nullptr ? target->GetDepthSurfaceHandle() : GetGfxDevice().GetBackBufferDepthSurface();
}
} // namespace

void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const RenderObjectDataContainer& records, bool depthWasCopied, bool skipDepthTexture,
                               bool opaquePass)
{
    if (depthTexture == nullptr || records.empty())
        return;
    // Both cases bind the camera's target again; the non-opaque call also passes the final-target
    // flag.
    const int restoreFlags = opaquePass ? kRenderFlagSetRenderTarget : kRenderFlagSetRenderTarget | kRenderFlagSetRenderTargetFinal;
    const int mode = camera.GetDepthTextureMode();
    // Bit 0 of the mode asks for depth and bit 1 for depth with normals, so a mode of 3 runs both
    // steps.
    if (gGraphicsCaps.hasForwardObjectsIntoDepth && !skipDepthTexture && (mode & 1) != 0)
        if (Shader* shader = GetCameraDepthTextureShader())
        {
            ProfiledStep step(gIntoDepthProfile);
            // After a copy the texture is bound with its own surfaces. Otherwise only its colour
            // is bound, next to the camera's depth, so these records are tested against the scene
            // already drawn.
            if (depthWasCopied)
                RenderTexture::SetActive(depthTexture);
            else
            {
                RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
                RenderTexture::SetActive(1, &color, CurrentTargetDepth(camera), &depthTexture);
            }
            RenderSceneShaderReplacement(records, shader, "RenderType");
            // The replacement draw leaves the depth texture bound, so the camera's target and
            // state must return before anything else is drawn.
            camera.SetupRender(restoreFlags);
        }
    // This step ignores skipDepthTexture and the capability check, which apply to the plain depth
    // texture alone.
    if (depthNormalsTexture != nullptr && (mode & 2) != 0)
        if (Shader* shader = GetCameraDepthNormalsTextureShader())
        {
            ProfiledStep step(gIntoDepthNormalsProfile);
            RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
            // The camera's depth is used even after a copy, so hidden records leave the stored
            // normals untouched.
            RenderTexture::SetActive(1, &color, CurrentTargetDepth(camera), &depthNormalsTexture);
            RenderSceneShaderReplacement(records, shader, "RenderType");
            camera.SetupRender(restoreFlags);
        }
}
