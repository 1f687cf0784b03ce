#pragma once
// The camera component: a view of the scene from its game object's
// transform. It keeps its rectangles and aspect current with its target,
// caches its view, projection and clip matrices behind dirty flags (each
// either implicit, following the camera's parameters, or set explicitly),
// hands culling its frustum and layer distances, and converts points between
// world, screen and viewport space.
//
// Setters store what they are given; only CheckConsistency (after loading)
// clamps. A camera that cannot produce an image (IsValidToRender) is skipped
// silently by culling and rendering. Main thread only: the matrix caches are
// filled lazily inside const getters.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ShaderReplaceData.h"
#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>

class Camera;
class CullResults;
class ImageFilters;
class IntermediateRenderers;
class RenderLoop;
struct ImageFilter;
class Plane;
class RenderTexture;
class Shader;
class Cubemap;
struct CullingParameters;
namespace Tovix
{
class Material;
}

enum
{
    kMaxCameraColorSurfaces = 4,
    kCameraLayerCount = 32
};

// Values of the stored clear flags.
enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4
};

// Render flags of Render, SetupRender and DoRender.
enum CameraRenderFlag
{
    kRenderFlagStandalone = 1,             // post layers, final filters and GUI even when disabled
    kRenderFlagSetRenderTarget = 2,        // bind the target buffers and set the viewport
    kRenderFlagPrepareImageFilters = 4,    // added by Render itself
    kRenderFlagDontRestoreRenderState = 8, // read by StandaloneRender only
    kRenderFlagSetRenderTargetFinal = 16,  // the image filters' final target instead of the before-opaque one
    kRenderFlagExplicitShaderReplace = 32, // no OnPreRender / OnPostRender, no GUI layer
    kRenderFlagDontClearIntermediate = 64  // keep the one-frame renderers (first eye of a stereo pair)
};

// Cull flags of CameraCullingParameters.
enum CameraCullFlag
{
    kCullFlagNeedsCullEvenWhenInactive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4
};

// What a caller of CustomCull asks for.
struct CameraCullingParameters
{
    Camera* cullingCamera = nullptr;
    ShaderReplaceData explicitShaderReplace;
    int cullFlag = 0;
    void* umbraDebugRenderer = nullptr;
    uint32_t umbraQueryFlags = 0;
};

// What a stand-alone render saves and puts back.
struct CameraRenderOldState
{
    int viewport[4] = {0, 0, 0, 0};
    int cameraInstanceID = 0;
    int renderTextureInstanceID = 0;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
};

// What the eye matrices of a stereo pair are built from.
struct StereoProjectionParams
{
    Vector3f position;
    Vector3f worldToCameraColumn0; // the first three elements
    float separation;
    float convergence;
    float nearClip;
    float farClip;
    float fieldOfView;
    float aspect;
};

// What a temporary change of path, field of view or aspect saves.
struct CameraTemporarySettings
{
    int renderingPath;
    float fieldOfView;
    float aspect;
    bool implicitAspect;
};

class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    // ---- Lifecycle
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();
    void ClearIntermediateRenderers(size_t startIndex = 0);
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }

    // ---- Cull and render. A cull fills the culling parameters and culls
    // the scene; a render draws the results through the camera's render loop.
    void Cull(CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    void StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results);
    void Render(CullResults& results, int renderFlags);
    // renderFunction, when given, runs instead of the render loop.
    typedef void RenderFunction(Camera& camera, RenderLoop& loop, CullResults& results);
    void DoRender(CullResults& results, RenderFunction* renderFunction, int renderFlags);
    void DoRenderPostLayers();
    void DoRenderGUILayer();
    // The script calls Render (2), RenderWithShader (2 with a shader) and
    // RenderDontRestore (10).
    void StandaloneRender(unsigned flags, Shader* replacementShader, const std::string& replacementTag);
    void StandaloneSetup();
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }

    // ---- Stereo pairs and cube maps: the camera comes back as it was.
    // Both eyes are culled before either is drawn.
    void RenderStereo(int renderFlags);
    StereoProjectionParams GetStereoProjectionParams() const;
    // view and projection come in as the camera's and leave as the eye's;
    // eye sign -1 is the first eye, +1 the second.
    static void BuildMatricesForStereo(const StereoProjectionParams& params, float eyeSign, Matrix4x4f& view,
                                       Matrix4x4f& projection);
    // Bit i of the mask renders face i (+X, -X, +Y, -Y, +Z, -Z).
    bool StandaloneRenderToCubemap(RenderTexture* texture, int faceMask);
    bool StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask);

    // ---- Targets of a render, its built-in parameters, clearing.
    bool CalculateNeedsToRenderIntoRT() const;
    int CalculateAntiAliasingForRT() const;
    bool GetUsesScreenForCompositing(bool forceIntoRT) const;
    void SetupRender(int renderFlags = 0);
    void ApplyRenderTexture();
    void SetCameraShaderProps();
    void Clear();
    void ClearNoSkybox(bool clearColorOnly);
    void RenderSkybox();
    // Null when neither the camera nor the render settings has one.
    Tovix::Material* GetSkyboxMaterial() const;
    bool GetUsingHDR() const { return m_HDRInUse; }

    // ---- Depth textures of one render.
    void UpdateDepthTextures(const CullResults& results);
    void RenderDepthTexture(const CullResults& results, RenderTexture** slot, int colorFormat, Shader* shader,
                            const ColorRGBAf& clearColor, const char* propertyName);
    void CleanupDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // The path in force: 0 vertex-lit, 1 forward, 2 light pre-pass.
    int CalculateRenderingPath() const;
    // HDR asked for and possible with the device and the quality level.
    bool CalculateUsingHDR() const;
    // Given when an HDR camera is awoken, not per frame.
    void DisplayHDRWarnings() const;
    // The camera's chain of full-screen effects; components on its game
    // object hand their filters over while they are in their managers.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    ImageFilters& GetImageFilters() { return *m_ImageFilters; }

    // ---- Rectangles and aspect
    Rectf GetCameraRect(bool zeroOrigin) const;
    Rectf GetRenderRectangle() const;
    Rectf GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetScreenViewportRect(const Rectf& pixelRect);
    void WindowSizeHasChanged();
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    bool IsValidToRender() const;

    // ---- Targets
    PPtr<RenderTexture> GetTargetTexturePPtr() const { return m_TargetTexture; }
    // Null when none is set or it no longer exists.
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // The depth buffer's texture, when it has one, is kept like the colour
    // buffers' ones: released, it takes all the buffers with it.
    void SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 RenderTexture* const* originatingTextures, RenderTexture* depthOriginatingTexture = nullptr);
    void SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          RenderTexture* const* originatingTextures, RenderTexture* depthOriginatingTexture = nullptr);
    // Logs an error and leaves the camera unchanged for mixed or mismatched buffers.
    void SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth);
    // The buffers of a render texture that no longer exists are gone with it:
    // the camera then answers the screen's.
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const;
    RenderSurfaceHandle GetTargetDepthBuffer() const;
    // Null for screen buffers and for textures that no longer exist.
    RenderTexture* GetTargetBuffersOriginatingTexture(int index) const;
    // What the camera draws into now; null once that texture is gone (a
    // script may destroy it during the render or after it).
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    bool GetStereoEnabled() const;
    unsigned GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(unsigned display) { m_TargetDisplay = display; }

    // ---- Other
    void CopyFrom(const Camera& other);
    void SetReplacementShader(Shader* shader, const std::string& tag);
    PPtr<Shader> GetReplacementShader() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    void GetTemporarySettings(CameraTemporarySettings& settings) const;
    void SetTemporarySettings(const CameraTemporarySettings& settings);
    bool GetRenderImmediateObjects() const { return false; }

    unsigned GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(unsigned flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetDepth() const { return m_Depth; }
    // Re-sorts an active camera among the others.
    void SetDepth(float depth);
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float distance) { m_StereoConvergence = distance; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kCameraLayerCount]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    int GetCurrentCubeFace() const { return m_CurrentCubeFace; }
    void SetCurrentCubeFace(int face) { m_CurrentCubeFace = face; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsCulling() const { return m_IsCulling; }
    bool IsRendering() const { return m_IsRendering; }

    // ---- Matrices
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void GetClipToWorldMatrix(Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearClip, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearClip, float farClip, Matrix4x4f& out) const;
    void GetSkyboxProjectionMatrix(float nearClip, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;

    // ---- Culling
    void CalculateCullingParameters(CullingParameters& parameters) const;
    void CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const;
    void CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance, float& baseFarDistance,
                                bool forceOrthogonalNearFar) const;
    void CalculateFarCullDistances(float distances[kCameraLayerCount], float baseFarDistance) const;

    // ---- Conversions. Screen points are pixels of the target with the
    // origin at the bottom left; viewport points 0..1 over the camera's
    // rectangle; z is a distance in front of the camera in world units.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point) const;
    Ray ViewportPointToRay(const Vector2f& point) const;
    float CalculateFarPlaneWorldSpaceLength() const;
    float CalculateNearPlaneWorldSpaceLength() const;

private:
    friend class CubemapRenderScope;
    void MarkProjectionDirty();
    bool HasLostTargetBuffers() const;
    void ReAddToRenderManager();
    void ComputeImplicitAspect();
    float CalculatePlaneWorldSpaceLength(float distance) const;

    // Stored, in stored order.
    unsigned m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    uint32_t m_CullingMask;
    int m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    unsigned m_TargetDisplay;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    // Run time.
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_SkyboxProjectionSource;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitSkyboxProjectionMatrix;
    bool m_ImplicitAspect;

    IntermediateRenderers* m_IntermediateRenderers;
    RenderLoop* m_RenderLoop;
    ImageFilters* m_ImageFilters;
    RenderSurfaceHandle m_TargetColorBuffer[kMaxCameraColorSurfaces];
    int m_TargetColorBufferCount;
    RenderSurfaceHandle m_TargetDepthBuffer;
    PPtr<RenderTexture> m_TargetBuffersOriginatingRT[kMaxCameraColorSurfaces];
    PPtr<RenderTexture> m_TargetDepthOriginatingRT;
    int m_CurrentTargetTextureID;
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    uint32_t m_EventMask;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_Aspect;
    int m_TransparencySortMode;
    int m_CurrentCubeFace;
    int m_DepthTextureMode;
    float m_LayerCullDistances[kCameraLayerCount];
    bool m_LayerCullSpherical;
    bool m_HDRInUse;
    bool m_IsRendering;
    bool m_IsCulling;
    bool m_ClearStencilAfterLightingPass;
};

// The camera's target in pixels: its target texture, else the window
// rectangle (for the screen's surfaces), else its first colour surface.
Rectf GetCameraTargetRect(const Camera& camera, bool zeroOrigin);
// The camera's zero-origin rectangle, or the window's without a camera.
Rectf GetCameraOrWindowRect(const Camera* camera);

// The screen's height that window rectangles flip against: the screen
// manager's, else the render manager's window.
int ScreenHeightForFlip();
void StoreRenderState(CameraRenderOldState& state);
void RestoreRenderState(CameraRenderOldState& state);
// Clears a pixel rectangle of the bound target (1 colour, 2 depth, 4 stencil).
void ClearFramebuffer(unsigned clearFlags, const Rectf& rect, const ColorRGBAf& color);
// The built-in depth shaders, or null when absent or not supported.
Shader* GetCameraDepthTextureShader();
Shader* GetCameraDepthNormalsTextureShader();
