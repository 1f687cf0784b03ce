// The legacy particle renderer drawn by the GL device on EGL (64 × 64) with
// plain vertex colours, for a camera of the scene: what lands on the pixels.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/GfxDevice/opengl/Tests/PlainStateGL.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct Pixel
{
    uint8_t r, g, b, a;
};

class ParticleRendererGL : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartSceneForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);

        Tovix::GameObject& cameraObject = NewGameObject("Camera");
        m_Made.push_back(&cameraObject);
        camera = static_cast<Camera*>(AddComponent(cameraObject, ClassID(Camera)));
        cameraObject.GetTransform().SetPosition(Vector3f(0, 0, -10));
        camera->SetAspect(1.0f);
        Tovix::GameObject& sparks = NewGameObject("Sparks");
        m_Made.push_back(&sparks);
        emitter = static_cast<ParticleEmitter*>(AddComponent(sparks, ClassID(EllipsoidParticleEmitter)));
        renderer = static_cast<ParticleRenderer*>(AddComponent(sparks, ClassID(ParticleRenderer)));
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(emitter, nullptr);
        ASSERT_NE(renderer, nullptr);
        GetRenderManager().SetCurrentCamera(camera);
    }

    void TearDown() override
    {
        if (IsGfxDevice())
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            for (Tovix::GameObject* go : m_Made)
                DestroyHierarchy(*go);
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
        }
        GLDeviceTest::TearDown();
    }

    // One particle of the given size and colour at a world position.
    void Place(const Vector3f& position, float size, const ColorRGBAf& color)
    {
        SimpleParticle particle = {};
        particle.position = position;
        particle.size = size;
        particle.energy = particle.startEnergy = 1.0f;
        particle.color = color;
        emitter->WriteParticles(&particle, 1);
    }

    // The camera's view and projection on the device, the renderer's draw,
    // and the frame read back (row 0 at the bottom).
    std::vector<Pixel> Draw()
    {
        ResetToPlainStateGL(Device());
        Device().SetFFLighting(false, false, kColorMatDisabled);
        Device().SetProjectionMatrix(camera->GetProjectionMatrix());
        Device().SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        viewBefore = Device().GetViewMatrix();
        renderer->Render(0, channels);
        viewAfter = Device().GetViewMatrix();
        std::vector<Pixel> pixels(size_t(gMasterFramebufferSize) * gMasterFramebufferSize);
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return pixels;
    }

    // The smallest rectangle of lit pixels: x0, y0 inclusive, x1, y1 exclusive.
    static void LitRectangle(const std::vector<Pixel>& pixels, int& x0, int& y0, int& x1, int& y1)
    {
        const int n = gMasterFramebufferSize;
        x0 = y0 = n;
        x1 = y1 = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const Pixel& p = pixels[size_t(y * n + x)];
                if (p.r == 0 && p.g == 0 && p.b == 0)
                    continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    }

    ChannelAssigns channels;
    Camera* camera = nullptr;
    ParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
    Matrix4x4f viewBefore, viewAfter;

private:
    std::vector<Tovix::GameObject*> m_Made;
};
} // namespace

// Orthographic size 4 over 64 pixels: 8 pixels a unit, so a unit particle
// at the centre covers the 8 × 8 pixels around it, in its own colour.
TEST_F(ParticleRendererGL, AUnitParticleCoversItsSquareOfPixels)
{
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4.0f);
    Place(Vector3f(0, 0, 0), 1.0f, ColorRGBAf(1, 0, 0, 1));
    const std::vector<Pixel> pixels = Draw();
    int x0, y0, x1, y1;
    LitRectangle(pixels, x0, y0, x1, y1);
    EXPECT_EQ(28, x0);
    EXPECT_EQ(28, y0);
    EXPECT_EQ(36, x1);
    EXPECT_EQ(36, y1);
    const Pixel centre = pixels[size_t(32 * gMasterFramebufferSize + 32)];
    EXPECT_EQ(255, centre.r);
    EXPECT_EQ(0, centre.g);
    EXPECT_EQ(0, centre.b);
    // The draw puts the camera's view back once the chunk is drawn.
    EXPECT_EQ(0, std::memcmp(viewBefore.GetPtr(), viewAfter.GetPtr(), sizeof(float) * 16));
}

// Where the device wants swapped vertex colours the fill exchanges red and
// blue; on a device that reads them as they are, red then shows as blue.
TEST_F(ParticleRendererGL, TheSwappedColourCapabilityExchangesRedAndBlue)
{
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4.0f);
    Place(Vector3f(0, 0, 0), 1.0f, ColorRGBAf(1, 0, 0, 1));
    gGraphicsCaps.needsToSwizzleVertexColors = true;
    const Pixel centre = Draw()[size_t(32 * gMasterFramebufferSize + 32)];
    EXPECT_EQ(0, centre.r);
    EXPECT_EQ(255, centre.b);
}

// Under perspective a particle is never wider than the maximum size times
// the width of the frustum at its distance: a huge particle near the far
// plane covers a quarter of the picture's width.
TEST_F(ParticleRendererGL, TheMaximumSizeCapsFarParticlesToAShareOfTheView)
{
    camera->SetOrthographic(false);
    camera->SetFov(60.0f);
    camera->SetFar(100.0f);
    renderer->SetMaxParticleSize(0.25f);
    Place(Vector3f(0, 0, 89), 1000.0f, ColorRGBAf(0, 1, 0, 1));
    int x0, y0, x1, y1;
    LitRectangle(Draw(), x0, y0, x1, y1);
    EXPECT_NEAR(16, x1 - x0, 1);
    EXPECT_NEAR(16, y1 - y0, 1);
    EXPECT_NEAR(32, 0.5f * float(x0 + x1), 1);
}
