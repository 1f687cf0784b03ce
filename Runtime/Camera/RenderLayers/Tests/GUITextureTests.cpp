// GUI textures and the screen-rectangle drawing routine: the pixel helpers,
// the stored form, the "_MainTex" scale of padded textures, and quads read
// back from the GL device on EGL (coverage of the camera rectangle, depth
// order, cameras with their own masks and rectangles, nine-part borders);
// the vertex counts of the free routine on a recording device.

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Misc/SoftwareCursor.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <cmath>
#include <cstring>

namespace
{
Vector4f MainTexScale(const GUITexture& element)
{
    Tessaline::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    const Tessaline::PropertySheet* sheet = element.GetPropertySheet();
    if (sheet == nullptr || sheet->GetTextureProperty(mainTex) == nullptr || sheet->GetTextureProperty(mainTex)->scaleOffset == nullptr)
        return Vector4f(-1, -1, -1, -1);
    return *sheet->GetTextureProperty(mainTex)->scaleOffset;
}
} // namespace

TEST(GUITexturePixels, EdgesSnapToTheNearestPixelWithHalvesUpwards)
{
    const struct
    {
        float in, out;
    } cases[] = {{-0.5f, 0}, {-0.6f, -1}, {-0.4f, 0}, {0.5f, 1}, {0.49f, 0}, {-1.5f, -1}, {-1.51f, -2}, {199.5f, 200}, {3e9f, 3e9f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.out, SnapGUIPixel(c.in)) << c.in;
}

TEST(GUITexturePixels, ColoursBecomeClampedRoundedBytes)
{
    const struct
    {
        ColorRGBAf in;
        ColorRGBA32 out;
    } cases[] = {
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(128, 128, 128, 128)},
        {ColorRGBAf(1.2f, -1.0f, 0.0f, 1.0f), ColorRGBA32(255, 0, 0, 255)},
        {ColorRGBAf(0.25f, 0.75f, 1.0f / 255.0f, 0.001f), ColorRGBA32(64, 191, 1, 0)},
        // A product of huge tints: infinity, or NaN where one was 0.
        {ColorRGBAf(INFINITY, std::nanf(""), -INFINITY, 1.0f), ColorRGBA32(255, 0, 0, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, GUIColorToBytes(c.in));
}

// A stored colour or inset the script setters would refuse: repaired on reading.
TEST(GUITextureStoredForm, ColoursAndInsetsThatAreNotFiniteOrOutOfRangeAreRepaired)
{
    GUIScene scene;
    GUITexture& element = scene.NewGUITexture(0.5f, 0.5f, 1, 1);
    element.SetColor(ColorRGBAf(0.1f, std::nanf(""), 0.3f, 0.4f));
    element.SetPixelInset(Rectf(-3e38f, INFINITY, 64, 32));
    const Bytes bytes = WriteStored(element);
    element.Reset();
    ReadStored<false>(element, bytes);
    element.CheckConsistency();
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), element.GetColor());
    EXPECT_EQ(Rectf(-kMaxGUICoordinate, 0, 64, 32), element.GetPixelInset());
}

TEST(GUITextureStoredForm, FieldsInOrderAfterTheBehaviour)
{
    GUIScene scene;
    GUITexture& element = scene.NewGUITexture(0.5f, 0.5f, 1, 1);
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), element.GetColor()) << "the default colour";
    element.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    element.SetPixelInset(Rectf(-32, -16, 64, 32));
    element.SetBorders(1, 2, 3, 4);

    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    element.VirtualRedirectTransfer(writer);
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    // Game object reference 8, enabled byte aligned 4, texture 8, colour 16, inset 16, borders 16.
    ASSERT_EQ(68u, bytes.size());
    float floats[8];
    std::memcpy(floats, bytes.data() + 20, sizeof(floats));
    EXPECT_EQ(0.1f, floats[0]);
    EXPECT_EQ(0.4f, floats[3]);
    EXPECT_EQ(-32.0f, floats[4]);
    EXPECT_EQ(32.0f, floats[7]);
    int borders[4];
    std::memcpy(borders, bytes.data() + 52, sizeof(borders));
    EXPECT_EQ(1, borders[0]);
    EXPECT_EQ(4, borders[3]);

    GUITexture& copy = scene.NewGUITexture(0, 0, 1, 1);
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    copy.VirtualRedirectTransfer(reader);
    EXPECT_EQ(element.GetColor(), copy.GetColor());
    EXPECT_EQ(Rectf(-32, -16, 64, 32), copy.GetPixelInset());
    EXPECT_EQ(3, copy.GetTopBorder());

    TypeTree tree;
    BuildTypeTree(element, tree);
    const struct
    {
        const char* name;
        int metaFlags;
    } cases[] = {{"m_Texture", 0x800}, {"m_Color", 0x200800}, {"m_PixelInset", 0}, {"m_LeftBorder", 0}, {"m_BottomBorder", 0}};
    for (const auto& c : cases)
    {
        const TypeTree* node = nullptr;
        for (const TypeTree& child : tree.m_Children)
            if (child.m_Name == c.name)
                node = &child;
        ASSERT_NE(nullptr, node) << c.name;
        EXPECT_EQ(c.metaFlags, node->m_MetaFlag) << c.name;
    }
}

TEST(GUITextureBox, ScaleIsViewportUnitsAndTheInsetAddsPixels)
{
    GUIScene scene;
    const Rectf camera(0, 0, 640, 480);
    EXPECT_EQ(Rectf(0, 0, 640, 480), scene.NewGUITexture(0.5f, 0.5f, 1, 1).CalculateDrawBox(camera));
    GUITexture& fixed = scene.NewGUITexture(0.25f, 0.5f, 0, 0);
    fixed.SetPixelInset(Rectf(-32, -32, 64, 64));
    EXPECT_EQ(Rectf(128, 208, 64, 64), fixed.CalculateDrawBox(camera)) << "a fixed 64-pixel square on the position";
    EXPECT_EQ(fixed.CalculateDrawBox(camera), fixed.GetScreenRect(camera));
    // No texture: still placed.
    EXPECT_EQ(nullptr, fixed.GetTexture());
}

TEST_F(GUIGLTest, GUITextureAtTheCentreWithUnitScaleCoversTheCameraRectangle)
{
    MakeFrameBuffer(64, 32);
    Camera& camera = scene->NewGUICamera();
    scene->NewGUITexture(0.5f, 0.5f, 1, 1, 0, 0, &SolidTexture(kWhite));
    scene->LayerOf(camera).RenderGUILayer();
    // The default colour (0.5, 0.5, 0.5, 0.5) shows the texture as it is.
    for (int y = 0; y < 32; y += 31)
        for (int x = 0; x < 64; x += 9)
            EXPECT_EQ(RGBA(kWhite), Pixel(x, y)) << x << ", " << y;
    EXPECT_EQ(RGBA(kWhite), Pixel(63, 31));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GUIGLTest, ElementsDrawBackToFrontAndOnlyWhatTheSetHeldAtTheDraw)
{
    MakeFrameBuffer(64, 32);
    Camera& camera = scene->NewGUICamera();
    // Made front first, so neither creation nor instance order gives the depth order.
    scene->NewGUITexture(0.5f, 0.5f, 0.5f, 1, 2, 0, &SolidTexture(kRed));
    scene->NewGUITexture(0.5f, 0.5f, 1, 1, 1, 0, &SolidTexture(kGreen));
    GUITexture& flicker = scene->NewGUITexture(0.5f, 0.5f, 1, 1, 3, 0, &SolidTexture(kBlue));
    flicker.SetEnabled(false);
    scene->LayerOf(camera).RenderGUILayer();
    EXPECT_EQ(RGBA(kRed), Pixel(32, 16)) << "z 2 over z 1; the element enabled and disabled is never drawn";
    EXPECT_EQ(RGBA(kGreen), Pixel(4, 16));
}

TEST_F(GUIGLTest, EachCameraDrawsWithItsOwnMaskAndRectangle)
{
    MakeFrameBuffer(64, 32);
    Camera& wide = scene->NewGUICamera("wide");
    wide.SetCullingMask(1u << 1);
    Camera& left = scene->NewGUICamera("left half");
    left.SetCullingMask(1u << 3);
    left.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    scene->NewGUITexture(0.5f, 0.5f, 0.5f, 0.5f, 0, 1, &SolidTexture(kRed));
    scene->NewGUITexture(0.5f, 0.5f, 0.5f, 0.5f, 0, 3, &SolidTexture(kGreen));
    ASSERT_EQ(Rectf(0, 0, 32, 32), left.GetCameraRect(true));

    // As each camera's render would: its viewport first.
    Device().SetViewport(0, 0, 64, 32);
    scene->LayerOf(wide).RenderGUILayer();
    Device().SetViewport(0, 0, 32, 32);
    scene->LayerOf(left).RenderGUILayer();
    // Red: x 16..48, y 8..24 of the window; green: x 8..24, y 8..24 of the left half.
    EXPECT_EQ(RGBA(kRed), Pixel(40, 16));
    EXPECT_EQ(RGBA(kGreen), Pixel(12, 16));
    EXPECT_EQ(RGBA(kGreen), Pixel(20, 16)) << "the second camera draws over the first";
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}), Pixel(52, 16));
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}), Pixel(12, 28));
}

TEST_F(GUIGLTest, BordersKeepTheirPixelSizeWhileTheMiddleStretches)
{
    MakeFrameBuffer(256, 128);
    Camera& camera = scene->NewGUICamera();
    // 64 x 64 texels: a 10-texel red frame around green.
    Texture2D& framed = PaintedTexture(64, 64, [](int x, int y) {
        return (x < 10 || x >= 54 || y < 10 || y >= 54) ? kRed : kGreen;
    });
    GUITexture& element = scene->NewGUITexture(0, 0, 0, 0, 0, 0, &framed);
    element.SetPixelInset(Rectf(0, 0, 200, 100));
    const struct
    {
        int x, y;
        ColorRGBA32 bordered, plain;
    } cases[] = {
        {5, 50, kRed, kRed},      {15, 50, kGreen, kRed},   {194, 50, kRed, kRed}, {185, 50, kGreen, kRed},
        {100, 5, kRed, kRed},     {100, 14, kGreen, kRed},  {100, 95, kRed, kRed}, {100, 86, kGreen, kRed},
        {5, 95, kRed, kRed},      {100, 50, kGreen, kGreen},
    };
    scene->LayerOf(camera).RenderGUILayer();
    for (const auto& c : cases)
        EXPECT_EQ(RGBA(c.plain), Pixel(c.x, c.y)) << "no borders: " << c.x << ", " << c.y;

    element.SetBorders(10, 10, 10, 10);
    scene->LayerOf(camera).RenderGUILayer();
    for (const auto& c : cases)
        EXPECT_EQ(RGBA(c.bordered), Pixel(c.x, c.y)) << "borders of 10: " << c.x << ", " << c.y;
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}), Pixel(205, 50)) << "nothing outside the box";
}

TEST_F(GUIGLTest, PaddedTexturesShowOnlyTheirDataPart)
{
    MakeFrameBuffer(64, 32);
    gGraphicsCaps.npot = 0; // the device pads 100 x 50 to 128 x 64
    Texture2D& padded = MakeTexture(100, 50);
    ASSERT_EQ(128, padded.GetGLWidth());
    ASSERT_EQ(64, padded.GetGLHeight());
    GUITexture& element = scene->NewGUITexture(0.5f, 0.5f, 1, 1, 0, 0, &padded);
    const Vector4f plain = MainTexScale(element);
    EXPECT_FLOAT_EQ(100.0f / 128.0f * padded.GetUVScaleX(), plain.x);
    EXPECT_FLOAT_EQ(50.0f / 64.0f * padded.GetUVScaleY(), plain.y);
    EXPECT_EQ(0.0f, plain.z);

    // With mipmaps the master limit's shift applies to both sizes.
    Texture2D& mipmapped = MakeTexture(100, 50, true);
    Tovix::Texture::SetMasterTextureLimit(1, false);
    element.SetTexture(&mipmapped);
    const Vector4f shifted = MainTexScale(element);
    Tovix::Texture::SetMasterTextureLimit(0, false);
    EXPECT_FLOAT_EQ(50.0f / 64.0f * mipmapped.GetUVScaleX(), shifted.x);
    EXPECT_FLOAT_EQ(25.0f / 32.0f * mipmapped.GetUVScaleY(), shifted.y);

    // Powers of two, and textures the device takes as they are, use the whole texture.
    element.SetTexture(&MakeTexture(64, 32));
    EXPECT_EQ(1.0f, MainTexScale(element).x);
    gGraphicsCaps.npot = 2;
    element.SetTexture(&MakeTexture(100, 50));
    EXPECT_EQ(1.0f, MainTexScale(element).y);
}

TEST_F(GUIGLTest, ScreenRoutineBindsThePaddedScaleOnTheMaterial)
{
    MakeFrameBuffer(64, 32);
    gGraphicsCaps.npot = 0;
    Texture2D& padded = MakeTexture(100, 50);
    Tovix::Material* material = GetGUITextureMaterial();
    ASSERT_NE(nullptr, material);
    DrawGUITexture(Rectf(0, 32, 64, -32), &padded, ColorRGBA32(128, 128, 128, 128), nullptr);
    Tessaline::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    const Tessaline::PropertySheet::TextureProperty* property = material->GetProperties().GetTextureProperty(mainTex);
    ASSERT_NE(nullptr, property);
    EXPECT_FLOAT_EQ(100.0f / 128.0f * padded.GetUVScaleX(), property->scaleOffset->x);
    ASSERT_NE(nullptr, property->texEnv);
    EXPECT_EQ(padded.GetUnscaledTextureID(), property->texEnv->GetTextureID()) << "shown unscaled";
    // A power of two keeps its UV scale.
    Texture2D& square = MakeTexture(64, 64);
    DrawGUITexture(Rectf(0, 32, 64, -32), &square, ColorRGBA32(128, 128, 128, 128), nullptr);
    EXPECT_FLOAT_EQ(square.GetUVScaleX(), property->scaleOffset->x);
    EXPECT_EQ(static_cast<::Texture*>(&square), property->texEnv->GetTexture());
}

TEST_F(GUIGLTest, ScreenRoutineShowsTheSourceBottomAtTheRectangleBottom)
{
    MakeFrameBuffer(64, 32);
    // Red bottom half, green top half, drawn in immediate-mode GUI pixels (y down).
    Texture2D& halves = PaintedTexture(4, 4, [](int, int y) { return y < 2 ? kRed : kGreen; });
    Matrix4x4f flip;
    flip.SetOrtho(0, 64, 32, 0, -1, 100);
    Device().SetProjectionMatrix(flip);
    Device().SetViewMatrix(Matrix4x4f::identity.GetPtr());
    DrawGUITexture(Rectf(0, 0, 64, 32), &halves, ColorRGBA32(128, 128, 128, 128), nullptr);
    EXPECT_EQ(RGBA(kGreen), Pixel(32, 28)) << "the top of the screen";
    EXPECT_EQ(RGBA(kRed), Pixel(32, 4));
}

namespace
{
class GUITextureRecording : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        SetGfxDevice(&device);
        resources.reset(new BuiltinResourcesScope());
        texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0);
    }
    void TearDown() override
    {
        DestroySingleObject(texture);
        resources.reset();
        SetGfxDevice(nullptr);
    }
    RecordingGfxDevice device;
    std::unique_ptr<BuiltinResourcesScope> resources;
    Texture2D* texture = nullptr;
};
} // namespace

TEST_F(GUITextureRecording, ScreenRoutineWritesFourVerticesWithoutBordersAndSixteenWithAny)
{
    ASSERT_TRUE(resources->written);
    ASSERT_NE(nullptr, GetGUITextureMaterial());
    const struct
    {
        int left, right, top, bottom;
        const char* chunk;
    } cases[] = {
        {0, 0, 0, 0, "DynamicVBO.DrawChunk 0 4 6"},   {1, 0, 0, 0, "DynamicVBO.DrawChunk 0 16 54"},
        {0, 0, 0, 3, "DynamicVBO.DrawChunk 0 16 54"}, {4, 4, 4, 4, "DynamicVBO.DrawChunk 0 16 54"},
    };
    for (const auto& c : cases)
    {
        device.ClearCalls();
        DrawGUITexture(Rectf(0, 0, 32, 32), texture, c.left, c.right, c.top, c.bottom, ColorRGBA32(128, 128, 128, 128), nullptr);
        EXPECT_EQ(1, device.CountCalls(c.chunk)) << c.left << c.right << c.top << c.bottom;
        EXPECT_EQ(1, device.CountCalls("DynamicVBO.DrawChunk")) << "one pass";
    }

    // The software cursor draws through the same routine.
    device.ClearCalls();
    GetSoftwareCursorServices().DrawGUITexture(Rectf(0, 0, 32, -32), texture, ColorRGBA32(128, 128, 128, 128), nullptr);
    EXPECT_EQ(1, device.CountCalls("DynamicVBO.DrawChunk 0 4 6"));
}

TEST_F(GUITextureRecording, ScreenRoutineRefusesANullTexture)
{
    LogMessageCapture log;
    device.ClearCalls();
    DrawGUITexture(Rectf(0, 0, 32, 32), nullptr, ColorRGBA32(128, 128, 128, 128), nullptr);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
    EXPECT_EQ(0, device.CountCalls("DynamicVBO"));
}

TEST_F(GUITextureRecording, ElementWithoutATextureDrawsNothing)
{
    GUIScene scene;
    Camera& camera = scene.NewGUICamera();
    GUITexture& element = scene.NewGUITexture(0.5f, 0.5f, 1, 1);
    device.ClearCalls();
    scene.LayerOf(camera).RenderGUILayer();
    EXPECT_EQ(0, device.CountCalls("DynamicVBO"));
    element.SetTexture(texture);
    scene.LayerOf(camera).RenderGUILayer();
    EXPECT_EQ(1, device.CountCalls("DynamicVBO.DrawChunk 0 16 54")) << "an element always draws nine cells";
}

TEST_F(GUIGLTest, ACameraRenderDrawsItsEnabledGUILayerOverTheScene)
{
    MakeFrameBuffer(64, 32);
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    target->Reset();
    made.push_back(target);
    target->SetWidth(64);
    target->SetHeight(32);
    ASSERT_TRUE(target->Create());
    Camera& camera = scene->NewGUICamera();
    camera.SetTargetTexture(target);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    // The left half of the camera.
    scene->NewGUITexture(0.25f, 0.5f, 0.5f, 1, 0, 0, &SolidTexture(kRed));

    const struct
    {
        bool layerEnabled;
        ColorRGBA32 left;
    } cases[] = {{true, kRed}, {false, kBlue}};
    for (const auto& c : cases)
    {
        scene->LayerOf(camera).SetEnabled(c.layerEnabled);
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        RenderTexture::SetActive(target);
        EXPECT_EQ(RGBA(c.left), Pixel(8, 16)) << (c.layerEnabled ? "layer on" : "layer off");
        EXPECT_EQ(RGBA(kBlue), Pixel(56, 16)) << "the clear beside the element";
        RenderTexture::SetActive(nullptr);
    }
}
