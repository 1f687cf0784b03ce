// A camera drawn into the faces of a cube: into a cube render texture
// directly, or through one temporary texture whose pixels are read back into
// the faces of a cube map. Each face looks along its axis with a 90 degree
// field of view from the camera's position; the camera comes back with its
// matrices, target, field of view, aspect and path as they were. Cube faces
// render forward: the light pre-pass does not draw into cube faces.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CulledObjectDestruction.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ProfilerInformation gRenderToCubemapProfile("Camera.RenderToCubemap", kProfilerRender);

const int kCubeFaceCount = 6;

// Per face (+X, -X, +Y, -Y, +Z, -Z) the basis whose inverse turns the world
// into that face's view.
const Vector3f kCubemapOrthoBases[kCubeFaceCount][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};

class CubemapRenderSample
{
public:
    explicit CubemapRenderSample(const Camera& camera) : m_Sample(gRenderToCubemapProfile, &camera)
    {
        GetGfxDevice().BeginProfileEvent(gRenderToCubemapProfile.name);
    }
    ~CubemapRenderSample() { GetGfxDevice().EndProfileEvent(); }
    CubemapRenderSample(const CubemapRenderSample&) = delete;
    CubemapRenderSample& operator=(const CubemapRenderSample&) = delete;

private:
    ProfilerScope m_Sample;
};

Matrix4x4f FaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f rotation, translation, result;
    rotation.SetOrthoNormalBasisInverse(kCubemapOrthoBases[face][0], kCubemapOrthoBases[face][1], kCubemapOrthoBases[face][2]);
    translation.SetTranslate(-position);
    MultiplyMatrices4x4(&rotation, &translation, &result);
    return result;
}
} // namespace

// Everything a cube render changes on the camera and the device, put back
// on destruction. The frame is begun here when the device is outside one.
class CubemapRenderScope
{
public:
    // Only the target reference changes: the camera keeps its buffers and
    // its place among the render manager's cameras.
    CubemapRenderScope(Camera& camera, RenderTexture* target) : m_Camera(camera), m_SavedTarget(camera.m_TargetTexture)
    {
        StoreRenderState(m_OldState);
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(&camera);
        camera.GetTemporarySettings(m_Saved);
        CameraTemporarySettings faces = m_Saved;
        faces.fieldOfView = 90.0f;
        faces.aspect = 1.0f;
        faces.implicitAspect = false;
        if (camera.CalculateRenderingPath() == 2)
            faces.renderingPath = 1;
        camera.SetTemporarySettings(faces);
        camera.m_TargetTexture = PPtr<RenderTexture>(target);
        GfxDevice& device = GetGfxDevice();
        m_BeganFrame = !device.IsInsideFrame();
        if (m_BeganFrame)
            device.BeginFrame();
        m_Valid = device.IsValidState();
    }
    ~CubemapRenderScope()
    {
        GfxDevice& device = GetGfxDevice();
        m_Camera.ResetWorldToCameraMatrix();
        m_Camera.SetTemporarySettings(m_Saved);
        m_Camera.m_TargetTexture = m_SavedTarget;
        RestoreRenderState(m_OldState);
        device.SetUserBackfaceMode(false);
        if (m_BeganFrame)
            device.EndFrame();
    }
    CubemapRenderScope(const CubemapRenderScope&) = delete;
    CubemapRenderScope& operator=(const CubemapRenderScope&) = delete;

    bool IsValid() const { return m_Valid; }

    // One face's view, cull and render.
    void RenderFace(int face)
    {
        m_Camera.SetWorldToCameraMatrix(FaceWorldToCamera(face, m_Camera.GetPosition()));
        CameraCullingParameters parameters;
        parameters.cullingCamera = &m_Camera;
        parameters.cullFlag = kCullFlagNeedsCullEvenWhenInactive | kCullFlagNeedsLighting |
                              (m_Camera.GetUseOcclusionCulling() ? kCullFlagOcclusionCull : 0);
        CullResults results;
        m_Camera.CustomCull(parameters, results);
        m_Camera.Render(results, kRenderFlagStandalone);
    }

private:
    Camera& m_Camera;
    PPtr<RenderTexture> m_SavedTarget;
    CameraRenderOldState m_OldState;
    CameraTemporarySettings m_Saved;
    bool m_BeganFrame = false;
    bool m_Valid = false;
};

bool Camera::StandaloneRenderToCubemap(RenderTexture* texture, int faceMask)
{
    CubemapRenderSample sample(*this);
    if (texture == nullptr || texture->GetDimension() != kTexDimCUBE)
    {
        ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
        return false;
    }
    if (!gGraphicsCaps.hasRenderToTexture || !gGraphicsCaps.hasRenderToCubemap)
        return false;
    // The faces' scripts may destroy renderers or this camera: they go after
    // the faces. They may also destroy the target at once: the rest stops.
    const int targetID = texture->GetInstanceID();
    CulledObjectDestructionBracket delay(GetInstanceID());
    CubemapRenderScope scope(*this, texture);
    if (!scope.IsValid())
        return false;
    GfxDevice& device = GetGfxDevice();
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        texture = dynamic_cast<RenderTexture*>(Object::IDToPointer(targetID));
        if (texture == nullptr)
            return false;
        m_CurrentCubeFace = face;
        RenderTexture::SetActive(texture, 0, CubemapFace(face));
        device.SetUserBackfaceMode(true);
        scope.RenderFace(face);
    }
    return Object::IDToPointer(targetID) != nullptr;
}

bool Camera::StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask)
{
    CubemapRenderSample sample(*this);
    if (cubemap == nullptr)
    {
        ErrorStringObject("Cubemap is null", GetInstanceID());
        return false;
    }
    const int format = cubemap->GetTextureFormat();
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32)
    {
        ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
        return false;
    }
    if (!gGraphicsCaps.hasRenderToTexture)
        return false;
    RenderManager::UpdateAllRenderers();
    const int size = cubemap->GetDataWidth();
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    RenderTexture* temporary =
        buffers != nullptr ? buffers->GetTempBuffer(size, size, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteDefault, 1) : nullptr;
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        return false;
    }
    // A face's script may destroy the cube map at once: no face is read into
    // it after that, and the call fails. The temporary, which the camera
    // renders into, is held: its destruction waits for the end of the call.
    const int cubemapID = cubemap->GetInstanceID();
    bool rendered = false;
    {
        CulledObjectDestructionBracket delay(GetInstanceID());
        CulledObjectDestructionBracket holdTemporary(temporary->GetInstanceID());
        {
            CubemapRenderScope scope(*this, temporary);
            if (scope.IsValid())
            {
                GfxDevice& device = GetGfxDevice();
                RenderTexture::SetActive(temporary);
                device.SetUserBackfaceMode(true);
                rendered = true;
                for (int face = 0; face < kCubeFaceCount && rendered; ++face)
                {
                    if ((faceMask & (1 << face)) == 0)
                        continue;
                    scope.RenderFace(face);
                    cubemap = dynamic_cast<Cubemap*>(Object::IDToPointer(cubemapID));
                    rendered = cubemap != nullptr;
                    if (rendered)
                        cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
                }
            }
        }
        // The camera lets go of the texture before it goes back to the pool.
        buffers->ReleaseTempBuffer(temporary);
    }
    cubemap = dynamic_cast<Cubemap*>(Object::IDToPointer(cubemapID));
    if (!rendered || cubemap == nullptr)
        return false;
    cubemap->SetStoredColorSpace(kTexColorSpaceSRGB);
    cubemap->UpdateImageData();
    return true;
}
