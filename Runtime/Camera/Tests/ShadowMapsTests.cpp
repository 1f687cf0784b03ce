// Rendering one light's shadow map: the reasons for no map, each leaving the
// pool as it was, and the depth field of the caster order.
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <string>

namespace
{
// Swaps the process-wide caps, device and buffer pool for the test's own and puts them back in
// TearDown. quality is a member, so a current quality level exists before SetUp runs and stays
// until after TearDown.
class ShadowMapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.maxCubeMapSize = 4096;
        gGraphicsCaps.videoMemoryMB = 64;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // A pool may already be there from elsewhere. Whether it was missing is noted before
        // creating one, so that TearDown takes down just a pool this fixture made.
        m_OwnPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnPool)
            RenderBufferManager::InitRenderBufferManager();
        data.shadowDistance = 50.0f;
        data.viewWidth = 640.0f;
        data.viewHeight = 480.0f;
        // data keeps the address of a fixture member, so params must outlive each use of data;
        // both end with the fixture.
        data.sceneCullParameters = &params;
    }
    void TearDown() override
    {
        // Lights go first and the pool is emptied next, both while the recording device is still
        // installed. The device is a member about to be destroyed, so the global pointers to it
        // are cleared last.
        for (Light* light : lights)
            DestroyHierarchy(light->GetGameObject());
        if (m_OwnPool)
        {
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
        }
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    // Makes a light 10 units above the origin and lists it for TearDown. The ActiveLight only
    // borrows the pointer, and {} zeroes the fields not set here. Each call adds another light to
    // the scene.
    ActiveLight Active(LightType type)
    {
        Light& light = NewLight(type, Vector3f(0, 10, 0), 20.0f);
        lights.push_back(&light);
        ActiveLight active{};
        active.light = &light;
        active.screenRect = Rectf(0, 0, 1, 1);
        return active;
    }

    ScopedQualitySettings quality;
    RecordingGfxDevice device;
    SceneCullingParameters params{};
    ShadowCameraData data;
    std::vector<Light*> lights;
    // A slab 20 units square whose top is at y = 0, below the lights from Active.
    const MinMaxAABB ground{Vector3f(-10, -1, -10), Vector3f(10, 0, 10)};

private:
    GraphicsCaps m_SavedCaps;
    bool m_OwnPool = false;
};
} // namespace

TEST_F(ShadowMapsTest, NoMapWithoutReceiversCastersOrCubeTargets)
{
    // Compared after each case: a call that returns no map must have given back whatever it took
    // from the pool.
    const size_t takenBefore = GetRenderBufferManager().GetTakenCount();
    Matrix4x4f matrices[4];
    const struct
    {
        const char* what;
        LightType type;
        bool emptyReceivers;
        bool cubeTargets;
    } cases[] = {
        {"empty receiver bounds", kLightDirectional, true, true},
        {"no caster", kLightDirectional, false, true},
        {"spot light, no caster", kLightSpot, false, true},
        {"point light without cube targets", kLightPoint, false, false},
    };
    for (const auto& c : cases)
    {
        // Set anew for each case, so the last case's false does not depend on table order;
        // TearDown restores the real caps.
        gGraphicsCaps.hasRenderToCubemap = c.cubeTargets;
        const ActiveLight active = Active(c.type);
        // The test adds no renderer to the scene, which is what makes the "no caster" rows true. A
        // default MinMaxAABB serves as the empty receiver bounds.
        EXPECT_EQ(nullptr, RenderShadowMaps(data, active, c.emptyReceivers ? MinMaxAABB() : ground, false, matrices))
            << c.what;
        EXPECT_EQ(takenBefore, GetRenderBufferManager().GetTakenCount()) << c.what;
    }
}

TEST_F(ShadowMapsTest, CascadeMatricesPastTheCountAreZeroed)
{
    quality.Level().shadowCascades = 2;
    gGraphicsCaps.hasShadowCollectorPass = true;
    Matrix4x4f matrices[4];
    // Start from identity, not zero: a matrix the call left untouched would keep 1 on its diagonal
    // and fail the check below.
    for (Matrix4x4f& m : matrices)
        m = Matrix4x4f::identity;
    // The returned map is not looked at; the cascade count and the matrices are filled in even
    // though nothing casts. With two cascades, indices 2 and 3 must be zero.
    RenderShadowMaps(data, Active(kLightDirectional), ground, false, matrices);
    EXPECT_EQ(2, data.cascadeCount);
    for (int i = 2; i < 4; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(0.0f, matrices[i].GetPtr()[k]) << "matrix " << i;
}

// The width of the last surface the device was asked to make.
int LastSurfaceWidth(const RecordingGfxDevice& device)
{
    // Each matching call overwrites width, so the last one in the log wins; 0 means no surface was
    // created.
    int width = 0;
    for (const std::string& call : device.GetCalls())
    {
        int id = 0, w = 0;
        // sscanf gives 2 only if the call name matches and both numbers are read.
        // "CreateRenderColorSurface 7 1024" yields id 7 and w 1024.
        if (std::sscanf(call.c_str(), "CreateRenderColorSurface %d %d", &id, &w) == 2 ||
            std::sscanf(call.c_str(), "CreateRenderDepthSurface %d %d", &id, &w) == 2)
            width = w;
    }
    return width;
}

// Video memory that uploaded textures and created render textures (here the
// first map, kept by the pool) already hold is not the map's to take: with
// most of it in use the map is halved until it fits what is left.
TEST_F(ShadowMapsTest, TheMemoryBudgetLeavesOutWhatTexturesHold)
{
    // With each format marked as supported, a missing format cannot be what prevents a surface.
    for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
        supported = true;
    Matrix4x4f matrices[4];
    RenderShadowMaps(data, Active(kLightDirectional), ground, false, matrices);
    const int freeWidth = LastSurfaceWidth(device);
    // Stops here if no surface was made, as there would be no width to compare with.
    ASSERT_GT(freeWidth, 0);

    // Only the address matters, as the key of the registration; no 50 MB are really allocated. 50
    // << 20 is 52,428,800 bytes, which leaves at most 14 of the 64 MB set in SetUp.
    static char held;
    register_external_gfx_allocation(&held, size_t(50) << 20, 1, __FILE__, __LINE__);
    RenderShadowMaps(data, Active(kLightDirectional), ground, false, matrices);
    // Had the second call created no new surface, this would read the first width again and the
    // "less than" check would fail.
    const int heldWidth = LastSurfaceWidth(device);
    // Undone here because TearDown does not know of this registration.
    register_external_gfx_deallocation(&held, __FILE__, __LINE__);
    EXPECT_GT(heldWidth, 0);
    EXPECT_LT(heldWidth, freeWidth) << "50 of 64 MB are taken, and the first map's";
}

TEST(ShadowCasterOrder, DepthFieldClampsAtBothPlanes)
{
    Matrix4x4f projection;
    // Near is 1 and far is 100, and the view looks down -z, so z = -150 lies past far and z = -0.5
    // is closer than near.
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_EQ(16383u, ShadowDepthField(projection, Vector3f(0, 0, -150))); // behind the far plane
    EXPECT_EQ(0u, ShadowDepthField(projection, Vector3f(0, 0, -0.5f)));   // in front of the near plane
    const uint32_t middle = ShadowDepthField(projection, Vector3f(0, 0, -10));
    EXPECT_GT(middle, 0u);
    EXPECT_LT(middle, 16383u);
    // The field must grow with distance: 20 units away sorts after 10.
    EXPECT_LT(middle, ShadowDepthField(projection, Vector3f(0, 0, -20)));
}
