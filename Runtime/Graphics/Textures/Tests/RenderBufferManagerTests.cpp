// The temporary render texture pool on the recording device: reuse, names,
// refused requests, camera-relative sizes, collection ages and the wrap of
// the collection counter.

#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/Tests/RenderTextureTestSupport.h"

#include <climits>

namespace
{
// Drives the pool that lends out temporary render textures, through a fixture that sets the pool
// up on top of the recording device and takes it down in the reverse order. The tests ask for
// textures with Get, hand them back with ReleaseTempBuffer and let time pass with GarbageCollect,
// which moves the frame counter on by one per call. Comparing pointers tells a reused texture from
// a new one; comparing instance IDs tells a destroyed texture from a live one.
class RenderBufferManagerTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        RenderBufferManager::InitRenderBufferManager();
        pool = &GetRenderBufferManager();
    }
    void TearDown() override
    {
        // Tests may end with textures still taken, so the pool is emptied while the manager and
        // the device still exist.
        pool->Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderTextureTest::TearDown();
    }
    RenderTexture* Get(int width, int height, unsigned flags = 0, int antiAliasing = 1)
    {
        return pool->GetTempBuffer(width, height, kDepthFormat24, kRTFormatARGB32, flags, kRTReadWriteDefault, antiAliasing);
    }
    // Looks the object up by its ID, so it can be asked after the object is destroyed, when the
    // old pointer must not be followed.
    static bool Alive(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    RenderBufferManager* pool = nullptr;
};
} // namespace

TEST_F(RenderBufferManagerTest, ReleasedTextureIsHandedOutAgainAndLiveOnesAreNamedInOrder)
{
    RenderTexture* first = Get(256, 256);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("TempBuffer 1", first->GetName());
    EXPECT_EQ(4, first->GetHideFlags());
    pool->ReleaseTempBuffer(first);
    EXPECT_EQ(first, Get(256, 256));
    // The first texture is out again, so nothing free matches and the pool has to make a second
    // one.
    RenderTexture* second = Get(256, 256);
    EXPECT_NE(first, second);
    EXPECT_STREQ("TempBuffer 2", second->GetName());
    // Any difference in the description is another texture.
    pool->ReleaseTempBuffer(second);
    EXPECT_NE(second, Get(256, 256, kRBDepthSurfaceHint));
    EXPECT_NE(second, Get(128, 256));
    // The two misses above left this texture free, so the exact request still finds it.
    EXPECT_EQ(second, Get(256, 256));
}

TEST_F(RenderBufferManagerTest, InvalidRequestsGiveNullWithoutAMessage)
{
    CameraStub camera;
    // The stub still fills in its 1024 x 768 rectangle but returns false, so the pool has to go by
    // the return value.
    camera.hasCamera = false;
    LogMessageCapture logged;
    EXPECT_EQ(nullptr, Get(64, 64, 0, 3));
    EXPECT_EQ(nullptr, Get(128, 64, kRBCubemap));
    EXPECT_EQ(nullptr, Get(0, 0, kRBCubemap));
    EXPECT_EQ(nullptr, Get(-2, -2)); // no camera services
    SetRenderTextureCameraServices(&camera);
    EXPECT_EQ(nullptr, Get(-2, -2)); // no current camera
    EXPECT_TRUE(logged.Empty());
    // Refused requests must not count as textures made.
    EXPECT_EQ(0, pool->GetTempBufferCounter());
    // The same flag with a square size succeeds, so the refusal of 128 x 64 comes from its shape.
    RenderTexture* cube = Get(64, 64, kRBCubemap);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTexDimCUBE, cube->GetDimension());
}

TEST_F(RenderBufferManagerTest, CameraRelativeSizesDivideTheCameraRectangle)
{
    CameraStub camera;
    SetRenderTextureCameraServices(&camera);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // 0 is the whole camera size (not a division by zero); a size that
    // divides to 0 becomes 1 when the texture wakes.
    const Case cases[] = {{-2, -2, 512, 384}, {0, 100, 1024, 768}, {-4, 0, 256, 768}, {INT_MIN, -1, 1, 768}};
    // With the 1024 x 768 camera, -2 gives 1024 / 2 = 512 and 768 / 2 = 384. In {0, 100} the zero
    // makes the whole request camera-relative, so the positive 100 is not used as a height and the
    // full 768 comes back. INT_MIN has no positive int counterpart; its division gives 0, which
    // ends as 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RenderTexture* rt = Get(c.width, c.height);
        ASSERT_NE(nullptr, rt);
        EXPECT_EQ(c.expectedWidth, rt->GetWidth());
        EXPECT_EQ(c.expectedHeight, rt->GetHeight());
    }
}

TEST_F(RenderBufferManagerTest, CollectionDestroysTexturesUnusedForMoreThanTheAge)
{
    pool->SetCurrentFrameForTests(10);
    RenderTexture* rt = Get(64, 64);
    const int id = rt->GetInstanceID();
    pool->ReleaseTempBuffer(rt);
    // Fifteen calls take the counter from 10 to 25. The age is then exactly 15, which is not yet
    // more than the limit; one more call makes it 16.
    for (int frame = 11; frame <= 25; ++frame)
        pool->GarbageCollect(15);
    EXPECT_TRUE(Alive(id));
    pool->GarbageCollect(15); // the counter becomes 26
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(0u, pool->GetFreeCount());

    RenderTexture* kept = Get(64, 64);
    pool->ReleaseTempBuffer(Get(32, 32));
    // With a limit of 0 a single step is enough for the free 32 x 32 texture, while the taken one
    // is not collected at all.
    pool->GarbageCollect(0);
    EXPECT_EQ(0u, pool->GetFreeCount());
    EXPECT_EQ(1u, pool->GetTakenCount());
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
}

TEST_F(RenderBufferManagerTest, AgesSurviveTheCounterWrap)
{
    // Released just before the counter wraps: still young just after it.
    pool->SetCurrentFrameForTests(0xFFFFFFFEu);
    RenderTexture* rt = Get(64, 64);
    const int id = rt->GetInstanceID();
    pool->ReleaseTempBuffer(rt);
    // Fifteen steps from 0xFFFFFFFE pass through 0xFFFFFFFF and 0 and end at 13. The unsigned
    // difference 13 - 0xFFFFFFFE is 15, still within the limit, whereas comparing the two frame
    // numbers directly would misjudge the age.
    for (int i = 0; i < 15; ++i)
        pool->GarbageCollect(15);
    EXPECT_EQ(13u, pool->GetCurrentFrame());
    EXPECT_TRUE(Alive(id));
    EXPECT_EQ(rt, Get(64, 64));
}

TEST_F(RenderBufferManagerTest, ReleasingForeignOrTwiceIsReported)
{
    RenderTexture* foreign = MakeRT(64, 64);
    LogMessageCapture logged;
    pool->ReleaseTempBuffer(foreign);
    pool->ReleaseTempBuffer(nullptr);
    RenderTexture* rt = Get(64, 64);
    pool->ReleaseTempBuffer(rt);
    pool->ReleaseTempBuffer(rt);
    // The foreign texture and the second release give one message each; the null release is
    // silent.
    ASSERT_EQ(2u, logged.Count());
    EXPECT_EQ("Attempting to release RenderTexture that were not gotten as a temp buffer", logged.Last());
    // The repeated release must not list the texture twice, or two callers could be handed the
    // same one.
    EXPECT_EQ(1u, pool->GetFreeCount());
}

TEST_F(RenderBufferManagerTest, ScriptRequestOnAReusedTextureDiscardsItsContents)
{
    RenderTexture* rt = Get(64, 64, kRBCreatedFromScript);
    ASSERT_TRUE(rt->Create());
    EXPECT_FALSE(rt->GetCreatedFromScript()); // a new texture keeps false and discards nothing
    EXPECT_EQ(0, device.CountCalls("DiscardContents"));
    // Alters a setting before the release, so that the clamp expected below has to come from the
    // reuse.
    rt->SetWrapMode(0);
    pool->ReleaseTempBuffer(rt);
    EXPECT_EQ(rt, Get(64, 64, kRBCreatedFromScript));
    EXPECT_TRUE(rt->GetCreatedFromScript());
    EXPECT_EQ(2, device.CountCalls("DiscardContents")); // colour and depth
    EXPECT_EQ(int(kTexWrapClamp), rt->GetSettings().m_WrapMode);
    EXPECT_EQ(0, rt->GetSettings().m_Aniso);
}

TEST_F(RenderBufferManagerTest, CleanupDestroysTakenAndFreeTexturesAndSkipsDestroyedOnes)
{
    RenderTexture* taken = Get(64, 64);
    RenderTexture* free = Get(32, 32);
    RenderTexture* gone = Get(16, 16);
    const int ids[2] = {taken->GetInstanceID(), free->GetInstanceID()};
    pool->ReleaseTempBuffer(free);
    // Destroyed behind the pool's back while still listed as taken, so Cleanup meets an entry
    // whose object no longer exists.
    DestroySingleObject(gone);
    // TearDown calls this a second time, so it must also work on an empty pool.
    pool->Cleanup();
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[1]));
    EXPECT_EQ(0u, pool->GetFreeCount() + pool->GetTakenCount());
}

// Create may make a texture smaller than asked or give it a 16-bit depth
// buffer: the same request frame after frame still gets that texture back.
TEST_F(RenderBufferManagerTest, ATextureCreateAdjustedIsReusedForTheSameRequest)
{
    gGraphicsCaps.maxRenderTextureSize = 1024;
    gGraphicsCaps.hasNativeDepthTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    const struct
    {
        const char* what;
        int size;
        DepthBufferFormat depth;
        RenderTextureFormat format;
    } cases[] = {{"shrunk", 2048, kDepthFormat24, kRTFormatARGB32}, {"given a depth buffer", 256, kDepthFormatNone, kRTFormatDepth}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = pool->GetTempBufferCounter();
        for (int frame = 0; frame < 20; ++frame)
        {
            RenderTexture* texture = pool->GetTempBuffer(c.size, c.size, c.depth, c.format, 0, kRTReadWriteDefault);
            ASSERT_NE(nullptr, texture);
            // Binding makes the surfaces, and it is here that Create changes the texture's size or
            // depth format.
            RenderTexture::SetActive(texture);
            ASSERT_TRUE(texture->IsCreated());
            RenderTexture::SetActive(nullptr);
            pool->ReleaseTempBuffer(texture);
            pool->GarbageCollect(15);
        }
        // Were the adjusted values compared with the request, 2048 would not match the 1024
        // texture and each frame would add another one.
        EXPECT_EQ(before + 1, pool->GetTempBufferCounter()) << "one texture for the twenty frames";
    }
}
