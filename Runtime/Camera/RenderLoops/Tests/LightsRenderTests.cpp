// The vertex-lit loop with the camera's lights: which lights each object gets
// on the recording device, and a lit quad drawn by the GL device on EGL
// against the Lambert value of its light.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>

namespace
{
// Renders objects under directional and point lights and checks the outcome in two ways: by
// counting the calls a recording device logs, and by reading pixels back from a GL render target.
// The base fixture here creates the lights and destroys them after each test; the GL fixture
// derives from it and adds a real device, a target and black ambient light. The GL tests turn a
// light through three angles and compare the centre pixel with colour times cosine times
// intensity.
const char* const kVertexLitShader = R"(Shader "Test/VertexLit" {
    SubShader { Pass { Tags { "LightMode" = "Vertex" } Material { Diffuse (1,1,1,1) Ambient (0,0,0,0) } Lighting On } } })";

// The lit test shader's forward base pass: Lambert of the main light.
const char* const kForwardLambertShader = R"(Shader "Test/ForwardLambert" {
    SubShader { Pass { Tags { "LightMode" = "ForwardBase" } Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 worldNormal;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; worldNormal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
varying vec3 worldNormal;
void main() { gl_FragColor = vec4(_LightColor0.rgb * max(0.0, dot(normalize(worldNormal), _WorldSpaceLightPos0.xyz)), 1.0); }
#endif
" } } } } })";

// Keeps raw pointers to the lights it made, so a test must switch a light off rather than destroy
// it: TearDown still reaches through each pointer for its game object.
class LightsRenderTest : public RenderLoopTest
{
protected:
    void TearDown() override
    {
        // Each light sits on a game object of its own, so destroying that object's hierarchy takes
        // the light with it. The list is cleared before the base teardown so no stale pointer
        // remains.
        for (Light* light : m_Lights)
            DestroyHierarchy(light->GetGameObject());
        m_Lights.clear();
        RenderLoopTest::TearDown();
    }

    // Reset comes before the setters, so the caller's type, range and colour are the values that
    // last, and the light wakes only once it is attached and has them. Intensity and rotation can
    // still be changed afterwards through the returned reference, as the GL tests do.
    Light& AddLight(LightType type, const Vector3f& position, const ColorRGBAf& color, float range = 10.0f)
    {
        Tovix::GameObject& go = NewGameObject("Light");
        go.GetTransform().SetPosition(position);
        Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
        light->Reset();
        go.AddComponentInternal(light);
        light->SetType(type);
        light->SetRange(range);
        light->SetColor(color);
        light->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Lights.push_back(light);
        return *light;
    }

    Camera& VertexLitCamera()
    {
        Camera& camera = NewListeningCamera();
        camera.SetRenderingPath(kRenderPathVertexLit);
        return camera;
    }

    std::vector<Light*> m_Lights;
};

// The point light at (3,0,9) has range 2. The right object's centre is 1 away from it and the left
// one's about 6.1, while the directional light reaches both.
TEST_F(LightsRenderTest, EachObjectGetsTheLightsThatReachIt)
{
    Camera& camera = VertexLitCamera();
    Tovix::Material* material = MakeMaterial(MakeShader(kVertexLitShader));
    NewRenderer(Vector3f(-3, 0, 10), {material});
    NewRenderer(Vector3f(3, 0, 10), {material});
    AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    // Reaches the right object only.
    AddLight(kLightPoint, Vector3f(3, 0, 9), ColorRGBAf(1, 0, 0, 1), 2.0f);
    Renderer::UpdateAllRenderersInternal();

    // Drops the calls logged during setup, so the counts below cover this one frame.
    device.ClearCalls();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    const std::vector<std::string>& calls = device.GetCalls();
    // Counts the calls that start with the prefix, whatever arguments follow. A prefix ending in a
    // digit also matches longer numbers, so "DisableLights 1" would count a 10 too; with two
    // lights in the scene that cannot matter.
    auto count = [&calls](const char* prefix) {
        return std::count_if(calls.begin(), calls.end(), [prefix](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    // Two runs: one light for the left object, two for the right.
    EXPECT_EQ(2, count("SetLight 0"));
    // Slot 1 is filled for the right object's run alone. The number after DisableLights is how
    // many lights the run uses, hence one call with 1 and one with 2.
    EXPECT_EQ(1, count("SetLight 1"));
    EXPECT_EQ(1, count("DisableLights 1"));
    EXPECT_EQ(1, count("DisableLights 2"));
}

// Four objects with one material and one light must be set up once: a run for each object would
// log the call four times.
TEST_F(LightsRenderTest, ObjectsWithTheSameLightsShareOneRun)
{
    Camera& camera = VertexLitCamera();
    Tovix::Material* material = MakeMaterial(MakeShader(kVertexLitShader));
    for (int i = 0; i < 4; ++i)
        NewRenderer(Vector3f(float(i) - 2.0f, 0, 10), {material});
    AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    Renderer::UpdateAllRenderersInternal();
    device.ClearCalls();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(1, device.CountCalls("DisableLights 1"));
}

// Side of the square target. The tests read the pixel at half of it, (32, 32).
const int kFrameSize = 64;

// Runs the light tests on a real GL context. The context is destroyed last in TearDown, after the
// base teardown has released what the test made while the context was still there.
class LightsGLTest : public LightsRenderTest
{
protected:
    void SetUpDevice() override { m_GL.Install(); }
    void SetUp() override
    {
        LightsRenderTest::SetUp();
        // The skip leaves SetUp at once, so the target stays null and the test body does not run.
        // TearDown still does, and so must cope with a half-finished SetUp.
        if (!m_GL.IsValid())
        {
            GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";
        }
        target = Make<RenderTexture>();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
        // The expected values have no ambient term, so ambient goes to black for the test; the old
        // colour is kept for TearDown.
        if (GetRenderSettingsPtr() != nullptr)
        {
            m_SavedAmbient = GetRenderSettings().GetAmbientLight();
            GetRenderSettings().SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
        }
    }
    void TearDown() override
    {
        if (GetRenderSettingsPtr() != nullptr)
            GetRenderSettings().SetAmbientLight(m_SavedAmbient);
        // Unbinds the target first, so it is no longer the active one when the base teardown
        // cleans up.
        RenderTexture::SetActive(nullptr);
        LightsRenderTest::TearDown();
        m_GL.Destroy();
    }

    RenderTexture* target = nullptr;
    ColorRGBAf m_SavedAmbient{0.2f, 0.2f, 0.2f, 1.0f};

private:
    TestGLDeviceSlot m_GL;
};

// The quad faces the camera; the light travels along +z tilted about y, so
// the quad sees it at that angle.
void ExpectLambertFrames(Camera& camera, RenderTexture* target, const std::function<Light&()>& addLight)
{
    // The first two cases both come to 0.5, one through intensity and one through the cosine of 60
    // degrees, so dropping either factor fails a case. The third mixes both: 0.707 x 0.8 = 0.566.
    struct Case { float degrees; float intensity; };
    for (const Case c : {Case{0.0f, 0.5f}, Case{60.0f, 1.0f}, Case{45.0f, 0.8f}})
    {
        SCOPED_TRACE(c.degrees);
        // Each case gets a light of its own, switched off at the end of the loop, so a frame is
        // lit by one light and the terms do not add up across cases.
        Light& light = addLight();
        light.SetIntensity(c.intensity);
        light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, c.degrees * 3.14159265f / 180.0f, 0)));
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        RenderTexture::SetActive(target);
        const std::array<int, 4> pixel = ReadPixel(kFrameSize / 2, kFrameSize / 2);
        const float lambert = std::cos(c.degrees * 3.14159265f / 180.0f) * c.intensity;
        const float color[3] = {0.8f, 0.6f, 0.4f};
        for (int k = 0; k < 3; ++k)
        {
            // Rounds to the nearest byte after clamping at 1. For a Lambert value of 0.5, red is
            // 0.8 x 0.5 x 255 = 102 and blue is 0.4 x 0.5 x 255 = 51. The check allows 2 steps
            // either way for rounding on the device.
            const int expected = int(std::min(1.0f, color[k] * lambert) * 255.0f + 0.5f);
            EXPECT_LE(std::abs(expected - pixel[size_t(k)]), 2) << "channel " << k << ": " << pixel[size_t(k)] << " not " << expected;
        }
        light.SetEnabled(false);
    }
}

TEST_F(LightsGLTest, ForwardBasePassOfADirectionalLightIsLambert)
{
    Camera& camera = NewListeningCamera();
    camera.SetRenderingPath(kRenderPathForward);
    camera.SetTargetTexture(target);
    // On black, a quad that is not drawn reads as 0 and fails every case.
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    TestRenderer& quad = NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(MakeShader(kForwardLambertShader))});
    quad.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
    quad.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
    Renderer::UpdateAllRenderersInternal();
    // The helper is a free function and cannot call the fixture's protected AddLight, so it is
    // handed this callback. The colour must match the one the helper computes with.
    ExpectLambertFrames(camera, target, [this]() -> Light& {
        return AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(0.8f, 0.6f, 0.4f, 1));
    });
}

// The same check through fixed-function lighting, which works per vertex. A directional light
// gives all corners of a flat quad the same value, so the interpolated centre still equals the
// Lambert term. The material's diffuse is white, which leaves the light's colour unchanged.
TEST_F(LightsGLTest, DirectionalLightOnAQuadIsLambert)
{
    Camera& camera = VertexLitCamera();
    camera.SetTargetTexture(target);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    TestRenderer& quad = NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(MakeShader(kVertexLitShader))});
    quad.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
    quad.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
    Renderer::UpdateAllRenderersInternal();

    struct Case { float degrees; float intensity; };
    for (const Case c : {Case{0.0f, 0.5f}, Case{60.0f, 1.0f}, Case{45.0f, 0.8f}})
    {
        SCOPED_TRACE(c.degrees);
        // This colour and the array the expected value is computed from must stay equal.
        Light& light = AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(0.8f, 0.6f, 0.4f, 1));
        light.SetIntensity(c.intensity);
        // The light travels along +z towards the quad, tilted about y.
        light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, c.degrees * 3.14159265f / 180.0f, 0)));
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        RenderTexture::SetActive(target);
        const std::array<int, 4> pixel = ReadPixel(kFrameSize / 2, kFrameSize / 2);
        const float lambert = std::cos(c.degrees * 3.14159265f / 180.0f) * c.intensity;
        const float color[3] = {0.8f, 0.6f, 0.4f};
        for (int k = 0; k < 3; ++k)
        {
            // At 45 degrees and intensity 0.8 the channels come to 115, 87 and 58.
            const int expected = int(std::min(1.0f, color[k] * lambert) * 255.0f + 0.5f);
            EXPECT_LE(std::abs(expected - pixel[size_t(k)]), 2) << "channel " << k << ": " << pixel[size_t(k)] << " not " << expected;
        }
        light.SetEnabled(false);
    }
}
} // namespace
