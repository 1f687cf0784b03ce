// Fonts, text generators, GUI texts, 3D text meshes and sprites as scripts
// drive them, on the GL device (EGL) with the player's built-in resources:
// colours packed to bytes, 16-bit fields, fallbacks to the built-in font and
// its material, the character table through script records, glyph requests,
// text layout results in new arrays and in the script's own lists, the text
// generator's lifetime, and sprite creation checks.
#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/Bindings/ScriptingCharacterInfo.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ScriptingTextGenerator.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

// From the binding tests' runtime (BindingTestSupport.h, whose scene helpers
// clash with the drawing fixture's).
MonoObject* CallProbe(const char* name, std::vector<void*> arguments);
// Arguments follow Mono's invoke convention: a value type is passed as a pointer to its value, a
// string or wrapper as the object itself. The pointers are plain void*, which a const object's
// address does not convert to, so the tests below copy table constants into mutable locals before
// each call.
std::string CallProbeText(const char* name, std::vector<void*> arguments);
bool CallProbeBool(const char* name, std::vector<void*> arguments);
void* UnboxProbeResult(MonoObject* boxed);
MonoObject* WrapperOf(Object* object);
MonoString* ManagedString(const char* text);

static_assert(sizeof(RectOffset) == 16, "a RectOffset's record is four int32 in script order");

namespace
{
// Copies the struct out of the boxed result. T has to have the exact layout of the value type the
// probe returns, since the cast reinterprets the boxed bytes.
template<class T> T ProbeValue(const char* name, std::vector<void*> arguments)
{
    return *static_cast<T*>(UnboxProbeResult(CallProbe(name, std::move(arguments))));
}

// Goes from wrapper to engine object through the instance ID. The result is null for a null
// wrapper and for an object of another type, which the dynamic_cast rejects, so callers assert on
// it before use.
template<class T> T* NativeOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? dynamic_cast<T*>(Object::IDToPointer(scripting_detail::WrapperInstanceID(wrapper))) : nullptr;
}

// compare limits its length to what the text holds, so a text shorter than the prefix is simply
// unequal and an empty text does not throw.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The value a script should read back after a colour went through bytes. An input of 0.5 is stored
// as 128 and returns as 128 / 255, about 0.502, so the tests compare with this and not with the
// input.
ColorRGBAf FromBytes(ColorRGBA32 c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Keeps two lists of things to clean up: scene objects go into objects and are destroyed in
// TearDown here, while fonts, textures, materials and sprites go into made. A test that destroys
// one of its assets itself has to take it out of made first.
class FontBindings : public GUIGLTest
{
protected:
    void SetUp() override
    {
        GUIGLTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // checked here before a scene is built on a device that may be absent.
        if (IsSkipped() || HasFatalFailure())
            return;
        scene.reset(new GUIScene());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp skipped the test, and then there is no scene
        // content to take down. The scene objects go before the base class tears down what they
        // were built on.
        if (!IsSkipped())
        {
            for (Tovix::GameObject* go : objects)
                DestroyHierarchy(*go);
            objects.clear();
            TextMeshGenerator2::Flush();
        }
        GUIGLTest::TearDown();
    }

    Font& BuiltinFont() { return *static_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf")); }
    // The font and its material are both registered as "Arial.ttf"; the class ID tells the two
    // apart.
    Tovix::Material* BuiltinFontMaterialRow()
    {
        return dynamic_cast<Tovix::Material*>(GetBuiltinResourceManager().GetResource(ClassID(Material), "Arial.ttf"));
    }

    // A DejaVu Sans dynamic font of size 16 with a texture of its own.
    Font& DynamicFont()
    {
        // Objects made with Produce are given their defaults by Reset before any setter runs; a
        // Reset after the setters would undo them.
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // Listed straight after creation, so the texture is already recorded if a later step
        // fails.
        made.push_back(texture);
        Font* font = static_cast<Font*>(Object::Produce(ClassID(Font), 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        made.push_back(font);
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetAscent(15);
        font->SetLineSpacing(19);
        font->SetFontData(ReadFontFile(kDejaVuSans));
        font->SetFontNames({"DejaVu Sans"});
        font->SetTexturePtr(PPtr<Tovix::Texture>(texture));
        // Comes last because loading works from the data, names and texture set above. A setting
        // added to this helper belongs before this call.
        font->AwakeFromLoad(kDidLoadFromDisk);
        return *font;
    }

    // A font made by a script, destroyed after the test.
    MonoObject* ScriptFont(const char* name)
    {
        MonoObject* wrapper = CallProbe("NewFont", {ManagedString(name)});
        // The font is listed only if the script really produced one, so made gets no null entry
        // from here.
        if (Font* font = NativeOf<Font>(wrapper))
            made.push_back(font);
        return wrapper;
    }

    Tovix::GameObject& NewSceneObject(const char* name)
    {
        Tovix::GameObject& go = NewGameObject(name);
        objects.push_back(&go);
        return go;
    }

    // CreateMaterial builds a shader from the source text along with the material. The shader is
    // an object of its own, so both are listed.
    Tovix::Material& NewMaterial()
    {
        Tovix::Material* material = Tovix::Material::CreateMaterial("Shader \"Test/Plain\" { SubShader { Pass { } } }", 0);
        made.push_back(material);
        made.push_back(material->GetShader());
        return *material;
    }

    std::vector<Tovix::GameObject*> objects;
};
} // namespace

// ---- GUIText

TEST_F(FontBindings, GUITextColourPacksToBytesAndSixteenBitFieldsKeepTheirLowBits)
{
    GUIText& text = scene->NewGUIText("x", 0.5f, 0.5f);
    MonoObject* wrapper = WrapperOf(&text);
    struct ColourCase
    {
        ColorRGBAf in;
        ColorRGBA32 stored;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded: 1.2 gives 255, -0.3 gives 0, 0.5
    // gives 127.5 and so 128, 0.998 gives 254.49 and so 254, and 0.2 gives 51.
    const ColourCase colours[] = {
        {ColorRGBAf(1.2f, -0.3f, 0.5f, 1), ColorRGBA32(255, 0, 128, 255)},
        {ColorRGBAf(0.001f, 0.998f, 0.2f, 0), ColorRGBA32(0, 254, 51, 0)},
    };
    for (ColourCase c : colours)
    {
        const ColorRGBAf back = ProbeValue<ColorRGBAf>("SetTextColor", {wrapper, &c.in.r, &c.in.g, &c.in.b, &c.in.a});
        EXPECT_EQ(c.stored, text.GetColor32()) << c.in.r;
        EXPECT_EQ(FromBytes(c.stored), back) << c.in.r;
    }

    // Scripts pass 32-bit integers, the fields keep 16 signed bits. 65537 is 0x10001 and leaves 1;
    // 32768 is 0x8000 and reads back as -32768; -2 and 8 fit and are unchanged.
    const struct
    {
        int in;
        const char* read;
    } fields[] = {{65537, "1,1"}, {-2, "-2,-2"}, {32768, "-32768,-32768"}, {8, "8,8"}};
    for (auto c : fields)
    {
        int value = c.in;
        EXPECT_EQ(c.read, CallProbeText("TextAlignmentAndAnchor", {wrapper, &value})) << c.in;
    }
}

// Font and material getters differ: reading the font only reports a fallback and leaves the
// reference empty, while the first read of the material creates an instance and stores it in the
// text.
TEST_F(FontBindings, GUITextFallsBackToTheBuiltinFontAndGivesEachTextOneMaterialInstance)
{
    GUIText& text = scene->NewGUIText("x", 0.5f, 0.5f);
    MonoObject* wrapper = WrapperOf(&text);
    EXPECT_EQ(WrapperOf(&BuiltinFont()), CallProbe("TextFont", {wrapper}));
    EXPECT_EQ(0, text.GetFontPtr().GetInstanceID()) << "reading does not assign";

    MonoObject* first = CallProbe("TextMaterial", {wrapper});
    Tovix::Material* instance = NativeOf<Tovix::Material>(first);
    ASSERT_NE(nullptr, instance);
    // The instance came into being through a getter, so no helper has listed it; the test has to
    // do so itself.
    made.push_back(instance);
    EXPECT_EQ(first, CallProbe("TextMaterial", {wrapper})) << "the same instance on every later read";
    EXPECT_NE(BuiltinFontMaterialRow(), instance);
    // The instance is now the text's own material reference, which is why the second read returned
    // the same wrapper.
    EXPECT_EQ(instance->GetInstanceID(), text.GetMaterialPtr().GetInstanceID());
    EXPECT_NE(std::string::npos, std::string(instance->GetName()).find(" (Instance)")) << instance->GetName();

    // A font's wrapper is stored by its ID, without resolving it: one whose
    // font is gone is kept, and reading falls back to the built-in font.
    MonoObject* gone = ScriptFont("gone");
    Font* goneFont = NativeOf<Font>(gone);
    ASSERT_NE(nullptr, goneFont);
    // The ID is read while the font still exists; after DestroySingleObject the pointer must not
    // be followed, and the ID is all that is left to compare with.
    const int goneID = goneFont->GetInstanceID();
    // Taken off the list first, or the cleanup would destroy the same font a second time.
    made.erase(std::find(made.begin(), made.end(), goneFont));
    DestroySingleObject(goneFont);
    CallProbe("SetTextFont", {wrapper, gone});
    EXPECT_EQ(goneID, text.GetFontPtr().GetInstanceID());
    EXPECT_EQ(WrapperOf(&BuiltinFont()), CallProbe("TextFont", {wrapper}));
    CallProbe("SetTextFont", {wrapper, nullptr});
    EXPECT_EQ(0, text.GetFontPtr().GetInstanceID());
}

TEST_F(FontBindings, GUITextWithoutAnyMaterialGetsAnInstanceOfTheBuiltinFontMaterialRow)
{
    // No "Font.mat" among the built-in resources: the font material row stands in.
    GUIText::ForgetDefaultFont();
    // Taking the material from the built-in font leaves neither the text nor its font with one,
    // which forces the getter on to its last fallback.
    BuiltinFont().SetMaterialPtr(PPtr<Material>());
    GUIText& text = scene->NewGUIText("x", 0.5f, 0.5f);
    Tovix::Material* row = BuiltinFontMaterialRow();
    ASSERT_NE(nullptr, row);
    LogMessageCapture log;
    Tovix::Material* instance = NativeOf<Tovix::Material>(CallProbe("TextMaterial", {WrapperOf(&text)}));
    ASSERT_NE(nullptr, instance);
    made.push_back(instance);
    // The text gets a copy, recognised by its different identity, same shader and " (Instance)"
    // suffix, so a script that changes it leaves the shared built-in material alone.
    EXPECT_NE(row, instance);
    EXPECT_EQ(row->GetShaderPPtr().GetInstanceID(), instance->GetShaderPPtr().GetInstanceID());
    EXPECT_EQ(std::string(row->GetName()) + " (Instance)", instance->GetName());
}

TEST_F(FontBindings, GUIElementHitTestsIncludeTheLowEdgesAndExcludeTheHighOnes)
{
    // (288, 216, 64, 48) on the 640 x 480 window; the point's z plays no part.
    GUITexture& box = scene->NewGUITexture(0.5f, 0.5f, 0.1f, 0.1f);
    // The box is centred on (320, 240), so it covers x from 288 up to but not including 352 and y
    // from 216 up to but not including 264. Each edge is tried on the line itself or 0.1 beside
    // it, with the other coordinate inside or on a low edge.
    const struct
    {
        float x, y;
        bool hit;
    } points[] = {
        {288, 216, true}, {351.9f, 263.9f, true}, {352, 240, false}, {300, 264, false}, {287.9f, 240, false}, {300, 215.9f, false},
    };
    for (auto p : points)
    {
        float x = p.x, y = p.y;
        EXPECT_EQ(p.hit, CallProbeBool("ElementHitAt", {WrapperOf(&box), &x, &y})) << p.x << "," << p.y;
    }
}

// ---- Font

TEST_F(FontBindings, ScriptMadeFontsCarryTheirCharacterTableThroughScriptRecords)
{
    MonoObject* wrapper = ScriptFont("Mine");
    Font* font = NativeOf<Font>(wrapper);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(wrapper, WrapperOf(font)) << "the script's object is the font's wrapper";
    // A font made by a script starts out non-dynamic and with zero metrics; only the name is
    // filled in.
    EXPECT_EQ("Mine|False|0|0|0", CallProbeText("FontSummary", {wrapper}));

    // A record prints as index, texture rectangle, vertex rectangle, width, two integers and the
    // flipped flag, separated by colons. 65 and 66 are 'A' and 'B'. The vertex height of -9 is
    // legitimate and has to survive the trip with its sign.
    EXPECT_EQ("[65:0.25,0.5,0.125,0.25:1,-2,7,-9:8:0:0:True 66:0.5,0.5,0.125,0.25:1,-2,7,-9:9.5:14:2:False]|True,False|"
              "[]|False|[]",
              CallProbeText("CharacterTableRoundTrip", {wrapper}));
    // The probe ends with an empty table on the script side; this confirms that the engine's table
    // was emptied too, so the lookups below see only the record added next.
    EXPECT_TRUE(font->GetCharacterRects().empty());

    Font::CharacterInfos table(1);
    table[0].index = 'A';
    table[0].uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
    table[0].vert = Rectf(1, -2, 7, -9);
    table[0].width = 8;
    table[0].flipped = true;
    // The script record's text has no place for this value. Being non-zero, it would show up in
    // the expected text if it slipped into one of the printed fields.
    table[0].lastUsedInFrame = 12345;
    font->SetCharacterRects(table);
    // A script char is one UTF-16 unit, so the argument has to point at 16 bits. 'A' is in the
    // table and 'Z' is not, which gives one hit and one miss.
    uint16_t a = 'A', z = 'Z';
    int zero = 0;
    EXPECT_EQ("True|65:0.25,0.5,0.125,0.25:1,-2,7,-9:8:0:0:True", CallProbeText("PublicCharacterInfo", {wrapper, &a, &zero, &zero}));
    // A missing glyph leaves the record exactly as the script filled it.
    EXPECT_EQ("False|-7:0.75,0.5,0.125,0.25:1,-2,7,-9:3:99:1:True", CallProbeText("CharacterInfoInPlace", {wrapper, &z, &zero, &zero}));

    // Names belong to dynamic fonts only.
    LogMessageCapture log;
    bool nullArray = false;
    // The refused setter does not throw: the script sees "ok" and still no names, and the refusal
    // appears in the log only.
    EXPECT_EQ("ok||0", CallProbeText("SetFontNames", {wrapper, &nullArray}));
    EXPECT_TRUE(log.Contains("Font.names can only be set for dynamic fonts.")) << log.Last();
}

// A record whose rectangle or advance is not finite or beyond the font's range
// is refused whole, naming it, and the table stays as it was.
TEST_F(FontBindings, CharacterRecordsOutsideTheFontsRangeAreRefused)
{
    MonoObject* wrapper = ScriptFont("Mine");
    const std::string kept = "[]";
    const std::string refused = "System.ArgumentException: Font.characterInfo: record ";
    const std::string beyond = " has a rectangle or width that is not finite or beyond -1e+06..1e+06|";
    const float nan = std::nanf(""), inf = INFINITY;
    // The width goes into record 0 and the height into record 1, which is why the message names a
    // different record in the two groups. When record 1 is refused, the valid record 0 is not
    // stored either. 3e38 and -1e7 are finite and fail on the range alone. All rows share one
    // font, so the accepted row has to stay last: the ones before it expect an empty table.
    const struct
    {
        float width, height;
        std::string outcome;
    } rows[] = {
        {nan, -9, refused + "0" + beyond + kept},
        {inf, -9, refused + "0" + beyond + kept},
        {3e38f, -9, refused + "0" + beyond + kept},
        {8, -inf, refused + "1" + beyond + kept},
        {8, -1e7f, refused + "1" + beyond + kept},
        {8, -9, "ok|[65:0.25,0.5,0.125,0.25:1,-2,7,-9:8:0:0:False 66:0.5,0.5,0.125,0.25:1,-2,7,-9:9:0:0:False]"},
    };
    for (const auto& row : rows)
    {
        float width = row.width, height = row.height;
        EXPECT_EQ(row.outcome, CallProbeText("SetCharacterRecords", {wrapper, &width, &height})) << width << " " << height;
    }
}

TEST_F(FontBindings, FontMaterialIsStoredAsAReferenceAndReadOnlyWhileItResolves)
{
    MonoObject* wrapper = ScriptFont("Mine");
    Font* font = NativeOf<Font>(wrapper);
    ASSERT_NE(nullptr, font);
    // Unlike a GUIText, a font without a material reports null and has no fallback.
    EXPECT_EQ(nullptr, CallProbe("FontMaterial", {wrapper}));
    Tovix::Material& material = NewMaterial();
    CallProbe("SetFontMaterial", {wrapper, WrapperOf(&material)});
    EXPECT_EQ(material.GetInstanceID(), font->GetMaterialPtr().GetInstanceID());
    EXPECT_EQ(WrapperOf(&material), CallProbe("FontMaterial", {wrapper}));
    CallProbe("SetFontMaterial", {wrapper, nullptr});
    EXPECT_EQ(0, font->GetMaterialPtr().GetInstanceID());

    // The font is destroyed here on purpose while its script wrapper lives on. Using that wrapper
    // has to end in a NullReferenceException, not in an access to the destroyed font.
    made.erase(std::find(made.begin(), made.end(), font));
    DestroySingleObject(font);
    EXPECT_TRUE(StartsWith(CallProbeText("TouchFont", {wrapper}), "System.NullReferenceException"));
}

TEST_F(FontBindings, DynamicFontsRenderRequestedGlyphsAndTakeNewNames)
{
    Font& font = DynamicFont();
    MonoObject* wrapper = WrapperOf(&font);
    EXPECT_NE(std::string::npos, CallProbeText("FontSummary", {wrapper}).find("|True|16|")) << "dynamic, its own size";
    EXPECT_TRUE(CallProbeBool("FontNamesAreNewArrays", {wrapper}));

    uint16_t a = 'A';
    int size = 20, normal = 0, bold = 1;
    // Asking for a glyph's record does not render it. Until a script requests the character at
    // this size and style, the lookup reports false.
    EXPECT_TRUE(StartsWith(CallProbeText("PublicCharacterInfo", {wrapper, &a, &size, &normal}), "False|")) << "not requested yet";
    CallProbe("RequestCharacters", {wrapper, ManagedString("AB\u00e9"), &size, &normal});
    const ScriptingCharacterInfo info = ProbeValue<ScriptingCharacterInfo>("CharacterInfoRecord", {wrapper, &a, &size, &normal});
    EXPECT_EQ('A', info.index);
    EXPECT_EQ(20, info.size);
    EXPECT_EQ(0, info.style);
    EXPECT_GT(info.width, 8.0f);
    // The script's width has to agree with the engine's own answer for size 20, which differs from
    // the font's default size of 16.
    EXPECT_EQ(font.GetCharacterWidth('A', 20, 0), info.width);
    // The magnitude is tested because a rectangle's width or height may be negative; a zero area
    // would mean that the glyph has no pixels in the texture.
    EXPECT_GT(std::fabs(info.uv.width * info.uv.height), 0.0f) << "a place in the texture";
    EXPECT_TRUE(font.HasCharacterInTexture(0xe9, 20, 0)) << "non-ASCII requests reach the texture";
    // Glyphs are kept per character, size and style, so the normal 'A' does not answer for the
    // bold one until that is requested as well.
    EXPECT_TRUE(StartsWith(CallProbeText("PublicCharacterInfo", {wrapper, &a, &size, &bold}), "False|")) << "another style";
    CallProbe("RequestCharacters", {wrapper, ManagedString("A"), &size, &bold});
    EXPECT_TRUE(StartsWith(CallProbeText("PublicCharacterInfo", {wrapper, &a, &size, &bold}), "True|65:"));

    // A null element becomes an empty name, a null array no names.
    bool nullArray = false;
    // The empty middle name still counts: two commas, three names.
    EXPECT_EQ("ok|DejaVu Sans,,Other|3", CallProbeText("SetFontNames", {wrapper, &nullArray}));
    nullArray = true;
    EXPECT_EQ("ok||0", CallProbeText("SetFontNames", {wrapper, &nullArray}));
}

// Font.textureRebuilt is raised in the player: once per outermost rebuild of
// the texture, with the font, never when the characters were already there;
// an exception of a handler is logged.
TEST_F(FontBindings, TextureRebuildsRaiseTheScriptEventOncePerRebuild)
{
    Font& font = DynamicFont();
    MonoObject* wrapper = WrapperOf(&font);
    bool on = true, throwing = false;
    CallProbe("HearTextureRebuilds", {&on, &throwing});
    int normal = 0, growths = 0;
    std::string text;
    // Builds 300 characters from the 94 printable ASCII ones, 0x21 to 0x7e; later values wrap to
    // letters, for example 0x7f is 127, 127 % 26 is 23, giving 'x'. The repeats need no new
    // glyphs, so what fills the texture is the rising size.
    for (char16_t c = 0x21; c < 0x21 + 300; ++c)
        text += char(c < 0x7f ? c : 'a' + c % 26);
    for (int size = 16; size <= 96; size += 16)
    {
        // Measured before the request, so that growth can be recognised afterwards from a changed
        // width or height.
        const unsigned width = font.GetTextureWidth(), height = font.GetTextureHeight();
        CallProbe("RequestCharacters", {wrapper, ManagedString(text.c_str()), &size, &normal});
        // Taking the count also starts it afresh, which is why the repeated request further down
        // can expect "0".
        const std::string heard = CallProbeText("TakeTextureRebuilds", {wrapper});
        const bool grew = font.GetTextureWidth() != width || font.GetTextureHeight() != height;
        growths += grew ? 1 : 0;
        // Growth implies a rebuild, but a rebuild need not change the texture's size. Without
        // growth, both no event and one event are therefore accepted; more than one would be wrong
        // in either case.
        if (grew)
            EXPECT_EQ("1 with the font", heard) << "size " << size;
        else
            EXPECT_TRUE(heard == "0" || heard == "1 with the font") << "size " << size << ": " << heard;
        // The same characters again: nothing to rebuild.
        CallProbe("RequestCharacters", {wrapper, ManagedString(text.c_str()), &size, &normal});
        EXPECT_EQ("0", CallProbeText("TakeTextureRebuilds", {wrapper})) << "size " << size;
    }
    // Without this check the loop could pass with a texture that was large enough from the start,
    // and the strict branch would never have run.
    EXPECT_GT(growths, 0) << "the requests grow the texture";

    throwing = true;
    CallProbe("HearTextureRebuilds", {&on, &throwing});
    {
        LogMessageCapture log;
        // A size not used by the loop, so every glyph is new and the texture has to be rebuilt.
        // The handler counts the event before it raises, so the count is still 1 while the
        // exception ends up in the log.
        int size = 110;
        CallProbe("RequestCharacters", {wrapper, ManagedString(text.c_str()), &size, &normal});
        EXPECT_EQ("1 with the font", CallProbeText("TakeTextureRebuilds", {wrapper}));
        EXPECT_TRUE(log.Contains("handler raised")) << log.Last();
    }
    // Subscribing takes no font, so the subscription does not end with this one. It is removed
    // here so that the throwing handler does not stay behind for later tests.
    on = false;
    CallProbe("HearTextureRebuilds", {&on, &throwing});
}

// ---- TextGenerator

TEST_F(FontBindings, TextGeneratorFillsNewArraysAndTheScriptsListsInPlace)
{
    Font& font = DynamicFont();
    MonoObject* generator = CallProbe("NewGenerator", {});
    // Two glyphs and the end of the text: three character positions, a quad each.
    EXPECT_EQ("True|12,3,1|12,3,1|16|0,0,True,True", CallProbeText("Populate", {generator, ManagedString("Hi"), WrapperOf(&font)}));
    EXPECT_EQ("255,128,0,255", CallProbeText("FirstVertexColor", {generator}));

    // count | version step | array kept | array length | elements past the count kept | same records as the array
    const struct
    {
        int capacity;
        const char* outcome;
    } lists[] = {{0, "12|1|False|12|True|True"}, {3, "12|1|False|12|True|True"}, {12, "12|1|True|12|True|True"},
                 {20, "12|1|True|20|True|True"}};
    // Twelve vertices are written. Capacities 0 and 3 are too small, so the list gets a new array
    // of exactly 12. With 12 or 20 the script's array is reused, and at 20 the eight elements past
    // the count stay as they were.
    for (auto c : lists)
    {
        int capacity = c.capacity;
        EXPECT_EQ(c.outcome, CallProbeText("FillVertexList", {generator, &capacity})) << c.capacity;
    }
    EXPECT_EQ("3,1|True,True|0,True", CallProbeText("FillCharacterAndLineLists", {generator}));
    const std::string nullList = "System.ArgumentException: The results list cannot be null";
    // Each of the three result lists, for vertices, characters and lines, is checked for null
    // separately.
    EXPECT_EQ(nullList + "|" + nullList + "|" + nullList, CallProbeText("NullResultLists", {generator}));

    // Without a font nothing is laid out: the counts and arrays are empty
    // while the lists still receive the last layout's records.
    EXPECT_EQ("False|0,0,0|0,0,0|16|0,0,True,True", CallProbeText("Populate", {generator, ManagedString("Other"), nullptr}));
    // A list without capacity shows that the old layout's 12 vertices are really delivered again
    // and are not leftovers in the script's array.
    int none = 0;
    EXPECT_EQ("12|1|False|12|True|True", CallProbeText("FillVertexList", {generator, &none}));
    EXPECT_EQ("3,1|True,True|0,True", CallProbeText("FillCharacterAndLineLists", {generator}));
    CallProbe("DisposeTwice", {generator});
}

TEST_F(FontBindings, TextGeneratorFreesItsGeneratorOnceAndOnlyDisposeRunsOffTheMainThread)
{
    MonoObject* generator = CallProbe("NewGenerator", {});
    EXPECT_EQ("True|True|0", CallProbeText("InitAgain", {generator}));
    const std::string getRef = "System.NullReferenceException: GetRef";
    EXPECT_EQ("True|" + getRef + "|" + getRef, CallProbeText("DisposeTwice", {generator}));

    // Each Init frees the generator it replaces: the live engine allocations stay flat.
    MonoObject* reused = CallProbe("NewGenerator", {});
    // One call before the first count keeps one-time allocations of the call path out of the
    // measurement.
    int times = 1;
    CallProbe("InitTimes", {reused, &times}); // the reflection path warmed up
    const auto liveBlocks = [] { return GetMemoryManager().GetAllocator(kMemNewDelete)->GetNumberOfAllocations(); };
    const int before = liveBlocks();
    times = 200;
    CallProbe("InitTimes", {reused, &times});
    // A single leaked block per Init would add at least 200, well past the limit; the slack allows
    // for unrelated allocations in between.
    EXPECT_LT(liveBlocks() - before, 100);
    CallProbe("DisposeTwice", {reused});

    MonoObject* other = CallProbe("NewGenerator", {});
    LogMessageCapture log;
    const std::string outcome = CallProbeText("FromWorkerThread", {other});
    EXPECT_TRUE(StartsWith(outcome, "System.ArgumentException: get_vertexCount can only be called from the main thread.")) << outcome;
    EXPECT_TRUE(outcome.size() > 5 && outcome.compare(outcome.size() - 8, 8, "|ok|True") == 0) << outcome;
    // The refusal is logged as well as thrown. A count of exactly one also shows that the Dispose
    // on the worker thread logged no such message.
    EXPECT_EQ(1, log.CountContaining("get_vertexCount can only be called from the main thread."));
}

TEST_F(FontBindings, ScriptRecordsHaveTheEngineRecordsSizes)
{
    EXPECT_EQ("52,60,12,8", CallProbeText("RecordSizes", {}));
    // The managed layouts that scripts' arrays and lists hold, as the runtime lays them out.
    const int sizes[] = {int(sizeof(ScriptingCharacterInfo)), int(sizeof(UI::UIVertex)), int(sizeof(UICharInfo)), int(sizeof(UILineInfo))};
    for (int which = 0; which < 4; ++which)
    {
        MonoObject* boxed = CallProbe("BoxedRecord", {&which});
        ASSERT_NE(nullptr, boxed);
        MonoClass* klass = scripting_object_get_class(boxed);
        // The runtime's instance size includes the object header, which a boxed value has and an
        // array element does not, so it is subtracted. If the sizes differed, every element after
        // the first in a script's array would be read at the wrong offset.
        EXPECT_EQ(sizes[which], scripting_class_instance_size(klass) - scripting_object_header_size()) << scripting_class_get_name(klass);
    }
}

// ---- TextMesh

TEST_F(FontBindings, TextMeshPropertiesReachTheComponent)
{
    Tovix::GameObject& go = NewSceneObject("text mesh");
    TextMesh& mesh = scene->AddComponent<TextMesh>(go);
    MonoObject* wrapper = WrapperOf(&mesh);

    struct ColourCase
    {
        ColorRGBAf in;
        ColorRGBA32 stored;
    };
    // The second row adds NaN, which is stored as 0, and two values near the ends: 0.002 * 255 is
    // 0.51 and rounds to 1, while 0.999 * 255 is 254.7 and rounds to 255.
    const ColourCase colours[] = {
        {ColorRGBAf(1.2f, -0.5f, 0.5f, 1), ColorRGBA32(255, 0, 128, 255)},
        {ColorRGBAf(std::nanf(""), 1, 0.002f, 0.999f), ColorRGBA32(0, 255, 1, 255)},
    };
    for (ColourCase c : colours)
    {
        const ColorRGBAf back = ProbeValue<ColorRGBAf>("SetMeshColor", {wrapper, &c.in.r, &c.in.g, &c.in.b, &c.in.a});
        EXPECT_EQ(c.stored, mesh.GetColor()) << c.in.g;
        EXPECT_EQ(FromBytes(c.stored), back) << c.in.g;
    }

    // Covers UTF-8 sequences of two, three and four bytes; the last kind becomes a surrogate pair
    // in a managed string and has to be joined again on the way back. The empty text has to arrive
    // as empty.
    const char* const texts[] = {"plain", "h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c \xf0\x9f\x98\x80", ""};
    for (const char* text : texts)
    {
        EXPECT_EQ(text, CallProbeText("MeshText", {wrapper, ManagedString(text)}));
        EXPECT_EQ(text, mesh.GetText());
    }

    EXPECT_EQ("24|BoldAndItalic|-0.5|1|-2|0.25|1.5|2|False", CallProbeText("MeshProperties", {wrapper}));
    // The engine side is read as well, so a getter and setter that merely agree with each other
    // would not pass. The anchor of -2 is stored as given, not clamped to a valid choice.
    EXPECT_EQ(1, mesh.GetAlignment());
    EXPECT_EQ(-2, mesh.GetAnchor());
    EXPECT_EQ(24, mesh.GetFontSize());
}

// Sizes and spacings past their ranges would make the mesh infinite or NaN:
// refused, the old value kept; within them the mesh stays finite.
TEST_F(FontBindings, TextMeshSizesSpacingsAndOffsetsAreRefusedPastTheirRanges)
{
    Tovix::GameObject& go = NewSceneObject("text mesh");
    TextMesh& mesh = scene->AddComponent<TextMesh>(go);
    mesh.SetFont(PPtr<Font>(&DynamicFont()));
    // Two lines, because line spacing has no influence on the vertices of a single one.
    mesh.SetText("Hello\nthere");
    MonoObject* wrapper = WrapperOf(&mesh);
    // Two kinds of refusal: NaN and infinities give an ArgumentException, finite values past the
    // range an ArgumentOutOfRangeException.
    const std::string notFinite = "System.ArgumentException: TextMesh.";
    const std::string range = "System.ArgumentOutOfRangeException: TextMesh.";
    const float nan = std::nanf(""), inf = INFINITY;
    // The rows run in order on one mesh. Refused rows expect the starting value, 1 or 0, so they
    // come before the accepted row of the same setting. Accepted extremes stay in force, so later
    // rows test them combined: a size of -1e6 with a spacing of 1e6 gives products around 1e12,
    // far below the float limit of about 3.4e38. The limits themselves are accepted.
    const struct
    {
        const char* which;
        float value;
        std::string outcome;
    } rows[] = {
        {"characterSize", nan, notFinite + "characterSize: the value must be finite (not NaN or infinite)|1"},
        {"characterSize", -inf, notFinite + "characterSize: the value must be finite (not NaN or infinite)|1"},
        {"characterSize", FLT_MAX, range + "characterSize: every component must lie within -1e+06..1e+06|1"},
        {"characterSize", -1e6f, "ok|-1000000"},
        {"lineSpacing", inf, notFinite + "lineSpacing: the value must be finite (not NaN or infinite)|1"},
        {"lineSpacing", -FLT_MAX, range + "lineSpacing: every component must lie within -1e+06..1e+06|1"},
        {"lineSpacing", 1e6f, "ok|1000000"},
        {"offsetZ", nan, notFinite + "offsetZ: the value must be finite (not NaN or infinite)|0"},
        {"offsetZ", 3e38f, range + "offsetZ: every component must lie within -1e+06..1e+06|0"},
        {"offsetZ", 1e6f, "ok|1000000"},
        {"tabSize", 3e38f, "ok|3E+38"},
    };
    for (const auto& row : rows)
    {
        float value = row.value;
        EXPECT_EQ(row.outcome, CallProbeText("SetMeshSetting", {wrapper, ManagedString(row.which), &value})) << row.which << " " << value;
        // Sized from the mesh as it is after this row's change, because the extraction writes one
        // position per vertex into it.
        std::vector<Vector3f> vertices(mesh.GetMesh()->GetVertexCount());
        // An empty mesh would pass the finiteness check without testing anything.
        ASSERT_FALSE(vertices.empty());
        mesh.GetMesh()->ExtractVertexArray(vertices.data());
        EXPECT_TRUE(AllFinite(vertices.data(), vertices.size())) << row.which << " " << value;
        EXPECT_TRUE(IsFinite(mesh.GetMesh()->GetBounds().GetExtent())) << row.which << " " << value;
    }
}

TEST_F(FontBindings, TextMeshShowsTheBuiltinFontUntilOneIsAssigned)
{
    Tovix::GameObject& go = NewSceneObject("text mesh");
    TextMesh& mesh = scene->AddComponent<TextMesh>(go);
    MonoObject* wrapper = WrapperOf(&mesh);
    MonoObject* builtin = CallProbe("MeshFont", {wrapper});
    EXPECT_EQ(WrapperOf(&BuiltinFont()), builtin);
    EXPECT_EQ(0, mesh.GetFontPtr().GetInstanceID());
    // The script sees the same font before and after, but the component now stores the font's ID
    // where it had 0.
    CallProbe("SetMeshFont", {wrapper, builtin});
    EXPECT_EQ(BuiltinFont().GetInstanceID(), mesh.GetFontPtr().GetInstanceID()) << "now a real reference";

    Font& own = DynamicFont();
    CallProbe("SetMeshFont", {wrapper, WrapperOf(&own)});
    EXPECT_EQ(WrapperOf(&own), CallProbe("MeshFont", {wrapper}));
    CallProbe("SetMeshFont", {wrapper, nullptr});
    EXPECT_EQ(0, mesh.GetFontPtr().GetInstanceID());
    // Assigning null brings the fallback back; it does not leave the mesh without a font.
    EXPECT_EQ(builtin, CallProbe("MeshFont", {wrapper}));
}

// ---- Sprite

TEST_F(FontBindings, SpritesFromScriptsCheckTheFarEdgesOnlyAndFallBackToTheQuadOutsideTheTexture)
{
    Texture2D& texture = PaintedTexture(64, 64, [](int, int) { return kWhite; });
    MonoObject* textureWrapper = WrapperOf(&texture);
    Vector4f noBorder(0, 0, 0, 0);
    // Rectangle and border are taken by value, which gives each call mutable copies whose
    // addresses can be handed to the script.
    const auto create = [&](Rectf rect, int meshType, Vector4f border) {
        return CallProbeText("MakeSprite", {textureWrapper, &rect, &meshType, &border});
    };
    // Turns "id 123" into the sprite with instance ID 123. GoogleTest's ASSERT macros return void
    // and cannot be used in a lambda that returns a pointer, so a failure is recorded and null
    // returned for the caller to check.
    const auto spriteOf = [&](const std::string& outcome) -> Sprite* {
        if (!StartsWith(outcome, "id "))
        {
            ADD_FAILURE() << outcome;
            return nullptr;
        }
        Sprite* sprite = dynamic_cast<Sprite*>(Object::IDToPointer(std::stoi(outcome.substr(3))));
        made.push_back(sprite);
        return sprite;
    };

    const int fullRect = 0, tight = 1;
    EXPECT_NE(nullptr, spriteOf(create(Rectf(0, 0, 64, 64), fullRect, noBorder)));
    // The far edge is what counts: 1 + 64 is 65, past the 64-pixel width.
    EXPECT_EQ("System.ArgumentException: Could not create sprite (1.000000, 0.000000, 64.000000, 64.000000) from a 64x64 texture.",
              create(Rectf(1, 0, 64, 64), fullRect, noBorder));
    // Starts outside the texture, yet is accepted because its far edges lie at -10 + 20 = 10.
    EXPECT_NE(nullptr, spriteOf(create(Rectf(-10, -10, 20, 20), fullRect, noBorder)));
    Rectf small(0, 0, 8, 8);
    int meshType = fullRect;
    // Without a texture the script gets null back, not an exception.
    EXPECT_EQ("null", CallProbeText("MakeSprite", {nullptr, &small, &meshType, &noBorder}));

    // A tight mesh inside the texture is traced; reaching outside it gives the quad.
    Sprite* inside = spriteOf(create(Rectf(0, 0, 40, 40), tight, noBorder));
    Sprite* outside = spriteOf(create(Rectf(-10, -10, 40, 40), tight, noBorder));
    ASSERT_TRUE(inside != nullptr && outside != nullptr);
    EXPECT_NE(0u, inside->GetRenderData().settingsRaw & kSpriteTightMeshBit);
    EXPECT_EQ(0u, outside->GetRenderData().settingsRaw & kSpriteTightMeshBit);
    EXPECT_EQ(4u, outside->GetRenderData().vertices.size());
    // The rectangle is kept as requested, negative origin included; it is not clipped to the
    // texture.
    EXPECT_EQ(Rectf(-10, -10, 40, 40), outside->GetRenderData().textureRect);

    EXPECT_EQ("TovixEngine.TovixException: Sprite is not packed.", CallProbeText("SpritePackingMode", {WrapperOf(inside)}));
    Sprite* bordered = spriteOf(create(Rectf(0, 0, 32, 32), fullRect, Vector4f(4, 6, 8, 10)));
    ASSERT_NE(nullptr, bordered);
    // The minimum size is the sum of opposite borders: 4 + 8 = 12 across and 6 + 10 = 16 up.
    EXPECT_EQ("12,16", CallProbeText("SpriteMinimum", {WrapperOf(bordered)}));
}

TEST_F(FontBindings, ShowingTheSpriteARendererAlreadyShowsChangesNothing)
{
    Texture2D& texture = PaintedTexture(64, 64, [](int, int) { return kWhite; });
    // Both sprites use the same texture, rectangle and border, so they differ in identity alone
    // and the renderer cannot tell them apart by size.
    Sprite* sprites[2] = {};
    for (Sprite*& sprite : sprites)
    {
        Rectf rect(0, 0, 32, 32);
        int meshType = 0;
        Vector4f border(0, 0, 0, 0);
        const std::string outcome = CallProbeText("MakeSprite", {WrapperOf(&texture), &rect, &meshType, &border});
        ASSERT_TRUE(StartsWith(outcome, "id ")) << outcome;
        sprite = dynamic_cast<Sprite*>(Object::IDToPointer(std::stoi(outcome.substr(3))));
        made.push_back(sprite);
    }
    Tovix::GameObject& go = NewSceneObject("sprite");
    SpriteRenderer& renderer = scene->AddComponent<SpriteRenderer>(go);
    MonoObject* wrapper = WrapperOf(&renderer);
    CallProbe("ShowSprite", {wrapper, WrapperOf(sprites[0])});
    // Fetching the transform info brings the bounds up to date. The assertion after it matters:
    // only from a clean state can the next assignments show whether they mark the bounds dirty.
    renderer.GetTransformInfo();
    ASSERT_FALSE(renderer.IsBoundsDirty());
    CallProbe("ShowSprite", {wrapper, WrapperOf(sprites[0])});
    EXPECT_FALSE(renderer.IsBoundsDirty()) << "the same sprite again";
    CallProbe("ShowSprite", {wrapper, WrapperOf(sprites[1])});
    // The counterpart to the check above: a different sprite does mark the bounds, even though its
    // rectangle is identical.
    EXPECT_TRUE(renderer.IsBoundsDirty());
}
