/*
 * Answers the shader library's grab-pass requests from the engine's own state: the current camera
 * comes from the render manager, temporary textures from the render buffer pool, and the pixel
 * copy from the render texture itself. One host object without data members serves every request;
 * installing hands its address to the library and removing hands over null. The queries report a
 * missing camera, active target or pool through their return value, whereas the calls that copy
 * into or configure a texture need a non-null one.
 */
#include "Runtime/Camera/CameraGrabPassHost.h"

#include "External/tessaline/Runtime/GrabPass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"

namespace
{
class CameraGrabPassHost : public Tessaline::GrabPassHost
{
public:
    bool GetCurrentCamera(Tessaline::GrabCamera& out) override
    {
        const RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
        // On false the output is left untouched, so the result has to be tested before the camera
        // data is read.
        if (camera == nullptr)
            return false;
        out.cameraRect = camera->GetCameraRect(false);
        out.renderRectangle = camera->GetRenderRectangle();
        out.projection = camera->GetProjectionMatrix();
        out.hdr = camera->CalculateUsingHDR();
        return true;
    }
    bool GetActiveRenderTextureSize(int& width, int& height) override
    {
        const RenderTexture* active = RenderTexture::GetActive();
        if (active == nullptr)
            return false;
        width = active->GetWidth();
        height = active->GetHeight();
        return true;
    }
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                 uint32_t flags, int readWrite, int antiAliasing) override
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        // Without a pool the answer is null. The read-write mode arrives as a plain int and is
        // cast to the engine's enum here.
        return pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags,
                                                     RenderTextureReadWrite(readWrite), antiAliasing)
                               : nullptr;
    }
    void ReleaseTempBuffer(RenderTexture* texture) override
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(texture);
    }
    void GrabPixels(RenderTexture* texture, int x, int y, int width, int height) override
    {
        texture->GrabPixels(x, y, width, height);
    }
    void CorrectVerticalTexelSize(RenderTexture* texture, bool shouldFlip) override
    {
        texture->CorrectVerticalTexelSize(shouldFlip);
    }
    void SetFilterMode(RenderTexture* texture, int filterMode) override { texture->SetFilterMode(filterMode); }
    Tessaline::TexEnv* SetGlobalProperty(RenderTexture* texture, Tessaline::FastPropertyName name) override
    {
        return texture->SetGlobalProperty(name);
    }
};

CameraGrabPassHost s_Host;
} // namespace

void InstallCameraGrabPassHost()
{
    Tessaline::SetGrabPassHost(&s_Host);
}

void RemoveCameraGrabPassHost()
{
    Tessaline::SetGrabPassHost(nullptr);
}
