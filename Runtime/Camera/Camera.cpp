/*
 * Keeps a camera's settings, render targets and place in the render manager, together with the
 * flags that say which of its matrices are out of date. Setters store a value and mark the
 * matrices that depend on it. Changes of target or viewport lead to WindowSizeHasChanged, which
 * works out the aspect again unless it was set by hand. The ways to choose a target meet in
 * SetTargetTextureBuffers, which re-adds a managed camera. When a render texture behind the stored
 * surfaces has gone, the getters answer with the back buffer. After loading, CheckConsistency
 * repairs values and AwakeFromLoad registers the camera and refreshes what depends on them.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/CameraGrabPassHost.h"
#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/CameraValueRepair.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

// Registered for the Camera class in InitializeClass, so the receiver can be cast without a check.
void OnTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}

// With no graphics device the handle is invalid, which IsScreenSurface reads as the screen.
RenderSurfaceHandle BackBufferColorSurface()
{
    return IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : RenderSurfaceHandle();
}

RenderSurfaceHandle BackBufferDepthSurface()
{
    return IsGfxDevice() ? GetGfxDevice().GetBackBufferDepthSurface() : RenderSurfaceHandle();
}

bool IsScreenSurface(RenderSurfaceHandle surface)
{
    // An invalid handle counts as the screen, and testing it first keeps the second half from
    // following a null object.
    return !surface.IsValid() || surface.object->backBuffer;
}

// Before the graphics settings make the render manager: its first window.
Rectf WindowRect()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 128.0f, 128.0f);
}

// Null both without a render manager and when the manager has no current camera.
Camera* CurrentCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

void RegisterWithScene(IntermediateRenderers& renderers)
{
    // The constructor and AwakeFromLoad both come here, so a list already registered is left
    // alone. Without a scene nothing happens, and the next awake tries again.
    if (renderers.IsRegisteredAsCameraList())
        return;
    if (Tovix::Scene* scene = Tovix::GetScenePtr())
        scene->RegisterCameraIntermediateRenderers(renderers);
}
} // namespace

// The dirty and implicit flags all start true, so the identity matrices set in the body are mere
// placeholders until the first rebuild. The helper objects are allocated with the camera's own
// memory label.
Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ClearFlags(kCameraClearSkybox)
    , m_BackGroundColor(kDefaultBackgroundColor)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f)
    , m_NearClip(0.3f)
    , m_FarClip(1000.0f)
    , m_FieldOfView(60.0f)
    , m_Orthographic(false)
    , m_OrthographicSize(5.0f)
    , m_Depth(0.0f)
    , m_CullingMask(0xFFFFFFFFu)
    , m_RenderingPath(-1)
    , m_TargetDisplay(0)
    , m_HDR(false)
    , m_OcclusionCulling(true)
    , m_StereoConvergence(10.0f)
    , m_StereoSeparation(0.022f)
    , m_DirtyWorldToCameraMatrix(true)
    , m_DirtyProjectionMatrix(true)
    , m_DirtyWorldToClipMatrix(true)
    , m_ImplicitWorldToCameraMatrix(true)
    , m_ImplicitProjectionMatrix(true)
    , m_ImplicitSkyboxProjectionMatrix(true)
    , m_ImplicitAspect(true)
    , m_IntermediateRenderers(TOVIX_NEW(IntermediateRenderers, label)())
    , m_RenderLoop(CreateRenderLoop(*this))
    , m_ImageFilters(TOVIX_NEW(ImageFilters, label)())
    , m_TargetColorBufferCount(1)
    , m_TargetDepthBuffer(BackBufferDepthSurface())
    , m_CurrentTargetTextureID(0)
    , m_DepthTexture(nullptr)
    , m_DepthNormalsTexture(nullptr)
    , m_EventMask(0xFFFFFFFFu)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_Aspect(1.0f)
    , m_TransparencySortMode(0)
    , m_CurrentCubeFace(-1)
    , m_DepthTextureMode(0)
    , m_LayerCullSpherical(false)
    , m_HDRInUse(false)
    , m_IsRendering(false)
    , m_IsCulling(false)
    , m_ClearStencilAfterLightingPass(false)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_SkyboxProjectionSource.SetIdentity();
    // Only the first colour slot names a surface, in line with the buffer count of 1.
    m_TargetColorBuffer[0] = BackBufferColorSurface();
    for (float& distance : m_LayerCullDistances)
        distance = 0.0f;
    // A camera made by a loading thread joins the scene's lists when it wakes
    // on the main thread: the main thread walks them at the end of each frame.
    if (mode != kCreateObjectFromNonMainThread)
        RegisterWithScene(*m_IntermediateRenderers);
}

Camera::~Camera()
{
    // The renderers are cleared while their list still exists. The list and the filters must be
    // freed under the label they were allocated with, and the render loop goes back through the
    // counterpart of CreateRenderLoop.
    CleanupDepthTextures();
    m_IntermediateRenderers->Clear(0);
    TOVIX_DELETE(m_IntermediateRenderers, GetMemoryLabel());
    TOVIX_DELETE(m_ImageFilters, GetMemoryLabel());
    DeleteRenderLoop(m_RenderLoop);
}

void Camera::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Camera), kTransformChanged, &OnTransformChanged, kIntParameter);
    // Lets data stored under the first name load into the field that Transfer calls
    // "orthographic"; the second name must stay equal to the one used there.
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    InstallCameraRenderTextureServices();
    InstallCameraGrabPassHost();
}

void Camera::CleanupClass()
{
    // Takes the hosts down in the reverse of the order in which InitializeClass installed them.
    RemoveCameraGrabPassHost();
    RemoveCameraRenderTextureServices();
}

// ---- Lifecycle ---------------------------------------------------------------

void Camera::Reset()
{
    // Writes the fields directly, with no re-sort in the manager and no new aspect; those come
    // with AwakeFromLoad. The aspect of 1 only holds until then.
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = kDefaultBackgroundColor;
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kCameraClearSkybox;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    m_TargetDisplay = 0;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamps to the range -1 to 2: a stored -5 becomes -1 and a 7 becomes 2.
    m_RenderingPath = m_RenderingPath < -1 ? -1 : (m_RenderingPath > 2 ? 2 : m_RenderingPath);
    // Set here, not through SetDepth: the camera is not in the manager yet.
    if (!std::isfinite(m_Depth))
    {
        // A depth that is not a number compares false with everything, so no sort by depth could
        // place the camera.
        const std::string message = std::string("Camera '") + GetName() + "': depth is not finite; it is set to 0.";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        m_Depth = 0.0f;
    }
    RepairImpossibleCameraValues(*this);
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // For a camera made on a loading thread, the registration below is the first one, as the
    // constructor skipped it.
    Super::AwakeFromLoad(mode);
    RegisterWithScene(*m_IntermediateRenderers);
    // Not from a file: a changed depth or target must re-sort the camera.
    if ((mode & kDidLoadFromDisk) == 0 && IsAddedToManager())
        ReAddToRenderManager();
    // Loading may have changed any input of the matrices, so all are marked. The aspect follows,
    // because the viewport or the target may be new too.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    WindowSizeHasChanged();
    if (m_HDR)
        DisplayHDRWarnings();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    // The target may have changed size while the camera was out of the manager.
    WindowSizeHasChanged();
    // Starting from the present position with no velocity keeps a camera that moved while disabled
    // from showing one huge jump.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// Only renews the place in the manager's order. Unlike a RemoveFromManager and AddToManager pair,
// it keeps the velocity and the last position.
void Camera::ReAddToRenderManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
}

void Camera::TransformChanged()
{
    // Moving the camera leaves the projection valid, so that flag is not touched.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ClearIntermediateRenderers(size_t startIndex)
{
    m_IntermediateRenderers->Clear(startIndex);
}

// ---- Rectangles and aspect ---------------------------------------------------

Rectf GetCameraTargetRect(const Camera& camera, bool zeroOrigin)
{
    // A target texture decides first, then the first colour buffer, then the window. The
    // zeroOrigin switch matters only for the window, as the other rectangles start at 0 anyway.
    if (RenderTexture* texture = camera.GetTargetTexture())
        return Rectf(0.0f, 0.0f, float(texture->GetWidth()), float(texture->GetHeight()));
    // Read through the getter, so a surface whose texture was released is measured as the screen
    // and not followed.
    const RenderSurfaceHandle color = camera.GetTargetColorBuffer(0);
    if (IsScreenSurface(color))
    {
        Rectf window = WindowRect();
        if (zeroOrigin)
            window.x = window.y = 0.0f;
        return window;
    }
    return Rectf(0.0f, 0.0f, float(color.object->width), float(color.object->height));
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    // Scales the normalized viewport to the target and cuts off what lies outside. On an 800 x 600
    // target at 0, a viewport of (0.5, 0.5, 1, 1) reaches x = 1200 and y = 900, and comes out as
    // (400, 300, 400, 300).
    const Rectf t = GetCameraTargetRect(*this, zeroOrigin);
    const Rectf& v = m_NormalizedViewPortRect;
    const float x0 = t.x + v.x * t.width;
    const float y0 = t.y + v.y * t.height;
    const float x1 = x0 + v.width * t.width;
    const float y1 = y0 + v.height * t.height;
    const float left = std::max(t.x, x0);
    const float bottom = std::max(t.y, y0);
    // A viewport wholly outside the target would give a negative size: at x = 1.5 on a width of
    // 800, 800 - 1200 = -400. The maximum turns that into an empty rectangle.
    const float width = std::max(0.0f, std::min(t.x + t.width, x1) - left);
    const float height = std::max(0.0f, std::min(t.y + t.height, y1) - bottom);
    return Rectf(left, bottom, width, height);
}

Rectf Camera::GetRenderRectangle() const
{
    // An intermediate texture of the image filters is covered whole.
    const RenderTexture* current = GetCurrentTargetTexture();
    // With no current target, or with the camera's own target as the current one, the viewport
    // applies as usual.
    if (current != nullptr && current != GetTargetTexture())
        return Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
    return GetCameraRect(false);
}

int ScreenHeightForFlip()
{
    // The screen manager's height is preferred; without a manager the window's height stands in.
    if (const ScreenManager* screen = GetScreenManagerPtr())
        return screen->GetHeight();
    return int(WindowRect().height);
}

Rectf GetCameraOrWindowRect(const Camera* camera)
{
    // Both branches give a rectangle with the window's own offset removed.
    if (camera != nullptr)
        return camera->GetCameraRect(true);
    const Rectf window = WindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // The aspect depends on the viewport's shape, so it is worked out after the new rectangle is
    // stored.
    m_NormalizedViewPortRect = rect;
    WindowSizeHasChanged();
}

void Camera::SetScreenViewportRect(const Rectf& pixelRect)
{
    // The reverse of GetCameraRect without its clipping: on an 800 x 600 target, pixels (200, 150,
    // 400, 300) become (0.25, 0.25, 0.5, 0.5). A target without area gives an empty viewport, not
    // a division by zero, and IsValidToRender then refuses the camera.
    const Rectf t = GetCameraTargetRect(*this, true);
    if (t.width > 0.0f && t.height > 0.0f)
        m_NormalizedViewPortRect = Rectf((pixelRect.x - t.x) / t.width, (pixelRect.y - t.y) / t.height, pixelRect.width / t.width,
                                         pixelRect.height / t.height);
    else
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    WindowSizeHasChanged();
}

void Camera::ComputeImplicitAspect()
{
    const Rectf rect = GetCameraRect(true);
    // 800 x 600 pixels give about 1.333. An empty rectangle falls back to 1, so no infinite or
    // undefined aspect reaches the projection.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
}

void Camera::WindowSizeHasChanged()
{
    // An aspect set through SetAspect survives changes of size, target and viewport; ResetAspect
    // brings back the computed one.
    if (m_ImplicitAspect)
        ComputeImplicitAspect();
}

void Camera::ResetAspect()
{
    m_ImplicitAspect = true;
    ComputeImplicitAspect();
}

void Camera::SetAspect(float aspect)
{
    // Clearing the implicit flag is what keeps the next size change from overwriting this value.
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::MarkProjectionDirty()
{
    // The world to clip matrix contains the projection, so the two flags go together. The view
    // matrix does not depend on it.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    // The viewport must overlap the unit square; merely touching its edge, as with x = 1, leaves
    // no pixels.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    // Written as a negated comparison so that a clip distance that is not a number is refused too.
    if (!(m_NearClip < m_FarClip))
        return false;
    // An orthographic camera may have a near plane at or behind its position; a perspective one
    // needs it strictly in front. Negative sizes and angles pass, only values close to zero fail,
    // as they would leave a projection without extent.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

// ---- Targets -----------------------------------------------------------------

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // No texture means the back buffer. A texture is also named as the origin of its own surfaces,
    // so HasLostTargetBuffers can notice its release later.
    RenderSurfaceHandle color = texture != nullptr ? texture->GetColorSurfaceHandle() : BackBufferColorSurface();
    const RenderSurfaceHandle depth = texture != nullptr ? texture->GetDepthSurfaceHandle() : BackBufferDepthSurface();
    SetTargetTextureBuffers(texture, 1, &color, depth, &texture, texture);
}

void Camera::SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                     RenderTexture* const* originatingTextures, RenderTexture* depthOriginatingTexture)
{
    // Keeps the count within the fixed slots the loops below index.
    count = std::max(0, std::min(count, int(kMaxCameraColorSurfaces)));
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Setting the texture that is already set changes nothing. Without a texture the ID is 0
    // before and after, so the count, the depth and each colour buffer decide whether anything
    // differs.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool sameBuffers = count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
        for (int i = 0; sameBuffers && i < count; ++i)
            sameBuffers = colors[i] == m_TargetColorBuffer[i];
        if (texture != nullptr || sameBuffers)
            return;
    }

    // Both facts describe the old state, so they are taken before the members are overwritten and
    // before the camera leaves the manager.
    const bool wasCurrent = CurrentCamera() == this;
    const bool oldTargetWasScreen = GetTargetTexture() == nullptr && GetTargetBuffersOriginatingTexture(0) == nullptr;

    m_TargetTexture = PPtr<RenderTexture>(textureID);
    // Goes over all slots, not just the used ones: HasLostTargetBuffers looks at each, and a
    // leftover texture from a larger set would make the new one look lost.
    for (int i = 0; i < kMaxCameraColorSurfaces; ++i)
    {
        m_TargetColorBuffer[i] = i < count ? colors[i] : RenderSurfaceHandle();
        m_TargetBuffersOriginatingRT[i] = PPtr<RenderTexture>(i < count && originatingTextures != nullptr ? originatingTextures[i] : nullptr);
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetDepthOriginatingRT = PPtr<RenderTexture>(depthOriginatingTexture);
    // Must follow the assignments, as the aspect is measured on the new target.
    WindowSizeHasChanged();

    if (IsAddedToManager())
    {
        // Removing and adding gives the camera its place for the new target. If it was the current
        // camera and goes from one texture target to another, it is made current again; a change
        // from or to the screen leaves that choice to the manager.
        ReAddToRenderManager();
        const bool newTargetIsTexture = texture != nullptr || GetTargetBuffersOriginatingTexture(0) != nullptr;
        if (wasCurrent && !oldTargetWasScreen && newTargetIsTexture)
            if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    }
}

void Camera::SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                              RenderTexture* const* originatingTextures, RenderTexture* depthOriginatingTexture)
{
    // Passing no texture clears the target texture, so the buffers alone decide where the camera
    // draws.
    SetTargetTextureBuffers(nullptr, count, colors, depth, originatingTextures, depthOriginatingTexture);
}

void Camera::SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    // The handles are copied into arrays of this fixed size, so the clamp comes before any loop.
    // An empty set leaves the present target in place.
    count = std::max(0, std::min(count, int(kMaxCameraColorSurfaces)));
    if (count == 0)
        return;
    RenderSurfaceHandle colorHandles[kMaxCameraColorSurfaces];
    RenderTexture* textures[kMaxCameraColorSurfaces] = {};
    // The first colour buffer sets the rule: the others and the depth must all come from textures
    // too, or all from the screen. Every check runs before anything is stored, so a refused call
    // leaves the camera as it was.
    const bool firstFromTexture = colors[0].m_RenderTextureInstanceID != 0;
    for (int i = 0; i < count; ++i)
    {
        if ((colors[i].m_RenderTextureInstanceID != 0) != firstFromTexture)
        {
            ErrorStringObject("You're trying to mix color buffers from RenderTexture and from screen.", GetInstanceID());
            return;
        }
        // A buffer without a surface pointer stands for the back buffer.
        colorHandles[i] = colors[i].m_BufferPtr != nullptr ? RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(colors[i].m_BufferPtr)) : BackBufferColorSurface();
        textures[i] = dynamic_cast<RenderTexture*>(PPtrToObject(colors[i].m_RenderTextureInstanceID));
    }
    if ((depth.m_RenderTextureInstanceID != 0) != firstFromTexture)
    {
        ErrorStringObject("You're trying to mix color and depth buffers from RenderTexture and from screen.", GetInstanceID());
        return;
    }
    // A buffer kept across its texture's Release names a freed surface.
    RenderTexture* depthTexture = dynamic_cast<RenderTexture*>(PPtrToObject(depth.m_RenderTextureInstanceID));
    bool stale = depthTexture != nullptr && !depthTexture->HasSurface(depth.m_BufferPtr);
    for (int i = 0; i < count; ++i)
        stale = stale || (textures[i] != nullptr && !textures[i]->HasSurface(colors[i].m_BufferPtr));
    // Must be settled before the size check, which reads the width and height out of the surfaces.
    if (stale)
    {
        ErrorStringObject("Camera.SetTargetBuffers: a buffer is no longer a surface of its RenderTexture (it was released or recreated).",
                          GetInstanceID());
        return;
    }
    const RenderSurfaceHandle depthHandle = depth.m_BufferPtr != nullptr ? RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(depth.m_BufferPtr)) : BackBufferDepthSurface();

    // Screen buffers without a surface have the size of the first one.
    auto sizeOf = [](RenderSurfaceHandle h, int& w, int& hgt) {
        w = h.IsValid() ? h.object->width : 0;
        hgt = h.IsValid() ? h.object->height : 0;
    };
    int width, height;
    sizeOf(colorHandles[0], width, height);
    // Runs one step past the colours, and that last pass checks the depth: with two colours, i = 1
    // compares the second colour and i = 2 the depth.
    for (int i = 1; i <= count; ++i)
    {
        int w, h;
        sizeOf(i < count ? colorHandles[i] : depthHandle, w, h);
        if (w != width || h != height)
        {
            ErrorStringObject("Camera.SetTargetBuffers can only accept RenderBuffers with same size.", GetInstanceID());
            return;
        }
    }

    SetTargetTextureBuffers(nullptr, count, colorHandles, depthHandle, textures, depthTexture);
    // The call above returns early when the buffers are unchanged, so a screen target gets its
    // aspect refreshed here in any case.
    if (IsScreenSurface(m_TargetColorBuffer[0]))
        WindowSizeHasChanged();
}

// Slots without an originating texture are passed over, so screen surfaces never count as lost.
// For the others, the texture must still exist and still own the stored surface.
bool Camera::HasLostTargetBuffers() const
{
    for (int i = 0; i < kMaxCameraColorSurfaces; ++i)
    {
        if (m_TargetBuffersOriginatingRT[i].IsNull())
            continue;
        // Released (or recreated) since: the stored surface is not its any more.
        const RenderTexture* texture = GetTargetBuffersOriginatingTexture(i);
        if (texture == nullptr || !texture->HasSurface(m_TargetColorBuffer[i].object))
            return true;
    }
    // The depth buffer follows the same rule as the colours, with its own texture.
    if (m_TargetDepthOriginatingRT.IsNull())
        return false;
    const RenderTexture* depthTexture = m_TargetDepthOriginatingRT;
    return depthTexture == nullptr || !depthTexture->HasSurface(m_TargetDepthBuffer.object);
}

RenderSurfaceHandle Camera::GetTargetColorBuffer(int index) const
{
    // One lost surface gives up the whole set: slot 0 becomes the back buffer, the others come
    // back empty, and the depth getter falls back likewise. Colour and depth therefore never come
    // from different sets. The stored members are left untouched.
    if (HasLostTargetBuffers())
        return index == 0 ? BackBufferColorSurface() : RenderSurfaceHandle();
    return m_TargetColorBuffer[index];
}

RenderSurfaceHandle Camera::GetTargetDepthBuffer() const
{
    return HasLostTargetBuffers() ? BackBufferDepthSurface() : m_TargetDepthBuffer;
}

RenderTexture* Camera::GetTargetBuffersOriginatingTexture(int index) const
{
    return m_TargetBuffersOriginatingRT[index];
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    // The texture is held by ID, not by pointer, so one destroyed in the meantime yields null and
    // not a dangling address.
    return dynamic_cast<RenderTexture*>(Object::IDToPointer(m_CurrentTargetTextureID));
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
}

bool Camera::GetStereoEnabled() const
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Stereo applies only to a camera without a target texture, on a screen that is in stereo
    // mode.
    return GetTargetTexture() == nullptr && screen != nullptr && screen->IsStereoscopic();
}

// ---- Other -------------------------------------------------------------------

void Camera::CopyFrom(const Camera& other)
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    const Tovix::GameObject* otherGo = other.GetGameObjectPtr();
    // Without a game object on both sides the transform and layer are skipped, and the settings
    // are still copied.
    if (go != nullptr && otherGo != nullptr)
    {
        Transform& transform = go->GetTransform();
        const Transform& source = otherGo->GetTransform();
        // The scale is local, while position and rotation are world values, so the copy stands in
        // the same place even under a different parent.
        transform.SetLocalScale(source.GetLocalScale());
        transform.SetPosition(source.GetPosition());
        transform.SetRotation(Normalize(source.GetRotation())); // a product of unit rotations: no overflow
        GetGameObject().SetLayer(otherGo->GetLayer());
    }

    // Copies fields directly and not through the setters, so the manager is not told of a new
    // depth or target. The renderer list, render loop and image filters are not copied: each
    // camera owns its own and deletes them in its destructor.
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // Matrices travel with their dirty and implicit flags, so one that was out of date in the
    // source is still marked so here. This comes after the transform calls, whose change messages
    // may have set the flags on this camera.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTextureID = other.m_CurrentTargetTextureID;
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    // Surfaces and the textures they came from are copied in pairs; HasLostTargetBuffers checks
    // one against the other.
    for (int i = 0; i < kMaxCameraColorSurfaces; ++i)
    {
        m_TargetColorBuffer[i] = other.m_TargetColorBuffer[i];
        m_TargetBuffersOriginatingRT[i] = other.m_TargetBuffersOriginatingRT[i];
    }
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetDepthOriginatingRT = other.m_TargetDepthOriginatingRT;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    for (int i = 0; i < kCameraLayerCount; ++i)
        m_LayerCullDistances[i] = other.m_LayerCullDistances[i];
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = PPtr<Shader>(shader);
    m_ReplacementTag = tag;
}

void Camera::GetTemporarySettings(CameraTemporarySettings& settings) const
{
    // Saves just the four values that SetTemporarySettings puts back. The implicit flag goes with
    // the aspect, so an aspect set by hand is still fixed after the return.
    settings.renderingPath = m_RenderingPath;
    settings.fieldOfView = m_FieldOfView;
    settings.aspect = m_Aspect;
    settings.implicitAspect = m_ImplicitAspect;
}

void Camera::SetTemporarySettings(const CameraTemporarySettings& settings)
{
    m_RenderingPath = settings.renderingPath;
    m_FieldOfView = settings.fieldOfView;
    m_Aspect = settings.aspect;
    m_ImplicitAspect = settings.implicitAspect;
    // The field of view and the aspect both feed the projection.
    MarkProjectionDirty();
}

void Camera::SetFov(float fov)
{
    // Neither this nor the setters for the clip planes and orthographic size limit their values;
    // IsValidToRender turns away a combination that cannot be drawn.
    m_FieldOfView = fov;
    MarkProjectionDirty();
}

void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    MarkProjectionDirty();
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    // Switches which of field of view and orthographic size IsValidToRender looks at; both values
    // are kept.
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    const Tovix::GameObject* go = GetGameObjectPtr();
    // Only an active and enabled camera belongs in the manager. Leaving and joining again sorts it
    // by the new depth, and AddToManager also sets the velocity to zero.
    if (go != nullptr && go->IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetLayerCullDistances(const float distances[kCameraLayerCount])
{
    // The caller must pass an array of the full layer count: the parameter is really a pointer, so
    // the compiler does not check its length.
    for (int i = 0; i < kCameraLayerCount; ++i)
        m_LayerCullDistances[i] = distances[i];
}

Vector3f Camera::GetPosition() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    // A camera without a game object or transform reports the origin, so AddToManager can ask for
    // the position in any case.
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- Stored form -------------------------------------------------------------

namespace
{
// Shown to tools as plain fields.
const int kCameraFieldMetaFlags = 2048;

// The background colour: its components hidden, its node a plain vector.
struct StoredBackgroundColor
{
    // A reference, so that reading stored data writes straight into the camera's colour.
    ColorRGBAf& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r", kHideInEditorMask);
        transfer.Transfer(color.g, "g", kHideInEditorMask);
        transfer.Transfer(color.b, "b", kHideInEditorMask);
        transfer.Transfer(color.a, "a", kHideInEditorMask);
    }
};
} // namespace

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    // The order of the calls and the names, spaces included, make up the stored layout. Renaming
    // or moving one changes how existing data is read.
    const int kTransferVersion = 2;
    Super::Transfer(transfer);
    transfer.SetVersion(kTransferVersion);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraFieldMetaFlags);
    StoredBackgroundColor background{m_BackGroundColor};
    transfer.Transfer(background, "m_BackGroundColor", kCameraFieldMetaFlags);
    // Marks the node just added, so it must directly follow the background's transfer. Other
    // transfer types drop this branch at compile time and need no active node.
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraFieldMetaFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the single flag, so that the float behind it starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask goes through a temporary that gives it the bit field form in the data. When
    // reading, the loaded bits arrive in the temporary, so they have to be copied back.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    // One alignment covers both flags before it, which are stored side by side.
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)
IMPLEMENT_CLASS_HAS_INIT(Camera)
