// Whole camera frames drawn by the GL device on EGL into a 256 x 256 target
// and read back: the clear, opaque geometry under transparent geometry,
// transparent geometry far to near, the depth texture against the
// projection's depth, a replacement render that draws only the tagged, and
// a replacement shader that a camera script destroys.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace
{
const int kFrameSize = 256;

class RenderLoopGLTest : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        if (IsSkipped())
            return;
        target = Make<RenderTexture>();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        RenderLoopFrameTest::TearDown();
    }

    // Looking along +z into the target, cleared to (51, 102, 153).
    Camera& FrameCamera()
    {
        Camera& camera = NewListeningCamera();
        camera.SetTargetTexture(target);
        camera.SetBackgroundColor(ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1));
        return camera;
    }

    // A 2 x 2 quad at (x, y, z), its front facing the camera.
    TestRenderer& Quad(float x, float y, float z, Tovix::Material* material)
    {
        TestRenderer& renderer = NewRenderer(Vector3f(x, y, z), {material});
        renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
        renderer.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
        Renderer::UpdateAllRenderersInternal();
        return renderer;
    }

    Tovix::Material* Colored(const char* name, const char* tags, const char* state, const char* color)
    {
        return MakeMaterial(MakeShader(std::string("Shader \"") + name + "\" { SubShader { Tags { " + tags + " } Pass { Lighting Off " +
                                       state + " Color " + color + " } } }"));
    }

    std::array<int, 4> Pixel(int x, int y)
    {
        RenderTexture::SetActive(target);
        return ReadPixel(x, y);
    }

    // The pixel at the projection of a world point.
    std::array<int, 4> PixelAt(Camera& camera, const Vector3f& world)
    {
        const Vector3f screen = camera.WorldToScreenPoint(world);
        return Pixel(int(screen.x), int(screen.y));
    }

    static void ExpectColor(std::array<int, 3> expected, std::array<int, 4> actual, int tolerance = 1)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), tolerance)
                << "channel " << i << ": " << actual[i] << " not " << expected[i];
    }

    RenderTexture* target = nullptr;

private:
};
} // namespace

TEST_F(RenderLoopGLTest, AnEmptyFrameIsTheClearColour)
{
    Camera& camera = FrameCamera();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    ExpectColor({51, 102, 153}, Pixel(0, 0));
    ExpectColor({51, 102, 153}, Pixel(128, 128));
    ExpectColor({51, 102, 153}, Pixel(255, 255));
}

TEST_F(RenderLoopGLTest, AnOpaqueQuadUnderAHalfTransparentOneGivesTheBlend)
{
    Camera& camera = FrameCamera();
    // Added transparent first: the queues, not the order, decide.
    Quad(0, 0, 5, Colored("Test/HalfBlue", "\"Queue\" = \"Transparent\"", "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha", "(0,0,1,0.5)"));
    Quad(0, 0, 6, Colored("Test/Red", "\"Queue\" = \"Geometry\"", "", "(1,0,0,1)"));
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    ExpectColor({128, 0, 128}, PixelAt(camera, Vector3f(0, 0, 5)), 2);
    ExpectColor({51, 102, 153}, Pixel(2, 2));
}

TEST_F(RenderLoopGLTest, TransparentQuadsDrawFarToNear)
{
    Camera& camera = FrameCamera();
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    const char* blend = "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha";
    // The near one first, so that only the sort puts the far one first.
    Quad(0, 0, 5, Colored("Test/HalfGreen", "\"Queue\" = \"Transparent\"", blend, "(0,1,0,0.5)"));
    Quad(0, 0, 7, Colored("Test/HalfRed", "\"Queue\" = \"Transparent\"", blend, "(1,0,0,0.5)"));
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    // Red over black, then green over that.
    ExpectColor({64, 128, 0}, PixelAt(camera, Vector3f(0, 0, 5)), 2);
}

TEST_F(RenderLoopGLTest, TheDepthTextureHoldsTheProjectionsDepth)
{
    // The built-in depth shader, found by its name as a game lists it.
    Shader* depthShader = MakeShader(FindBuiltinShaderText("Camera-DepthTexture.shader"));
    ASSERT_TRUE(depthShader->IsSupported());
    ScriptMapper* mapper = Make<ScriptMapper>();
    Object* savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    mapper->AddBuiltinShader("Hidden/Camera-DepthTexture", PPtr<Shader>(depthShader));
    ASSERT_EQ(depthShader, GetCameraDepthTextureShader());

    Camera& camera = FrameCamera();
    camera.SetDepthTextureMode(1);
    Tovix::Material* opaque = Colored("Test/Red", "\"RenderType\" = \"Opaque\"", "", "(1,0,0,1)");
    Quad(0, 0, 5, opaque);
    Quad(2, 2, 9, opaque);
    Quad(-2, -2, 9, Colored("Test/Untagged", "\"Queue\" = \"Geometry\"", "", "(1,0,0,1)"));

    // Read while the camera renders: the texture is the render's own.
    const Vector3f points[] = {Vector3f(0, 0, 5), Vector3f(2, 2, 9), Vector3f(-2, -2, 9), Vector3f(-2.5f, 2.5f, 9)};
    std::vector<float> depths;
    bool hadTexture = false;
    bool cameraMadeIt = false;
    CameraMessageAction() = [&](const std::string& message) {
        if (message != "OnPostRender")
            return;
        RenderTexture* depth = camera.GetDepthTexture();
        cameraMadeIt = depth != nullptr;
        // Else the pre-pass loop's copy, kept with the loop's temporaries.
        for (RenderTexture* texture : camera.GetRenderLoop().GetTempBuffers())
            if (depth == nullptr && texture->GetColorFormat() == kRTFormatDepth)
                depth = texture;
        hadTexture = depth != nullptr;
        if (depth == nullptr)
            return;
        RenderTexture::SetActive(depth);
        for (const Vector3f& p : points)
        {
            const Vector3f screen = camera.WorldToScreenPoint(p);
            float value = -1;
            glReadPixels(int(screen.x), int(screen.y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
            depths.push_back(value);
        }
        camera.ApplyRenderTexture();
    };
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    ASSERT_TRUE(hadTexture);
    ASSERT_EQ(4u, depths.size());

    ASSERT_TRUE(cameraMadeIt);

    // On the pre-pass path the loop copies the depth buffer instead, its
    // forward objects (these shaders have no pre-pass passes) drawn into it.
    camera.SetRenderingPath(2);
    gGraphicsCaps.hasPrePassRenderLoop = gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.prePassProvidesDepthTexture = true;
    ASSERT_EQ(2, camera.CalculateRenderingPath());
    const std::vector<float> forwardDepths = depths;
    depths.clear();
    hadTexture = false;
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);
    EXPECT_TRUE(hadTexture);
    EXPECT_FALSE(cameraMadeIt);
    ASSERT_EQ(forwardDepths.size(), depths.size());
    for (size_t i = 0; i < depths.size(); ++i)
        EXPECT_NEAR(forwardDepths[i], depths[i], 1e-4f) << "point " << i;
    camera.SetRenderingPath(1);

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    auto ndcDepth = [&](float distance) {
        const float z = projection.Get(2, 2) * -distance + projection.Get(2, 3);
        const float w = projection.Get(3, 2) * -distance + projection.Get(3, 3);
        return (z / w) * 0.5f + 0.5f;
    };
    depths = forwardDepths;
    EXPECT_NEAR(ndcDepth(5), depths[0], 1e-3f);
    EXPECT_NEAR(ndcDepth(9), depths[1], 1e-3f);
    EXPECT_NEAR(1.0f, depths[2], 1e-3f) << "a material without the tag is not drawn";
    EXPECT_NEAR(1.0f, depths[3], 1e-3f) << "cleared to the far plane";
    EXPECT_EQ(nullptr, camera.GetDepthTexture()) << "given back after the render";
}

TEST_F(RenderLoopGLTest, RenderWithShaderDrawsOnlyTheTaggedMaterials)
{
    Camera& camera = FrameCamera();
    Quad(-1.5f, 0, 6, Colored("Test/Opaque", "\"RenderType\" = \"Opaque\"", "", "(1,0,0,1)"));
    Quad(1.5f, 0, 6, Colored("Test/Untagged", "\"Queue\" = \"Geometry\"", "", "(1,0,0,1)"));
    Shader* replacement = MakeShader(R"(Shader "Test/Green" {
        SubShader { Tags { "RenderType" = "Opaque" } Pass { Lighting Off Color (0,1,0,1) } } })");
    camera.StandaloneRender(kRenderFlagSetRenderTarget, replacement, "RenderType");
    ExpectColor({0, 255, 0}, PixelAt(camera, Vector3f(-1.5f, 0, 6)));
    ExpectColor({51, 102, 153}, PixelAt(camera, Vector3f(1.5f, 0, 6)));

    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    // Without the replacement both draw.
    ExpectColor({255, 0, 0}, PixelAt(camera, Vector3f(1.5f, 0, 6)));
}

// A camera script destroys the replacement shader at once and then makes
// shaders of another colour, which may take the freed memory. Destroyed in
// OnPreCull, before the cull looks it up, it counts as none: the quad draws
// with its own material. Destroyed later, it is held until the render is
// over. Never is anything drawn with the new shaders.
TEST_F(RenderLoopGLTest, AReplacementShaderDestroyedByACameraScriptIsNeverDrawnWithAfterItGoes)
{
    const struct
    {
        const char* what;
        bool explicitReplacement; // RenderWithShader, else the camera's own
        const char* message;
        std::array<int, 3> expected;
    } cases[] = {
        {"RenderWithShader, OnPreCull", true, "OnPreCull", {0, 255, 0}},
        {"the camera's own, OnPreRender", false, "OnPreRender", {255, 255, 255}},
    };
    Quad(0, 0, 5, Colored("Test/Green", "\"RenderType\" = \"Opaque\"", "", "(0,1,0,1)"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = FrameCamera();
        camera.SetEnabled(false);
        Shader* white = MakeShader(R"(Shader "Test/White" { SubShader { Pass { Lighting Off Color (1,1,1,1) } } })");
        const int whiteID = white->GetInstanceID();
        if (!c.explicitReplacement)
            camera.SetReplacementShader(white, "");
        bool destroyed = false;
        CameraMessageAction() = [&](const std::string& message) {
            if (message != c.message || destroyed)
                return;
            destroyed = true;
            DestroyObjectHighLevel(Object::IDToPointer(whiteID));
            for (int i = 0; i < 20; ++i)
                MakeMaterial(MakeShader(R"(Shader "Test/Red" { SubShader { Pass { Lighting Off Color (1,0,0,1) } } })"));
        };
        camera.StandaloneRender(kRenderFlagSetRenderTarget, c.explicitReplacement ? white : nullptr, "");
        CameraMessageAction() = nullptr;
        ASSERT_TRUE(destroyed);
        EXPECT_EQ(nullptr, Object::IDToPointer(whiteID)) << "destroyed by the end of the call";
        ExpectColor(c.expected, PixelAt(camera, Vector3f(0, 0, 5)));
        camera.SetReplacementShader(nullptr, "");
    }
}

TEST_F(RenderLoopGLTest, TheDepthNormalsTextureHoldsTheViewNormalAndTheLinearDepth)
{
    Shader* depthNormals = MakeShader(FindBuiltinShaderText("Camera-DepthNormalTexture.shader"));
    ASSERT_TRUE(depthNormals->IsSupported());
    ScriptMapper* mapper = Make<ScriptMapper>();
    Object* savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    mapper->AddBuiltinShader("Hidden/Camera-DepthNormalTexture", PPtr<Shader>(depthNormals));

    Camera& camera = FrameCamera();
    camera.SetFar(100.0f);
    camera.SetDepthTextureMode(2);
    Quad(0, 0, 5, Colored("Test/Red", "\"RenderType\" = \"Opaque\"", "", "(1,0,0,1)"));
    std::array<int, 4> atQuad = {}, outside = {};
    CameraMessageAction() = [&](const std::string& message) {
        RenderTexture* texture = camera.GetDepthNormalsTexture();
        if (message != "OnPostRender" || texture == nullptr)
            return;
        RenderTexture::SetActive(texture);
        const Vector3f screen = camera.WorldToScreenPoint(Vector3f(0, 0, 5));
        atQuad = ReadPixel(int(screen.x), int(screen.y));
        outside = ReadPixel(1, 1);
        camera.ApplyRenderTexture();
    };
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);

    // The quad faces the camera: a view normal of (0, 0, 1) encodes as 0.5, 0.5.
    EXPECT_NEAR(128, atQuad[0], 1);
    EXPECT_NEAR(128, atQuad[1], 1);
    const float depth = float(atQuad[2]) / 255.0f + float(atQuad[3]) / (255.0f * 255.0f);
    EXPECT_NEAR(5.0f / 100.0f, depth, 2.0f / 255.0f / 255.0f * 4.0f) << "linear depth over the far plane";
    // The clear colour: no normal, the far plane.
    EXPECT_EQ((std::array<int, 4>{128, 128, 255, 255}), outside);
}

TEST_F(RenderLoopGLTest, ARenderGivesTheActiveTargetBackAndRenderDontRestoreLeavesItsOwn)
{
    RenderTexture* other = Make<RenderTexture>();
    other->SetWidth(32);
    other->SetHeight(32);
    ASSERT_TRUE(other->Create());
    Camera& camera = FrameCamera();
    camera.SetEnabled(false);
    for (bool restore : {true, false})
    {
        SCOPED_TRACE(restore ? "Render" : "RenderDontRestore");
        RenderTexture::SetActive(other);
        camera.StandaloneRender(kRenderFlagSetRenderTarget | (restore ? 0 : kRenderFlagDontRestoreRenderState), nullptr, "");
        EXPECT_EQ(restore ? other : target, RenderTexture::GetActive());
    }
    // The disabled camera drew its frame.
    ExpectColor({51, 102, 153}, Pixel(10, 10));
}
