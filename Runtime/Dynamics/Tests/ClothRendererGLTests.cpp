// The cloth renderer drawing on the GL device on EGL surfaceless: a flat
// square of cloth ten units in front of the view covers the pixels its
// projection gives it, white without colours; the buffer is refilled only
// for a new step or new channels and comes back after a device rebuild; an
// unseen cloth sleeps until it is seen again. Skipped without a driver.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Shaders/VBO.h"

#include <cmath>
#include <vector>

using namespace PhysicsTest;
using Tovix::InteractiveCloth;

namespace
{
// The square spans x and y from -2 to 2 at z = 10. Nine vertices a side lie 0.5 apart and make 64
// cells, 128 triangles and 384 indices.
const float kDistance = 10.0f;
const float kSide = 4.0f;
const int kGrid = 9;

// A kGrid × kGrid square of side kSide facing -z, centred on the view axis at
// kDistance, without texture coordinates or colours.
Mesh& Square()
{
    std::vector<Vector3f> vertices, normals;
    std::vector<uint16_t> indices;
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c)
        {
            // Row 0 is the top edge and column 0 the left one, so vertex 0 is the corner (-2, 2,
            // 10) and the last one is (2, -2, 10).
            vertices.emplace_back(kSide * (float(c) / float(kGrid - 1) - 0.5f), kSide * (0.5f - float(r) / float(kGrid - 1)), kDistance);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
        }
    for (int r = 0; r + 1 < kGrid; ++r)
        for (int c = 0; c + 1 < kGrid; ++c)
        {
            // The first cell has a = 0, b = 1, d = 9 and e = 10, giving the triangles 0 1 9 and 1
            // 10 9. Both wind so that their cross product points to -z, as the normals do.
            const uint16_t a = uint16_t(r * kGrid + c), b = uint16_t(a + 1), d = uint16_t(a + kGrid), e = uint16_t(d + 1);
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return *mesh;
}

// Gives a test physics, a device and a request for position and colour. MakeCloth comes first,
// since Step works on the cloth member it fills; CountWhite reads back what the last Draw left in
// the framebuffer.
class ClothRendererGL : public testing::Test
{
protected:
    void SetUp() override
    {
        StartPhysics();
        REQUIRE_GL_MASTER_CONTEXT();
        m_SavedMode = g_ForcedGfxThreadingMode;
        g_ForcedGfxThreadingMode = 0; // the device on this thread: the test reads its pixels
        ASSERT_TRUE(InitializeGfxDevice());
        // googletest runs TearDown even after SetUp skips or fails, so this flag tells it whether
        // there is a device to take down.
        m_HasDevice = true;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        // Colour is asked for although the square has none, so the renderer has to supply it; the
        // tests find such a cloth by its white pixels.
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        if (!m_HasDevice)
            return;
        // The renderers' buffers go before the device; the objects go
        // after the test with the rest of the scene.
        ClothRenderer::UnloadAllVBOs();
        DestroyGfxDevice();
        // The old mode returns only once the device that was made under the forced one is gone.
        g_ForcedGfxThreadingMode = m_SavedMode;
    }

    // A cloth of the square with its renderer; still unless it feels gravity.
    ClothRenderer& MakeCloth(bool gravity)
    {
        Mesh& mesh = Square();
        Tovix::GameObject& go = Placed("Banner", Vector3f(0.0f, 0.0f, 0.0f));
        cloth = static_cast<InteractiveCloth*>(Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
        cloth->Reset();
        // Without gravity the cloth stays in its plane, so its picture can be measured against the
        // square's projection. The mesh and this setting are in place before the cloth awakes.
        cloth->SetUseGravity(gravity);
        go.AddComponentInternal(cloth);
        cloth->SetMesh(PPtr<Mesh>(&mesh));
        cloth->AwakeFromLoad(kActivateAwakeFromLoad);
        ClothRenderer& renderer = Add<ClothRenderer>(go);
        return renderer;
    }

    void Step(int count)
    {
        // The cloth hands its per-step state to the kit before the manager advances the
        // simulation. Needs a cloth from MakeCloth, as the pointer is null until then.
        for (int i = 0; i < count; ++i)
        {
            cloth->FixedUpdate();
            GetPhysicsManager().FixedUpdate();
        }
    }

    // The square's view: the eye at the origin looking along +z.
    void Draw(ClothRenderer& renderer)
    {
        GfxDevice& device = GetGfxDevice();
        const int size = gMasterFramebufferSize;
        device.SetViewport(0, 0, size, size);
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        // The world is viewed along +z but GL's eye space looks along -z, so z is mirrored: the
        // square at z = 10 lands at -10, in front of the eye.
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        // With texturing, lighting and blending off, a covered pixel keeps the vertex colour
        // itself, which lets CountWhite compare exactly. Culling is off because the mirrored view
        // also flips the winding on screen.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        renderer.Render(0, channels);
        device.FinishRendering();
    }

    // Pixels that are white, and the mean row of them.
    int CountWhite(double* meanRow = nullptr)
    {
        const int size = gMasterFramebufferSize;
        std::vector<uint8_t> pixels(size_t(size) * size * 4);
        // GL returns the bottom row first, so y grows upwards in the picture and a falling cloth
        // lowers the mean row.
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int count = 0;
        double rows = 0.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * size + size_t(x)) * 4];
                if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                {
                    ++count;
                    rows += y;
                }
            }
        // With no white pixel the mean is given as 0 rather than dividing by zero.
        if (meanRow != nullptr)
            *meanRow = count > 0 ? rows / count : 0.0;
        return count;
    }

    // Pixel centres inside the square's projection.
    static int ProjectedPixels()
    {
        const int size = gMasterFramebufferSize;
        // Half the side over the half height of the view at that distance (tan of 30 degrees, half
        // the 60 degree field), scaled to half the framebuffer. That is 2 / 5.7735 = 0.3464; for a
        // size of 100 the half width would be 17.32 pixels.
        const double half = kSide / 2.0 / (kDistance * std::tan(3.14159265358979 / 6.0)) * size / 2.0;
        const double lo = size / 2.0 - half, hi = size / 2.0 + half;
        int inside = 0;
        // A pixel counts when its centre lies inside, as in GL's rasterization. For a size of 100
        // the range 32.68 to 67.32 holds the pixels 33 to 66, which are 34 a side and 1156 in all.
        for (int i = 0; i < size; ++i)
            inside += (i + 0.5 >= lo && i + 0.5 < hi) ? 1 : 0;
        return inside * inside;
    }

    ChannelAssigns channels;
    InteractiveCloth* cloth = nullptr;
    // TearDown reads this only when m_HasDevice is set, and by then SetUp has overwritten the
    // initial value.
    int m_SavedMode = 3;
    bool m_HasDevice = false;
};
} // namespace

TEST_F(ClothRendererGL, TheClothCoversItsProjectedTrianglesInWhite)
{
    ClothRenderer& renderer = MakeCloth(false);
    ASSERT_NE(nullptr, renderer.GetVBO());
    Draw(renderer);
    const int expected = ProjectedPixels();
    // The two percent leaves room for pixels along the border that rounding puts on the other
    // side.
    EXPECT_NEAR(double(expected), double(CountWhite()), 0.02 * expected) << "a cloth without colours is white";
    // Colour counts as held and not as unavailable, although the mesh brings none: the white is
    // written into the buffer.
    EXPECT_EQ(uint32_t(ClothRenderer::kChannelPosition | ClothRenderer::kChannelColor), renderer.GetCachedChannels());
    EXPECT_EQ(0u, renderer.GetUnavailableChannels());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // Its bounds are the cloth's, in world space.
    const AABB& box = renderer.GetClothAABB();
    // The game object sits at the origin, so world bounds equal the mesh's own: centre z = 10 and
    // half width 2.
    EXPECT_FLOAT_EQ(kDistance, box.GetCenter().z);
    EXPECT_FLOAT_EQ(kSide / 2.0f, box.GetExtent().x);
    EXPECT_EQ(box.GetCenter(), renderer.GetTransformInfo().worldAABB.GetCenter());
}

TEST_F(ClothRendererGL, ItRefillsOnlyForANewStepOrChannelsAndLeavesOutWhatTheClothLacks)
{
    ClothRenderer& renderer = MakeCloth(false);
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    // The upload counter adds up from here on, so the checks below compare it with an earlier
    // total and not with zero.
    stats.ResetFrame();
    stats.BeginFrameStats();
    Draw(renderer);
    const int afterFirst = stats.GetStateStats().vboUploads;
    EXPECT_GT(afterFirst, 0);
    Draw(renderer);
    EXPECT_EQ(afterFirst, stats.GetStateStats().vboUploads) << "the same channels, no step: no refill";

    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    Draw(renderer);
    EXPECT_GT(stats.GetStateStats().vboUploads, afterFirst) << "a channel not asked for before refills";
    EXPECT_EQ(uint32_t(ClothRenderer::kChannelTexCoord0), renderer.GetUnavailableChannels()) << "the mesh has no coordinates";
    EXPECT_EQ(0u, renderer.GetCachedChannels() & ClothRenderer::kChannelTexCoord0);
    const int expected = ProjectedPixels();
    EXPECT_NEAR(double(expected), double(CountWhite()), 0.02 * expected) << "drawn with the rest";

    // The request goes back to the first two channels, so a newly asked channel cannot explain the
    // upload after the step.
    channels = ChannelAssigns();
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    const int beforeStep = stats.GetStateStats().vboUploads;
    Step(1);
    Draw(renderer);
    EXPECT_GT(stats.GetStateStats().vboUploads, beforeStep) << "a step's fresh results refill";
    // Drawing takes the step's results over and sets their count back to zero, which keeps a
    // second draw from refilling for the same step.
    EXPECT_EQ(0u, cloth->GetSimulatedVertexCount()) << "taken over";
}

TEST_F(ClothRendererGL, TrianglesNamingVerticesPastTheBufferAreNotDrawn)
{
    ClothRenderer& renderer = MakeCloth(false);
    Draw(renderer);
    const uint32_t all = renderer.GetDrawnIndexCount();
    ASSERT_EQ(uint32_t((kGrid - 1) * (kGrid - 1) * 6), all);
    // The second triangle names a vertex the buffer does not hold.
    auto& indices = const_cast<dynamic_array<uint16_t>&>(cloth->GetRenderIndices());
    // Index 4 belongs to the second triangle, made of indices 3 to 5. Drawing ends before the
    // first triangle out of range, so the 126 valid ones after it are left out too and 3 indices
    // remain.
    const uint16_t kept = indices[4];
    indices[4] = 60000;
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0); // a new channel refills
    Draw(renderer);
    EXPECT_EQ(3u, renderer.GetDrawnIndexCount()) << "the triangles before it only";
    // The array belongs to the cloth, which outlives this test body, so the index is put back.
    indices[4] = kept;
}

TEST_F(ClothRendererGL, ADeviceRebuildReloadsTheBuffer)
{
    ClothRenderer& renderer = MakeCloth(false);
    Draw(renderer);
    const int before = CountWhite();
    CleanupAllGfxDeviceResources();
    EXPECT_EQ(nullptr, renderer.GetVBO()) << "gone with the old device";
    ASSERT_TRUE(RecreateAllGfxDeviceResources());
    ASSERT_NE(nullptr, renderer.GetVBO());
    EXPECT_EQ(0u, renderer.GetCachedChannels()) << "the new buffer starts empty";
    // No step has run since the rebuild. The refill comes from the empty channel cache alone, and
    // the unmoved cloth must give exactly the same pixel count.
    Draw(renderer);
    EXPECT_EQ(before, CountWhite()) << "the same picture from the new buffer";
    EXPECT_NE(0u, renderer.GetCachedChannels());
}

TEST_F(ClothRendererGL, AnUnseenClothSleepsUntilItIsSeenAgain)
{
    ClothRenderer& renderer = MakeCloth(true);
    Draw(renderer);
    double rowBefore = 0.0;
    CountWhite(&rowBefore);
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(renderer.IsSuspendedByVisibility());
    EXPECT_EQ(1, cloth->GetSuspendCount());
    EXPECT_TRUE(cloth->IsPaused());
    // Copied by value, since the cloth's own array changes as it is stepped.
    const Vector3f corner = cloth->GetVertices()[0];
    Step(20);
    EXPECT_EQ(corner, cloth->GetVertices()[0]) << "asleep while unseen";
    // Switched off while suspended: it stays so until seen.
    renderer.SetPauseWhenNotVisible(false);
    EXPECT_TRUE(cloth->IsPaused());
    renderer.RendererBecameVisible();
    EXPECT_FALSE(renderer.IsSuspendedByVisibility());
    EXPECT_EQ(0, cloth->GetSuspendCount());
    EXPECT_FALSE(cloth->IsPaused());
    Step(20);
    EXPECT_LT(cloth->GetVertices()[0].y, corner.y) << "it falls once seen";
    Draw(renderer);
    double rowAfter = 0.0;
    CountWhite(&rowAfter);
    EXPECT_GT(std::fabs(rowAfter - rowBefore), 2.0) << "the drawing follows it";
    // Not asked to pause: unseen, it goes on.
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(cloth->IsPaused());
    EXPECT_EQ(0, cloth->GetSuspendCount());
}

TEST(ClothRendererLifetime, ARendererDestroyedWhileUnseenReleasesItsCloth)
{
    StartPhysics();
    // In the second pass the suspension is already released when the renderer goes. Its
    // destruction must not release again, or the count would leave zero.
    for (const bool unseen : {true, false})
    {
        Mesh& mesh = Square();
        Tovix::GameObject& go = Placed("Banner", Vector3f(0.0f, 0.0f, 0.0f));
        InteractiveCloth& cloth = Add<InteractiveCloth>(go);
        cloth.SetMesh(PPtr<Mesh>(&mesh));
        cloth.AwakeFromLoad(kActivateAwakeFromLoad);
        ClothRenderer& renderer = Add<ClothRenderer>(go);
        if (unseen)
            renderer.RendererBecameInvisible();
        else
        {
            renderer.RendererBecameInvisible();
            renderer.RendererBecameVisible();
        }
        EXPECT_EQ(unseen ? 1 : 0, cloth.GetSuspendCount());
        DestroyObjectHighLevel(&renderer);
        EXPECT_EQ(0, cloth.GetSuspendCount()) << "unseen " << unseen;
        EXPECT_FALSE(cloth.IsPaused()) << "unseen " << unseen;
        const float cornerY = cloth.GetVertices()[0].y;
        for (int i = 0; i < 20; ++i)
        {
            cloth.FixedUpdate();
            GetPhysicsManager().FixedUpdate();
        }
        // A count of zero is not enough on its own: the cloth must really move again, with no
        // renderer left to wake it.
        EXPECT_LT(cloth.GetVertices()[0].y, cornerY) << "it falls on; unseen " << unseen;
    }
}

TEST(ClothRendererStoredForm, RoundTripsByteExact)
{
    StartPhysics();
    ClothRenderer* renderer = static_cast<ClothRenderer*>(Object::Produce(ClassID(ClothRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    EXPECT_TRUE(renderer->GetPauseWhenNotVisible());
    // The default was just seen to be true, so false in the copy can only have come through the
    // stream.
    renderer->SetPauseWhenNotVisible(false);
    renderer->SetCastShadows(false);
    const std::vector<uint8_t> bytes = WriteStreamedObject(*renderer);
    ClothRenderer* copy = static_cast<ClothRenderer*>(Object::Produce(ClassID(ClothRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    ReadStreamedObject(*copy, bytes);
    // Comparing the bytes of a second write also covers stored fields that have no check of their
    // own below.
    EXPECT_EQ(bytes, WriteStreamedObject(*copy));
    EXPECT_FALSE(copy->GetPauseWhenNotVisible());
    EXPECT_FALSE(copy->GetCastShadows());
    EXPECT_EQ(ClassID(Renderer), Object::ClassIDToRTTI(ClassID(ClothRenderer))->base->classID);
    EXPECT_EQ(kRendererCloth, copy->GetRendererType());
    // Neither renderer was added to a game object, so both are destroyed by hand.
    DestroySingleObject(renderer);
    DestroySingleObject(copy);
}
