// Stored sprite and sprite renderer values that would make the bounds, the
// vertices or the tint NaN: repaired when they are read.
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Copies the float's bits unchanged, so NaN, infinity and denormals reach the buffer as they are.
// The caller keeps at + 4 within the buffer.
void PutFloat(Bytes& bytes, size_t at, float value) { std::memcpy(&bytes[at], &value, 4); }

class SpriteStoredValues : public TextureTest
{
protected:
    // The quad sprite "s" (64 x 32 pixels at (10, 20), centred pivot, 100
    // pixels per unit, border (1, 2, 3, 4)) on a 128 x 64 texture. Its bytes:
    // name 8, rect from 8, offset from 24, border from 32, scale at 48,
    // vertex positions from 68, texture rectangle from 132, its offset from
    // 148, the UV transform from 160.
    Sprite& QuadSprite()
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 0));
        Sprite* sprite = Make<Sprite>();
        sprite->SetName("s");
        sprite->Initialize(texture, Rectf(10, 20, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(1, 2, 3, 4));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return *sprite;
    }
};

// Patches one float at a time into good bytes and checks the sprite straight after the read,
// without an awake, so the repair must be complete by then.
TEST_F(SpriteStoredValues, NonFiniteFieldsTakeTheirDefaultsAndTheBoundsStayFinite)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        size_t at;
        float value;
        // Looks only at what the patched value should have reset. The checks common to all cases
        // are in the loop.
        std::function<bool(const Sprite&)> repaired;
    };
    // One bad component resets its whole field: a NaN in the rect's x also clears its width and
    // height. The texture rectangle falls back to the sprite's own rect instead of zero. Scale and
    // offset are judged by the size they produce: 64 pixels at 1e-37 per unit is 6.4e38 units,
    // beyond the float range, and an offset of 1e37 at 100 per unit resets both fields.
    const Case cases[] = {
        {"rect width -inf", 16, -INFINITY, [](const Sprite& s) { return s.GetRect() == Rectf(0, 0, 0, 0); }},
        {"rect x NaN", 8, nan, [](const Sprite& s) { return s.GetRect() == Rectf(0, 0, 0, 0); }},
        {"offset y NaN", 28, nan, [](const Sprite& s) { return s.GetOffset() == Vector2f(0, 0); }},
        {"border z +inf", 40, INFINITY, [](const Sprite& s) { return s.GetBorder() == Vector4f(0, 0, 0, 0); }},
        {"pixels per unit NaN", 48, nan, [](const Sprite& s) { return s.GetPixelsToUnits() == 100.0f; }},
        {"pixels per unit zero", 48, 0.0f, [](const Sprite& s) { return s.GetPixelsToUnits() == 100.0f; }},
        {"pixels per unit -inf", 48, -INFINITY, [](const Sprite& s) { return s.GetPixelsToUnits() == 100.0f; }},
        {"pixels per unit denormal", 48, 1e-40f, [](const Sprite& s) { return s.GetPixelsToUnits() == 100.0f; }},
        // Finite, but the sprite would be larger than any bounds can hold.
        {"pixels per unit 1e-37", 48, 1e-37f, [](const Sprite& s) { return s.GetPixelsToUnits() == 100.0f; }},
        {"pixels per unit 1e-30", 48, 1e-30f, [](const Sprite& s) { return s.GetPixelsToUnits() == 100.0f; }},
        {"offset x 1e37", 24, 1e37f,
         [](const Sprite& s) { return s.GetOffset() == Vector2f(0, 0) && s.GetPixelsToUnits() == 100.0f; }},
        {"texture rectangle height NaN", 144, nan,
         [](const Sprite& s) { return s.GetRenderData().textureRect == Rectf(10, 20, 64, 32); }},
        {"texture rectangle offset x inf", 148, INFINITY,
         [](const Sprite& s) { return s.GetRenderData().textureRectOffset == Vector2f(0, 0); }},
        {"UV transform w NaN", 172, nan,
         [](const Sprite& s) { return s.GetRenderData().uvTransform == Vector4f(1, 0, 1, 0); }},
    };
    const Bytes good = WriteStored(QuadSprite());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from a fresh copy each time, so that one case's damage cannot trigger the next
        // case's warning.
        Bytes bytes = good;
        PutFloat(bytes, c.at, c.value);
        Sprite* read = Make<Sprite>();
        LogMessageCapture logged;
        ReadStored<false>(*read, bytes);
        EXPECT_TRUE(c.repaired(*read));
        // The same warning is expected for finite values that are refused, such as a scale of 0 or
        // 1e-30.
        EXPECT_TRUE(logged.Contains("Sprite 's' has stored values that are not finite")) << logged.Last();
        const AABB bounds = read->GetBounds();
        EXPECT_TRUE(IsFinite(bounds.m_Center) && IsFinite(bounds.m_Extent));
        // A repaired field must not cost the sprite its geometry, whereas a bad vertex position
        // does, as the next test shows.
        EXPECT_EQ(4u, read->GetRenderData().vertices.size()) << "the mesh is kept";
    }
}

TEST_F(SpriteStoredValues, ANonFiniteVertexLeavesNoMesh)
{
    Bytes bytes = WriteStored(QuadSprite());
    // Positions start at 68 and take 12 bytes each, so 68 + 12 is vertex 1 and 4 more bytes skip
    // its x. The message counts vertices from zero.
    PutFloat(bytes, 68 + 12 + 4, std::nanf("")); // the second vertex's y
    Sprite* read = Make<Sprite>();
    LogMessageCapture logged;
    ReadStored<false>(*read, bytes);
    EXPECT_TRUE(logged.Contains("Sprite 's' has a broken mesh (vertex 1 is not finite)")) << logged.Last();
    // A position has no default to fall back on, so the whole mesh goes, with the indices that
    // refer to it.
    EXPECT_TRUE(read->GetRenderData().vertices.empty());
    EXPECT_TRUE(read->GetRenderData().indices.empty());
}

// Guards against a repair that is too eager: size alone is no reason to reset a value.
TEST_F(SpriteStoredValues, FiniteExtremesAreKeptWithoutAWarning)
{
    Bytes bytes = WriteStored(QuadSprite());
    PutFloat(bytes, 48, -3e38f); // a negative scale mirrors the sprite
    // Still below the float maximum of about 3.4e38. Divided by the scale of -3e38 the offset is
    // only -1 unit, so the bounds stay small, while an offset of 1e37 at the usual scale of 100 is
    // refused above.
    PutFloat(bytes, 24, 3e38f);
    Sprite* read = Make<Sprite>();
    LogMessageCapture logged;
    ReadStored<false>(*read, bytes);
    EXPECT_TRUE(logged.Empty()) << logged.Last();
    EXPECT_EQ(-3e38f, read->GetPixelsToUnits());
    EXPECT_EQ(3e38f, read->GetOffset().x);
}

TEST_F(SpriteStoredValues, ARendererTintChannelThatIsNotFiniteTakesWhites)
{
    SpriteRenderer* source =
        static_cast<SpriteRenderer*>(Object::Produce(ClassID(SpriteRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    source->Reset();
    // Covers negative infinity, NaN and positive infinity in one colour, next to a red that is
    // valid and must survive.
    source->SetColor(ColorRGBAf(0.25f, -INFINITY, std::nanf(""), INFINITY));
    const Bytes bytes = WriteStored(*source);
    SpriteRenderer* read =
        static_cast<SpriteRenderer*>(Object::Produce(ClassID(SpriteRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    ReadStored<false>(*read, bytes);
    // The colour is examined only after this call, unlike the sprite tests, which look right after
    // the read.
    read->CheckConsistency();
    // The tint is repaired channel by channel: red keeps 0.25 while the other three become 1. A
    // sprite's rect or border is reset as a whole.
    EXPECT_EQ(0.25f, read->GetColor().r);
    EXPECT_EQ(1.0f, read->GetColor().g);
    EXPECT_EQ(1.0f, read->GetColor().b);
    EXPECT_EQ(1.0f, read->GetColor().a);
    // Both renderers come straight from Object::Produce and not from the fixture's Make, so the
    // test destroys them itself.
    DestroySingleObject(read);
    DestroySingleObject(source);
}
} // namespace
