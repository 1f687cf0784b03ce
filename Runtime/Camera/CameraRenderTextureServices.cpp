#include "Runtime/Camera/CameraRenderTextureServices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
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
        rect = camera->GetCameraRect(true);
        return true;
    }
    Rectf GetWindowRect() override
    {
        const RenderManager* manager = GetRenderManagerPtr();
        return manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    }
    void FlipScreenRectIfNeeded(int viewport[4]) override
    {
        if (IsGfxDevice())
            ::FlipScreenRectIfNeeded(GetGfxDevice(), viewport);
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
