// Frames of the light pre-pass path drawn by the GL device on EGL: the lit
// test shader's scene drawn forward and on the pre-pass path agree pixel by
// pixel; a light leaving out a layer that has a stencil bit leaves that
// layer's objects unlit, while a fifth left-out layer (no bit left) is lit
// anyway; without lights the final pass reads a white light buffer; frames
// in a row draw alike; the main light's collected shadow darkens its light.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/PrePassTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <array>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const int kSize = 64;

// The lit test shader: albedo times twice the light's colour, Lambert, point
// lights attenuated by the attenuation texture. The pre-pass passes write
// the world normal, then read the light buffer (2^-light in 8 bits). The
// test renderers' quads face their local +z turned to the camera, so the
// normal is the object's z axis.
const char* const kLitShader = R"(Shader "Test/PrePassLit" {
    Properties { _Color ("", Color) = (0.8,0.6,0.4,1) }
    SubShader {
        Pass { Tags { "LightMode" = "ForwardBase" } Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 normal;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(0.0, 0.0, 1.0, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
varying vec3 normal;
void main() { gl_FragColor = vec4(_Color.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(normalize(normal), _WorldSpaceLightPos0.xyz)), 1.0); }
#endif
" } } }
        Pass { Tags { "LightMode" = "ForwardAdd" } Blend One One ZWrite Off Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 normal;
varying vec3 world;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    normal = (_Object2World * vec4(0.0, 0.0, 1.0, 0.0)).xyz;
    world = (_Object2World * gl_Vertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying vec3 normal;
varying vec3 world;
void main()
{
    vec3 toLight = _WorldSpaceLightPos0.xyz - world;
    vec3 lc = (_LightMatrix0 * vec4(world, 1.0)).xyz;
    float atten = texture2D(_LightTexture0, vec2(min(dot(lc, lc), 1.0), 0.5)).a;
    float lambert = max(0.0, dot(normalize(normal), normalize(toLight)));
    gl_FragColor = vec4(_Color.rgb * 2.0 * _LightColor0.rgb * lambert * atten, 1.0);
}
#endif
" } } }
        Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off Color (1,1,1,1) }
        Pass { Tags { "LightMode" = "PrePassBase" } Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 normal;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(0.0, 0.0, 1.0, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
varying vec3 normal;
void main() { gl_FragColor = vec4(normalize(normal) * 0.5 + 0.5, 0.0); }
#endif
" } } }
        Pass { Tags { "LightMode" = "PrePassFinal" } Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _ScreenParams;
uniform sampler2D _LightBuffer;
void main()
{
    vec3 light = -log2(texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb);
    gl_FragColor = vec4(_Color.rgb * light, 1.0);
}
#endif
" } } }
    } })";

// The final pass shows the light buffer itself.
const char* const kShowLightBufferShader = R"(Shader "Test/ShowLightBuffer" {
    SubShader {
        Pass { Tags { "LightMode" = "PrePassBase" } Color (0.5,0.5,0,0) }
        Pass { Tags { "LightMode" = "PrePassFinal" } Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _ScreenParams;
uniform sampler2D _LightBuffer;
void main() { gl_FragColor = vec4(texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb, 1.0); }
#endif
" } } }
    } })";

class PrePassGLTest : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        if (IsSkipped())
            return;
        // What this back end reports on llvmpipe, which has packed
        // depth-stencil and depth blits.
        gGraphicsCaps.hasPrePassRenderLoop = gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.prePassProvidesDepthTexture = gGraphicsCaps.hasForwardObjectsIntoDepth = true;
        gGraphicsCaps.buggyPackedDepthStencil = false;
        // The camera draws into an intermediate texture and copies it on.
        gGraphicsCaps.npotRT = 2;
        target = Make<RenderTexture>();
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
        mapper = Make<ScriptMapper>();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        for (const char* resource : {"Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                                     "Internal-CombineDepthNormals.shader", "Camera-DepthTexture.shader",
                                     "Internal-BlitCopy.shader"})
        {
            Shader* shader = MakeShader(FindBuiltinShaderText(resource));
            ASSERT_TRUE(shader->IsSupported()) << resource;
            mapper->AddBuiltinShader(shader->GetShaderName(), PPtr<Shader>(shader));
        }
        lightMeshes = std::make_unique<ScopedPrePassLightMeshes>();
        // The attenuation ramp both paths read.
        builtintex::GenerateBuiltinTextures();
        if (GetRenderSettingsPtr() != nullptr)
        {
            m_SavedAmbient = GetRenderSettings().GetAmbientLight();
            GetRenderSettings().SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
        }
        quality = std::make_unique<ScopedQualitySettings>();
        quality->Level().pixelLightCount = 8;
        quality->Level().shadows = 0;
        camera = &NewListeningCamera();
        camera->SetTargetTexture(target);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        if (m_GL.IsValid() && mapper != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
            if (GetRenderSettingsPtr() != nullptr)
                GetRenderSettings().SetAmbientLight(m_SavedAmbient);
            RenderTexture::SetActive(nullptr);
        }
        for (Light* light : lights)
            DestroyHierarchy(light->GetGameObject());
        quality.reset();
        lightMeshes.reset();
        if (m_GL.IsValid())
        {
            builtintex::ReleaseBuiltinTextures();
            // The pool's textures belong to this device: none may outlive it.
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->Cleanup();
        }
        RenderLoopFrameTest::TearDown();
    }

    // A quad of half-size h at the position, facing the camera turned by
    // yaw degrees about y.
    TestRenderer& Quad(const Vector3f& position, float h, Tovix::Material* material, float yaw = 0.0f, int layer = 0)
    {
        TestRenderer& quad = NewRenderer(position, {material});
        quad.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(h, h, 0.01f)));
        quad.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f + yaw * 3.14159265f / 180.0f, 0)));
        quad.GetGameObject().SetLayer(layer);
        return quad;
    }

    Light& AddLight(LightType type, const Vector3f& position, const ColorRGBAf& color, float intensity, float range = 10.0f)
    {
        Light& light = NewLight(type, position, range);
        light.SetColor(color);
        light.SetIntensity(intensity);
        lights.push_back(&light);
        return light;
    }

    std::vector<std::array<int, 4>> Frame(int path)
    {
        // Marked first, so that a path drawing nothing cannot pass for another.
        RenderTexture::SetActive(target);
        const float magenta[4] = {1, 0, 1, 1};
        GetGfxDevice().Clear(kGfxClearAll, magenta, 1.0f, 0);
        camera->SetRenderingPath(path);
        Renderer::UpdateAllRenderersInternal();
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        RenderTexture::SetActive(target);
        std::vector<std::array<int, 4>> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }

    int PixelIndex(const Vector3f& world)
    {
        const Vector3f screen = camera->WorldToScreenPoint(world);
        return int(screen.y) * kSize + int(screen.x);
    }

    std::array<int, 4> PixelAt(const Vector3f& world)
    {
        const Vector3f screen = camera->WorldToScreenPoint(world);

        RenderTexture::SetActive(target);
        return ReadPixel(int(screen.x), int(screen.y));
    }

    RenderTexture* target = nullptr;
    ScriptMapper* mapper = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<ScopedQualitySettings> quality;
    std::unique_ptr<ScopedPrePassLightMeshes> lightMeshes;
    std::vector<Light*> lights;

private:
    Object* m_SavedMapper = nullptr;
    ColorRGBAf m_SavedAmbient{0.2f, 0.2f, 0.2f, 1.0f};
};
} // namespace

TEST_F(PrePassGLTest, TheLitSceneDrawnForwardAndOnThePrePassAgree)
{
    Tovix::Material* lit = MakeMaterial(MakeShader(kLitShader));
    ASSERT_TRUE(lit->GetShader()->IsSupported());
    // A back wall, a tilted quad in front of it and a small near one.
    Quad(Vector3f(0, 0, 12), 8.0f, lit);
    Quad(Vector3f(-1.5f, 0.5f, 8), 1.5f, lit, 35.0f);
    Quad(Vector3f(1.5f, -1.0f, 6), 0.8f, lit, -20.0f);
    Light& sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(0.9f, 0.8f, 0.7f, 1), 0.25f);
    sun.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.4f, 0)));
    AddLight(kLightPoint, Vector3f(2, 1, 10), ColorRGBAf(0.2f, 0.6f, 1.0f, 1), 2.0f, 6.0f);
    // Holds the camera: drawn by its back faces.
    AddLight(kLightPoint, Vector3f(-1, -1, 2), ColorRGBAf(1.0f, 0.4f, 0.2f, 1), 3.0f, 14.0f);

    const std::vector<std::array<int, 4>> forward = Frame(kRenderPathForward);
    const std::vector<std::array<int, 4>> prePass = Frame(kRenderPathPrePass);
    ASSERT_EQ(forward.size(), prePass.size());
    size_t agreeing = 0, litPixels = 0;
    for (size_t i = 0; i < forward.size(); ++i)
    {
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && std::abs(forward[i][size_t(k)] - prePass[i][size_t(k)]) <= 3;
        agreeing += same ? 1 : 0;
        litPixels += forward[i][0] + forward[i][1] + forward[i][2] > 30 ? 1 : 0;
    }
    EXPECT_GT(litPixels, forward.size() / 2) << "the scene is mostly lit, so agreement means something";
    // Both point lights show: the blue one on the wall near it, the orange
    // one (holding the camera) on the near quad.
    const std::array<int, 4> nearBlue = prePass[size_t(PixelIndex(Vector3f(2, 1, 12)))];
    const std::array<int, 4> nearOrange = prePass[size_t(PixelIndex(Vector3f(1.5f, -1.0f, 6)))];
    EXPECT_GT(nearBlue[2], 31 + 20) << "the sun alone gives the wall blue 31";
    EXPECT_GT(nearOrange[0], nearOrange[2] + 40);
    EXPECT_GE(agreeing * 100, forward.size() * 99) << agreeing << " of " << forward.size() << " pixels agree";
}

TEST_F(PrePassGLTest, ALightLeavingOutATaggedLayerLeavesItUnlitButAnUntaggedOneIsLit)
{
    Tovix::Material* lit = MakeMaterial(MakeShader(kLitShader));
    Quad(Vector3f(-2, 0, 10), 1.5f, lit, 0.0f, 3);
    Quad(Vector3f(2, 0, 10), 1.5f, lit, 0.0f, 7);
    // Five lights leave out layers 3 to 7: 3 to 6 take the four stencil bits,
    // 7 takes none. Only the red and the green light shine; the rest are dark.
    auto directional = [this](const ColorRGBAf& color, float intensity, uint32_t excluded) {
        Light& light = AddLight(kLightDirectional, Vector3f(0, 0, 0), color, intensity);
        light.SetCullingMask(~(1u << excluded));
    };
    directional(ColorRGBAf(1, 0, 0, 1), 0.4f, 3);
    directional(ColorRGBAf(0, 0, 0, 1), 0.0f, 4);
    directional(ColorRGBAf(0, 0, 0, 1), 0.0f, 5);
    directional(ColorRGBAf(0, 0, 0, 1), 0.0f, 6);
    directional(ColorRGBAf(0, 1, 0, 1), 0.4f, 7);

    Frame(kRenderPathPrePass);
    const std::array<int, 4> tagged = PixelAt(Vector3f(-2, 0, 10));
    const std::array<int, 4> untagged = PixelAt(Vector3f(2, 0, 10));
    // 0.8 albedo red, 0.6 green, each lit by 2 x 0.4 of its light.
    EXPECT_LE(tagged[0], 3) << "the red light leaves layer 3 out";
    EXPECT_NEAR(122, tagged[1], 4) << "the green light lights layer 3";
    EXPECT_NEAR(163, untagged[0], 4) << "the red light lights layer 7";
    EXPECT_NEAR(122, untagged[1], 4) << "layer 7 has no stencil bit, so the green light lights it anyway";
}

TEST_F(PrePassGLTest, WithoutLightsTheFinalPassReadsWhite)
{
    Tovix::Material* show = MakeMaterial(MakeShader(kShowLightBufferShader));
    ASSERT_TRUE(show->GetShader()->IsSupported());
    Quad(Vector3f(0, 0, 10), 2.0f, show);
    Frame(kRenderPathPrePass);
    const std::array<int, 4> pixel = PixelAt(Vector3f(0, 0, 10));
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(255, pixel[1]);
    EXPECT_EQ(255, pixel[2]);
}


// The loop's temporaries come back from the pool frame after frame: a
// second frame, and one after a frame without lights, draw as the first.
TEST_F(PrePassGLTest, ConsecutiveFramesDrawAlike)
{
    Tovix::Material* lit = MakeMaterial(MakeShader(kLitShader));
    Quad(Vector3f(0, 0, 10), 3.0f, lit);
    const std::vector<std::array<int, 4>> unlit = Frame(kRenderPathPrePass);
    EXPECT_EQ(0, unlit[size_t(PixelIndex(Vector3f(0, 0, 10)))][0]);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 0.4f);
    const std::vector<std::array<int, 4>> first = Frame(kRenderPathPrePass);
    const std::vector<std::array<int, 4>> second = Frame(kRenderPathPrePass);
    const std::array<int, 4> centre = first[size_t(PixelIndex(Vector3f(0, 0, 10)))];
    EXPECT_NEAR(163, centre[0], 4) << "0.8 albedo lit by 2 x 0.4";
    EXPECT_EQ(first, second);
}

// The main light's shadow, collected in screen space from the copied depth,
// darkens the pre-pass light where a caster stands between.
TEST_F(PrePassGLTest, TheMainLightsCollectedShadowDarkensItsLight)
{
    quality->Level().shadows = 1;
    quality->Level().shadowProjection = 0;
    quality->Level().shadowCascades = 1;
    quality->Level().shadowDistance = 50.0f;
    Tovix::Material* lit = MakeMaterial(MakeShader(kLitShader));
    TestRenderer& wall = Quad(Vector3f(0, 0, 12), 8.0f, lit);
    wall.SetCastShadows(false);
    wall.SetReceiveShadows(true);
    TestRenderer& caster = Quad(Vector3f(-2, 0, 8), 1.0f, lit);
    caster.SetCastShadows(true);
    // The light travels along +z turned 0.5 rad about y: the caster's shadow
    // falls on the wall about 2.2 to the right of it, beside it on screen.
    Light& sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 0.4f);
    sun.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 0.5f, 0)));
    sun.SetShadows(1);
    const float shadowX = -2.0f + 4.0f * std::tan(0.5f);

    Frame(kRenderPathPrePass);
    const std::array<int, 4> shadowed = PixelAt(Vector3f(shadowX, 0, 12));
    const std::array<int, 4> open = PixelAt(Vector3f(4, 0, 12));
    EXPECT_GT(open[0], 100) << "the wall is lit beside the shadow";
    EXPECT_LT(shadowed[0], open[0] / 4) << "and dark in it";
}
