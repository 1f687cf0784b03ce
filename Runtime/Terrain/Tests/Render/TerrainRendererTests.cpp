// The terrain renderer on the recording device: which patches a camera draws
// (each finest patch under exactly one drawn patch, drawn neighbours at most
// one level apart, also across adjoining terrains), the level-of-detail
// factor, the finest level allowed, the basemap distance, and when patch
// buffers are filled and refilled.
#include "Runtime/Terrain/Tests/Render/TerrainRenderTestSupport.h"

#include <cstdlib>

namespace
{
class TerrainRendererTest : public TerrainRenderTest
{
protected:
    // Every finest patch is drawn once, and touching finest patches lie in
    // drawn patches at most one level apart.
    static void ExpectCrackFreeTiling(const std::vector<int>& levels, int n)
    {
        int bad = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const int level = levels[size_t(x + n * y)];
                if (level < 0)
                    ++bad;
                if (x + 1 < n && std::abs(level - levels[size_t(x + 1 + n * y)]) > 1)
                    ++bad;
                if (y + 1 < n && std::abs(level - levels[size_t(x + n * (y + 1))]) > 1)
                    ++bad;
            }
        EXPECT_EQ(0, bad);
    }

    static void Lod(TerrainRenderer& renderer, Camera& camera, int maxLod = 0, float pixelError = 5.0f,
                    float basemapDistance = 1000.0f)
    {
        renderer.RenderStep1(camera, maxLod, pixelError, basemapDistance);
        renderer.RenderStep2();
    }
};
} // namespace

TEST_F(TerrainRendererTest, AHillyTerrainIsTiledOnceWithNeighboursAtMostOneLevelApart)
{
    TerrainData* data = NewTerrainData(513, 512, 120);
    TerrainRenderer& renderer = NewRenderer(data);
    ASSERT_EQ(5, renderer.GetLevelCount());
    Camera& camera = TerrainCamera(Vector3f(40, 60, 30), 25);
    for (float pixelError : {1.0f, 5.0f, 40.0f})
    {
        Lod(renderer, camera, 0, pixelError);
        const std::vector<int> levels = DrawnLevels(renderer);
        ExpectCrackFreeTiling(levels, 32);
        // Near patches are finer than far ones.
        EXPECT_LT(levels[0], levels[size_t(31 + 32 * 31)]) << pixelError;
    }
}

TEST_F(TerrainRendererTest, AdjoiningTerrainsKeepTheirSharedEdgeWithinOneLevel)
{
    // Hills on the left, a flat terrain on the right that would draw as one
    // patch on its own.
    TerrainRenderer& left = NewRenderer(NewTerrainData(513, 512, 120), Vector3f(0, 0, 0));
    TerrainRenderer& right = NewRenderer(NewTerrainData(513, 512, 120, false), Vector3f(512, 0, 0));
    Camera& camera = TerrainCamera(Vector3f(500, 50, 256), 30);
    auto apart = [&] {
        left.RenderStep1(camera, 0, 2.0f, 1000.0f);
        right.RenderStep1(camera, 0, 2.0f, 1000.0f);
        left.RenderStep2();
        right.RenderStep2();
        const std::vector<int> a = DrawnLevels(left);
        const std::vector<int> b = DrawnLevels(right);
        ExpectCrackFreeTiling(a, 32);
        ExpectCrackFreeTiling(b, 32);
        int count = 0;
        for (int y = 0; y < 32; ++y)
            if (std::abs(a[size_t(31 + 32 * y)] - b[size_t(32 * y)]) > 1)
                ++count;
        return count;
    };
    EXPECT_GT(apart(), 0) << "unlinked, each terrain chooses alone";
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, apart());
    EXPECT_EQ(0, DrawnLevels(left)[size_t(31 + 32 * 16)]);
}

TEST_F(TerrainRendererTest, TheLodFactorAndTheFinestLevelFollowTheCameraAndSettings)
{
    TerrainData* data = NewTerrainData(129, 128, 40);
    TerrainRenderer& renderer = NewRenderer(data);
    Camera& camera = TerrainCamera(Vector3f(64, 30, 64), 90);
    camera.SetFov(50.0f);
    renderer.RenderStep1(camera, 0, 4.0f, 1000.0f);
    const float h = camera.GetCameraRect(true).height;
    EXPECT_NEAR(h / (2.0f * 4.0f * std::tan(25.0f * 3.14159265f / 180.0f)), renderer.GetLodFactor(),
                1e-3f * renderer.GetLodFactor());

    const int rows[][2] = {{3, 3}, {7, 3}, {-1, 0}, {1, 1}};
    for (const auto& row : rows)
    {
        Lod(renderer, camera, row[0]);
        EXPECT_EQ(row[1], renderer.GetMaxLodLevel()) << row[0];
        for (const QuadTreeNode& node : renderer.GetQuadtree())
        {
            if (node.visibility == QuadTreeNode::kDrawn)
            {
                EXPECT_GE(node.level, row[1]);
            }
        }
    }
    // The finest level allowed at the root: the root alone is drawn.
    Lod(renderer, camera, 3);
    int drawn = 0;
    for (const QuadTreeNode& node : renderer.GetQuadtree())
        drawn += node.visibility == QuadTreeNode::kDrawn ? 1 : 0;
    EXPECT_EQ(1, drawn);
    EXPECT_EQ(QuadTreeNode::kDrawn, renderer.GetRoot().visibility);
}

TEST_F(TerrainRendererTest, APatchExactlyAtTheBasemapDistanceTakesTheBasemap)
{
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    TerrainRenderer& renderer = NewRenderer(data);
    // 100 beyond the root's +x face, inside it along y and z: d² = 10000.
    Camera& camera = TerrainCamera(Vector3f(132, 0, 16), 0);
    struct Row
    {
        float distance;
        bool splat;
    } rows[] = {{100.0f, false}, {100.5f, true}, {99.5f, false}};
    for (const Row& row : rows)
    {
        Lod(renderer, camera, 1, 5.0f, row.distance);
        ASSERT_EQ(QuadTreeNode::kDrawn, renderer.GetRoot().visibility);
        EXPECT_EQ(row.splat, renderer.GetRoot().useSplatmap) << row.distance;
    }
}

TEST_F(TerrainRendererTest, BuffersAreFilledWhenPatchesBecomeDrawnAndAfterAnUnload)
{
    RegisterTerrainShaders();
    TerrainData* data = NewTerrainData(129, 128, 40);
    TerrainRenderer& renderer = NewRenderer(data);
    Camera& camera = TerrainCamera(Vector3f(20, 25, 10), 30);
    auto frame = [&] {
        device.ClearCalls();
        Lod(renderer, camera);
        renderer.RenderStep3(camera, 0, true, nullptr);
        const size_t drawers = Drawers(camera).size();
        DrawQueued(camera);
        return drawers;
    };
    size_t drawn = 0;
    const size_t first = frame();
    for (const QuadTreeNode& node : renderer.GetQuadtree())
        drawn += node.visibility == QuadTreeNode::kDrawn ? 1 : 0;
    ASSERT_GT(drawn, 1u);
    EXPECT_EQ(drawn, first); // one drawer per patch: no layers, one pass
    EXPECT_EQ(int(drawn), device.CountCalls("CreateVBO"));
    EXPECT_EQ(int(drawn), device.CountCalls("VBO.UpdateVertexData"));
    EXPECT_EQ(int(drawn), device.CountCalls("VBO.UpdateIndexData"));

    frame();
    EXPECT_EQ(0, device.CountCalls("CreateVBO"));
    EXPECT_EQ(0, device.CountCalls("VBO.UpdateVertexData"));
    EXPECT_EQ(0, device.CountCalls("VBO.UpdateIndexData"));

    renderer.UnloadVBOFromGfxDevice();
    EXPECT_EQ(0u, renderer.GetFreeVBOCount());
    frame();
    EXPECT_EQ(int(drawn), device.CountCalls("CreateVBO"));
    EXPECT_EQ(int(drawn), device.CountCalls("VBO.UpdateVertexData"));
    EXPECT_EQ(int(drawn), device.CountCalls("VBO.UpdateIndexData"));

    // Moving away returns buffers to the pool, and coming back reuses them.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(64, 2000, -3000));
    frame();
    EXPECT_GT(renderer.GetFreeVBOCount(), 0u);
    EXPECT_EQ(0, device.CountCalls("CreateVBO"));
}

TEST_F(TerrainRendererTest, AFreshNeighbourThatSkippedItsLevelsIsNotSplitPastItsRoot)
{
    TerrainData* data = NewTerrainData(129, 128, 40);
    TerrainRenderer& near = NewRenderer(data);
    TerrainRenderer& fresh = NewRenderer(data, Vector3f(128, 0, 0));
    Camera& camera = TerrainCamera(Vector3f(120, 10, 64), 10);
    near.RenderStep1(camera, 0, 1.0f, 1000.0f);
    // The neighbour never ran step 1: every node of it is hidden.
    near.SetNeighbors(nullptr, nullptr, &fresh, nullptr);
    near.RenderStep2();
    ExpectCrackFreeTiling(DrawnLevels(near), 8);
    for (const QuadTreeNode& node : fresh.GetQuadtree())
        EXPECT_NE(QuadTreeNode::kDrawn, node.visibility);
}
