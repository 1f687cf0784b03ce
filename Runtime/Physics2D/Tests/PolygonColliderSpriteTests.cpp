// A polygon collider added beside a sprite renderer takes the sprite's traced
// outline; without a readable sprite it falls back to the pentagon around
// the renderer's bounds.
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using physics2d_test::Physics2DTest;

class PolygonColliderSprite : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        Physics2DTest::TearDown(); // destroys the sprite and texture with every other object
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    // 32 × 32 pixels at 16 per unit, pivot in the middle: a sprite 2 units
    // wide whose left half only is opaque.
    Sprite* HalfOpaqueSprite(bool readable)
    {
        Texture2D* texture = Produce<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBA32> pixels(32 * 32, ColorRGBA32(0, 0, 0, 0));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[size_t(y * 32 + x)] = ColorRGBA32(255, 255, 255, 255);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        if (!readable)
            texture->MakeDeviceCopyOnly();
        Sprite* sprite = Produce<Sprite>();
        sprite->Initialize(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 16.0f, 0, kSpriteMeshTypeFullRect, Vector4f());
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }

    PolygonCollider2D& ColliderBeside(Sprite* sprite)
    {
        Tovix::GameObject& go = Make("Sprite", Vector3f(0, 0, 0));
        Add<SpriteRenderer>(go).SetSprite(PPtr<Sprite>(sprite));
        return Add<PolygonCollider2D>(go);
    }

    RecordingGfxDevice m_Device;
};

TEST_F(PolygonColliderSprite, AddedBesideASpriteItTakesTheSpritesOutline)
{
    PolygonCollider2D& collider = ColliderBeside(HalfOpaqueSprite(true));
    ASSERT_GE(collider.GetPoly().GetPathCount(), 1u);
    const Polygon2D::Path& path = collider.GetPoly().GetPath(0);
    ASSERT_GE(path.size(), 3u);
    // The trace may stand up to a couple of pixels (1/8 unit) off the opaque edge.
    for (const Vector2f& p : path)
    {
        EXPECT_LE(p.x, 0.2f) << "only the opaque left half is traced";
        EXPECT_GE(p.x, -1.2f);
        EXPECT_LE(std::fabs(p.y), 1.2f);
    }
    EXPECT_TRUE(collider.OverlapPoint(Vector2f(-0.5f, 0.0f)));
    EXPECT_FALSE(collider.OverlapPoint(Vector2f(0.5f, 0.0f))) << "the transparent half has no shape";
}

TEST_F(PolygonColliderSprite, AnUnreadableSpriteFallsBackToThePentagonAroundTheRenderer)
{
    Sprite* sprite = HalfOpaqueSprite(false);
    LogMessageCapture logged; // the unreadable texture is reported
    PolygonCollider2D& collider = ColliderBeside(sprite);
    ASSERT_EQ(1u, collider.GetPoly().GetPathCount());
    const Polygon2D::Path& path = collider.GetPoly().GetPath(0);
    ASSERT_EQ(5u, path.size());
    EXPECT_NEAR(0.0f, path[0].x, 1e-5f);
    EXPECT_NEAR(1.0f, path[0].y, 1e-5f) << "the apex at the renderer's half size";
}
} // namespace
