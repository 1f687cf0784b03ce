// Internal calls of TovixEngine.Camera: the camera's stored members, its
// matrices, point conversions and rays, the lists of active cameras, the
// stand-alone renders and the oblique near-plane projection. Setters store
// what they are given; the camera itself decides what to make of it.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/TovixEngineCameraOblique.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace
{
// Script calls on a camera arrive here, are checked and are passed to the native Camera,
// RenderManager or ScreenManager. A call first checks the thread, then validates its arguments and
// resolves its handles, and only then changes anything. GetRefOrRaise is used where the camera is
// required, while GetPtr is used where null has a meaning or gets its own error message. Results
// go back as plain values, through a reference the caller supplies, or as managed wrappers and
// arrays. The table near the end ties each function to its managed name.
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;
typedef ReadOnlyScriptingObjectOfType<Shader> ShaderArg;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> RenderTextureArg;
typedef ReadOnlyScriptingObjectOfType<Cubemap> CubemapArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::GameObject> GameObjectArg;

// What a script render sets: the camera binds its own target.
const unsigned kScriptRenderFlags = kRenderFlagSetRenderTarget;
// Differs from kScriptRenderFlags only by the extra flag that leaves the render state as the
// render left it. RenderDontRestore is the one user.
const unsigned kScriptRenderDontRestoreFlags = kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState;

// ---- Plain members and one-to-one forwards

#define TOVIX_CAMERA_GETTER(name, Type, expression)       \
    Type Camera_Get_Custom_Prop_##name(CameraArg self)     \
    {                                                      \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);           \
        const Camera& camera = GetRefOrRaise(self);        \
        return Type(camera.expression);                    \
    }
// Floating-point values are refused when NaN or infinite, before the camera is resolved or
// changed. For int members the check generates no code, but these are ordinary functions and not
// templates, so the discarded branch must still compile for an int. The literals join up, so depth
// reports itself as "Camera.depth".
#define TOVIX_CAMERA_SETTER(name, Type, Setter)                  \
    void Camera_Set_Custom_Prop_##name(CameraArg self, Type value) \
    {                                                             \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                  \
        if constexpr (std::is_floating_point_v<Type>)             \
            RequireFinite("Camera." #name, value);                \
        GetRefOrRaise(self).Setter(value);                        \
    }
// Kept apart from the general setter because the camera's methods take a real bool: any non-zero
// ScriptingBool becomes true here.
#define TOVIX_CAMERA_BOOL_SETTER(name, Setter)                              \
    void Camera_Set_Custom_Prop_##name(CameraArg self, ScriptingBool value) \
    {                                                                       \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                            \
        GetRefOrRaise(self).Setter(value != 0);                             \
    }

// The first argument is pasted into the function name, so fieldOfView yields
// Camera_Get_Custom_Prop_fieldOfView and Camera_Set_Custom_Prop_fieldOfView, the names the table
// below refers to. A getter takes a whole expression, which allows GetCameraRect(true).width,
// while a setter takes a bare method name. Renaming an entry here means changing its row in the
// table as well.
TOVIX_CAMERA_GETTER(fieldOfView, float, GetFov())
TOVIX_CAMERA_SETTER(fieldOfView, float, SetFov)
TOVIX_CAMERA_GETTER(nearClipPlane, float, GetNear())
TOVIX_CAMERA_SETTER(nearClipPlane, float, SetNear)
TOVIX_CAMERA_GETTER(farClipPlane, float, GetFar())
TOVIX_CAMERA_SETTER(farClipPlane, float, SetFar)
TOVIX_CAMERA_GETTER(renderingPath, int, GetRenderingPath())
TOVIX_CAMERA_SETTER(renderingPath, int, SetRenderingPath)
TOVIX_CAMERA_GETTER(actualRenderingPath, int, CalculateRenderingPath())
// What the camera really renders with, not the stored request.
TOVIX_CAMERA_GETTER(hdr, ScriptingBool, CalculateUsingHDR())
TOVIX_CAMERA_BOOL_SETTER(hdr, SetHDR)
TOVIX_CAMERA_GETTER(orthographicSize, float, GetOrthographicSize())
TOVIX_CAMERA_SETTER(orthographicSize, float, SetOrthographicSize)
TOVIX_CAMERA_GETTER(orthographic, ScriptingBool, GetOrthographic())
TOVIX_CAMERA_BOOL_SETTER(orthographic, SetOrthographic)
TOVIX_CAMERA_GETTER(transparencySortMode, int, GetTransparencySortMode())
TOVIX_CAMERA_SETTER(transparencySortMode, int, SetTransparencySortMode)
TOVIX_CAMERA_GETTER(depth, float, GetDepth())
TOVIX_CAMERA_SETTER(depth, float, SetDepth)
TOVIX_CAMERA_GETTER(aspect, float, GetAspect())

// The projection divides by the aspect: one this close to 0 (or 0 itself)
// would make the matrix infinite. A negative aspect mirrors and stands.
constexpr float kMinAspect = 1e-6f;

// Written out by hand because the general setter checks only for finite values, and an aspect also
// needs a lower limit on its size.
void Camera_Set_Custom_Prop_aspect(CameraArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_aspect");
    // This has to come before the size test: a comparison with NaN is false, so a NaN would slip
    // past the check below.
    RequireFinite("Camera.aspect", value);
    // The absolute value is tested so that mirrored aspects pass: -1.5 is stored, while 0, 1e-7
    // and -1e-7 raise. The comparison is strict, so exactly kMinAspect is accepted.
    if (std::fabs(value) < kMinAspect)
        Scripting::RaiseArgumentOutOfRangeException("Camera.aspect: %g is closer to 0 than %g", double(value), double(kMinAspect));
    GetRefOrRaise(self).SetAspect(value);
}
// cullingMask, eventMask and clearFlags have only their getters here, as their setters convert to
// unsigned and are written out below. pixelWidth and pixelHeight come from the same
// GetCameraRect(true) that pixelRect returns, so the three agree. They have no setter of their
// own: a script changes the size through rect or pixelRect.
TOVIX_CAMERA_GETTER(cullingMask, int, GetCullingMask())
TOVIX_CAMERA_GETTER(eventMask, int, GetEventMask())
TOVIX_CAMERA_GETTER(pixelWidth, float, GetCameraRect(true).width)
TOVIX_CAMERA_GETTER(pixelHeight, float, GetCameraRect(true).height)
TOVIX_CAMERA_GETTER(clearFlags, int, GetClearFlags())
TOVIX_CAMERA_GETTER(stereoEnabled, ScriptingBool, GetStereoEnabled())
TOVIX_CAMERA_GETTER(stereoSeparation, float, GetStereoSeparation())
TOVIX_CAMERA_SETTER(stereoSeparation, float, SetStereoSeparation)
TOVIX_CAMERA_GETTER(stereoConvergence, float, GetStereoConvergence())
TOVIX_CAMERA_SETTER(stereoConvergence, float, SetStereoConvergence)
TOVIX_CAMERA_GETTER(useOcclusionCulling, ScriptingBool, GetUseOcclusionCulling())
TOVIX_CAMERA_BOOL_SETTER(useOcclusionCulling, SetUseOcclusionCulling)
TOVIX_CAMERA_GETTER(layerCullSpherical, ScriptingBool, GetLayerCullSpherical())
TOVIX_CAMERA_BOOL_SETTER(layerCullSpherical, SetLayerCullSpherical)
TOVIX_CAMERA_GETTER(depthTextureMode, int, GetDepthTextureMode())
TOVIX_CAMERA_SETTER(depthTextureMode, int, SetDepthTextureMode)
TOVIX_CAMERA_GETTER(clearStencilAfterLightingPass, ScriptingBool, GetClearStencilAfterLightingPass())
TOVIX_CAMERA_BOOL_SETTER(clearStencilAfterLightingPass, SetClearStencilAfterLightingPass)
#undef TOVIX_CAMERA_GETTER
#undef TOVIX_CAMERA_SETTER
#undef TOVIX_CAMERA_BOOL_SETTER

// Masks and flags cross as int; the camera keeps them unsigned.
void Camera_Set_Custom_Prop_cullingMask(CameraArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cullingMask");
    // The conversion keeps the bit pattern: a script's -1, every bit set, becomes 0xFFFFFFFF, and
    // the getter's cast to int turns it back into -1. A range check that refused negative numbers
    // would therefore refuse every mask that uses the top bit.
    GetRefOrRaise(self).SetCullingMask(uint32_t(value));
}

void Camera_Set_Custom_Prop_eventMask(CameraArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_eventMask");
    GetRefOrRaise(self).SetEventMask(uint32_t(value));
}

void Camera_Set_Custom_Prop_clearFlags(CameraArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_clearFlags");
    // The flags are passed on as they come, with no check that the number is one the camera knows.
    GetRefOrRaise(self).SetClearFlags(unsigned(value));
}

// ---- Values by reference

// A viewport is a fraction of its target; one past this many targets wide
// would overflow once scaled to pixels.
constexpr float kMaxViewportFraction = 1e6f;

// Shared by rect and pixelRect so that both accept the same range. Each component is tested on its
// own, and negative ones are allowed, widths and heights included: a width of 2e6 raises, one of
// -0.5 passes. The member name is the same for all four, so the message names the property and not
// the component.
void RequireViewport(const char* member, const Rectf& rect)
{
    RequireFiniteInRange(member, rect.x, -kMaxViewportFraction, kMaxViewportFraction);
    RequireFiniteInRange(member, rect.y, -kMaxViewportFraction, kMaxViewportFraction);
    RequireFiniteInRange(member, rect.width, -kMaxViewportFraction, kMaxViewportFraction);
    RequireFiniteInRange(member, rect.height, -kMaxViewportFraction, kMaxViewportFraction);
}

// Structs go back through a reference the caller supplies and not as a return value, and the other
// INTERNAL_get_ functions follow the same pattern. The reference is written only once the camera
// has been resolved, so a raise leaves the caller's value as it was.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(CameraArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_backgroundColor");
    value = GetRefOrRaise(self).GetBackgroundColor();
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(CameraArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_backgroundColor");
    // A refused colour raises before the camera is resolved, so the stored one stays as it was.
    RequireFinite("Camera.backgroundColor", value);
    GetRefOrRaise(self).SetBackgroundColor(value);
}

void Camera_CUSTOM_INTERNAL_get_rect(CameraArg self, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rect");
    value = GetRefOrRaise(self).GetNormalizedViewportRect();
}

void Camera_CUSTOM_INTERNAL_set_rect(CameraArg self, const Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_rect");
    // The range check runs first, so a rectangle outside it never reaches the camera, not even in
    // part.
    RequireViewport("Camera.rect", value);
    GetRefOrRaise(self).SetNormalizedViewportRect(value);
}

void Camera_CUSTOM_INTERNAL_get_pixelRect(CameraArg self, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_pixelRect");
    // In pixels, where INTERNAL_get_rect gives fractions of the target.
    value = GetRefOrRaise(self).GetCameraRect(true);
}

void Camera_CUSTOM_INTERNAL_set_pixelRect(CameraArg self, const Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_pixelRect");
    // Resolved before the value is checked, unlike in INTERNAL_set_rect, because the range check
    // needs this camera's target. With a destroyed camera and a bad rectangle, the camera is what
    // gets reported.
    Camera& camera = GetRefOrRaise(self);
    // The four numbers are packed into a vector only so that one call can test them all. It comes
    // ahead of the division below, and it is the only check that applies when the target has no
    // area.
    RequireFinite("Camera.pixelRect", Vector4f(value.x, value.y, value.width, value.height));
    // Stored as a fraction of the target: the same range as Camera.rect.
    const Rectf target = GetCameraTargetRect(camera, true);
    // The guard avoids dividing by zero for a target without area. Otherwise the pixels are turned
    // into fractions as the camera would store them: on a 1920 by 1080 target at the origin, (960,
    // 0, 960, 540) becomes (0.5, 0, 0.5, 0.5). The target's corner is subtracted from the position
    // but not from the size.
    if (target.width > 0.0f && target.height > 0.0f)
        RequireViewport("Camera.pixelRect", Rectf((value.x - target.x) / target.width, (value.y - target.y) / target.height,
                                                  value.width / target.width, value.height / target.height));
    // The camera receives the original pixels. The fractions worked out above serve the check
    // alone.
    camera.SetScreenViewportRect(value);
}

void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(CameraArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_cameraToWorldMatrix");
    value = GetRefOrRaise(self).GetCameraToWorldMatrix();
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(CameraArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_worldToCameraMatrix");
    value = GetRefOrRaise(self).GetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(CameraArg self, const Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_worldToCameraMatrix");
    // All 16 floats of the 4x4 matrix are tested, since a single NaN would spread to every point
    // multiplied by it. The raise comes before the camera is resolved, so the matrix in use is
    // kept.
    if (!AllFinite(value.GetPtr(), 16))
        Scripting::RaiseArgumentException("Camera.worldToCameraMatrix: the value must be finite (not NaN or infinite)");
    GetRefOrRaise(self).SetWorldToCameraMatrix(value);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ResetWorldToCameraMatrix");
    GetRefOrRaise(self).ResetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(CameraArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_projectionMatrix");
    value = GetRefOrRaise(self).GetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_set_projectionMatrix(CameraArg self, const Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_projectionMatrix");
    // The same test as for worldToCameraMatrix. Only finiteness is required: mirrored, oblique or
    // otherwise unusual projections are accepted, which lets a script assign the result of
    // CalculateObliqueMatrix.
    if (!AllFinite(value.GetPtr(), 16))
        Scripting::RaiseArgumentException("Camera.projectionMatrix: the value must be finite (not NaN or infinite)");
    GetRefOrRaise(self).SetProjectionMatrix(value);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ResetProjectionMatrix");
    GetRefOrRaise(self).ResetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ResetAspect");
    GetRefOrRaise(self).ResetAspect();
}

void Camera_CUSTOM_INTERNAL_get_velocity(CameraArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_velocity");
    value = GetRefOrRaise(self).GetVelocity();
}

// ---- Targets

MonoObject* Camera_Get_Custom_Prop_targetTexture(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_targetTexture");
    RenderTexture* texture = GetRefOrRaise(self).GetTargetTexturePPtr();
    // The pointer may be null when the camera has no target texture, so the wrapper lookup has to
    // accept null. Camera_Get_Custom_Prop_current relies on the same thing.
    return Scripting::ScriptingWrapperFor(texture);
}

void Camera_Set_Custom_Prop_targetTexture(CameraArg self, RenderTextureArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_targetTexture");
    // GetPtr is used and not GetRefOrRaise because null is a valid value here: it takes the target
    // texture away from the camera. Only a missing camera raises.
    GetRefOrRaise(self).SetTargetTexture(value.GetPtr());
}

void Camera_CUSTOM_SetTargetBuffersImpl(CameraArg self, const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth)
{
    TOVIX_BINDING_MAIN_THREAD("SetTargetBuffersImpl");
    // The single-buffer form of the call below: the address of color serves as an array of one,
    // which matches the count of 1.
    GetRefOrRaise(self).SetTargetBuffersScript(1, &color, depth);
}

void Camera_CUSTOM_SetTargetBuffersMRTImpl(CameraArg self, MonoArray* colors, const ScriptingRenderBuffer& depth)
{
    TOVIX_BINDING_MAIN_THREAD("SetTargetBuffersMRTImpl");
    const uintptr_t count = scripting_array_length_safe(colors);
    // The upper limit is the size of the stack array below, so a full kMaxCameraColorSurfaces
    // buffers fit and one more would be written past its end. A bad count is logged and the call
    // returns before the camera is resolved, so it doesn't raise even for a destroyed camera.
    if (count < 1 || count > uintptr_t(kMaxCameraColorSurfaces))
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    Camera& camera = GetRefOrRaise(self);
    ScriptingRenderBuffer buffers[kMaxCameraColorSurfaces];
    // The elements are copied byte for byte, so the managed struct must have the same size and
    // field order as ScriptingRenderBuffer. A field added on one side only would shift every
    // buffer after the first.
    std::memcpy(buffers, scripting_array_element_ptr(colors, 0, sizeof(ScriptingRenderBuffer)),
                size_t(count) * sizeof(ScriptingRenderBuffer));
    // Only the first count entries were filled from the script's array, so the count has to travel
    // with the pointer.
    camera.SetTargetBuffersScript(int(count), buffers, depth);
}

// ---- Conversions and rays

#define TOVIX_CAMERA_POINT_CONVERSION(Name)                                                                 \
    void Camera_CUSTOM_INTERNAL_CALL_##Name(CameraArg self, const Vector3f& position, Vector3f& value)     \
    {                                                                                                       \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_" #Name);                                                  \
        value = GetRefOrRaise(self).Name(position);                                                         \
    }
// The name does three jobs: it completes the function's name, it is the text given to the thread
// check, and it is the Camera method called. An entry therefore works only if Camera has a method
// spelled exactly like it that takes a Vector3f and gives one back.
TOVIX_CAMERA_POINT_CONVERSION(WorldToScreenPoint)
TOVIX_CAMERA_POINT_CONVERSION(WorldToViewportPoint)
TOVIX_CAMERA_POINT_CONVERSION(ViewportToWorldPoint)
TOVIX_CAMERA_POINT_CONVERSION(ScreenToWorldPoint)
TOVIX_CAMERA_POINT_CONVERSION(ScreenToViewportPoint)
TOVIX_CAMERA_POINT_CONVERSION(ViewportToScreenPoint)
#undef TOVIX_CAMERA_POINT_CONVERSION

// Rays start on the near plane whatever depth the script passes.
void Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(CameraArg self, const Vector3f& position, Ray& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ViewportPointToRay");
    // The z of the position is dropped: (0.5, 0.5, 0) and (0.5, 0.5, 10) give the same ray.
    value = GetRefOrRaise(self).ViewportPointToRay(Vector2f(position.x, position.y));
}

void Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(CameraArg self, const Vector3f& position, Ray& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ScreenPointToRay");
    // As in ViewportPointToRay, only x and y are used, here in screen coordinates.
    value = GetRefOrRaise(self).ScreenPointToRay(Vector2f(position.x, position.y));
}

// ---- The active cameras

size_t ActiveCameraCount()
{
    // Counts the same two lists that ActiveCamerasInOrder walks, and the two must stay in step
    // because GetAllCameras checks the array's length with one and fills it from the other. With 2
    // on-screen cameras and 1 off-screen one the result is 3. Without a render manager it is 0,
    // matching the empty list returned there.
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetOnscreenCameras().size() + manager->GetOffscreenCameras().size() : 0;
}

// On-screen cameras first, then the off-screen ones, each list in its order.
std::vector<PPtr<Object>> ActiveCamerasInOrder()
{
    std::vector<PPtr<Object>> cameras;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Each pointer is rebuilt from its instance ID because the array filler takes pointers to
        // Object. The cameras are not dereferenced or filtered on the way, so every list entry
        // yields exactly one element.
        for (const PPtr<Camera>& camera : manager->GetOnscreenCameras())
            cameras.push_back(PPtr<Object>(camera.GetInstanceID()));
        for (const PPtr<Camera>& camera : manager->GetOffscreenCameras())
            cameras.push_back(PPtr<Object>(camera.GetInstanceID()));
    }
    // The result is a separate list, so later changes to the manager's own lists don't affect it.
    return cameras;
}

MonoObject* Camera_Get_Custom_Prop_main()
{
    TOVIX_BINDING_MAIN_THREAD("get_main");
    return Scripting::ScriptingWrapperFor(FindMainCamera());
}

MonoObject* Camera_Get_Custom_Prop_current()
{
    TOVIX_BINDING_MAIN_THREAD("get_current");
    RenderManager* manager = GetRenderManagerPtr();
    // Without a render manager there is no current camera, and null is passed on instead of
    // raising.
    return Scripting::ScriptingWrapperFor(manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr);
}

int Camera_Get_Custom_Prop_allCamerasCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_allCamerasCount");
    return int(ActiveCameraCount());
}

MonoArray* Camera_Get_Custom_Prop_allCameras()
{
    TOVIX_BINDING_MAIN_THREAD("get_allCameras");
    MonoClass* cameraClass = ClassIDToScriptingClassChecked(ClassID(Camera));
    // The array needs the managed Camera class as its element type, so without it the caller gets
    // null and not an empty array.
    if (cameraClass == nullptr)
        return nullptr;
    const std::vector<PPtr<Object>> cameras = ActiveCamerasInOrder();
    // Sized from the list itself, so every slot has a camera to go with it, and no active cameras
    // means a length of 0. A new array is made on each call, whereas GetAllCameras fills one that
    // the script can reuse.
    MonoArray* array = scripting_array_new(cameraClass, sizeof(MonoObject*), cameras.size());
    FillScriptingArrayFromTovixObjects(array, cameras, 0);
    return array;
}

int Camera_CUSTOM_GetAllCameras(MonoArray* cameras)
{
    TOVIX_BINDING_MAIN_THREAD("GetAllCameras");
    // Tested first, so that a null array is reported as null and not as one that is too small.
    if (cameras == nullptr)
        Scripting::RaiseNullObject(nullptr);
    // A longer array is accepted: with 3 active cameras, a length of 3 or 5 passes and 2 raises.
    // The check uses the plain count, so the raise happens before the list of cameras is built and
    // there is no vector whose destructor it would skip.
    if (scripting_array_length_safe(cameras) < ActiveCameraCount())
        Scripting::RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. "
                                          "Use Camera.allCamerasCount to get the needed size.");
    // The script gets the number reported by the fill, not the length of its array, which may be
    // larger.
    return FillScriptingArrayFromTovixObjects(cameras, ActiveCamerasInOrder(), 0);
}

// The camera is not looked at: the screen's size is wanted even of a destroyed camera.
float Camera_CUSTOM_GetScreenWidth(CameraArg)
{
    TOVIX_BINDING_MAIN_THREAD("GetScreenWidth");
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the width is 0, so a script that divides by it has to allow for
    // that.
    return screen != nullptr ? float(screen->GetWidth()) : 0.0f;
}

float Camera_CUSTOM_GetScreenHeight(CameraArg)
{
    TOVIX_BINDING_MAIN_THREAD("GetScreenHeight");
    // Follows GetScreenWidth, including the 0 when there is no screen manager.
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

// ---- Rendering

void Camera_CUSTOM_DoClear(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("DoClear");
    GetRefOrRaise(self).Clear();
}

void Camera_CUSTOM_Render(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Render");
    // The null shader means that no replacement is asked for. RenderWithShader makes the same call
    // with the script's shader and tag in these places.
    GetRefOrRaise(self).StandaloneRender(kScriptRenderFlags, nullptr, std::string());
}

// The camera resolves before the tag is copied: a raise skips the copy's destructor.
void Camera_CUSTOM_RenderWithShader(CameraArg self, ShaderArg shader, ICallString replacementTag)
{
    TOVIX_BINDING_MAIN_THREAD("RenderWithShader");
    Camera& camera = GetRefOrRaise(self);
    // The shader comes through GetPtr, so a null one doesn't raise and the call then passes the
    // same shader argument as Render does. The shader applies to this render, whereas
    // SetReplacementShader sets one on the camera.
    camera.StandaloneRender(kScriptRenderFlags, shader.GetPtr(), replacementTag.AsUTF8());
}

void Camera_CUSTOM_SetReplacementShader(CameraArg self, ShaderArg shader, ICallString replacementTag)
{
    TOVIX_BINDING_MAIN_THREAD("SetReplacementShader");
    // The camera is resolved on its own line for the reason given at RenderWithShader: by the time
    // AsUTF8 makes its copy, the raise for a missing camera is already behind. Folding the two
    // lines into one expression would blur that order.
    Camera& camera = GetRefOrRaise(self);
    camera.SetReplacementShader(shader.GetPtr(), replacementTag.AsUTF8());
}

void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ResetReplacementShader");
    // Resetting is the same call as setting, with a null shader, so the camera needs no separate
    // reset method.
    GetRefOrRaise(self).SetReplacementShader(nullptr, std::string());
}

void Camera_CUSTOM_RenderDontRestore(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RenderDontRestore");
    // The same render as Camera_CUSTOM_Render but for the flags. The script that calls it has to
    // cope with the state the render leaves behind.
    GetRefOrRaise(self).StandaloneRender(kScriptRenderDontRestoreFlags, nullptr, std::string());
}

// Without a camera the screen becomes the target again; never raises.
void Camera_CUSTOM_SetupCurrent(CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("SetupCurrent");
    // GetPtr lets a null camera through, since null is a request in its own right here and not an
    // error. With a camera, its own setup does all the work and the steps below are skipped.
    if (Camera* current = camera.GetPtr())
    {
        current->StandaloneSetup();
        return;
    }
    // Clearing the current camera makes Camera.current come back without one. If there is no
    // render manager this step is skipped, but the target is still reset below.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    // A null render texture makes the screen the active target. Without this line, drawing would
    // go on into whichever texture was active before.
    RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
}

ScriptingBool Camera_CUSTOM_Internal_RenderToCubemapRT(CameraArg self, RenderTextureArg cubemap, int faceMask)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_RenderToCubemapRT");
    RenderTexture* texture = cubemap.GetPtr();
    // The texture is checked before the camera is resolved, so a null one logs an error and
    // returns false even if the camera is gone too. A missing camera raises only when the texture
    // is there.
    if (texture == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return GetRefOrRaise(self).StandaloneRenderToCubemap(texture, faceMask);
}

ScriptingBool Camera_CUSTOM_Internal_RenderToCubemapTexture(CameraArg self, CubemapArg cubemap, int faceMask)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_RenderToCubemapTexture");
    // Takes the same steps in the same order as the render texture form, but for a Cubemap asset.
    // A change to the null handling or the message belongs in both.
    Cubemap* texture = cubemap.GetPtr();
    if (texture == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    // The face mask goes to the camera unchanged, and the camera's own result tells the script
    // whether the render worked.
    return GetRefOrRaise(self).StandaloneRenderToCubemap(texture, faceMask);
}

// ---- Layer distances, copies, filters, the oblique projection

MonoArray* Camera_Get_Custom_Prop_layerCullDistances(CameraArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_layerCullDistances");
    const Camera& camera = GetRefOrRaise(self);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The element class for float comes from the scripting manager, so without one no array can be
    // made and the script gets null.
    if (manager == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(manager->GetCommonClasses().floatSingle, sizeof(float), kCameraLayerCount);
    // The script gets a copy in a new array, so writing to one of its elements doesn't change the
    // camera: the whole array has to be assigned back. The copy reads kCameraLayerCount floats, so
    // the camera's own table must be at least that long.
    std::memcpy(scripting_array_element_ptr(array, 0, sizeof(float)), camera.GetLayerCullDistances(),
                sizeof(float) * kCameraLayerCount);
    return array;
}

// The array is checked before the camera is resolved.
void Camera_Set_Custom_Prop_layerCullDistances(CameraArg self, MonoArray* value)
{
    TOVIX_BINDING_MAIN_THREAD("set_layerCullDistances");
    if (value == nullptr)
        Scripting::RaiseNullObject(nullptr);
    // The length must match exactly, so 31 and 33 are both refused: the copy below always reads
    // kCameraLayerCount floats. The message spells the number out as text and would not follow a
    // change to the constant.
    if (scripting_array_length_safe(value) != kCameraLayerCount)
        Scripting::RaiseMonoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    Camera& camera = GetRefOrRaise(self);
    float distances[kCameraLayerCount];
    // sizeof(distances) covers the whole array only because distances is a local array. As a
    // pointer parameter it would give the size of a pointer and copy just the first few bytes.
    std::memcpy(distances, scripting_array_element_ptr(value, 0, sizeof(float)), sizeof(distances));
    camera.SetLayerCullDistances(distances);
}

void Camera_CUSTOM_CopyFrom(CameraArg self, CameraArg other)
{
    TOVIX_BINDING_MAIN_THREAD("CopyFrom");
    // The source is looked up without raising, so a missing one is logged and leaves this camera
    // untouched. That happens before self is resolved, so in that case a destroyed self goes
    // unreported.
    const Camera* source = other.GetPtr();
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    GetRefOrRaise(self).CopyFrom(*source);
}

ScriptingBool Camera_CUSTOM_IsFiltered(CameraArg, GameObjectArg)
{
    TOVIX_BINDING_MAIN_THREAD("IsFiltered");
    return true;
}

void Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix(CameraArg self, const Vector4f& clipPlane, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CalculateObliqueMatrix");
    // Nothing is stored: the camera supplies its present projection, and the matrix adapted to the
    // plane goes back to the script. To render with it, the script has to assign it to
    // projectionMatrix.
    value = CalculateObliqueMatrix(GetRefOrRaise(self).GetProjectionMatrix(), clipPlane);
}

// Each row pairs a managed name with the function that serves it, and the macro passed as X
// decides what becomes of the pair. A new binding needs both a function above and a row here, and
// the string must match the managed declaration exactly. Every row but the last ends in a
// backslash, so a row added at the end needs one put on the row before it.
#define TOVIX_CAMERA_ICALLS(X)                                                                                         \
    X("TovixEngine.Camera::get_fieldOfView", Camera_Get_Custom_Prop_fieldOfView)                                        \
    X("TovixEngine.Camera::set_fieldOfView", Camera_Set_Custom_Prop_fieldOfView)                                        \
    X("TovixEngine.Camera::get_nearClipPlane", Camera_Get_Custom_Prop_nearClipPlane)                                    \
    X("TovixEngine.Camera::set_nearClipPlane", Camera_Set_Custom_Prop_nearClipPlane)                                    \
    X("TovixEngine.Camera::get_farClipPlane", Camera_Get_Custom_Prop_farClipPlane)                                      \
    X("TovixEngine.Camera::set_farClipPlane", Camera_Set_Custom_Prop_farClipPlane)                                      \
    X("TovixEngine.Camera::get_renderingPath", Camera_Get_Custom_Prop_renderingPath)                                    \
    X("TovixEngine.Camera::set_renderingPath", Camera_Set_Custom_Prop_renderingPath)                                    \
    X("TovixEngine.Camera::get_actualRenderingPath", Camera_Get_Custom_Prop_actualRenderingPath)                        \
    X("TovixEngine.Camera::get_hdr", Camera_Get_Custom_Prop_hdr)                                                        \
    X("TovixEngine.Camera::set_hdr", Camera_Set_Custom_Prop_hdr)                                                        \
    X("TovixEngine.Camera::get_orthographicSize", Camera_Get_Custom_Prop_orthographicSize)                              \
    X("TovixEngine.Camera::set_orthographicSize", Camera_Set_Custom_Prop_orthographicSize)                              \
    X("TovixEngine.Camera::get_orthographic", Camera_Get_Custom_Prop_orthographic)                                      \
    X("TovixEngine.Camera::set_orthographic", Camera_Set_Custom_Prop_orthographic)                                      \
    X("TovixEngine.Camera::get_transparencySortMode", Camera_Get_Custom_Prop_transparencySortMode)                      \
    X("TovixEngine.Camera::set_transparencySortMode", Camera_Set_Custom_Prop_transparencySortMode)                      \
    X("TovixEngine.Camera::get_depth", Camera_Get_Custom_Prop_depth)                                                    \
    X("TovixEngine.Camera::set_depth", Camera_Set_Custom_Prop_depth)                                                    \
    X("TovixEngine.Camera::get_aspect", Camera_Get_Custom_Prop_aspect)                                                  \
    X("TovixEngine.Camera::set_aspect", Camera_Set_Custom_Prop_aspect)                                                  \
    X("TovixEngine.Camera::get_cullingMask", Camera_Get_Custom_Prop_cullingMask)                                        \
    X("TovixEngine.Camera::set_cullingMask", Camera_Set_Custom_Prop_cullingMask)                                        \
    X("TovixEngine.Camera::get_eventMask", Camera_Get_Custom_Prop_eventMask)                                            \
    X("TovixEngine.Camera::set_eventMask", Camera_Set_Custom_Prop_eventMask)                                            \
    X("TovixEngine.Camera::INTERNAL_get_backgroundColor", Camera_CUSTOM_INTERNAL_get_backgroundColor)                   \
    X("TovixEngine.Camera::INTERNAL_set_backgroundColor", Camera_CUSTOM_INTERNAL_set_backgroundColor)                   \
    X("TovixEngine.Camera::INTERNAL_get_rect", Camera_CUSTOM_INTERNAL_get_rect)                                         \
    X("TovixEngine.Camera::INTERNAL_set_rect", Camera_CUSTOM_INTERNAL_set_rect)                                         \
    X("TovixEngine.Camera::INTERNAL_get_pixelRect", Camera_CUSTOM_INTERNAL_get_pixelRect)                               \
    X("TovixEngine.Camera::INTERNAL_set_pixelRect", Camera_CUSTOM_INTERNAL_set_pixelRect)                               \
    X("TovixEngine.Camera::get_targetTexture", Camera_Get_Custom_Prop_targetTexture)                                    \
    X("TovixEngine.Camera::set_targetTexture", Camera_Set_Custom_Prop_targetTexture)                                    \
    X("TovixEngine.Camera::SetTargetBuffersImpl", Camera_CUSTOM_SetTargetBuffersImpl)                                   \
    X("TovixEngine.Camera::SetTargetBuffersMRTImpl", Camera_CUSTOM_SetTargetBuffersMRTImpl)                             \
    X("TovixEngine.Camera::get_pixelWidth", Camera_Get_Custom_Prop_pixelWidth)                                          \
    X("TovixEngine.Camera::get_pixelHeight", Camera_Get_Custom_Prop_pixelHeight)                                        \
    X("TovixEngine.Camera::INTERNAL_get_cameraToWorldMatrix", Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix)           \
    X("TovixEngine.Camera::INTERNAL_get_worldToCameraMatrix", Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix)           \
    X("TovixEngine.Camera::INTERNAL_set_worldToCameraMatrix", Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix)           \
    X("TovixEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix", Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix) \
    X("TovixEngine.Camera::INTERNAL_get_projectionMatrix", Camera_CUSTOM_INTERNAL_get_projectionMatrix)                 \
    X("TovixEngine.Camera::INTERNAL_set_projectionMatrix", Camera_CUSTOM_INTERNAL_set_projectionMatrix)                 \
    X("TovixEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix", Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix)     \
    X("TovixEngine.Camera::INTERNAL_CALL_ResetAspect", Camera_CUSTOM_INTERNAL_CALL_ResetAspect)                         \
    X("TovixEngine.Camera::INTERNAL_get_velocity", Camera_CUSTOM_INTERNAL_get_velocity)                                 \
    X("TovixEngine.Camera::get_clearFlags", Camera_Get_Custom_Prop_clearFlags)                                          \
    X("TovixEngine.Camera::set_clearFlags", Camera_Set_Custom_Prop_clearFlags)                                          \
    X("TovixEngine.Camera::get_stereoEnabled", Camera_Get_Custom_Prop_stereoEnabled)                                    \
    X("TovixEngine.Camera::get_stereoSeparation", Camera_Get_Custom_Prop_stereoSeparation)                              \
    X("TovixEngine.Camera::set_stereoSeparation", Camera_Set_Custom_Prop_stereoSeparation)                              \
    X("TovixEngine.Camera::get_stereoConvergence", Camera_Get_Custom_Prop_stereoConvergence)                            \
    X("TovixEngine.Camera::set_stereoConvergence", Camera_Set_Custom_Prop_stereoConvergence)                            \
    X("TovixEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint)           \
    X("TovixEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint)       \
    X("TovixEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint)       \
    X("TovixEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint)           \
    X("TovixEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint)     \
    X("TovixEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint", Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint)     \
    X("TovixEngine.Camera::INTERNAL_CALL_ViewportPointToRay", Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay)           \
    X("TovixEngine.Camera::INTERNAL_CALL_ScreenPointToRay", Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay)               \
    X("TovixEngine.Camera::get_main", Camera_Get_Custom_Prop_main)                                                      \
    X("TovixEngine.Camera::get_current", Camera_Get_Custom_Prop_current)                                                \
    X("TovixEngine.Camera::get_allCameras", Camera_Get_Custom_Prop_allCameras)                                          \
    X("TovixEngine.Camera::get_allCamerasCount", Camera_Get_Custom_Prop_allCamerasCount)                                \
    X("TovixEngine.Camera::GetAllCameras", Camera_CUSTOM_GetAllCameras)                                                 \
    X("TovixEngine.Camera::GetScreenWidth", Camera_CUSTOM_GetScreenWidth)                                               \
    X("TovixEngine.Camera::GetScreenHeight", Camera_CUSTOM_GetScreenHeight)                                             \
    X("TovixEngine.Camera::DoClear", Camera_CUSTOM_DoClear)                                                             \
    X("TovixEngine.Camera::Render", Camera_CUSTOM_Render)                                                               \
    X("TovixEngine.Camera::RenderWithShader", Camera_CUSTOM_RenderWithShader)                                           \
    X("TovixEngine.Camera::SetReplacementShader", Camera_CUSTOM_SetReplacementShader)                                   \
    X("TovixEngine.Camera::INTERNAL_CALL_ResetReplacementShader", Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader)   \
    X("TovixEngine.Camera::get_useOcclusionCulling", Camera_Get_Custom_Prop_useOcclusionCulling)                        \
    X("TovixEngine.Camera::set_useOcclusionCulling", Camera_Set_Custom_Prop_useOcclusionCulling)                        \
    X("TovixEngine.Camera::RenderDontRestore", Camera_CUSTOM_RenderDontRestore)                                         \
    X("TovixEngine.Camera::SetupCurrent", Camera_CUSTOM_SetupCurrent)                                                   \
    X("TovixEngine.Camera::Internal_RenderToCubemapRT", Camera_CUSTOM_Internal_RenderToCubemapRT)                       \
    X("TovixEngine.Camera::Internal_RenderToCubemapTexture", Camera_CUSTOM_Internal_RenderToCubemapTexture)             \
    X("TovixEngine.Camera::get_layerCullDistances", Camera_Get_Custom_Prop_layerCullDistances)                          \
    X("TovixEngine.Camera::set_layerCullDistances", Camera_Set_Custom_Prop_layerCullDistances)                          \
    X("TovixEngine.Camera::get_layerCullSpherical", Camera_Get_Custom_Prop_layerCullSpherical)                          \
    X("TovixEngine.Camera::set_layerCullSpherical", Camera_Set_Custom_Prop_layerCullSpherical)                          \
    X("TovixEngine.Camera::CopyFrom", Camera_CUSTOM_CopyFrom)                                                           \
    X("TovixEngine.Camera::get_depthTextureMode", Camera_Get_Custom_Prop_depthTextureMode)                              \
    X("TovixEngine.Camera::set_depthTextureMode", Camera_Set_Custom_Prop_depthTextureMode)                              \
    X("TovixEngine.Camera::get_clearStencilAfterLightingPass", Camera_Get_Custom_Prop_clearStencilAfterLightingPass)    \
    X("TovixEngine.Camera::set_clearStencilAfterLightingPass", Camera_Set_Custom_Prop_clearStencilAfterLightingPass)    \
    X("TovixEngine.Camera::IsFiltered", Camera_CUSTOM_IsFiltered)                                                       \
    X("TovixEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix", Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix)

// Expands the rows into the table and into RegisterTovixEngineCameraTable, which the export
// function calls. It sits inside the unnamed namespace, after the functions, because the rows
// refer to them by name.
TOVIX_ICALL_TABLES(TovixEngineCamera, TOVIX_CAMERA_ICALLS)
} // namespace

// Outside the unnamed namespace so that other source files can link to it. The camera functions
// themselves stay private to this one and are reached only through the registered table.
void ExportTovixEngineCamera()
{
    RegisterTovixEngineCameraTable();
}
