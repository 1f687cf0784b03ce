// Canvases drawn by the GL device on EGL surfaceless into a 256 x 256 frame
// buffer of our own with a stencil attachment (masks draw nothing useful
// without one), over the project's "UI/Default" shader text: a masked child
// shows only inside its mask, an inline nested canvas with a higher sorting
// order draws last and sRGB writing stays on across it in linear space, and
// a world canvas's geometry emitted for a camera lands where its vertices
// project.
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/Tests/UITestObjects.h"
#include "Runtime/UI/UIVertex.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One side length for the screen, the render buffers, the viewport and the window rectangle. The
// expected pixel positions depend on all of them agreeing.
const int kSize = 256;

// Replaces just the reported size. A canvas that spans this screen has its origin at pixel (128,
// 128), from which the tests derive their coordinates.
class Screen256 : public ScreenManager
{
public:
    int GetWidth() const override { return kSize; }
    int GetHeight() const override { return kSize; }
};

// The colour space query is a plain function pointer and cannot capture a fixture member, so the
// value lives in a global. SetUp puts it back to gamma before each test.
int gColorSpace = kGammaColorSpace;
int QueryColorSpace()
{
    return gColorSpace;
}

// A frame buffer with a colour buffer (sRGB or not) and depth with stencil.
class TestFramebuffer
{
public:
    // Creates the buffers, attaches them, opens the write state and clears. The frame buffer stays
    // bound until destruction, so whatever a test draws in between lands in it.
    explicit TestFramebuffer(bool srgb)
    {
        // Remembered so that the destructor can hand the previous binding back to the device
        // fixture.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &m_Previous);
        TOVIXGL_glGenRenderbuffersEXT(2, m_Buffers);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Buffers[0]);
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, kSize, kSize);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Buffers[1]);
        // Depth and stencil share this one packed buffer, which is therefore attached twice below,
        // once at each attachment point.
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8, kSize, kSize);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        TOVIXGL_glGenFramebuffersEXT(1, &m_Framebuffer);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Framebuffer);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_Buffers[0]);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_Buffers[1]);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_Buffers[1]);
        // Stored instead of asserted, because a fatal assertion returns from its function and
        // cannot be used in a constructor. Each test asserts IsComplete() itself.
        m_Complete = TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
        glViewport(0, 0, kSize, kSize);
        // glClear obeys the scissor box and the colour, depth and stencil write masks. Limits left
        // by earlier drawing would keep old contents in parts of the buffers, so they are lifted
        // first.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Binds the previous frame buffer before deleting this one. Deleting a bound frame buffer
    // makes GL fall back to 0, which need not be the one that was bound before.
    ~TestFramebuffer()
    {
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(m_Previous));
        TOVIXGL_glDeleteFramebuffersEXT(1, &m_Framebuffer);
        TOVIXGL_glDeleteRenderbuffersEXT(2, m_Buffers);
    }
    bool IsComplete() const { return m_Complete; }

    // Reads whatever frame buffer is bound, so it is meant for use while this object is alive and
    // still bound. Rows run bottom to top, as GL returns them, so y grows upward in all pixel
    // checks.
    std::vector<uint8_t> Read() const
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    GLuint m_Buffers[2] = {0, 0};
    GLuint m_Framebuffer = 0;
    GLint m_Previous = 0;
    bool m_Complete = false;
};

const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
{
    // Four bytes per pixel, row by row: (143, 203) starts at byte (203 * 256 + 143) * 4 = 208444.
    return &pixels[(size_t(y) * kSize + size_t(x)) * 4];
}

// Pixels whose colour is mostly the given channel, with their bounding box.
struct Coverage
{
    int count = 0;
    // The starting box is inverted, so the first match sets all four sides. With no match the
    // count is 0 and the box means nothing. The maxima are the last covered pixels, not one past
    // them.
    int minX = kSize, minY = kSize, maxX = -1, maxY = -1;
};
Coverage CoverageOf(const std::vector<uint8_t>& pixels, int channel)
{
    Coverage c;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* p = At(pixels, x, y);
            // The modulo walks to the other two colour channels: for blue, index 2, it tests 0 and
            // 1. Grey and white fail because those channels are above 64 as well.
            if (p[channel] < 128 || p[(channel + 1) % 3] > 64 || p[(channel + 2) % 3] > 64)
                continue;
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.minY = std::min(c.minY, y);
            c.maxX = std::max(c.maxX, x);
            c.maxY = std::max(c.maxY, y);
        }
    return c;
}

// Runs the UI code against a real GL device. SetUp installs the object model, screen, device,
// hooks and colour space, and TearDown removes them, with objects destroyed while the device is
// still set.
class CanvasGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // The base class may skip when no device is available. Nothing below may touch Device() in
        // that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The canvas manager exists only after the object model has started, so this comes before
        // the check that follows.
        StartObjectModelWithMessagesForTests();
        ASSERT_NE(nullptr, UI::GetCanvasManager());
        SetScreenManager(&m_Screen);
        // Both device pointers are set to the fixture's device, and TearDown resets both.
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        InstallMeshDeviceHooks();
        if (Tessaline::g_GlobalProperties == nullptr)
            Tessaline::InitTessaline();
        gColorSpace = kGammaColorSpace;
        SetActiveColorSpaceQuery(&QueryColorSpace);
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            // Kept so that TearDown can restore the window rectangle, since the render manager is
            // not created by this fixture.
            m_SavedWindow = manager->GetWindowRect();
            manager->SetWindowRect(Rectf(0, 0, float(kSize), float(kSize)));
        }
        const char* text = FindBuiltinShaderText("UI-Default.shader");
        ASSERT_NE(nullptr, text);
        m_UIShader = text;

        // Made last because applying a texture needs the device installed above.
        white = Texture(ColorRGBA32(255, 255, 255, 255));
    }
    void TearDown() override
    {
        // After a skipped SetUp there is nothing here to undo, but the base TearDown below still
        // has to run.
        if (!IsSkipped())
        {
            for (int id : m_GameObjects)
                if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(id))
                    DestroyObjectHighLevel(go);
            // Materials and shaders let go of their passes through the device: before it goes.
            for (int classID : {int(ClassID(Material)), int(ClassID(Shader)), int(ClassID(Texture2D))})
            {
                std::vector<Object*> objects;
                // The matches are gathered into a separate list first, so destroying them does not
                // disturb the search. Materials come before the shaders and textures they use.
                Object::FindObjectsOfType(classID, &objects, false);
                for (Object* object : objects)
                    DestroySingleObject(object);
            }
            if (RenderManager* manager = GetRenderManagerPtr())
            {
                manager->SetWindowRect(m_SavedWindow);
                manager->SetCurrentCamera(nullptr);
            }
            SetActiveColorSpaceQuery(nullptr);
            // Everything that remains is destroyed here, including objects MakeRect did not
            // record, while the mesh hooks and the device are still in place.
            DestroyAllObjectsForTests();
            UninstallMeshDeviceHooks();
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            SetScreenManager(nullptr);
        }
        GLDeviceTest::TearDown();
    }

    Tovix::GameObject& MakeRect(const char* name, Transform* parent)
    {
        Tovix::GameObject& go = ui_test::NewRectObject(name, parent);
        // Just top-level objects are recorded for TearDown. Anything with a parent goes when that
        // parent is destroyed.
        if (parent == nullptr)
            m_GameObjects.push_back(go.GetInstanceID());
        return go;
    }
    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        return ui_test::AddTo<T>(go);
    }
    static Transform& T(Tovix::Component& component) { return component.GetGameObject().GetTransform(); }

    UI::Canvas& OverlayCanvas(const char* name)
    {
        UI::Canvas& canvas = Add<UI::Canvas>(MakeRect(name, nullptr));
        canvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        return canvas;
    }
    // A canvas below another one: drawn inline at its placeholder.
    UI::Canvas& NestedCanvas(const char* name, UI::Canvas& parent, float x, float y)
    {
        // The object is parented and placed before the Canvas is added, and no render mode is set,
        // since the canvas draws as part of its parent.
        Tovix::GameObject& go = MakeRect(name, &T(parent));
        go.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        return Add<UI::Canvas>(go);
    }

    // A size x size quad element at local (x, y) of the parent.
    UI::CanvasRenderer& Element(const char* name, Transform& parent, float x, float y, float size, Tovix::Material* material,
                                const ColorRGBAf& color)
    {
        Tovix::GameObject& go = MakeRect(name, &parent);
        go.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(go);
        std::vector<UI::UIVertex> quad(4, UI::UIVertex());
        // Corners start at the element's own origin, so x and y passed by the caller are the lower
        // left corner. size must not be zero because the texture coordinates divide by it.
        const Vector3f corners[4] = {{0, 0, 0}, {0, size, 0}, {size, size, 0}, {size, 0, 0}};
        for (int i = 0; i < 4; ++i)
        {
            quad[size_t(i)].position = corners[i];
            // Vertices and texture are both white, so the colour set on the renderer is the one
            // that reaches the screen.
            quad[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
            quad[size_t(i)].uv0 = Vector2f(corners[i].x / size, corners[i].y / size);
        }
        renderer.SetVertices(quad.data(), 4);
        renderer.SetColor(color);
        renderer.SetMaterial(material, white);
        return renderer;
    }

    Tovix::Material* UIMaterial()
    {
        // Each call makes a separate material from the shader text, so stencil values set on one
        // do not affect another element.
        Tovix::Material* material = Tovix::Material::CreateMaterial(m_UIShader, 0);
        EXPECT_NE(nullptr, material->GetShader());
        return material;
    }

    Texture2D* Texture(const ColorRGBA32& color)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        // A 4 by 4 texture has 16 pixels of 4 bytes each, filled one whole colour at a time. The
        // upload happens in Apply, so the bytes must be in place before it.
        for (int i = 0; i < 16; ++i)
            std::memcpy(texture->GetRawImageData() + i * 4, &color, 4);
        texture->Apply(false, false);
        return texture;
    }

    Texture2D* white = nullptr;

private:
    Screen256 m_Screen;
    Rectf m_SavedWindow;
    std::string m_UIShader;
    // Instance IDs, not pointers, so TearDown can tell whether an object still exists.
    std::vector<int> m_GameObjects;
};
} // namespace

TEST_F(CanvasGLTest, AMaskedChildShowsOnlyInsideItsMask)
{
    TestFramebuffer target(false);
    ASSERT_TRUE(target.IsComplete());
    UI::Canvas& canvas = OverlayCanvas("canvas");
    // The canvas spans the screen with its origin at the centre (128, 128).
    UI::CanvasRenderer& mask = Element("mask", T(canvas), -32, -32, 64, UIMaterial(), ColorRGBAf(0, 1, 0, 1));
    mask.SetIsMask(true);
    // Without a mask material nothing would write the stencil, and the later pixel counts would
    // fail for a less obvious reason.
    ASSERT_NE(0, mask.GetMaskMaterialID());
    // A material of its own, because the stencil test set here must apply to the child alone and
    // not to the mask or the element beside it.
    Tovix::Material* inside = UIMaterial();
    // Reference 1, read mask 1 and comparison "equal" let the child draw just where the mask has
    // set the lowest stencil bit.
    inside->SetFloat(Tessaline::MakeFastPropertyName("_Stencil"), 1);
    inside->SetFloat(Tessaline::MakeFastPropertyName("_StencilReadMask"), 1);
    inside->SetFloat(Tessaline::MakeFastPropertyName("_StencilComp"), 3); // equal
    // The position is relative to the mask, so the child starts at -64 from the centre and spans
    // pixels 64 to 192 in both directions. It sticks out of the mask's 96 to 160 on every side, so
    // the clipping can be seen at all four edges.
    Element("child", T(mask), -32, -32, 128, inside, ColorRGBAf(1, 0, 0, 1));
    // Covers pixels 208 to 228, well outside the mask, and is drawn after the mask has closed.
    Element("beside", T(canvas), 80, 80, 20, UIMaterial(), ColorRGBAf(0, 0, 1, 1));

    // The frame's geometry hooks leave less-or-equal depth testing behind;
    // overlays go over whatever the cameras drew, even the nearest depth.
    UI::GetCanvasManager()->EmitWorldGeometry();
    // 0 is the nearest depth, so a less-or-equal test would reject geometry behind it. The overlay
    // appears just because its own mode ignores depth.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    UI::GetCanvasManager()->RenderOverlays();
    const float* zTest = Tessaline::g_GlobalProperties->GetFloat(Tessaline::MakeFastPropertyName("tovix_GUIZTestMode"));
    ASSERT_NE(nullptr, zTest);
    EXPECT_EQ(8.0f, *zTest) << "overlays pass the depth test always";
    const std::vector<uint8_t> pixels = target.Read();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    const Coverage red = CoverageOf(pixels, 0);
    // The red box runs from 128 - 32 = 96 to 159, the last pixel before 160, which is 64 pixels a
    // side.
    EXPECT_EQ(64 * 64, red.count) << "the child covers exactly the mask's rectangle";
    EXPECT_EQ(96, red.minX);
    EXPECT_EQ(96, red.minY);
    EXPECT_EQ(159, red.maxX);
    EXPECT_EQ(159, red.maxY);
    // The mask itself draws green, but the red child covers the same 64 by 64 area afterwards, so
    // no green pixel is left.
    EXPECT_EQ(0, CoverageOf(pixels, 1).count) << "the child hides the whole mask";
    EXPECT_EQ(20 * 20, CoverageOf(pixels, 2).count) << "the mask's end restores the stencil for the rest";
}

TEST_F(CanvasGLTest, ANestedCanvasWithAHigherSortingOrderDrawsLastInLinearSpace)
{
    if (!gGraphicsCaps.hasSRGBReadWrite)
    {
        GTEST_SKIP() << "no sRGB frame buffers";
    }
    // Set before the canvases are built and drawn, so the whole test runs in linear space. The
    // next SetUp puts gamma back.
    gColorSpace = kLinearColorSpace;
    TestFramebuffer target(true);
    ASSERT_TRUE(target.IsComplete());
    UI::Canvas& root = OverlayCanvas("root");
    Tovix::Material* material = UIMaterial();
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 1);
    Element("before", T(root), -100, -100, 20, material, grey);
    // Both nested canvases sit at (0, 60) and hold a 30 by 30 quad at their origin, so red and
    // blue cover the same pixels: x 128 to 158, y 188 to 218.
    UI::Canvas& first = NestedCanvas("first", root, 0, 60);
    Element("red", T(first), 0, 0, 30, material, ColorRGBAf(1, 0, 0, 1));
    UI::Canvas& second = NestedCanvas("second", root, 0, 60);
    Element("blue", T(second), 0, 0, 30, material, ColorRGBAf(0, 0, 1, 1));
    // Overlaps the placeholders' rectangles, so it is drawn after them.
    Element("after", T(root), 20, 20, 10, material, grey);
    // Raises the first canvas above the second, which keeps the default order. In hierarchy order
    // blue would end up on top, so a red result proves the sorting.
    first.SetSortingOrder(1);

    UI::GetCanvasManager()->RenderOverlays();
    const std::vector<uint8_t> pixels = target.Read();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // The centre of the shared square: 128 + 15 across and 128 + 60 + 15 up.
    const uint8_t* middle = At(pixels, 143, 203);
    EXPECT_EQ(255, middle[0]) << "the first canvas in the hierarchy sorts last and covers the second";
    EXPECT_EQ(0, middle[2]);
    // The centres of the two grey elements, one drawn before the nested canvases and one after. If
    // sRGB writing were lost on the way, just the second would come out wrong.
    const int greyPixels[2][2] = {{38, 38}, {153, 153}};
    for (const auto& p : greyPixels)
    {
        const uint8_t* g = At(pixels, p[0], p[1]);
        // Grey 0.5 is about 0.214 in linear light. Written without conversion that would read back
        // as about 55, so a value near 128 shows that the sRGB write was on.
        EXPECT_NEAR(128, int(g[0]), 2) << "grey 0.5 linearised then written as sRGB, at " << p[0] << ", " << p[1];
    }
    // Drawing that follows the overlays must not inherit the sRGB conversion.
    EXPECT_FALSE(Device().GetSRGBWrite()) << "switched off after the overlays";
}

TEST_F(CanvasGLTest, AWorldCanvasDrawnByACameraLandsWhereItsVerticesProject)
{
    TestFramebuffer target(false);
    ASSERT_TRUE(target.IsComplete());
    Tovix::GameObject& cameraObject = CreateGameObject("camera", "Transform", nullptr);
    // The camera keeps its default position and rotation, which is why the expected values below
    // need no camera offset.
    Camera& camera = Add<Camera>(cameraObject);
    camera.SetFov(60);

    UI::Canvas& canvas = Add<UI::Canvas>(MakeRect("world", nullptr));
    Transform& canvasTransform = T(canvas);
    // An offset on one axis and a scale of 2 make the expected box asymmetric in x, so a dropped
    // or swapped transform would show.
    canvasTransform.SetLocalPosition(Vector3f(5, 0, 100));
    canvasTransform.SetLocalScale(Vector3f(2, 2, 2));
    Element("quad", canvasTransform, -10, -10, 20, UIMaterial(), ColorRGBAf(0, 1, 0, 1));

    // What the camera's render loop does with each of its one-frame
    // renderers: its material's pass under the camera's matrices and the
    // renderer's own.
    UI::GetCanvasManager()->EmitGeometryForCamera(&camera);
    IntermediateRenderers& emitted = camera.GetIntermediateRenderers();
    ASSERT_EQ(1u, emitted.GetRendererCount());
    // The renderer belongs to the camera's list and is valid until the Clear() below, so all
    // drawing happens before that.
    BaseRenderer& renderer = *emitted.GetSceneNodes()[0].renderer;
    Device().SetProjectionMatrix(camera.GetProjectionMatrix());
    Device().SetViewMatrix(camera.GetWorldToCameraMatrix().GetPtr());
    // The mesh is in canvas space. The canvas's position and scale reach the picture just through
    // this matrix.
    Device().SetWorldMatrix(renderer.GetTransformInfo().worldMatrix.GetPtr());
    Tovix::Material* material = renderer.GetMaterial(0);
    ASSERT_NE(nullptr, material);
    // Setting the pass binds the shader state and yields the vertex channels that Render needs, so
    // it has to come first, and a null result leaves nothing to draw with.
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(nullptr, channels);
    renderer.Render(renderer.GetSubsetIndex(0), *channels);
    const std::vector<uint8_t> pixels = target.Read();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // One-frame renderers are dropped once drawn. `renderer` must not be used after this.
    emitted.Clear();

    // Canvas space (-10..10) times the canvas matrix gives world x -15..25,
    // y -20..20 at z 100; a 60-degree camera maps x / z to the pixels.
    const float focal = float(kSize) * 0.5f / std::tan(30.0f * float(M_PI) / 180.0f);
    // World x -15 at depth 100 gives 128 - 33.3 = 94.7, and x 25 gives 183.4. Vertically, -20 and
    // 20 give 83.7 and 172.3.
    auto pixel = [&](float world) { return float(kSize) * 0.5f + world / 100.0f * focal; };
    const Coverage green = CoverageOf(pixels, 1);
    // Fatal, because with no green pixel the box would still hold its inverted starting values and
    // the edge checks would mislead.
    ASSERT_GT(green.count, 0) << "the canvas was drawn";
    EXPECT_NEAR(pixel(-15), float(green.minX), 1.5f);
    // maxX is the last covered pixel, so 1 is added to get the right edge. The tolerance of 1.5
    // allows for edges that fall between pixel centres.
    EXPECT_NEAR(pixel(25), float(green.maxX + 1), 1.5f);
    EXPECT_NEAR(pixel(-20), float(green.minY), 1.5f);
    EXPECT_NEAR(pixel(20), float(green.maxY + 1), 1.5f);
}
