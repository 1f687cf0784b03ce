/*
 * Lets render texture code ask for the current camera's rectangle, the window rectangle and the
 * screen flip through an interface. One object without data members answers, looking the render
 * manager up anew for each rectangle. Uninstalling clears the slot only if it still holds this
 * object, so services that someone else installed stay in place.
 */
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
        // On false the caller's rectangle keeps its earlier contents.
        if (camera == nullptr)
            return false;
        rect = camera->GetCameraRect(false);
        return true;
    }
    Rectf GetWindowRect() override
    {
        const RenderManager* manager = GetRenderManagerPtr();
        return manager != nullptr ? manager->GetWindowRect() : Rectf(0, 0, 0, 0);
    }
    void FlipScreenRectIfNeeded(int viewport[4]) override
    {
        ::FlipScreenRectIfNeeded(GetGfxDevice(), viewport, ScreenHeightForFlip());
    }
};

CameraRenderTextureServices gServices;
} // namespace

void InstallCameraRenderTextureServices()
{
    SetRenderTextureCameraServices(&gServices);
}

void UninstallCameraRenderTextureServices()
{
    if (GetRenderTextureCameraServices() == &gServices)
        SetRenderTextureCameraServices(nullptr);
}
