/*
 * Gives the screenshot code its view of the running scene: the window rectangle, the on-screen
 * cameras, temporary texture sharpening and a way to draw one frame. Cameras are handed out as
 * small wrappers that look the real camera up by ID on each call. Texture settings are saved on
 * the scene when a supersized shot begins and put back when it ends, so the two calls belong in
 * pairs. The scene object is created at the first install and deleted on removal.
 */
#include "Runtime/Camera/CameraScreenshotScene.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
ScreenshotFrameDrawer s_Drawer = nullptr;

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
    // Looked up afresh each time, because the camera may be destroyed between two calls; the
    // pointer should not be kept beyond the call.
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
        // The wrappers belong to this scene and live until the next GetCameras call or the scene's
        // deletion, so callers must neither free nor keep the pointers. The caller's list is
        // appended to, not emptied.
        m_Cameras.clear();
        if (RenderManager* manager = GetRenderManagerPtr())
            for (const PPtr<Camera>& entry : manager->GetOnscreenCameras())
                if (Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(entry.GetInstanceID())))
                    m_Cameras.emplace_back(new CameraScreenshotCamera(*camera));
        for (const std::unique_ptr<CameraScreenshotCamera>& camera : m_Cameras)
            cameras.push_back(camera.get());
    }
    // Sharper textures for an n-times shot: full anisotropy, and the mip
    // bias of every texture with mip maps lowered by 1 + log2 n until the
    // shot is done.
    void BeginSuperSizeTextureSettings(int superSize) override
    {
        // There is room for one saved set only. A second call before RestoreTextureSettings would
        // record the raised limits and lowered biases as the originals.
        TextureSettings::GetAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        TextureSettings::SetAnisoLimits(16, 16);
        // A superSize of 4 gives 1 + 2 = 3, so a bias of 0.5 becomes -2.5. Sizes below 1 are
        // treated as 1 and lower the bias by 1.
        const float lower = 1.0f + std::log2(float(std::max(1, superSize)));
        std::vector<Tovix::Texture*> textures;
        Object::FindObjectsOfType(textures);
        m_SavedBiases.clear();
        for (Tovix::Texture* texture : textures)
        {
            if (!texture->HasMipMap())
                continue;
            const float bias = texture->GetSettings().m_MipBias;
            m_SavedBiases.push_back(SavedBias{texture->GetInstanceID(), bias});
            texture->SetMipMapBias(bias - lower);
        }
    }
    void RestoreTextureSettings() override
    {
        TextureSettings::SetAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        // Textures are found again by ID, so those destroyed during the shot are skipped.
        for (const SavedBias& saved : m_SavedBiases)
            if (Tovix::Texture* texture = dynamic_cast<Tovix::Texture*>(Object::IDToPointer(saved.instanceID)))
                texture->SetMipMapBias(saved.bias);
        m_SavedBiases.clear();
    }
    void RenderFrame() override
    {
        // An installed drawer replaces the whole frame, including the overlays and GUI below.
        if (s_Drawer != nullptr)
        {
            s_Drawer();
            return;
        }
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RenderOffscreenCameras();
            manager->RenderCameras();
        }
        // In the frame's order, so that a tile looks as the frame does.
        PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.CanvasManagerRenderOverlays);
        PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.GUIRepaint);
    }

private:
    struct SavedBias
    {
        int instanceID;
        float bias;
    };

    std::vector<std::unique_ptr<CameraScreenshotCamera>> m_Cameras;
    std::vector<SavedBias> m_SavedBiases;
    // Until a supersized shot has begun, these defaults are what RestoreTextureSettings would
    // apply.
    int m_SavedAnisoMinimum = 1;
    int m_SavedAnisoMaximum = 16;
};

CameraScreenshotScene* s_Scene = nullptr;
} // namespace

// Passing null brings back the built-in frame drawing.
void SetScreenshotFrameDrawer(ScreenshotFrameDrawer drawer)
{
    s_Drawer = drawer;
}

void InstallCameraScreenshotScene()
{
    // Repeated installs reuse the same object.
    if (s_Scene == nullptr)
        s_Scene = new CameraScreenshotScene();
    // A scene installed before (a tool's, a test's) keeps its place.
    if (GetInstalledScreenshotScene() == nullptr)
        SetScreenshotScene(s_Scene);
}

void RemoveCameraScreenshotScene()
{
    // The slot is emptied before the scene is deleted, so it never holds a dangling pointer; a
    // scene installed by someone else is left alone.
    if (GetInstalledScreenshotScene() == s_Scene)
        SetScreenshotScene(nullptr);
    delete s_Scene;
    s_Scene = nullptr;
}
