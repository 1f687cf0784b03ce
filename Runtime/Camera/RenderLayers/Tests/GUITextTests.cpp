// GUI texts: the stored form, the colour setter, the font and material
// fallbacks with their messages (over the built-in resources on a recording
// device), the screen rectangle in window pixels (pixel-correct origins,
// anchors), and drawn glyphs read back from the GL device (pixel-correct
// placement, the alignment shift with and without pixel snapping).

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
TypeTree* FindChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}

std::vector<uint8_t> Write(Object& object)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    object.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// A baked font whose only glyph, "A", is 101 units wide and 16 high.
Font& WideGlyphFont(std::vector<Object*>& made, float pixelScale = 0.1f)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font), 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    made.push_back(font);
    font->SetFontSize(16);
    font->SetLineSpacing(16);
    font->SetAscent(16);
    font->SetPixelScale(pixelScale);
    Font::CharacterInfo glyph;
    glyph.index = 'A';
    glyph.vert = Rectf(0, 0, 101, -16);
    glyph.uv = Rectf(0, 0, 1, 1);
    glyph.width = 101;
    font->SetCharacterRects({glyph});
    return *font;
}
} // namespace

TEST(GUITextStoredForm, FieldsInOrderWithTheTwoFlagsLast)
{
    GUIScene scene;
    GUIText& text = scene.NewGUIText("abc", 0.5f, 0.5f);
    EXPECT_TRUE(text.GetPixelCorrect());
    EXPECT_TRUE(text.GetRichText());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), text.GetColor32());
    EXPECT_EQ(4.0f, text.GetTabSize());
    text.SetAnchor(kLowerRight);
    text.SetAlignment(kCenter);
    text.SetPixelOffset(Vector2f(1.5f, -2));
    text.SetFontSize(20);
    text.SetPixelCorrect(false);

    const std::vector<uint8_t> bytes = Write(text);
    // Behaviour 12, text 4 + 3 + 1 padding, anchor and alignment 2 + 2,
    // offset 8, spacing and tab 8, font and material 16, size and style 8,
    // colour 4, then the two flags with no padding between or after.
    ASSERT_EQ(70u, bytes.size());
    int16_t anchor = 0, alignment = 0;
    std::memcpy(&anchor, bytes.data() + 20, 2);
    std::memcpy(&alignment, bytes.data() + 22, 2);
    EXPECT_EQ(kLowerRight, anchor);
    EXPECT_EQ(kCenter, alignment);
    float offsetX = 0;
    std::memcpy(&offsetX, bytes.data() + 24, 4);
    EXPECT_EQ(1.5f, offsetX);
    EXPECT_EQ(0, bytes[68]) << "pixel correct";
    EXPECT_EQ(1, bytes[69]) << "rich text";

    GUIText& copy = scene.NewGUIText("", 0, 0);
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    copy.VirtualRedirectTransfer(reader);
    EXPECT_EQ("abc", copy.GetText());
    EXPECT_EQ(kLowerRight, copy.GetAnchor());
    EXPECT_EQ(Vector2f(1.5f, -2), copy.GetPixelOffset());
    EXPECT_EQ(20, copy.GetFontSize());
    EXPECT_FALSE(copy.GetPixelCorrect());
    EXPECT_TRUE(copy.GetRichText());

    // Reset restores the layout fields and leaves the text and colour.
    copy.SetColor(ColorRGBAf(0, 0, 0, 1));
    copy.Reset();
    EXPECT_TRUE(copy.GetPixelCorrect());
    EXPECT_EQ(0, copy.GetAnchor());
    EXPECT_EQ("abc", copy.GetText());
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), copy.GetColor32());

    TypeTree tree;
    BuildTypeTree(text, tree);
    EXPECT_EQ(3, tree.m_Version);
    const struct
    {
        const char* name;
        int metaFlags; // without the alignment marks
    } cases[] = {{"m_Text", 2048}, {"m_Anchor", 2048}, {"m_Alignment", 2048}, {"m_PixelOffset", 0}, {"m_Font", 0},
                 {"m_Material", 0}, {"m_Color", 0}, {"m_PixelCorrect", 0}, {"m_RichText", 0}};
    for (const auto& c : cases)
    {
        TypeTree* node = FindChild(tree, c.name);
        ASSERT_NE(nullptr, node) << c.name;
        EXPECT_EQ(c.metaFlags, node->m_MetaFlag & ~(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) << c.name;
    }
    EXPECT_EQ(0, FindChild(tree, "m_PixelCorrect")->m_MetaFlag & kAlignBytesFlag) << "no alignment after the first flag";
}

TEST(GUITextColor, SetterClampsAndRoundsGetterDividesBy255)
{
    GUIScene scene;
    GUIText& text = scene.NewGUIText("x", 0, 0);
    text.SetColor(ColorRGBAf(1.2f, 0.5f, -1.0f, 1.0f));
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), text.GetColor32());
    EXPECT_FLOAT_EQ(128.0f / 255.0f, text.GetColor().g);
    EXPECT_EQ(1.0f, text.GetColor().r);
}

namespace
{
class GUITextFallbacks : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        scene.reset();
        resources.reset();
        GUIText::ForgetDefaultFont();
        SetGfxDevice(nullptr);
    }
    Font& BuiltinFont() { return *static_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf")); }
    Tovix::Material& NewMaterial()
    {
        Tovix::Material* material = Tovix::Material::CreateMaterial("Shader \"Test/Plain\" { SubShader { Pass { } } }", 0);
        made.push_back(material);
        made.push_back(material->GetShader());
        return *material;
    }

    RecordingGfxDevice device;
    std::unique_ptr<BuiltinResourcesScope> resources;
    std::unique_ptr<GUIScene> scene;
    std::vector<Object*> made;
};
} // namespace

TEST_F(GUITextFallbacks, FontAndMaterialFallBackToTheFontsThenToTheDefaultFont)
{
    resources.reset(new BuiltinResourcesScope());
    scene.reset(new GUIScene());
    ASSERT_TRUE(resources->written);
    GUIText& text = scene->NewGUIText("Hello", 0.5f, 0.5f);
    Font& builtin = BuiltinFont();
    Tovix::Material* builtinMaterial = dynamic_cast<Tovix::Material*>(PPtrToObject(builtin.GetMaterialPtr().GetInstanceID()));
    ASSERT_NE(nullptr, builtinMaterial);

    // Neither: the built-in font with its material.
    EXPECT_EQ(std::make_pair(&builtin, builtinMaterial), text.GetFontAndMaterial());
    EXPECT_EQ(&builtin, text.GetFont());

    // A font with a material of its own.
    Font& own = WideGlyphFont(made);
    Tovix::Material& ownFontMaterial = NewMaterial();
    own.SetMaterialPtr(PPtr<Material>(ownFontMaterial.GetInstanceID()));
    text.SetFont(PPtr<Font>(&own));
    EXPECT_EQ(std::make_pair(&own, &ownFontMaterial), text.GetFontAndMaterial());
    // A font without one takes the default font's material.
    own.SetMaterialPtr(PPtr<Material>());
    EXPECT_EQ(std::make_pair(&own, builtinMaterial), text.GetFontAndMaterial());
    // The element's own material wins.
    Tovix::Material& mine = NewMaterial();
    text.SetMaterial(&mine);
    EXPECT_EQ(std::make_pair(&own, &mine), text.GetFontAndMaterial());
    text.SetMaterial(nullptr);
    EXPECT_EQ(std::make_pair(&own, builtinMaterial), text.GetFontAndMaterial());
}

TEST_F(GUITextFallbacks, MissingDefaultFontIsTriedAgainAndReportedOnce)
{
    scene.reset(new GUIScene());
    GUIText& text = scene->NewGUIText("Hello", 0.5f, 0.5f);
    LogMessageCapture log;
    EXPECT_EQ(std::make_pair(static_cast<Font*>(nullptr), static_cast<Tovix::Material*>(nullptr)), text.GetFontAndMaterial());
    EXPECT_EQ(Rectf(0, 0, 0, 0), text.GetScreenRect(Rectf(0, 0, 640, 480)));
    device.ClearCalls();
    text.RenderGUIElement(Rectf(0, 0, 640, 480));
    EXPECT_EQ(0, device.CountCalls("DynamicVBO"));
    EXPECT_EQ(1, log.CountContaining("Couldn't load default font!")) << "tried at each draw, reported once";
}

TEST_F(GUITextFallbacks, DefaultFontWithoutMaterialIsReportedOnceAndScriptsGetTheBuiltinFontMaterial)
{
    resources.reset(new BuiltinResourcesScope());
    scene.reset(new GUIScene());
    ASSERT_TRUE(resources->written);
    Font& builtin = BuiltinFont();
    builtin.SetMaterialPtr(PPtr<Material>());
    GUIText& text = scene->NewGUIText("Hello", 0.5f, 0.5f);
    LogMessageCapture log;
    EXPECT_EQ(nullptr, text.GetFontAndMaterial().first) << "the call that loads the font fails";
    EXPECT_EQ(std::make_pair(&builtin, static_cast<Tovix::Material*>(nullptr)), text.GetFontAndMaterial());
    EXPECT_EQ(1, log.CountContaining("Couldn't load default font material!"));

    // Scripts asking for the material get their own copy of the built-in
    // font material (no "Font.mat" in the table: the font's material row).
    Tovix::Material* row = dynamic_cast<Tovix::Material*>(GetBuiltinResourceManager().GetResource(ClassID(Material), "Arial.ttf"));
    ASSERT_NE(nullptr, row);
    Tovix::Material* instance = text.GetInstantiatedMaterial();
    ASSERT_NE(nullptr, instance);
    made.push_back(instance);
    EXPECT_NE(row, instance);
    EXPECT_EQ(row->GetShaderPPtr().GetInstanceID(), instance->GetShaderPPtr().GetInstanceID());
    EXPECT_EQ(instance->GetInstanceID(), text.GetMaterialPtr().GetInstanceID()) << "kept as the element's own";
    EXPECT_EQ(instance, text.GetInstantiatedMaterial()) << "an own copy is not copied again";
}

namespace
{
class GUITextPlacement : public GUIGLTest
{
protected:
    // The extent of the lit pixels.
    struct Box
    {
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN; // max exclusive
    };
    Box Ink(int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Box box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[(size_t(y) * size_t(width) + size_t(x)) * 4] != 0)
                {
                    box.minX = std::min(box.minX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxX = std::max(box.maxX, x + 1);
                    box.maxY = std::max(box.maxY, y + 1);
                }
        glClear(GL_COLOR_BUFFER_BIT);
        return box;
    }
    // Solid white wherever a glyph quad lies.
    Tovix::Material& SolidMaterial()
    {
        Tovix::Material* material = Tovix::Material::CreateMaterial(
            "Shader \"Test/Solid\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Lighting Off Color (1,1,1,1) } } }", 0);
        made.push_back(material);
        made.push_back(material->GetShader());
        return *material;
    }
    GUIText& WideText(float x, float y, float pixelScale = 0.1f)
    {
        GUIText& text = scene->NewGUIText("A", x, y);
        text.SetFont(PPtr<Font>(&WideGlyphFont(made, pixelScale)));
        text.SetMaterial(&SolidMaterial());
        return text;
    }
};
} // namespace

TEST_F(GUITextPlacement, PixelCorrectOriginRoundsThePositionPlusTheOffset)
{
    MakeFrameBuffer(640, 480);
    GUIText& text = WideText(0.5f, 0.5f);
    const Rectf camera(0, 0, 640, 480);
    const struct
    {
        float offset, x;
    } cases[] = {{0.4f, 320}, {0.6f, 321}, {-0.5f, 320}, {-0.6f, 319}};
    for (const auto& c : cases)
    {
        text.SetPixelOffset(Vector2f(c.offset, 0));
        const Rectf rect = text.GetScreenRect(camera);
        EXPECT_EQ(c.x, rect.x) << c.offset;
        // Upper anchors hang the text below the origin.
        EXPECT_EQ(240.0f, rect.y + rect.height) << c.offset;
        EXPECT_EQ(101.0f, rect.width);
        text.RenderGUIElement(camera);
        const Box ink = Ink(640, 480);
        EXPECT_EQ(int(c.x), ink.minX) << c.offset;
        EXPECT_EQ(int(c.x) + 101, ink.maxX) << c.offset;
        EXPECT_EQ(240, ink.maxY) << c.offset;
    }
}

TEST_F(GUITextPlacement, AnchorsPlaceTheTextAroundThePosition)
{
    MakeFrameBuffer(640, 480);
    GUIText& text = WideText(0.5f, 0.5f);
    const Rectf camera(0, 0, 640, 480);
    const float h = text.GetScreenRect(camera).height;
    ASSERT_GT(h, 0);
    const struct
    {
        int anchor;
        float x, bottom;
    } cases[] = {
        {kUpperLeft, 320, 240 - h},          {kUpperRight, 320 - 101, 240 - h},
        {kMiddleCenter, 320 - 50, 240 - h / 2}, // -w/2 snapped: floor(-50.5 + 0.5)
        {kLowerLeft, 320, 240},              {kLowerCenter, 320 - 50, 240}, {kLowerRight, 320 - 101, 240},
    };
    for (const auto& c : cases)
    {
        text.SetAnchor(c.anchor);
        const Rectf rect = text.GetScreenRect(camera);
        EXPECT_EQ(c.x, rect.x) << c.anchor;
        EXPECT_FLOAT_EQ(c.bottom, rect.y) << c.anchor;
    }
    // Scaled text: the bottom of a lower-anchored text sits on the position too.
    text.SetPixelCorrect(false);
    text.SetAnchor(kLowerLeft);
    const Rectf scaled = text.GetScreenRect(camera);
    EXPECT_FLOAT_EQ(240.0f, scaled.y);
    EXPECT_FLOAT_EQ(320.0f, scaled.x);
    EXPECT_FLOAT_EQ(640.0f * 101 * 0.1f * 0.05f, scaled.width) << "pixel scale times 0.05 per unit of viewport";
}

TEST_F(GUITextPlacement, CentreAlignmentShiftsByHalfTheWidthSnappedOnlyWhenPixelCorrect)
{
    MakeFrameBuffer(512, 32);
    // Scaled text: 2 pixels per layout unit across 512 pixels.
    GUIText& text = WideText(10.25f / 512.0f, 0.75f, 2.0f / 512.0f / 0.05f);
    const Rectf camera(0, 0, 512, 32);
    // The layout centres the line on its start (by -50.5, snapped to -50 when
    // pixel correct); the element adds half the width back: 51 when pixel
    // correct, 50.5 otherwise. The left edge so moves by 1 pixel, or not at all.
    const struct
    {
        bool pixelCorrect;
        int shift; // pixels between alignment 0 and 1
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases)
    {
        text.SetPixelCorrect(c.pixelCorrect);
        text.SetAlignment(kLeft);
        text.RenderGUIElement(camera);
        const Box left = Ink(512, 32);
        text.SetAlignment(kCenter);
        text.RenderGUIElement(camera);
        const Box centred = Ink(512, 32);
        ASSERT_NE(INT_MAX, left.minX) << "nothing drawn";
        EXPECT_EQ(c.shift, centred.minX - left.minX) << (c.pixelCorrect ? "pixel correct" : "scaled");
        EXPECT_EQ(left.maxX - left.minX, centred.maxX - centred.minX);
    }
}

TEST_F(GUITextPlacement, EmptyTextDrawsNothingAndHasAnEmptyRectangle)
{
    MakeFrameBuffer(64, 32);
    Camera& camera = scene->NewGUICamera();
    GUIText& text = WideText(0.5f, 0.5f);
    text.SetText("");
    EXPECT_EQ(Rectf(0, 0, 0, 0), text.GetScreenRect(Rectf(0, 0, 64, 32)));
    scene->LayerOf(camera).RenderGUILayer();
    EXPECT_EQ(INT_MAX, Ink(64, 32).minX);
}

TEST_F(GUITextPlacement, TextWithNeitherFontNorMaterialDrawsInTheBuiltinFont)
{
    MakeFrameBuffer(128, 64);
    Camera& camera = scene->NewGUICamera();
    GUIText& text = scene->NewGUIText("Hello", 0.1f, 0.9f);
    scene->LayerOf(camera).RenderGUILayer();
    const Box ink = Ink(128, 64);
    ASSERT_NE(INT_MAX, ink.minX) << "nothing drawn";
    // The ink lies in the screen rectangle (window and camera are one here).
    const Rectf rect = text.GetScreenRect(Rectf(0, 0, 128, 64));
    EXPECT_EQ(13.0f, rect.x);
    EXPECT_EQ(58.0f, rect.y + rect.height) << "hangs below the position";
    EXPECT_GT(rect.height, 10.0f);
    EXPECT_LE(rect.x, ink.minX);
    EXPECT_GE(rect.x + rect.width + 1, ink.maxX);
    EXPECT_GE(rect.y + rect.height, ink.maxY);
    EXPECT_LE(rect.y, ink.minY);
}

TEST_F(GUITextPlacement, ScaledTextDrawsInsideItsScreenRectangleForEveryRow)
{
    MakeFrameBuffer(512, 128);
    // Each layout unit is 1.5 / 512 of the viewport both ways (1.5 pixels across).
    GUIText& text = WideText(0.5f, 0.5f, 1.5f / 512.0f / 0.05f);
    text.SetPixelCorrect(false);
    const Rectf camera(0, 0, 512, 128);
    for (int anchor : {kUpperLeft, kMiddleCenter, kLowerRight})
    {
        text.SetAnchor(anchor);
        const Rectf rect = text.GetScreenRect(camera);
        EXPECT_FLOAT_EQ(101 * 1.5f, rect.width) << anchor;
        text.RenderGUIElement(camera);
        const Box ink = Ink(512, 128);
        ASSERT_NE(INT_MAX, ink.minX) << anchor;
        EXPECT_NEAR(rect.x, ink.minX, 1) << anchor;
        EXPECT_NEAR(rect.x + rect.width, ink.maxX, 1) << anchor;
        EXPECT_NEAR(rect.y, ink.minY, 1) << anchor;
        EXPECT_NEAR(rect.y + rect.height, ink.maxY, 1) << anchor;
    }
}
