// Particles drawn by the GL device on EGL surfaceless: a billboard of size 2
// ten units in front of a camera with a field of view of 60 covers the
// square the projection gives it in a 256 x 256 view.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include <cmath>
#include <cstring>

using namespace particle_system_test;

namespace
{
const int kSize = 256;

class ParticleGL : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        REQUIRE_GL_MASTER_CONTEXT();
        m_Device = CreateGLGfxDevice();
        ASSERT_NE(nullptr, m_Device);
        m_SavedCaps = gGraphicsCaps;
        SetGfxDevice(m_Device);
        SetRealGfxDevice(m_Device);
        color = m_Device->CreateRenderColorSurface(TextureID(), kSize, kSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        depth = m_Device->CreateRenderDepthSurface(TextureID(), kSize, kSize, 1, kTexDim2D, kDepthFormat24, 0);
        m_Device->SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
        m_Device->SetViewport(0, 0, kSize, kSize);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        Tovix::GameObject& go = Make("Camera");
        camera = static_cast<Camera*>(AddComponent(go, ClassID(Camera)));
        ASSERT_NE(nullptr, camera);
        GetRenderManager().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        ParticleSystem::SyncJobs();
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(nullptr);
        ParticleSystemTest::TearDown();
        if (m_Device != nullptr)
        {
            m_Device->DestroyRenderSurface(color);
            m_Device->DestroyRenderSurface(depth);
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            TOVIX_DELETE(m_Device, kMemGfxDevice);
            gGraphicsCaps = m_SavedCaps;
        }
    }

    // The view and projection of a camera at the origin looking along +z,
    // drawn into the cleared target with vertex colours only.
    void BeginDraw()
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }

    // Lit pixels of the row and column through the centre.
    void MeasureCross(int& width, int& height)
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        width = height = 0;
        for (int i = 0; i < kSize; ++i)
        {
            width += pixels[(size_t(kSize / 2) * kSize + size_t(i)) * 4] > 128 ? 1 : 0;
            height += pixels[(size_t(i) * kSize + size_t(kSize / 2)) * 4] > 128 ? 1 : 0;
        }
    }

    GfxDeviceGL* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
    RenderSurfaceHandle color, depth;
    ChannelAssigns channels;
    Camera* camera = nullptr;
};
} // namespace

TEST_F(ParticleGL, ABillboardCoversItsProjectedSquare)
{
    ParticleSystem& system = MakeSystem("Square", 0.0f, 100.0f, 0.0f, Vector3f(0, 0, 10));
    system.SetStartSize(2.0f);
    system.SetStartRotation(0.0f); // unturned: the square's sides along the axes
    system.SetStartColor(ColorRGBAf(1, 1, 1, 1));
    system.Emit(1);
    ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    // No clamp: the camera here has no screen of its own to measure.
    renderer.SetMaxParticleSize(1e9f);
    BeginDraw();
    renderer.Render(0, channels);
    int width = 0, height = 0;
    MeasureCross(width, height);
    // 2 / (2 * 10 * tan(30 degrees)) of 256 pixels.
    const double expected = 2.0 / (20.0 * std::tan(3.14159265358979 / 6.0)) * kSize;
    EXPECT_NEAR(expected, width, 1.0);
    EXPECT_NEAR(expected, height, 1.0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
