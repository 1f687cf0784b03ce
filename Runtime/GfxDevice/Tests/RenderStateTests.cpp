/*
 * Checks the render state descriptions, the cache that turns equal descriptions into one device
 * object, and two small helpers on device enums. The cache tests and the memcmp test depend on
 * padding: descriptions that are equal field by field must also be equal byte by byte, so the
 * constructors have to clear the gaps between fields.
 */
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <gtest/gtest.h>

#include <new>

TEST(RenderState, EqualDescriptionsInternToOneObjectWhateverThePadding)
{
    // Fill storage with garbage first: the constructor must still zero the padding.
    alignas(GfxBlendState) unsigned char bufferA[sizeof(GfxBlendState)];
    alignas(GfxBlendState) unsigned char bufferB[sizeof(GfxBlendState)];
    // The two fill bytes differ, so any padding left untouched would make a and b unequal and give
    // them separate objects.
    std::memset(bufferA, 0xAB, sizeof(bufferA));
    std::memset(bufferB, 0x5C, sizeof(bufferB));
    GfxBlendState* a = new (bufferA) GfxBlendState();
    GfxBlendState* b = new (bufferB) GfxBlendState();

    GfxStateCache<GfxBlendState, DeviceBlendState> cache;
    bool created = false;
    DeviceBlendState* first = cache.Intern(*a, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(first, cache.Intern(*b, &created));
    EXPECT_FALSE(created);

    GfxBlendState copy;
    // Assignment need not carry padding over, so this also relies on the default constructor
    // having cleared it in copy.
    copy = *a;
    EXPECT_EQ(first, cache.Intern(copy, nullptr));

    // Changing b after it was interned must not alter the cached entry. The changed description
    // gets an object of its own, which brings the cache to two.
    b->alphaToMask = true;
    DeviceBlendState* other = cache.Intern(*b, &created);
    EXPECT_TRUE(created);
    EXPECT_NE(first, other);
    EXPECT_TRUE(other->sourceState.alphaToMask);
    EXPECT_EQ(2u, cache.size());
}

TEST(RenderState, DefaultsAndDerivedFlags)
{
    GfxBlendState blend;
    EXPECT_FALSE(blend.IsBlendingEnabled());
    EXPECT_EQ(15, blend.renderTargetWriteMask);
    // Changing the alpha factor alone is enough to count as blending, even with the colour factors
    // at their defaults.
    blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    EXPECT_TRUE(blend.IsBlendingEnabled());

    GfxDepthState depth;
    EXPECT_TRUE(depth.depthWrite);
    EXPECT_EQ(kFuncLess, depth.depthFunc);

    GfxStencilState stencil;
    EXPECT_EQ(255, stencil.readMask);
    EXPECT_EQ(kFuncAlways, stencil.stencilFuncBack);

    GfxRasterState raster;
    EXPECT_EQ(kCullBack, raster.cullMode);
    EXPECT_FALSE(raster.IsDepthBiasEnabled());
    // Either kind of bias is enough: the slope-scaled one switches it on while the constant one
    // keeps its default.
    raster.slopeScaledDepthBias = 1.0f;
    EXPECT_TRUE(raster.IsDepthBiasEnabled());
}

TEST(RenderState, StencilAndDepthPaddingIsZeroAfterConstruction)
{
    alignas(GfxStencilState) unsigned char buffer[sizeof(GfxStencilState)];
    std::memset(buffer, 0xFF, sizeof(buffer));
    new (buffer) GfxStencilState();
    GfxStencilState clean;
    // memcmp looks at padding too, so a single 0xFF left over from the fill would make this fail.
    EXPECT_EQ(0, std::memcmp(buffer, &clean, sizeof(clean)));

    GfxStateCache<GfxDepthState, DeviceDepthState> cache;
    GfxDepthState a, b;
    a.depthFunc = kFuncDisabled;
    b.depthFunc = kFuncDisabled;
    EXPECT_EQ(cache.Intern(a, nullptr), cache.Intern(b, nullptr));
}

TEST(DeviceEnums, ThreadableRenderers)
{
    // Indexed by the renderer's number: 0 to 2, 6 and 12 to 14 are threadable.
    const bool expected[16] = {true, true, true, false, false, false, true, false,
                               false, false, false, false, true, true, true, false};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], IsThreadableGfxDevice(GfxDeviceRenderer(i))) << i;
    // A number below the range must answer false.
    EXPECT_FALSE(IsThreadableGfxDevice(GfxDeviceRenderer(-1)));
}

TEST(DeviceEnums, PrimitiveCountsTwoTrianglesPerQuad)
{
    // Strips share vertices: 5 make 5 - 2 = 3 triangles, and a lone vertex makes 0, not -1. Quads
    // count as two triangles each, so 8 / 4 * 2 = 4, and a line strip of 6 points has 5 lines.
    struct Case
    {
        GfxPrimitiveType type;
        int count;
        int primitives;
    } cases[] = {
        {kPrimitiveTriangles, 9, 3}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 1, 0},
        {kPrimitiveQuads, 8, 4},     {kPrimitiveQuads, 4, 2},          {kPrimitiveLines, 6, 3},
        {kPrimitiveLineStrip, 6, 5}, {kPrimitivePoints, 7, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.primitives, GetPrimitiveCount(c.count, c.type)) << c.type << " " << c.count;
}
