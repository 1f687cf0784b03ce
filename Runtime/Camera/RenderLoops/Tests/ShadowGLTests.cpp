// Shadows drawn by the GL device on EGL: a directional light's map holds its
// caster's depth where the caster stands and the clear depth elsewhere; the
// screen-space blur's two kernels compile and soften a shadow edge, keep
// flat areas as they are and leave taps across a depth step out; a camera
// frame through the forward loop collects a box's shadow on the plane under
// it, and only for opaque objects, and the frame's outline of it follows the
// analytic one within a map texel; soft shadows spread that outline in
// the frame without moving it; a multi-sampled target still gets the
// shadow (its collector takes a depth of its own); additional shadowed lights get maps of
// their own unless out of the shadow range; a collected map handed in
// stands in for the main light's and stays with its owner.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ShadowBlur.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <cmath>

namespace
{
const int kSize = 64;

// The lit test shader with shadows: the base pass shows the collected
// screen-space shadow; the collector pass compares against the light's map
// and, as the blur expects, writes the receiver's depth (over the far
// distance) into green.
// withAdd adds an additive pass that takes shadows of its own.
std::string ShadowedLitShader(const char* queue, bool withAdd = false)
{
    const bool native = gGraphicsCaps.hasNativeShadowMap;
    return std::string("Shader \"Test/ShadowedLit\" { SubShader { Tags { \"Queue\" = \"") + queue + "\" }" +
           (withAdd ? R"(Pass { Tags { "LightMode" = "ForwardAdd" "SHADOWSUPPORT" = "true" } Blend One One Color (0,0,0,1) })"
                    : "") +
           R"(
    Pass { Tags { "LightMode" = "ForwardBase" } Cull Off Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec4 clip;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; clip = gl_Position; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
varying vec4 clip;
void main() { gl_FragColor = vec4(texture2D(_ShadowMapTexture, clip.xy / clip.w * 0.5 + 0.5).rrr, 1.0); }
#endif
" } } }
    Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off Color (1,1,1,1) }
    Pass { Tags { "LightMode" = "ShadowCollector" } Cull Off Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _ProjectionParams;
varying vec4 world;
varying float depth;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    world = _Object2World * gl_Vertex;
    depth = gl_Position.w * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
)" + (native ? "uniform sampler2DShadow _ShadowMapTexture;\n" : "uniform sampler2D _ShadowMapTexture;\n") + R"(varying vec4 world;
varying float depth;
void main()
{
    vec4 coord = _World2Shadow * vec4(world.xyz, 1.0);
)" + (native ? "    float lit = shadow2D(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)).r;\n"
             : "    float lit = coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;\n") +
           R"(    gl_FragColor = vec4(lit, depth, 0.0, 1.0);
}
#endif
" } } } } })";
}

class ShadowGLTest : public RenderLoopTest
{
protected:
    void SetUpDevice() override
    {
        if (!GetMasterGraphicsContext().IsValid())
            return;
        m_GL = CreateGLGfxDevice();
        if (m_GL == nullptr)
            return;
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
    }
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        if (m_GL == nullptr)
        {
            GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";
        }
        target = Make<RenderTexture>();
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        ASSERT_TRUE(target->Create());
        camera = &NewListeningCamera();
        camera->SetTargetTexture(target);
        GetRenderManager().SetCurrentCamera(camera);
        mapper = Make<ScriptMapper>();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    void TearDown() override
    {
        if (m_GL != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
            GetRenderManager().SetCurrentCamera(nullptr);
            RenderTexture::SetActive(nullptr);
        }
        RenderLoopTest::TearDown();
        if (m_GL != nullptr)
            TOVIX_DELETE(m_GL, kMemGfxDevice);
        m_GL = nullptr;
    }

    void AddBlurShader(const char* resource, const char* name)
    {
        Shader* shader = MakeShader(FindBuiltinShaderText(resource));
        ASSERT_TRUE(shader->IsSupported()) << name;
        mapper->AddBuiltinShader(name, PPtr<Shader>(shader));
    }

    // A collected map: shadowed (red 0) on the left half, lit (red 1) on the
    // right; green is the receiver depth of each half.
    RenderTexture* CollectedMap(float leftDepth, float rightDepth)
    {
        RenderTexture* map = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32, 0,
                                                                    kRTReadWriteLinear, 1);
        RenderTexture::SetActive(map);
        GfxDevice& device = GetGfxDevice();
        const float left[4] = {0.0f, leftDepth, 0.0f, 1.0f};
        const float right[4] = {1.0f, rightDepth, 0.0f, 1.0f};
        GraphicsHelper::Clear(kGfxClearColor, left, 1.0f, 0);
        device.SetScissorRect(kSize / 2, 0, kSize / 2, kSize);
        GraphicsHelper::Clear(kGfxClearColor, right, 1.0f, 0);
        device.DisableScissor();
        return map;
    }

    int Red(RenderTexture* texture, int x)
    {
        RenderTexture::SetActive(texture);
        return ReadPixel(x, kSize / 2)[0];
    }


    // The frame scene: a flat 2 x 2 box at height 3 over a 20 x 20 plane that
    // casts nothing, a directional light slanted 0.6 rad off the vertical,
    // and the camera 10 above, looking down. The box's shadow is the square
    // x in [-1, 1], z in [shadowZ - 1, shadowZ + 1].
    struct BoxScene
    {
        Light* light = nullptr;
        TestRenderer* plane = nullptr;
        TestRenderer* box = nullptr;
        float shadowZ = 0.0f;
    };
    BoxScene MakeBoxScene(int shadowType)
    {
        camera->SetRenderingPath(kRenderPathForward);
        camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 10, 0));
        camera->GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0)));
        BoxScene scene;
        scene.light = &NewLight(kLightDirectional, Vector3f(0, 10, 0));
        Transform& lightTransform = scene.light->GetGameObject().GetTransform();
        lightTransform.SetRotation(EulerToQuaternion(Vector3f(1.5707963f - 0.6f, 0, 0)));
        scene.light->SetShadows(shadowType);
        Tovix::Material* material = MakeMaterial(MakeShader(ShadowedLitShader("Geometry")));
        EXPECT_TRUE(material->GetShader()->IsSupported());
        const Quaternionf flat = EulerToQuaternion(Vector3f(-1.5707963f, 0, 0));
        scene.plane = &NewRenderer(Vector3f(0, 0, 0), {material});
        scene.plane->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 0.01f)));
        scene.plane->GetGameObject().GetTransform().SetRotation(flat);
        scene.plane->SetCastShadows(false);
        scene.box = &NewRenderer(Vector3f(0, kBoxHeight, 0), {material});
        scene.box->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
        scene.box->GetGameObject().GetTransform().SetRotation(flat);
        scene.box->SetCastShadows(true);
        Renderer::UpdateAllRenderersInternal();
        const Vector3f toLight = -lightTransform.TransformDirection(Vector3f(0, 0, 1));
        scene.shadowZ = -toLight.z * (kBoxHeight / toLight.y);
        return scene;
    }
    static void DestroyBoxScene(const BoxScene& scene)
    {
        DestroyHierarchy(scene.plane->GetGameObject());
        DestroyHierarchy(scene.box->GetGameObject());
        DestroyHierarchy(scene.light->GetGameObject());
    }

    // A target of its own for the frame tests, larger than the map's texels.
    RenderTexture* FrameTarget(int size, int samples)
    {
        RenderTexture* frame = Make<RenderTexture>();
        frame->SetWidth(size);
        frame->SetHeight(size);
        frame->SetDepthFormat(kDepthFormat24);
        frame->SetAntiAliasing(samples);
        EXPECT_TRUE(frame->Create());
        camera->SetTargetTexture(frame);
        return frame;
    }

    // The frame's red channel, resolved if multi-sampled, and read through
    // the camera's projection at world points.
    struct Frame
    {
        std::vector<uint8_t> rgba;
        int size = 0;
        Matrix4x4f worldToClip;
        float At(const Vector3f& world) const
        {
            const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(world.x, world.y, world.z, 1));
            const int x = std::clamp(int((clip.x / clip.w * 0.5f + 0.5f) * float(size)), 0, size - 1);
            const int y = std::clamp(int((clip.y / clip.w * 0.5f + 0.5f) * float(size)), 0, size - 1);
            return float(rgba[(size_t(y) * size_t(size) + size_t(x)) * 4]) / 255.0f;
        }
        // From `from` along `direction`, the distance where the frame first
        // reads at least the level.
        // The world length of one frame pixel along the direction.
        float PixelAlong(const Vector3f& direction) const
        {
            const Vector4f a = worldToClip.MultiplyVector4(Vector4f(0, 0, 0, 1));
            const Vector4f b = worldToClip.MultiplyVector4(Vector4f(direction.x, direction.y, direction.z, 1));
            const float dx = (b.x / b.w - a.x / a.w) * 0.5f * float(size);
            const float dy = (b.y / b.w - a.y / a.w) * 0.5f * float(size);
            return 1.0f / std::hypot(dx, dy);
        }
        float Crossing(const Vector3f& from, const Vector3f& direction, float level, float length) const
        {
            const float step = 0.002f;
            for (float d = 0.0f; d <= length; d += step)
                if (At(from + direction * d) >= level)
                    return d;
            return -1.0f;
        }
    };
    Frame ReadFrame(RenderTexture* frame)
    {
        RenderTexture::SetActive(nullptr); // resolves a multi-sampled target
        Frame image;
        image.size = frame->GetWidth();
        image.worldToClip = camera->GetWorldToClipMatrix();
        image.rgba.resize(size_t(image.size) * size_t(image.size) * 4);
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(frame->GetTextureID())));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        return image;
    }

    // The world length on the plane of one texel of the last map the loop
    // drew, along the direction (the loop leaves the map's matrix set).
    static float MapTexelAlong(const Vector3f& direction, int mapSize)
    {
        int index = -1;
        if (!IsMatrixBuiltinParam("_World2Shadow", &index))
            return 0.0f;
        const Matrix4x4f& toShadow = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(index);
        const Vector3f a = toShadow.MultiplyPoint3(Vector3f(0, 0, 0));
        const Vector3f b = toShadow.MultiplyPoint3(direction);
        const float texelsPerUnit = std::hypot((b.x - a.x) * float(mapSize), (b.y - a.y) * float(mapSize));
        return texelsPerUnit > 0.0f ? 1.0f / texelsPerUnit : 0.0f;
    }

    static constexpr float kBoxHeight = 3.0f;

    RenderTexture* target = nullptr;
    Camera* camera = nullptr;
    ScriptMapper* mapper = nullptr;

private:
    GfxDeviceGL* m_GL = nullptr;
    Object* m_SavedMapper = nullptr;
};
} // namespace

TEST_F(ShadowGLTest, BothKernelsSoftenTheEdgeAndKeepFlatAreas)
{
    AddBlurShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "plain kernel" : "rotated kernel");
        if (pass == 1)
            AddBlurShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
        // 0.5 lies between two 8-bit levels: the driver's full and scissored
        // clears may round it apart, and one level of the stored depth must
        // not count as a depth step.
        RenderTexture* map = CollectedMap(0.5f, 0.5f);
        RenderTexture* blurred = BlurScreenShadowMap(map, 2, 100.0f, 4.0f, 0.0f);
        ASSERT_NE(nullptr, blurred);
        ASSERT_NE(map, blurred);
        EXPECT_EQ(0, Red(blurred, 2));
        EXPECT_EQ(255, Red(blurred, kSize - 3));
        const int shadowSide = Red(blurred, kSize / 2 - 1);
        const int litSide = Red(blurred, kSize / 2);
        EXPECT_GT(shadowSide, 10);
        EXPECT_LT(litSide, 245);
        EXPECT_LT(shadowSide, litSide);
        GetRenderBufferManager().ReleaseTempBuffer(blurred);
    }
}

TEST_F(ShadowGLTest, TapsAcrossADepthStepAreLeftOut)
{
    AddBlurShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    RenderTexture* map = CollectedMap(0.2f, 0.8f);
    RenderTexture* blurred = BlurScreenShadowMap(map, 2, 100.0f, 4.0f, 0.0f);
    ASSERT_NE(nullptr, blurred);
    EXPECT_EQ(0, Red(blurred, kSize / 2 - 1));
    EXPECT_EQ(255, Red(blurred, kSize / 2));
    GetRenderBufferManager().ReleaseTempBuffer(blurred);
}

TEST_F(ShadowGLTest, WithoutTheShadersTheMapComesBackAsItIs)
{
    RenderTexture* map = CollectedMap(0.5f, 0.5f);
    EXPECT_EQ(map, BlurScreenShadowMap(map, 2, 100.0f, 4.0f, 1.0f));
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

TEST_F(ShadowGLTest, ADirectionalMapHoldsTheCastersDepthUnderIt)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowProjection = 0;
    quality.Level().shadowCascades = 1;
    quality.Level().shadowDistance = 50.0f;
    Tovix::Material* caster = MakeMaterial(MakeShader(
        "Shader \"Caster\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off Color (1,1,1,1) } "
        "Pass { Color (1,1,1,1) } } }"));
    // The test renderer draws a 2 x 2 quad; laid flat it faces the light.
    TestRenderer& box = NewRenderer(Vector3f(0, 0, 10), {caster});
    box.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
    box.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(-1.5707963f, 0, 0)));
    box.SetCastShadows(true);
    Renderer::UpdateAllRenderersInternal();
    Light& light = NewLight(kLightDirectional, Vector3f(0, 10, 10));
    light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0))); // straight down
    light.SetShadows(1);

    CullResults results;
    camera->Cull(results);
    ShadowCameraData data(results.shadowCullData);
    ActiveLight active{};
    active.light = &light;
    active.screenRect = Rectf(0, 0, 1, 1);
    const MinMaxAABB ground(Vector3f(-20, -3, 0), Vector3f(20, -2, 40));
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMaps(data, active, ground, false, matrices);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1, data.cascadeCount);

    auto depthAt = [&](const Vector3f& world) {
        const Vector3f uv = matrices[0].MultiplyPoint3(world);
        EXPECT_TRUE(uv.x > 0 && uv.x < 1 && uv.y > 0 && uv.y < 1) << world.x << " " << world.z;
        RenderTexture::SetActive(map);
        float depth = -1.0f;
        glReadPixels(int(uv.x * map->GetWidth()), int(uv.y * map->GetHeight()), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                     &depth);
        return depth;
    };
    EXPECT_LT(depthAt(Vector3f(0, 0, 10)), 0.99f); // under the box
    EXPECT_FLOAT_EQ(1.0f, depthAt(Vector3f(8, -2, 20))); // open ground
    GetRenderBufferManager().ReleaseTempBuffer(map);
    DestroyHierarchy(light.GetGameObject());
}

TEST_F(ShadowGLTest, TheForwardLoopCollectsABoxShadowOnThePlaneUnderIt)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowProjection = 0;
    quality.Level().shadowCascades = 1;
    quality.Level().shadowDistance = 50.0f;
    camera->SetRenderingPath(kRenderPathForward);
    camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 10, 0));
    camera->GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0))); // down
    Light& light = NewLight(kLightDirectional, Vector3f(0, 10, 0));
    Transform& lightTransform = light.GetGameObject().GetTransform();
    // Slanted, so that the shadow falls beside the box as the camera sees it.
    lightTransform.SetRotation(EulerToQuaternion(Vector3f(1.5707963f - 0.6f, 0, 0)));
    light.SetShadows(1);
    const float boxHeight = 3.0f;

    struct Case
    {
        const char* queue;
        int casterDraws; // base pass, shadow map and collector, or the base pass alone
    };
    for (const Case c : {Case{"Geometry", 3}, Case{"Transparent", 1}})
    {
        SCOPED_TRACE(c.queue);
        Tovix::Material* material = MakeMaterial(MakeShader(ShadowedLitShader(c.queue)));
        ASSERT_TRUE(material->GetShader()->IsSupported());
        const Quaternionf flat = EulerToQuaternion(Vector3f(-1.5707963f, 0, 0));
        TestRenderer& plane = NewRenderer(Vector3f(0, 0, 0), {material});
        plane.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 0.01f)));
        plane.GetGameObject().GetTransform().SetRotation(flat);
        plane.SetCastShadows(false);
        TestRenderer& box = NewRenderer(Vector3f(0, boxHeight, 0), {material});
        box.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
        box.GetGameObject().GetTransform().SetRotation(flat);
        box.SetCastShadows(true);
        Renderer::UpdateAllRenderersInternal();

        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        EXPECT_EQ(c.casterDraws, box.renderCount);
        if (c.casterDraws > 1)
        {
            // Where the box's shadow falls, analytically, a point well beside
            // it and its mirror image across the box; all lie outside the
            // box as the camera sees it.
            const Vector3f toLight = -lightTransform.TransformDirection(Vector3f(0, 0, 1));
            const Vector3f inside = Vector3f(0, boxHeight, 0) - toLight * (boxHeight / toLight.y);
            auto shadowAt = [&](const Vector3f& world) {
                const Vector4f clip = camera->GetWorldToClipMatrix().MultiplyVector4(Vector4f(world.x, world.y, world.z, 1));
                RenderTexture::SetActive(target);
                return float(ReadPixel(int((clip.x / clip.w * 0.5f + 0.5f) * kSize),
                                       int((clip.y / clip.w * 0.5f + 0.5f) * kSize))[0]) / 255.0f;
            };
            EXPECT_LT(shadowAt(inside), 0.1f);
            EXPECT_GT(shadowAt(inside + Vector3f(-4, 0, 0)), 0.9f);
            EXPECT_GT(shadowAt(Vector3f(inside.x, 0, -inside.z)), 0.9f);
        }
        DestroyHierarchy(plane.GetGameObject());
        DestroyHierarchy(box.GetGameObject());
    }
    DestroyHierarchy(light.GetGameObject());
}

TEST_F(ShadowGLTest, AdditionalLightsGetMapsWithinTheShadowRange)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowCascades = 1;
    quality.Level().shadowDistance = 30.0f;
    quality.Level().pixelLightCount = 4;
    camera->SetRenderingPath(kRenderPathForward);
    // A long floor from 25 to 55 in front of the camera: inside the shadow
    // range at its near end, lit by every light below.
    Tovix::Material* material = MakeMaterial(MakeShader(ShadowedLitShader("Geometry", true)));
    ASSERT_TRUE(material->GetShader()->IsSupported());
    TestRenderer& floor = NewRenderer(Vector3f(0, -1, 40), {material});
    floor.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 15, 0.01f)));
    floor.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(-1.5707963f, 0, 0)));
    floor.SetCastShadows(true);
    const Quaternionf down = EulerToQuaternion(Vector3f(1.5707963f, 0, 0));

    struct Case
    {
        const char* name;
        LightType type;
        float z;
        int floorDraws; // base and additive pass, plus the map (and collector) when one is rendered
    };
    const Case cases[] = {
        {"spot whose nearest lit point lies beyond the shadow distance", kLightSpot, 50.0f, 2},
        {"spot reaching into the shadow range", kLightSpot, 35.0f, 3},
        {"directional add light", kLightDirectional, 40.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An unshadowed brighter directional light stays the main light.
        Light& main = NewLight(kLightDirectional, Vector3f(0, 10, 0));
        main.GetGameObject().GetTransform().SetRotation(down);
        main.SetIntensity(2.0f);
        main.SetRenderMode(kLightRenderModeImportant);
        Light& light = NewLight(c.type, Vector3f(0, 1, c.z), 10.0f);
        light.GetGameObject().GetTransform().SetRotation(down);
        light.SetSpotAngle(120.0f);
        light.SetRenderMode(kLightRenderModeImportant);
        light.SetShadows(1);
        Renderer::UpdateAllRenderersInternal();
        floor.renderCount = 0;
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        EXPECT_EQ(c.floorDraws, floor.renderCount);
        DestroyHierarchy(light.GetGameObject());
        DestroyHierarchy(main.GetGameObject());
    }
    DestroyHierarchy(floor.GetGameObject());
}

TEST_F(ShadowGLTest, AHandedOverMapShadowsTheMainLightAndStaysWithItsOwner)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowDistance = 50.0f;
    camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 10, 0));
    camera->GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0)));
    Light& light = NewLight(kLightDirectional, Vector3f(0, 10, 0));
    light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0)));
    light.SetShadows(1);
    Tovix::Material* material = MakeMaterial(MakeShader(ShadowedLitShader("Geometry")));
    TestRenderer& plane = NewRenderer(Vector3f(0, 0, 0), {material});
    plane.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 0.01f)));
    plane.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(-1.5707963f, 0, 0)));
    plane.SetCastShadows(true);
    Renderer::UpdateAllRenderersInternal();

    // Shadowed everywhere: the plane shows it only if the loop reads this map.
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* handed = pool.GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    RenderTexture::SetActive(handed);
    const float black[4] = {0, 0, 0, 1};
    GraphicsHelper::Clear(kGfxClearColor, black, 1.0f, 0);

    CullResults results;
    camera->Cull(results);
    camera->SetupRender(kRenderFlagSetRenderTarget);
    RenderLoop& loop = camera->GetRenderLoop();
    loop.PrepareFrame(false, false);
    BuildRenderObjectLists(loop, results);
    RenderLoopContext& context = loop.GetContext();
    context.cullResults = &results;
    context.shadowCullData = &results.shadowCullData;
    context.renderQueueStart = kQueueIndexMin;
    context.renderQueueEnd = kGeometryQueueIndexMax + 1;
    DoForwardShaderRenderLoop(context, loop.GetOpaqueObjects(), true, false, handed, false, true);
    context.cullResults = nullptr;
    context.shadowCullData = nullptr;

    // Base pass only: no map of the loop's own was drawn.
    EXPECT_EQ(1, plane.renderCount);
    RenderTexture::SetActive(target);
    EXPECT_EQ(0, ReadPixel(kSize / 2, kSize / 2)[0]);
    // Still taken: the pool hands out another texture of its kind.
    RenderTexture* other = pool.GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    EXPECT_NE(handed, other);
    pool.ReleaseTempBuffer(other);
    pool.ReleaseTempBuffer(handed);
    DestroyHierarchy(plane.GetGameObject());
    DestroyHierarchy(light.GetGameObject());
}

namespace
{
// The visible edges of the box's shadow in the frame scene: the far edge
// and both sides (the near edge lies behind the box as the camera sees it).
struct ShadowEdge
{
    const char* name;
    Vector3f from; // inside the shadow, clear of the box
    Vector3f direction;
    float distance; // to the edge
};
std::vector<ShadowEdge> VisibleEdges(float shadowZ)
{
    const float row = shadowZ + 0.5f;
    return {
        {"far edge", Vector3f(0, 0, shadowZ + 0.3f), Vector3f(0, 0, 1), 0.7f},
        {"right side", Vector3f(0, 0, row), Vector3f(1, 0, 0), 1.0f},
        {"left side", Vector3f(0, 0, row), Vector3f(-1, 0, 0), 1.0f},
    };
}

int DirectionalMapSize(int frameSize)
{
    // The quality level's lowest shadow resolution: the shift of 3.
    return CalculateShadowMapBaseSize(kLightDirectional, float(frameSize), float(frameSize), 1.0f, 1.0f, 3,
                                      gGraphicsCaps.videoMemoryMB, gGraphicsCaps.maxRenderTextureSize,
                                      gGraphicsCaps.maxCubeMapSize);
}
} // namespace

TEST_F(ShadowGLTest, TheLitFrameFollowsTheAnalyticShadowWithinAMapTexel)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowResolution = 0;
    quality.Level().shadowProjection = 0;
    quality.Level().shadowCascades = 1;
    quality.Level().shadowDistance = 50.0f;
    const int size = 256;
    RenderTexture* frame = FrameTarget(size, 1);
    const BoxScene scene = MakeBoxScene(1);
    camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    const Frame image = ReadFrame(frame);

    for (const ShadowEdge& edge : VisibleEdges(scene.shadowZ))
    {
        SCOPED_TRACE(edge.name);
        const float texel = MapTexelAlong(edge.direction, DirectionalMapSize(size));
        ASSERT_GT(texel, 0.0f);
        ASSERT_LT(texel, 0.5f); // a map that does cover the scene
        EXPECT_LT(image.At(edge.from), 0.1f);
        EXPECT_GT(image.At(edge.from + edge.direction * (edge.distance + 1.0f)), 0.9f);
        // Where the frame turns from shadowed to lit, give or take half a
        // frame pixel for where the frame is sampled.
        const float crossing = image.Crossing(edge.from, edge.direction, 0.5f, edge.distance + 1.0f);
        EXPECT_NEAR(edge.distance, crossing, texel + 0.5f * image.PixelAlong(edge.direction));
    }
    DestroyBoxScene(scene);
}

TEST_F(ShadowGLTest, SoftShadowsBlurTheCollectedEdgeInAFullFrame)
{
    AddBlurShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    AddBlurShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
    const int size = 256;
    struct Case
    {
        const char* name;
        int shadows; // the quality level's and the light's
    };
    for (const Case c : {Case{"hard", 1}, Case{"soft", 2}})
    {
        SCOPED_TRACE(c.name);
        ScopedQualitySettings quality;
        quality.Level().shadows = c.shadows;
        quality.Level().shadowResolution = 0;
        quality.Level().shadowProjection = 0;
        quality.Level().shadowCascades = 1;
        quality.Level().shadowDistance = 50.0f;
        RenderTexture* frame = FrameTarget(size, 1);
        const BoxScene scene = MakeBoxScene(c.shadows);
        const size_t takenBefore = GetRenderBufferManager().GetTakenCount();
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        EXPECT_EQ(takenBefore, GetRenderBufferManager().GetTakenCount()); // map, collector and blur all returned
        const Frame image = ReadFrame(frame);

        for (const ShadowEdge& edge : VisibleEdges(scene.shadowZ))
        {
            SCOPED_TRACE(edge.name);
            const float texel = MapTexelAlong(edge.direction, DirectionalMapSize(size));
            const float pixel = image.PixelAlong(edge.direction);
            EXPECT_LT(image.At(edge.from), 0.1f);
            EXPECT_GT(image.At(edge.from + edge.direction * (edge.distance + 1.0f)), 0.9f);
            const float dark = image.Crossing(edge.from, edge.direction, 0.1f, edge.distance + 1.0f);
            const float middle = image.Crossing(edge.from, edge.direction, 0.5f, edge.distance + 1.0f);
            const float light = image.Crossing(edge.from, edge.direction, 0.9f, edge.distance + 1.0f);
            // The blur spreads the edge over several frame pixels; a hard
            // edge goes over at most the map's own filtering.
            if (c.shadows == 1)
            {
                EXPECT_LE(light - dark, texel + pixel);
            }
            else
            {
                EXPECT_GT(light - dark, 3.0f * pixel);
            }
            EXPECT_NEAR(edge.distance, middle, texel + 0.5f * pixel);
        }
        DestroyBoxScene(scene);
    }
}

TEST_F(ShadowGLTest, AMultiSampledTargetGivesTheCollectorItsOwnDepth)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowProjection = 0;
    quality.Level().shadowCascades = 1;
    quality.Level().shadowDistance = 50.0f;
    // A single-sampled collector cannot share a multi-sampled depth: the
    // collector's target would be incomplete and the frame unshadowed. The
    // multi-sampled frame goes first, before the pool holds a collector of
    // this size that already shows the shadow.
    for (const int samples : {4, 1})
    {
        SCOPED_TRACE(samples);
        if (samples > 1 && (!gGraphicsCaps.hasMultiSample || gGraphicsCaps.maxSamples < samples))
            continue;
        RenderTexture* frame = FrameTarget(128, samples);
        const BoxScene scene = MakeBoxScene(1);
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        const Frame image = ReadFrame(frame);
        for (const ShadowEdge& edge : VisibleEdges(scene.shadowZ))
        {
            SCOPED_TRACE(edge.name);
            EXPECT_LT(image.At(edge.from), 0.1f);
            EXPECT_GT(image.At(edge.from + edge.direction * (edge.distance + 1.0f)), 0.9f);
        }
        DestroyBoxScene(scene);
    }
}
