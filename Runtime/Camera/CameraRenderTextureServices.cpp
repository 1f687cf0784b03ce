#include "Runtime/Camera/CameraRenderTextureServices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"

namespace
{
class CameraRenderTextureServices : public IRenderTextureCameraServices
{
public:
    bool GetCurrentCameraRect(Rectf& rect) override
    {
        const RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
        if (camera == nullptr)
            return false;
        rect = camera->GetCameraRect(false);
        return true;
    }
    bool GetWindowRect(Rectf& rect) override
    {
        const RenderManager* manager = GetRenderManagerPtr();
        if (manager == nullptr)
            return false;
        rect = manager->GetWindowRect();
        return true;
    }
    void FlipScreenRectIfNeeded(int viewport[4]) override
    {
        // The flip is against the screen's height: without a screen there is none.
        if (const ScreenManager* screen = GetScreenManagerPtr())
            ::FlipScreenRectIfNeeded(GetGfxDevice(), viewport, screen->GetHeight());
    }
};

CameraRenderTextureServices s_Services;
} // namespace

void InstallCameraRenderTextureServices()
{
    SetRenderTextureCameraServices(&s_Services);
}

void RemoveCameraRenderTextureServices()
{
    if (GetRenderTextureCameraServices() == &s_Services)
        SetRenderTextureCameraServices(nullptr);
}
