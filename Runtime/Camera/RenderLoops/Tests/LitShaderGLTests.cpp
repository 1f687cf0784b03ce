// The project's lit shader drawn by the forward loop on the GL device: a
// quad facing the camera shows its albedo under the level's ambient light,
// the main light's Lambert term in the base pass and a second per-pixel
// light's in the additive pass, neither of them shadowed.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <cmath>

namespace
{
const int kLitFrameSize = 64;

// A 2 x 2 quad in the local XY plane, with the normal of its plane (+z) and
// texture coordinates; its bounds are the test renderer's.
class LitQuadRenderer : public TestRenderer
{
public:
    LitQuadRenderer(MemLabelId label, ObjectCreationMode mode) : TestRenderer(label, mode) {}

    void Render(int, const ChannelAssigns&) override
    {
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners)
        {
            device.ImmediateNormal(0, 0, 1);
            device.ImmediateTexCoordAll(c[0], c[1], 0);
            device.ImmediateVertex(c[0] * 2 - 1, c[1] * 2 - 1, 0.0f);
        }
        device.ImmediateEnd();
    }
};

class LitShaderGLTest : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        if (IsSkipped())
            return;
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        m_SavedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        RenderSettings* settings = Make<RenderSettings>();
        settings->Reset();
        settings->SetAmbientLight(ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        QualitySettings* quality = Make<QualitySettings>();
        quality->Reset();
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].pixelLightCount = 2;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);

        target = Make<RenderTexture>();
        target->SetWidth(kLitFrameSize);
        target->SetHeight(kLitFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
        camera = &NewListeningCamera();
        camera->SetTargetTexture(target);
        camera->SetRenderingPath(kRenderPathForward);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        if (m_GL.IsValid())
        {
            SetManagerPtrInContext(ManagerContext::kRenderSettings, m_SavedSettings);
            SetManagerPtrInContext(ManagerContext::kQualitySettings, m_SavedQuality);
            RenderTexture::SetActive(nullptr);
        }
        RenderLoopFrameTest::TearDown();
    }

    // A 2 x 2 quad at z = 5 facing the camera, grey on the lit shader.
    void LitQuad()
    {
        Tovix::Material* material = MakeMaterial(MakeShader(kLitShaderText));
        ASSERT_TRUE(material->GetShader()->IsSupported());
        material->SetColor(Tessaline::MakeFastPropertyName("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        // White of its own: the tests have no built-in default textures.
        Texture2D* white = Make<Texture2D>();
        ASSERT_TRUE(white->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        const ColorRGBA32 pixels[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                       ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
        white->SetPixels32(0, pixels, 4);
        white->Apply(false, false);
        material->SetTexture(Tessaline::MakeFastPropertyName("_MainTex"), white);
        Tovix::GameObject& go = NewGameObject("Quad");
        gameObjects.push_back(go.GetInstanceID());
        LitQuadRenderer* renderer = static_cast<LitQuadRenderer*>(
            Object::AllocateAndAssignInstanceID(ProduceObjectOfType<LitQuadRenderer>(kMemBaseObject, kCreateObjectDefault)));
        go.AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
        renderer->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
        go.GetTransform().SetPosition(Vector3f(0, 0, 5));
        go.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
        Renderer::UpdateAllRenderersInternal();
    }

    // A white directional light of the intensity, shining along +z turned by yaw (degrees) about y.
    void DirectionalLight(float intensity, float yaw)
    {
        Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        gameObjects.push_back(light.GetGameObject().GetInstanceID());
        light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, yaw * 3.14159265f / 180.0f, 0)));
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(intensity);
        light.SetShadows(0);
    }

    int CentreGrey()
    {
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        RenderTexture::SetActive(target);
        return ReadPixel(kLitFrameSize / 2, kLitFrameSize / 2)[1];
    }

    Camera* camera = nullptr;
    RenderTexture* target = nullptr;

private:
    Object* m_SavedSettings = nullptr;
    Object* m_SavedQuality = nullptr;
};
} // namespace

TEST_F(LitShaderGLTest, AmbientMainLightAndAnAdditiveLightAddUp)
{
    LitQuad();
    // Ambient 0.1 alone (no light): 0.5 x 0.1.
    EXPECT_NEAR(0.5 * 0.1 * 255, CentreGrey(), 2);
    // The main light shines straight onto the quad: Lambert 1.
    DirectionalLight(0.6f, 0);
    EXPECT_NEAR(0.5 * (0.1 + 0.6) * 255, CentreGrey(), 2);
    // A weaker one at 60 degrees adds its Lambert of 0.5 in the additive pass.
    DirectionalLight(0.4f, 60);
    EXPECT_NEAR(0.5 * (0.1 + 0.6 + 0.4 * std::cos(60 * 3.14159265 / 180)) * 255, CentreGrey(), 2);
}
