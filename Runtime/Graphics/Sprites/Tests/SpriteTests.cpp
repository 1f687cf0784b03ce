// Sprites made from textures: the quad mesh, its UVs against the texture's
// size, bounds and border UVs, the helpers, and the asset's lifecycle.
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <algorithm>
#include <climits>

namespace
{
class SpriteTest : public TextureTest
{
protected:
    Texture2D* NewTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>();
        // A non-fatal check, because googletest's ASSERT macros can be used only in functions that
        // return void.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
    // Accepts a null texture, which gives a sprite with a mesh but no usable UVs. The scale is
    // fixed at 100 pixels per unit, so the expected positions below are pixels divided by 100.
    Sprite* NewSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, SpriteMeshType type = kSpriteMeshTypeFullRect)
    {
        Sprite* sprite = Make<Sprite>();
        sprite->Initialize(texture, rect, pivot, 100.0f, 0, type, Vector4f());
        // Settles the UVs when there is a texture; tests that expect clean UVs depend on this
        // step.
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }
};

// For positions that come out of a division by the scale and need not match to the last bit. A
// failure is reported at these lines, not at the caller's.
void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f);
    EXPECT_NEAR(expected.y, actual.y, 1e-6f);
    EXPECT_NEAR(expected.z, actual.z, 1e-6f);
}

TEST_F(SpriteTest, QuadSpriteGivesItsVerticesIndicesAndUVs)
{
    {
        Sprite* sprite = NewSprite(NewTexture(128, 64), Rectf(10, 20, 64, 32), Vector2f(0.5f, 0.5f));
        const SpriteRenderData& rd = sprite->GetRenderData();
        ASSERT_EQ(4u, rd.vertices.size());
        // The vertices run top left, top right, bottom left, bottom right. With a centred pivot
        // the corners lie at half the size: 64 / 2 / 100 = 0.32 and 32 / 2 / 100 = 0.16.
        const Vector3f positions[4] = {{-0.32f, 0.16f, 0}, {0.32f, 0.16f, 0}, {-0.32f, -0.16f, 0}, {0.32f, -0.16f, 0}};
        // The edges in pixels over the texture size: the right edge is 10 + 64 = 74 of 128, the
        // top edge 20 + 32 = 52 of 64.
        const Vector2f uvs[4] = {{10 / 128.f, 52 / 64.f}, {74 / 128.f, 52 / 64.f}, {10 / 128.f, 20 / 64.f}, {74 / 128.f, 20 / 64.f}};
        for (int i = 0; i < 4; ++i)
        {
            ExpectNear(positions[i], rd.vertices[i].pos);
            EXPECT_NEAR(uvs[i].x, rd.vertices[i].uv.x, 1e-6f);
            EXPECT_NEAR(uvs[i].y, rd.vertices[i].uv.y, 1e-6f);
        }
        // Two triangles share the edge between vertices 1 and 2 and wind the same way, so both
        // face the same side.
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), rd.indices);
        EXPECT_EQ(Rectf(10, 20, 64, 32), rd.textureRect);
        EXPECT_EQ(uint32_t(kSpriteUVsFromTransformBit), rd.settingsRaw);
        EXPECT_FALSE(rd.AreUVsDirty());

        const AABB bounds = sprite->GetBounds();
        ExpectNear(Vector3f(0, 0, 0), bounds.GetCenter());
        // The vertices all have z = 0, yet the bounds get a depth extent of 0.1 and are not flat.
        ExpectNear(Vector3f(0.32f, 0.16f, 0.1f), bounds.GetExtent());
    }
}

TEST_F(SpriteTest, PivotAtTheLowerLeftPutsTheCornerAtTheOrigin)
{
    // The offset is (pivot - 0.5) times the size, here -0.5 x 64 = -32 and -0.5 x 32 = -16. The
    // rect's own position of (10, 20) affects only the UVs, not the mesh.
    Sprite* sprite = NewSprite(NewTexture(128, 64), Rectf(10, 20, 64, 32), Vector2f(0, 0));
    EXPECT_EQ(-32.0f, sprite->GetOffset().x);
    EXPECT_EQ(-16.0f, sprite->GetOffset().y);
    ExpectNear(Vector3f(0, 0, 0), sprite->GetRenderData().vertices[2].pos);
    ExpectNear(Vector3f(0.64f, 0.32f, 0), sprite->GetRenderData().vertices[1].pos);
}

TEST_F(SpriteTest, UVsDivideByTheDeviceSizeOnlyWhenTheTextureIsScaled)
{
    struct Case
    {
        int npot;
        float width, height;
    };
    // With npot 0 the 100 x 60 texture is scaled up to 128 x 64 on the device, so the right edge
    // is 50 / 128. With npot 2 it keeps its size and the same edge is 50 / 100.
    for (const Case& c : {Case{0, 128, 64}, Case{2, 100, 60}})
    {
        SCOPED_TRACE(c.npot);
        // Set before the texture and the sprite are made, so that both are set up under the same
        // capability.
        gGraphicsCaps.npot = c.npot;
        Sprite* sprite = NewSprite(NewTexture(100, 60), Rectf(0, 0, 50, 30), Vector2f(0.5f, 0.5f));
        // The rect starts at (0, 0), so this is the only corner where neither UV coordinate is
        // zero and both divisors show.
        const SpriteVertex& topRight = sprite->GetRenderData().vertices[1];
        EXPECT_NEAR(50 / c.width, topRight.uv.x, 1e-6f);
        EXPECT_NEAR(30 / c.height, topRight.uv.y, 1e-6f);
    }
}

// Positions need only the rect and the pivot, so the quad is built anyway. UVs need a texture
// size: they stay dirty, and the border queries answer with the full 0 to 1 range.
TEST_F(SpriteTest, WithoutATextureUVsStayDirtyAndBorderUVsCoverAll)
{
    Sprite* sprite = NewSprite(nullptr, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(4u, sprite->GetRenderData().vertices.size());
    EXPECT_TRUE(sprite->GetRenderData().AreUVsDirty());
    const Vector4f all(0, 0, 1, 1);
    EXPECT_EQ(all, sprite->GetOuterUVs());
    EXPECT_EQ(all, sprite->GetInnerUVs());
}

TEST_F(SpriteTest, BorderGivesInnerUVsPaddingAndMinimumSize)
{
    Texture2D* texture = NewTexture(128, 64);
    Sprite* sprite = Make<Sprite>();
    // The border runs left, bottom, right, top. The inner edges are therefore 16 + 4 = 20, 8 + 2 =
    // 10, 80 - 8 = 72 and 40 - 6 = 34, and the minimum size is 4 + 8 = 12 by 2 + 6 = 8.
    sprite->Initialize(texture, Rectf(16, 8, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(4, 2, 8, 6));
    EXPECT_EQ(Vector4f(16 / 128.f, 8 / 64.f, 80 / 128.f, 40 / 64.f), sprite->GetOuterUVs());
    EXPECT_EQ(Vector4f(20 / 128.f, 10 / 64.f, 72 / 128.f, 34 / 64.f), sprite->GetInnerUVs());
    EXPECT_EQ(Vector4f(0, 0, 0, 0), sprite->GetPadding());
    EXPECT_EQ(Vector2f(12, 8), sprite->GetMinSize());
}

TEST_F(SpriteTest, LoadedUVsStandWhileTheTransformBitIsClear)
{
    Sprite* sprite = NewSprite(NewTexture(128, 64), Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f));
    // A reference into the sprite, so the checks at the end see whatever the awake did to it.
    SpriteRenderData& rd = sprite->GetRenderDataForTests();
    rd.settingsRaw &= ~uint32_t(kSpriteUVsFromTransformBit);
    // Deliberately not what the rect would give, which is (0, 32 / 64) for this corner, so a
    // recompute would be noticed.
    rd.vertices[0].uv = Vector2f(0.25f, 0.75f);
    rd.SetDirty();
    sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Vector2f(0.25f, 0.75f), rd.vertices[0].uv);
    // The awake still clears the dirty mark, even though it leaves the UVs alone.
    EXPECT_FALSE(rd.AreUVsDirty());
}

// Each sprite has its own texture, so the reload must reach them all and not just the users of one
// texture.
TEST_F(SpriteTest, TextureReloadMarksEverySpriteDirty)
{
    Sprite* a = NewSprite(NewTexture(64, 64), Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f));
    Sprite* b = NewSprite(NewTexture(64, 64), Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f));
    Tovix::Texture::ReloadAll();
    EXPECT_TRUE(a->GetRenderData().AreUVsDirty());
    EXPECT_TRUE(b->GetRenderData().AreUVsDirty());
}

class CountingUser : public IntermediateUser
{
public:
    void OnAssetDeleted() override { ++deleted; }
    void OnAssetBoundsChanged() override {}
    int deleted = 0;
};

TEST_F(SpriteTest, DestructionWaitsOnTheFenceAndTellsIntermediateUsers)
{
    Sprite* sprite = NewSprite(nullptr, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f));
    CountingUser user;
    sprite->GetIntermediateUsers().AddUser(user);
    sprite->SetCurrentCPUFence(9);
    // The sprite is destroyed by hand here, so its pointer must leave the fixture's list first or
    // it would dangle there.
    made.erase(std::find(made.begin(), made.end(), sprite));
    DestroySingleObject(sprite);
    EXPECT_EQ(1, device.CountCalls("WaitOnCPUFence 9"));
    EXPECT_EQ(1, user.deleted);
    // The user outlives the sprite. Destruction must unlink its node as well as notify it, or the
    // node would stay in a list whose owner is gone.
    EXPECT_FALSE(user.GetNode().IsInList());
}

TEST(SpriteUtility, MeshRectPixelBoundsReportsRectanglesOutsideTheTexture)
{
    struct Case
    {
        Rectf rect;
        bool outside;
        int x0, y0, x1, y1;
    };
    // Lower edges are rounded down and upper edges up, so 0.5 to 10.5 becomes 0 to 11. An upper
    // edge may pass the texture by one pixel and is cut back: 60 + 4.5 rounds up to 65 and gives
    // 64. Lower edges get no such slack and are returned unclamped. For a rejected rectangle the
    // minimum may exceed the maximum, as in the last case, so callers must test the result first.
    const Case cases[] = {
        {Rectf(0, 0, 64, 32), false, 0, 0, 64, 32},
        {Rectf(0.5f, 1.5f, 10, 10), false, 0, 1, 11, 12},
        {Rectf(60, 0, 4.5f, 32), false, 60, 0, 64, 32},  // one pixel of slack, limited
        {Rectf(-1, 0, 16, 16), true, -1, 0, 15, 16},
        {Rectf(0, -0.5f, 16, 16), true, 0, -1, 16, 16},
        {Rectf(0, 0, 66, 16), true, 0, 0, 64, 16},
        {Rectf(0, 20, 16, 14), true, 0, 20, 16, 32},
        // Beyond the int range the edges saturate rather than converting undefined.
        {Rectf(-1e20f, 0, 16, 16), true, INT_MIN, 0, INT_MIN, 16},
        {Rectf(1e20f, 1e20f, 1, 1), true, INT_MAX, INT_MAX, 64, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height);
        // Left uninitialised on purpose of the contract: all four must be written even when the
        // rectangle is reported as outside.
        int x0, y0, x1, y1;
        EXPECT_EQ(c.outside, GetSpriteMeshRectPixelBounds(64, 32, c.rect, x0, y0, x1, y1));
        EXPECT_EQ(c.x0, x0);
        EXPECT_EQ(c.y0, y0);
        EXPECT_EQ(c.x1, x1);
        EXPECT_EQ(c.y1, y1);
    }
}

// Position, colour and the first texture coordinate are in the mask even when the shader binds
// nothing. The second texture coordinate is bound in the second half but must not appear.
TEST(SpriteUtility, ChannelMaskAddsOnlyTheNormalAndTangentTheShaderUses)
{
    const uint32_t base = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    ChannelAssigns none;
    EXPECT_EQ(base, CalculateSpriteChannelMask(none));
    ChannelAssigns all;
    all.Bind(kShaderChannelNormal, kVertexCompNormal);
    all.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 2));
    all.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 1));
    EXPECT_EQ(base | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent), CalculateSpriteChannelMask(all));
}

TEST(SpriteUtility, AABBCornersLieInTheCentrePlane)
{
    Vector3f corners[4];
    // The depth extent of 5 is ignored and every corner keeps z = 3. The corners start with the
    // lower row, while the sprite's quad mesh starts with the upper one.
    GetAABBVerticesForSprite(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 5)), corners);
    ExpectNear(Vector3f(0, 1, 3), corners[0]);
    ExpectNear(Vector3f(2, 1, 3), corners[1]);
    ExpectNear(Vector3f(0, 3, 3), corners[2]);
    ExpectNear(Vector3f(2, 3, 3), corners[3]);
}
} // namespace
