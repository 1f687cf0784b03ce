#pragma once
// One render texture holding a picture of every tree prototype side by side,
// as the current camera sees it: a hidden orthographic camera draws each
// prototype's imposter materials into its strip whenever the camera's pitch
// or yaw has turned by 0.1 degree or more. Far trees are billboards of these
// pictures. Without render textures there is nothing (no billboards).
// Main thread, during culling.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <vector>

class Camera;
class RenderTexture;
class TreeDatabase;

class ImposterRenderTexture
{
public:
    enum { kTextureHeight = 256, kMaxTextureWidth = 2048 };

    explicit ImposterRenderTexture(TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    void UpdateImposters(Camera& camera);
    // (first, second) from the last pitch: the billboard shaders' two parameters.
    void GetBillboardParams(float& first, float& second) const;

    bool IsSupported() const { return m_IsSupported; }
    RenderTexture* GetTexture() const { return m_ImposterTexture; }
    Camera* GetCamera() const { return m_ImposterCamera; }
    const std::vector<Rectf>& GetRects() const { return m_ImposterRects; }
    const Matrix4x4f& GetCameraMatrix() const { return m_ImposterCameraMatrix; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetRenderCount() const { return m_RenderCount; }

    // The width a row of pictures of these aspect ratios takes, and their rectangles.
    static int LayOut(const std::vector<float>& aspectRatios, std::vector<Rectf>& rects);
    static void BillboardParams(float pitchRadians, float& first, float& second);

private:
    void UpdateImposter(const Rectf& rect, int prototype);

    TreeDatabase* m_Database;
    std::vector<Rectf> m_ImposterRects;
    Camera* m_ImposterCamera = nullptr;
    RenderTexture* m_ImposterTexture = nullptr;
    bool m_IsSupported = false;
    float m_LastAngleX;
    float m_LastAngleY;
    Matrix4x4f m_ImposterCameraMatrix;
    int m_TextureWidth = 0;
    int m_RenderCount = 0; // times the pictures were drawn, for tests
};
