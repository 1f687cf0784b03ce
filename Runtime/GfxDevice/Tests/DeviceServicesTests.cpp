/*
 * Exercises the bookkeeping around a graphics device: frame statistics, the matrix stack, the
 * choice of sample count from video memory, the fill rate lookup and the texture id map. The
 * sample chooser reads the global gGraphicsCaps and the id map is static, so those tests change
 * state that outlives them and put it back before ending. The others use local objects or plain
 * lookups.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VramLimits.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <climits>

TEST(GfxDeviceStats, ScreenBytesAndUsedTextures)
{
    GfxDeviceStats stats;
    EXPECT_EQ(49152, stats.GetScreenParams().screenBytes);
    stats.SetScreenParams(800, 600, -1, -1, -1, -1);
    // With -1 for the sizes and sample count, a pixel is charged 12 bytes.
    EXPECT_EQ(800 * 600 * 12, stats.GetScreenParams().screenBytes);
    stats.SetScreenParams(8192, 8192, 4, 4, 4, 8);
    // One 4-byte buffer at 8 samples already takes 2^26 * 32 = 2^31 bytes, one more than INT_MAX.
    EXPECT_EQ(INT_MAX, stats.GetScreenParams().screenBytes) << "beyond the int field it stays at its top";
    stats.SetScreenParams(800, 600, -1, -1, -1, 0);

    // Outside a begun frame, textures and draw calls are dropped, so texture 11 must not show up
    // in the counts below.
    stats.AddUsedTexture(TextureID(11));
    stats.AddDrawCall(kPrimitiveQuads, 8, 8);
    EXPECT_TRUE(stats.GetDrawStats().usedTextures.empty());
    EXPECT_EQ(0, stats.GetDrawStats().calls);

    stats.BeginFrameStats();
    for (int i = 0; i < 3; ++i)
        stats.AddUsedTexture(TextureID(12));
    stats.AddUsedTexture(TextureID(13));
    stats.AddDrawCall(kPrimitiveQuads, 8, 8);
    stats.EndClientFrameStats();
    stats.AccumulateUsedTextureUsage();
    // Textures count once however often they are used: 12, 12, 12 and 13 make 2. Eight quad
    // vertices are two quads, hence 4 triangles.
    EXPECT_EQ(2, stats.GetDrawStats().usedTextureCount);
    EXPECT_EQ(4, stats.GetDrawStats().tris);

    GfxDeviceStats copy;
    copy.CopyAllDrawStats(stats);
    EXPECT_EQ(1, copy.GetDrawStats().calls);
    stats.ResetFrame();
    EXPECT_EQ(0, stats.GetDrawStats().calls);
    EXPECT_EQ(0, stats.GetDrawStats().usedTextureCount);
}

TEST(MatrixStack, DepthLimitsAndPushedMatrices)
{
    MatrixStack stack;
    for (int i = 0; i < 15; ++i)
        stack.Push();
    // The stack starts at depth 1, so 15 pushes fill its 16 levels.
    EXPECT_EQ(16, stack.GetDepth());
    stack.Push(); // logs, changes nothing
    EXPECT_EQ(16, stack.GetDepth());
    stack.Reset();
    stack.Pop(); // logs, changes nothing
    EXPECT_EQ(1, stack.GetDepth());

    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    // Pop has to give m back after the top was set to identity, so Push(ptr) must leave m in the
    // level below the new top.
    stack.Push(m.GetPtr());
    stack.SetCurrentIdentity();
    stack.Pop();
    EXPECT_TRUE(CompareApproximately(m, stack.GetMatrix()));

    // Reset must also restore identity; otherwise m would be multiplied onto the m left on top,
    // giving a translation of (2, 4, 6).
    stack.Reset();
    stack.MultMatrix(m.GetPtr());
    EXPECT_TRUE(CompareApproximately(m, stack.GetMatrix()));
}

TEST(VramLimits, SampleChooser)
{
    // The caps are global and restored on the last line. EXPECT carries on after a failure,
    // whereas an ASSERT would return early and leak the altered caps into later tests.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.hasMultiSample = true;
    gGraphicsCaps.videoMemoryMB = 256.0f;
    EXPECT_EQ(4, ChooseSuitableFSAALevel(1920, 1080, 4, 4, 4, 8));
    EXPECT_EQ(8, ChooseSuitableFSAALevel(640, 480, 4, 4, 4, 8));
    gGraphicsCaps.videoMemoryMB = 20.0f;
    // At 12 bytes a pixel this screen needs about 23.7 MB even without multisampling, more than
    // the 20 MB given; 0 means no multisampling.
    EXPECT_EQ(0, ChooseSuitableFSAALevel(1920, 1080, 4, 4, 4, 2));
    // A need beyond 32 bits must count as too large, not wrap around.
    gGraphicsCaps.videoMemoryMB = 4096.0f;
    EXPECT_EQ(0, ChooseSuitableFSAALevel(100000, 100000, 4, 4, 4, 2));
    // 2^28 pixels * 32 samples * 4 bytes is 2^35, which is 0 in 32 bits and would look like a
    // perfect fit.
    EXPECT_LT(ChooseSuitableFSAALevel(16384, 16384, 4, 4, 4, 32), 32);
    for (int negative : {-1, -8, INT_MIN})
        EXPECT_EQ(0, ChooseSuitableFSAALevel(640, 480, 4, 4, 4, negative)) << negative;
    EXPECT_EQ(0, ChooseSuitableFSAALevel(100000, 100000, 4, 4, 4, -8));
    gGraphicsCaps.hasMultiSample = false;
    EXPECT_EQ(0, ChooseSuitableFSAALevel(640, 480, 4, 4, 4, 8));
    gGraphicsCaps = saved;
}

TEST(GraphicsDevicesDB, FillRates)
{
    EXPECT_EQ(180, GetGraphicsPixelFillrate(0x10DE, 0x0020));
    EXPECT_EQ(-1, GetGraphicsPixelFillrate(0x10DE, 0x00FD));
    EXPECT_EQ(1000, GetGraphicsPixelFillrate(0x15AD, 0x0405));
    EXPECT_EQ(-1, GetGraphicsPixelFillrate(0x10DE, 0x7777));
    // The device id counts only together with its vendor; an unmatched pair gives -1.
    EXPECT_EQ(-1, GetGraphicsPixelFillrate(0x1234, 0x0020));
}

TEST(TextureIdMap, RegisterQueryAndReinitialise)
{
    TextureIdMap::Initialize();
    TextureIdMap::UpdateTexture(TextureID(500), 77);
    // A repeated Initialize must keep existing entries.
    TextureIdMap::Initialize();
    EXPECT_EQ(77, TextureIdMap::QueryNativeTexture(TextureID(500)));
    TextureIdMap::UpdateTexture(TextureID(500), 78);
    EXPECT_EQ(78, TextureIdMap::QueryNativeTexture(TextureID(500)));
    // Unregistered ids, negative ones included, read as 0, as does an id after removal.
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(TextureID(501)));
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(TextureID(-1)));
    TextureIdMap::RemoveTexture(TextureID(500));
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(TextureID(500)));
}
