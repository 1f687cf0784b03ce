#include "Runtime/Camera/CameraScreenshotScene.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"

#include <memory>
#include <vector>

namespace
{
// Held by instance ID: a camera destroyed during a shot answers as empty.
class CameraScreenshotCamera : public ScreenshotCamera
{
public:
    explicit CameraScreenshotCamera(Camera& camera) : m_Camera(&camera) {}

    Rectf GetNormalizedViewportRect() const override
    {
        const Camera* camera = Resolve();
        return camera != nullptr ? camera->GetNormalizedViewportRect() : Rectf();
    }
    void SetNormalizedViewportRect(const Rectf& rect) override
    {
        if (Camera* camera = Resolve())
            camera->SetNormalizedViewportRect(rect);
    }
    void ResetProjectionMatrix() override
    {
        if (Camera* camera = Resolve())
            camera->ResetProjectionMatrix();
    }
    Rectf GetCameraRect() const override
    {
        const Camera* camera = Resolve();
        return camera != nullptr ? camera->GetCameraRect(true) : Rectf();
    }
    Matrix4x4f GetProjectionMatrix() const override
    {
        const Camera* camera = Resolve();
        return camera != nullptr ? camera->GetProjectionMatrix() : Matrix4x4f::identity;
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        if (Camera* camera = Resolve())
            camera->SetProjectionMatrix(matrix);
    }
    bool GetOrthographic() const override
    {
        const Camera* camera = Resolve();
        return camera != nullptr && camera->GetOrthographic();
    }

private:
    Camera* Resolve() const { return dynamic_cast<Camera*>(Object::IDToPointer(m_Camera.GetInstanceID())); }

    PPtr<Camera> m_Camera;
};

class CameraScreenshotScene : public ScreenshotScene
{
public:
    Rectf GetWindowRect() override
    {
        RenderManager* manager = GetRenderManagerPtr();
        return manager != nullptr ? manager->GetWindowRect() : Rectf();
    }
    void GetCameras(std::vector<ScreenshotCamera*>& cameras) override
    {
        m_Cameras.clear();
        if (RenderManager* manager = GetRenderManagerPtr())
            for (const PPtr<Camera>& entry : manager->GetOnscreenCameras())
                if (Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(entry.GetInstanceID())))
                    m_Cameras.emplace_back(new CameraScreenshotCamera(*camera));
        for (const std::unique_ptr<CameraScreenshotCamera>& camera : m_Cameras)
            cameras.push_back(camera.get());
    }
    void BeginSuperSizeTextureSettings(int) override
    {
        TextureSettings::GetAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        TextureSettings::SetAnisoLimits(16, 16);
    }
    void RestoreTextureSettings() override { TextureSettings::SetAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum); }
    void RenderFrame() override
    {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RenderOffscreenCameras();
            manager->RenderCameras();
        }
    }

private:
    std::vector<std::unique_ptr<CameraScreenshotCamera>> m_Cameras;
    int m_SavedAnisoMinimum = 1;
    int m_SavedAnisoMaximum = 16;
};

CameraScreenshotScene* s_Scene = nullptr;
} // namespace

void InstallCameraScreenshotScene()
{
    if (s_Scene == nullptr)
        s_Scene = new CameraScreenshotScene();
    SetScreenshotScene(s_Scene);
}

void RemoveCameraScreenshotScene()
{
    SetScreenshotScene(nullptr);
    delete s_Scene;
    s_Scene = nullptr;
}
