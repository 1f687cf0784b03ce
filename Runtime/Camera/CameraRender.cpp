// A camera's render: the guards, the depth textures, the target and device
// set-up, the messages around the render loop, the post layers and the
// final image filters; and the stand-alone render that scripts ask for,
// which saves and restores the render state around it.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraCanvasHook.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CulledObjectDestruction.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ProfilerInformation gDrawingProfile("Drawing", kProfilerRender);
ProfilerInformation gStandaloneRenderProfile("Camera.Render", kProfilerRender);

// Brackets a scope with a named device profile event. The device is fetched once, so begin and end
// go to the same one, and without a device nothing is emitted. Copying is disabled because a copy
// would end the event a second time.
class DeviceProfileEvent
{
public:
    explicit DeviceProfileEvent(const char* name) : m_Device(GetUncheckedGfxDevice())
    {
        if (m_Device != nullptr)
            m_Device->BeginProfileEvent(name);
    }
    ~DeviceProfileEvent()
    {
        if (m_Device != nullptr)
            m_Device->EndProfileEvent();
    }
    DeviceProfileEvent(const DeviceProfileEvent&) = delete;
    DeviceProfileEvent& operator=(const DeviceProfileEvent&) = delete;

private:
    GfxDevice* m_Device;
};

void SendCameraMessage(Camera& camera, const MessageIdentifier& message)
{
    if (Tovix::GameObject* go = camera.GetGameObjectPtr())
    {
        MessageData none;
        go->SendMessageAny(message, none);
    }
}
} // namespace

void Camera::Render(CullResults& results, int renderFlags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    // Scripts run during the render and may ask for this same camera again; the nested request is
    // refused and the outer render goes on.
    if (m_IsRendering)
    {
        DebugStringToFile("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                          "(Camear.CopyFrom) if you wish to do this.",
                          0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    // Nothing between here and the reset returns early. A new exit in that stretch must clear the
    // flag too, or the camera would refuse to render from then on.
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // Displacement times the inverse frame time: 0.5 units in a frame of 0.02 s gives 0.5 * 50 =
    // 25 units per second. The last position must be overwritten only after this line. Without a
    // time manager the velocity is the bare displacement.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 1.0f);
    m_LastPosition = position;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);

    UpdateDepthTextures(results);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    // The image filters' intermediates, which scripts reach as the active
    // texture, outlive whatever the render's scripts destroy.
    const CulledObjectDestructionHolds intermediates{m_ImageFilters->GetTargetBeforeOpaque(),
                                                     m_ImageFilters->GetIntermediateAfterOpaque()};
    DoRender(results, nullptr, renderFlags);

    // Read after DoRender, so a camera that its own scripts have just disabled skips the post
    // steps, unless the render is a stand-alone one.
    const bool runsPostSteps = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (runsPostSteps)
    {
        // Any replacement shader in the results suppresses the flares and object callbacks, while
        // the GUI layer further down is suppressed only by the explicit-replacement flag.
        if (results.shaderReplaceData.replacementShader == nullptr)
            DoRenderPostLayers();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // Makes the camera's own target current again before the GUI layer draws.
    SetCurrentTargetTexture(GetTargetTexture());
    m_IsRendering = false;

    if (runsPostSteps && (renderFlags & kRenderFlagExplicitShaderReplace) == 0)
        DoRenderGUILayer();
    // With the flag set, the intermediate renderers stay in place for a further render.
    if ((renderFlags & kRenderFlagDontClearIntermediate) == 0)
        m_IntermediateRenderers->Clear(0);
    CleanupAfterRenderLoop(*m_RenderLoop);
    CleanupDepthTextures();
}

void Camera::DoRender(CullResults& results, RenderFunction* renderFunction, int renderFlags)
{
    if (!IsValidToRender())
        return;
    ProfilerScope sample(gDrawingProfile, this);
    DeviceProfileEvent event(gDrawingProfile.name);
    // A render with an explicit replacement shader sends neither the pre-render nor the
    // post-render message.
    const bool messages = (renderFlags & kRenderFlagExplicitShaderReplace) == 0;
    if (messages)
        SendCameraMessage(*this, kPreRender);
    // A supplied function takes the place of the standard loop, between the same messages and
    // clean-up; Render passes null and gets the standard loop.
    if (renderFunction != nullptr)
        renderFunction(*this, *m_RenderLoop, results);
    else
        DoRenderLoop(*m_RenderLoop, results.sceneCullParameters.renderPath, results, false);
    if (messages)
        SendCameraMessage(*this, kPostRender);
    GfxDevice& device = GetGfxDevice();
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    Shader::HandleShadersWithErrors();
}

// Flares need an enabled FlareLayer on the camera's own object; the object callbacks run with or
// without one.
void Camera::DoRenderPostLayers()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    const FlareLayer* flares = go != nullptr ? go->QueryComponent<FlareLayer>() : nullptr;
    if (flares != nullptr && flares->GetEnabled())
        FlareManager::Get().RenderFlares();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->InvokeOnRenderObjectCallbacks();
}

void Camera::DoRenderGUILayer()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? go->QueryComponent<GUILayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

void Camera::StandaloneRender(unsigned flags, Shader* replacementShader, const std::string& replacementTag)
{
    ProfilerScope sample(gStandaloneRenderProfile, this);
    DeviceProfileEvent event(gStandaloneRenderProfile.name);
    // What the scripts called from here destroy (renderers the results point
    // at, this camera) waits for the end of the render. The replacement
    // shader is kept by ID until the cull: the canvases' scripts run first.
    const int replacementShaderID = replacementShader != nullptr ? replacementShader->GetInstanceID() : 0;
    CulledObjectDestructionBracket delay(GetInstanceID());
    RenderManager::UpdateAllRenderers();
    // The UI module's canvases line up with the camera and announce their
    // rendering; empty without the module.
    PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera);
    PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.WillRenderCanvases);
    EmitCanvasGeometryForCamera(*this);

    CameraRenderOldState oldState;
    // The state has to be captured before SetCurrentCamera below, or this camera itself would be
    // recorded as the one to go back to.
    const bool restore = (flags & kRenderFlagDontRestoreRenderState) == 0;
    if (restore)
        StoreRenderState(oldState);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    WindowSizeHasChanged();

    CullResults results;
    replacementShader = dynamic_cast<Shader*>(Object::IDToPointer(replacementShaderID));
    StandaloneCull(replacementShader, replacementTag, results);

    GfxDevice& device = GetGfxDevice();
    // Only a frame begun here is ended here. When the call comes from inside a running frame, that
    // frame's owner ends it.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    int renderFlags = int(flags) | kRenderFlagStandalone;
    // A replacement destroyed by OnPreCull counts as none: the render is a plain one.
    const Object* explicitShader = Object::IDToPointer(replacementShaderID);
    // The null test is needed: a destroyed shader and an empty replacement would otherwise compare
    // equal and mark a plain render as an explicit replacement, which silences its messages and
    // GUI layer.
    if (explicitShader != nullptr && results.shaderReplaceData.replacementShader == explicitShader)
        renderFlags |= kRenderFlagExplicitShaderReplace;
    Render(results, renderFlags);
    // Restoring issues device calls, so it comes before the frame is ended.
    if (restore)
        RestoreRenderState(oldState);
    if (beganFrame)
        device.EndFrame();
}

// Makes this camera current and sets the device up for it without culling or drawing. Nothing is
// saved, so a caller that needs the earlier state must call StoreRenderState first.
void Camera::StandaloneSetup()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    SetupRender(kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

// The camera and the active texture are kept as instance IDs, with 0 for none, because scripts may
// destroy either before RestoreRenderState looks them up again.
void StoreRenderState(CameraRenderOldState& state)
{
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(state.viewport);
    RenderTexture* active = RenderTexture::GetActive();
    state.renderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* current = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    state.cameraInstanceID = current != nullptr ? current->GetInstanceID() : 0;
    state.viewMatrix = device.GetViewMatrix();
    state.worldMatrix = device.GetWorldMatrix();
    state.projectionMatrix = device.GetProjectionMatrix();
}

void RestoreRenderState(CameraRenderOldState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(state.cameraInstanceID));
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(camera);
    // Comes before the target, viewport and matrices are put back, so that the stored values
    // override whatever this set-up changes. In the opposite order the camera's defaults could
    // replace a state that was set by hand.
    if (camera != nullptr)
        camera->SetupRender(0);
    RenderTexture* texture = dynamic_cast<RenderTexture*>(Object::IDToPointer(state.renderTextureInstanceID));
    RenderTexture::SetActive(texture, 0, kCubeFaceUnknown, 0);
    device.SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    device.SetProjectionMatrix(state.projectionMatrix);
    device.SetViewMatrix(state.viewMatrix.GetPtr());
    device.SetWorldMatrix(state.worldMatrix.GetPtr());
    // Done last, once the stored projection and view are back on the device.
    SetClippingPlaneShaderProps(device);
}
