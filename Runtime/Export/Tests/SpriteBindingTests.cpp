/*
 * Sprites and sprite renderers are driven through named script probes, and what the probes return
 * is checked against fixed values or the native objects. Textures are made natively by NewTexture,
 * while sprites come from the script side. A creation probe answers with text: "id " and an
 * instance ID, "null", or the exception's type and message, so success is tested as a prefix.
 * CreateFromScript turns the first kind into a native pointer through the instance ID. No fixture
 * cleans up, so a test destroys its textures by hand, and wrappers needed after a destruction are
 * fetched before it.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
const float kSpriteTolerance = 1e-6f;

// The texture is registered with the engine's object system and not owned by the returned
// reference, so the caller ends its life with DestroySingleObject. Reset runs before InitTexture
// so that the size and format are set on an object already in its default state.
Texture2D& NewTexture(int width, int height)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
    return *texture;
}

// A quad sprite made from the script side; null when the call made none.
Sprite* CreateFromScript(Texture2D& texture, Rectf rect, Vector4f border = Vector4f(0, 0, 0, 0))
{
    const std::string outcome = CallProbeText("CreateSprite", {WrapperOf(&texture), &rect, &border});
    // rfind with position 0 can match only at the start, which makes it a prefix test. A "null" or
    // an exception text fails it and is reported whole, so the failure shows the script's own
    // answer.
    if (outcome.rfind("id ", 0) != 0)
    {
        ADD_FAILURE() << outcome;
        return nullptr;
    }
    // The number starts after the three characters of "id ". The dynamic_cast gives null if that
    // ID belongs to something other than a Sprite, so callers must test the result.
    return dynamic_cast<Sprite*>(Object::IDToPointer(std::stoi(outcome.substr(3))));
}

void ExpectNear(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kSpriteTolerance);
    EXPECT_NEAR(actual.y, expected.y, kSpriteTolerance);
    EXPECT_NEAR(actual.z, expected.z, kSpriteTolerance);
    EXPECT_NEAR(actual.w, expected.w, kSpriteTolerance);
}
} // namespace

TEST(SpriteBindings, CreateChecksTheRectangleAgainstTheTexture)
{
    Texture2D& texture = NewTexture(128, 64);
    // The far edges land exactly on the texture's size, 64 + 64 = 128 and 32 + 32 = 64, so this
    // pins down that touching the edge is allowed.
    Rectf edge(64, 32, 64, 32);
    Vector4f border(0, 0, 0, 0);
    EXPECT_EQ(CallProbeText("CreateSprite", {WrapperOf(&texture), &edge, &border}).rfind("id ", 0), 0u);

    struct Case
    {
        Rectf rect;
        const char* outcome;
    };
    // Each rectangle breaks one axis only: 65 + 64 = 129 against a width of 128, and 0.5 + 64 =
    // 64.5 against a height of 64. A check that forgot one axis would fail one of the rows.
    const Case beyond[] = {
        {Rectf(65, 32, 64, 32), "System.ArgumentException: Could not create sprite (65.000000, 32.000000, 64.000000, 32.000000) from "
                                "a 128x64 texture."},
        {Rectf(0, 0.5f, 10, 64), "System.ArgumentException: Could not create sprite (0.000000, 0.500000, 10.000000, 64.000000) from "
                                 "a 128x64 texture."},
    };
    // The loop copies each case because the probe's argument list takes addresses of non-const
    // values, which the const table cannot give.
    for (Case c : beyond)
        EXPECT_EQ(CallProbeText("CreateSprite", {WrapperOf(&texture), &c.rect, &border}), c.outcome);

    // Non-finite values pass the far-edge test (it is false for NaN) and
    // are refused the same way; a negative corner and equality still pass.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Only this prefix is compared for non-finite input, so the test does not depend on how a NaN
    // or an infinity is printed.
    const char* const refused = "System.ArgumentException: Could not create sprite (";
    struct NonFinite
    {
        const char* what;
        Rectf rect;
        Vector4f border;
        Vector2f pivot;
    };
    // The infinite rows slip past a far-edge comparison in different ways: -inf + inf is NaN,
    // while -inf + 16 stays -inf and so lies below 64. Border and pivot get rows of their own
    // because the rectangle is valid there.
    const NonFinite nonFinite[] = {
        {"NaN x", Rectf(nan, 0, 16, 16), Vector4f(0, 0, 0, 0), Vector2f(0.5f, 0.5f)},
        {"NaN width", Rectf(0, 0, nan, 16), Vector4f(0, 0, 0, 0), Vector2f(0.5f, 0.5f)},
        {"NaN size", Rectf(0, 0, nan, nan), Vector4f(0, 0, 0, 0), Vector2f(0.5f, 0.5f)},
        {"-inf x, +inf width", Rectf(-inf, 0, inf, 16), Vector4f(0, 0, 0, 0), Vector2f(0.5f, 0.5f)},
        {"-inf y", Rectf(0, -inf, 16, 16), Vector4f(0, 0, 0, 0), Vector2f(0.5f, 0.5f)},
        {"NaN border", Rectf(0, 0, 16, 16), Vector4f(0, nan, 0, 0), Vector2f(0.5f, 0.5f)},
        {"NaN pivot", Rectf(0, 0, 16, 16), Vector4f(0, 0, 0, 0), Vector2f(nan, 0.5f)},
        {"infinite pivot", Rectf(0, 0, 16, 16), Vector4f(0, 0, 0, 0), Vector2f(0.5f, inf)},
    };
    for (NonFinite c : nonFinite)
    {
        // A pivot other than the centre selects the probe that takes one. NaN never equals 0.5, so
        // the NaN pivot goes that way too. The pivot probe gets no border, so a row can test a
        // border or a pivot but not both.
        const std::string outcome = c.pivot.x == 0.5f && c.pivot.y == 0.5f
                                        ? CallProbeText("CreateSprite", {WrapperOf(&texture), &c.rect, &c.border})
                                        : CallProbeText("CreateSpriteWithPivot", {WrapperOf(&texture), &c.rect, &c.pivot});
        EXPECT_EQ(0u, outcome.rfind(refused, 0)) << c.what << ": " << outcome;
    }
    Rectf negative(-4, -2, 16, 16);
    EXPECT_EQ(CallProbeText("CreateSprite", {WrapperOf(&texture), &negative, &border}).rfind("id ", 0), 0u);

    // A null texture gives a null sprite without an exception, whereas a texture destroyed under
    // its wrapper raises one below.
    EXPECT_EQ(CallProbeText("CreateSprite", {nullptr, &edge, &border}), "null");
    MonoObject* gone = WrapperOf(&texture);
    DestroySingleObject(&texture);
    EXPECT_EQ(CallProbeText("CreateSprite", {gone, &edge, &border}).rfind("System.NullReferenceException", 0), 0u);
}

TEST(SpriteBindings, CreateRefusesPixelsPerUnitOfZeroOrLess)
{
    Texture2D& texture = NewTexture(64, 64);
    Rectf rect(0, 0, 32, 32);
    // NaN is listed because a plain "less than or equal to 0" test is false for it and would let
    // it through.
    for (float pixelsPerUnit : {0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(pixelsPerUnit);
        // A fresh capture in each round keeps the count to that one call.
        LogMessageCapture logged;
        EXPECT_EQ("null", CallProbeText("CreateSpriteWithPixelsPerUnit", {WrapperOf(&texture), &rect, &pixelsPerUnit}));
        // This must be an ASSERT: the next line reads the first message and needs it to exist.
        ASSERT_EQ(1u, logged.Count());
        EXPECT_EQ(0u, logged.Messages()[0].rfind("Could not create sprite: pixels per unit must be larger than 0", 0)) << logged.Messages()[0];
    }
    float ten = 10.0f;
    EXPECT_EQ(0u, CallProbeText("CreateSpriteWithPixelsPerUnit", {WrapperOf(&texture), &rect, &ten}).rfind("id ", 0));
    DestroySingleObject(&texture);
}

// A scale or pivot that is finite, yet makes the sprite larger than any
// bounds can hold, is refused; what is made has finite bounds.
TEST(SpriteBindings, CreateRefusesGeometryBeyondTheSpriteRange)
{
    Texture2D& texture = NewTexture(64, 64);
    Rectf rect(0, 0, 64, 64);
    // With 64 pixels, 1e-37 gives a size of 6.4e38, beyond the largest float of about 3.4e38, and
    // the next two values are denormal. 1e-30 gives 6.4e31, which a float can hold, yet it must be
    // refused as well, so testing the size for infinity is not enough.
    for (float pixelsPerUnit : {1e-37f, 1e-40f, std::numeric_limits<float>::denorm_min(), 1e-30f})
    {
        SCOPED_TRACE(pixelsPerUnit);
        LogMessageCapture logged;
        EXPECT_EQ("null", CallProbeText("CreateSpriteWithPixelsPerUnit", {WrapperOf(&texture), &rect, &pixelsPerUnit}));
        ASSERT_EQ(1u, logged.Count());
        EXPECT_EQ(0u, logged.Messages()[0].rfind("Could not create sprite: pixels per unit", 0)) << logged.Messages()[0];
    }
    // Scaled by 64 pixels, the first pivot overflows a float (6.4e38) and the second does not
    // (-6.4e21), but both are refused. Unlike a bad scale, which logs and gives null, a bad pivot
    // raises an exception.
    for (Vector2f pivot : {Vector2f(1e37f, 0.5f), Vector2f(0.5f, -1e20f)})
        EXPECT_EQ("System.ArgumentException: Could not create sprite (0.000000, 0.000000, 64.000000, 64.000000) from a 64x64 texture.",
                  CallProbeText("CreateSpriteWithPivot", {WrapperOf(&texture), &rect, &pivot}));

    for (float pixelsPerUnit : {100.0f, 1e-9f})
    {
        const std::string made = CallProbeText("CreateSpriteWithPixelsPerUnit", {WrapperOf(&texture), &rect, &pixelsPerUnit});
        ASSERT_EQ(0u, made.rfind("id ", 0)) << made;
        const AABB bounds = CallProbeValue<AABB>("SpriteBounds", {WrapperOf(Object::IDToPointer(std::stoi(made.substr(3))))});
        // The check is on the ratio, since the half width runs from 0.32 at 100 pixels per unit to
        // 3.2e10 at 1e-9, where no fixed absolute tolerance would make sense.
        EXPECT_NEAR(1.0, bounds.m_Extent.x / (32.0 / pixelsPerUnit), 1e-6);
        EXPECT_TRUE(std::isfinite(bounds.m_Center.x) && std::isfinite(bounds.m_Center.y));
    }
    DestroySingleObject(&texture);
}

TEST(SpriteBindings, ScriptsReadTheSpritesGeometry)
{
    Texture2D& texture = NewTexture(128, 64);
    Sprite* sprite = CreateFromScript(texture, Rectf(10, 20, 64, 32), Vector4f(1, 2, 3, 4));
    ASSERT_NE(sprite, nullptr);
    MonoObject* wrapper = WrapperOf(sprite);

    const Rectf rect = CallProbeValue<Rectf>("SpriteRect", {wrapper});
    EXPECT_EQ(rect.x, 10.0f);
    EXPECT_EQ(rect.height, 32.0f);
    EXPECT_EQ(CallProbeValue<float>("SpritePixelsPerUnit", {wrapper}), 100.0f);
    // Comparing pointers shows that the script gets the texture's existing wrapper and not a
    // second one.
    EXPECT_EQ(CallProbe("SpriteTexture", {wrapper}), WrapperOf(&texture));
    // At 100 pixels per unit the 64x32 rectangle measures 0.64 by 0.32, and an extent is half of
    // that. The centre is at 0 because the default pivot is the middle.
    const AABB bounds = CallProbeValue<AABB>("SpriteBounds", {wrapper});
    EXPECT_NEAR(bounds.m_Center.x, 0.0f, kSpriteTolerance);
    EXPECT_NEAR(bounds.m_Extent.x, 0.32f, kSpriteTolerance);
    EXPECT_NEAR(bounds.m_Extent.y, 0.16f, kSpriteTolerance);
    EXPECT_NEAR(bounds.m_Extent.z, 0.1f, kSpriteTolerance);

    ExpectNear(CallProbeValue<Vector4f>("SpriteBorder", {wrapper}), Vector4f(1, 2, 3, 4));
    ExpectNear(CallProbeValue<Vector4f>("SpriteOuterUV", {wrapper}), Vector4f(10 / 128.0f, 20 / 64.0f, 74 / 128.0f, 52 / 64.0f));
    // The border runs left, bottom, right, top and is taken inwards from the outer edges: 10 + 1 =
    // 11, 20 + 2 = 22, 74 - 3 = 71 and 52 - 4 = 48. Four different widths make a swapped side
    // visible.
    ExpectNear(CallProbeValue<Vector4f>("SpriteInnerUV", {wrapper}), Vector4f(11 / 128.0f, 22 / 64.0f, 71 / 128.0f, 48 / 64.0f));
    ExpectNear(CallProbeValue<Vector4f>("SpritePadding", {wrapper}), Vector4f(0, 0, 0, 0));
    // The smallest size is what the borders take up: 1 + 3 across and 2 + 4 up.
    const Vector2f minSize = CallProbeValue<Vector2f>("SpriteMinSize", {wrapper});
    EXPECT_EQ(minSize.x, 4.0f);
    EXPECT_EQ(minSize.y, 6.0f);

    DestroySingleObject(sprite);
    EXPECT_EQ(CallProbeText("TouchSprite", {wrapper}).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(CallProbeText("TouchSprite", {nullptr}).rfind("System.NullReferenceException", 0), 0u);
    DestroySingleObject(&texture);
}

TEST(SpriteBindings, PackingPropertiesFollowTheSettingsBits)
{
    Texture2D& texture = NewTexture(64, 64);
    Sprite* sprite = CreateFromScript(texture, Rectf(8, 0, 32, 32));
    ASSERT_NE(sprite, nullptr);
    const std::string notPacked = "TovixEngine.TovixException: Sprite is not packed.";
    const std::string notRectangle = "TovixEngine.TovixException: Sprite is not rectangle-packed. Texture";
    struct Case
    {
        uint32_t packingBits;
        std::string outcome;
    };
    // Bit 0 means packed, bit 1 set means rectangle mode and clear means tight, and the four bits
    // from bit 2 hold the rotation. So 1 | (5 << 2) = 21 reads as packed, tight, rotation 5, and 3
    // | (15 << 2) = 63 sets all six bits.
    const Case cases[] = {
        {0u, "8|0|False|" + notPacked + "|" + notPacked},
        {2u, "8|0|False|" + notPacked + "|" + notPacked}, // a mode bit without the packed bit means nothing
        {1u | (5u << 2), notRectangle + "Rect is invalid.|" + notRectangle + "RectOffset is invalid.|True|Tight|5"},
        {3u | (15u << 2), "8|0|True|Rectangle|15"},
    };
    for (const Case& c : cases)
    {
        uint32_t& settings = sprite->GetRenderDataForTests().settingsRaw;
        // Only the six packing bits are replaced, so nothing leaks from one case to the next and
        // the sprite's other settings stay as they were.
        settings = (settings & ~0x3Fu) | c.packingBits;
        EXPECT_EQ(CallProbeText("SpritePacking", {WrapperOf(sprite)}), c.outcome) << c.packingBits;
    }
    DestroySingleObject(sprite);
    DestroySingleObject(&texture);
}

TEST(SpriteRendererBindings, SpriteAndColourRoundTrip)
{
    Texture2D& texture = NewTexture(128, 64);
    Sprite* sprite = CreateFromScript(texture, Rectf(0, 0, 64, 32));
    ASSERT_NE(sprite, nullptr);
    Tovix::GameObject& go = CreateTestGameObject("Sprite");
    std::string error;
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(AddComponent(go, "SpriteRenderer", &error));
    ASSERT_NE(renderer, nullptr) << error;
    MonoObject* wrapper = WrapperOf(renderer);

    EXPECT_EQ(CallProbe("RendererSprite", {wrapper}), nullptr);
    CallProbe("SetRendererSprite", {wrapper, WrapperOf(sprite)});
    EXPECT_EQ(renderer->GetSprite(), PPtr<Sprite>(sprite));
    EXPECT_EQ(CallProbe("RendererSprite", {wrapper}), WrapperOf(sprite));
    // The sprite's bounds reach the renderer.
    renderer->UpdateLocalAABB();
    // The bounds are read only after UpdateLocalAABB has run; 64 pixels at 100 per unit give a
    // half width of 0.32.
    EXPECT_NEAR(renderer->GetTransformInfo().localAABB.m_Extent.x, 0.32f, kSpriteTolerance);
    CallProbe("SetRendererSprite", {wrapper, nullptr});
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), 0);

    // Stored as given: no clamping.
    ColorRGBAf colour(1.5f, 0.25f, -1.0f, 0.5f);
    // Red 1.5 and blue -1 lie outside 0 to 1, so clamping on the way in would change them. All
    // four values are exact in binary, which allows an exact comparison.
    CallProbe("SetRendererColor", {wrapper, &colour});
    EXPECT_EQ(renderer->GetColor(), colour);
    const ColorRGBAf back = CallProbeValue<ColorRGBAf>("RendererColor", {wrapper});
    EXPECT_EQ(back, colour);

    // The game object goes first and takes its renderer along, then the sprite, then the texture
    // the sprite was made from.
    DestroyObjectHighLevel(&go);
    DestroySingleObject(sprite);
    DestroySingleObject(&texture);
}
