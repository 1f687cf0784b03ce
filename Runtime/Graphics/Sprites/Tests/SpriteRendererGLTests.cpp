// Sprite renderers drawn by the GL device on EGL with a fixed view and unlit
// vertex colours: a batched run gives the picture of the same renderers drawn
// one by one.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/GfxDevice/opengl/Tests/PlainStateGL.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Draws a hundred sprites in one batched run and again one at a time, then compares the two
// framebuffers byte by byte. SetUp makes the fixture's device the global one, and TearDown
// destroys the objects while it is still in place. Draw puts the device into the same plain state
// before each picture, so a difference can come only from the drawing itself.
class SpriteRendererGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A skip in the base SetUp ends that function alone, so it is checked again here before
        // the device is touched.
        if (IsSkipped())
            return;
        StartTextureClassesForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        // Position and colour are the only channels bound, so the picture shows vertex colours
        // without texture coordinates.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        // The renderers go before the sprites and the texture they use.
        for (Tovix::GameObject* go : gameObjects)
            DestroyHierarchy(*go);
        for (Object* object : assets)
            DestroySingleObject(object);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    // The object is listed in assets and destroyed in TearDown, so callers must not delete it.
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        assets.push_back(object);
        return object;
    }

    // A picture over [-extent, extent] in x and y.
    template<class DrawFunction> std::vector<uint8_t> Draw(float extent, DrawFunction draw)
    {
        ResetToPlainStateGL(Device());
        Device().SetFFLighting(false, false, kColorMatDisabled);
        Matrix4x4f projection;
        // A square view for a square framebuffer; the sprites at z = 0 lie well inside the depth
        // range.
        projection.SetOrtho(-extent, extent, -extent, extent, -10, 10);
        Device().SetProjectionMatrix(projection);
        draw();
        std::vector<uint8_t> pixels(size_t(gMasterFramebufferSize) * gMasterFramebufferSize * 4);
        // Waits for the drawing to finish. Four bytes per pixel also mean that rows need no
        // padding at the default pack alignment.
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return pixels;
    }

    ChannelAssigns channels;
    std::vector<Object*> assets;
    std::vector<Tovix::GameObject*> gameObjects;
};

TEST_F(SpriteRendererGLTest, AHundredSpritesBatchedGiveThePictureOfSingleDraws)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 0));
    // Three sprite shapes, one with its pivot off the centre.
    Sprite* shapes[3];
    const Rectf rects[3] = {Rectf(0, 0, 64, 32), Rectf(10, 20, 40, 40), Rectf(0, 0, 128, 16)};
    const Vector2f pivots[3] = {Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(0.8f, 0.3f)};
    for (int s = 0; s < 3; ++s)
    {
        shapes[s] = Make<Sprite>();
        shapes[s]->Initialize(texture, rects[s], pivots[s], 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f());
        shapes[s]->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    std::vector<BatchInstanceData> run;
    // A 10 x 10 grid with positions from -0.9 to 0.9 in steps of 0.2. The sprites are wider than a
    // step and overlap, so the pictures also depend on the draw order.
    for (int i = 0; i < 100; ++i)
    {
        Tovix::GameObject& go = NewGameObject("sprite");
        gameObjects.push_back(&go);
        SpriteRenderer* renderer =
            static_cast<SpriteRenderer*>(Object::Produce(ClassID(SpriteRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        renderer->Reset();
        go.AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
        renderer->SetSprite(PPtr<Sprite>(shapes[i % 3]));
        // Neighbours differ in colour, so a swapped tint shows. Sprite 37 gets red 7/9, green 3/9
        // and blue 0.3 + 0.05 * 2 = 0.4.
        renderer->SetColor(ColorRGBAf(float(i % 10) / 9.0f, float(i / 10) / 9.0f, 0.3f + 0.05f * float(i % 7), 1.0f));
        Transform& transform = go.GetTransform();
        transform.SetLocalPosition(Vector3f(float(i % 10) * 0.2f - 0.9f, float(i / 10) * 0.2f - 0.9f, 0.0f));
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.37f * float(i))));
        // Every fifth sprite is mirrored in y, which reverses the winding of its triangles.
        transform.SetLocalScale(Vector3f(0.5f + 0.1f * float(i % 4), i % 5 == 0 ? -0.6f : 0.6f, 1.0f));
        // Must follow the changes above, because the run takes a copy of the world matrix.
        renderer->UpdateTransformInfo();
        const TransformInfo& info = renderer->GetTransformInfo();
        run.push_back({info.worldMatrix, renderer, 0, info.transformType});
    }

    const std::vector<uint8_t> batched =
        Draw(1.2f, [&] { SpriteRenderer::RenderMultiple(run.data(), run.size(), channels); });
    const std::vector<uint8_t> single = Draw(1.2f, [&] {
        for (const BatchInstanceData& instance : run)
        {
            // Render takes no matrix, so the object matrix is set before each single draw; the
            // batched call reads it from the instance.
            SetupObjectMatrix(instance.xform, instance.xformType);
            instance.renderer->Render(instance.subsetIndex, channels);
        }
    });
    EXPECT_TRUE(batched == single) << "batched and single pictures differ";
    // Two blank pictures would also be equal, so the result is compared with a picture in which
    // nothing is drawn.
    EXPECT_NE(batched, Draw(1.2f, [] {})) << "the sprites drew something";
}
} // namespace
