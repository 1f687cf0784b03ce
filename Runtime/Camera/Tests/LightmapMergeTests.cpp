// An additive level's lightmaps join the current ones: its lightmapped
// renderers move past the lightmaps already there, a different mode is
// warned about, and the level's own settings object goes.

#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Merging is tested by swapping the context's lightmap settings for a fresh dual-mode object
// without lightmaps, and putting the saved one back afterwards. A test fills that current object,
// makes a second settings object to play the loaded level, and queues it together with renderers
// that carry stored lightmap indices. MergeLightmapData then works on the queue, and the test
// reads the current list, the indices and the captured warnings.
class LightmapMerge : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        saved = GetLightmapSettingsPtr();
        current = NewSettings(kDualLightmapsMode, 0);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, current);
    }
    void TearDown() override
    {
        // The saved settings go back before the current ones are destroyed, so the context never
        // points at a dead object.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, saved);
        DestroySingleObject(current);
        // Looking up by ID skips game objects that are already gone.
        for (int id : gameObjects)
            if (Object* go = Object::IDToPointer(id))
                DestroyHierarchy(*static_cast<Tovix::GameObject*>(go));
    }

    static LightmapSettings* NewSettings(int mode, int lightmaps)
    {
        LightmapSettings* settings =
            static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->SetLightmapsMode(mode);
        std::vector<LightmapData> sets(static_cast<size_t>(lightmaps));
        // Three lightmaps get the IDs 2000, 2002 and 2004, so a set can be recognised after it has
        // moved.
        for (int i = 0; i < lightmaps; ++i)
            sets[size_t(i)].m_Lightmap.SetInstanceID(2000 + 2 * i);
        settings->SetLightmaps(sets);
        return settings;
    }
    TestRenderer& NewRenderer(int lightmapIndex)
    {
        TestRenderer& renderer = NewTestRenderer();
        gameObjects.push_back(renderer.GetGameObject().GetInstanceID());
        renderer.SetLightmapIndexInt(lightmapIndex);
        return renderer;
    }

    LightmapSettings* saved = nullptr;
    LightmapSettings* current = nullptr;
    std::vector<int> gameObjects;
};
} // namespace

TEST_F(LightmapMerge, TheLevelsLightmapsAreAppendedAndItsRenderersShifted)
{
    // Five sets are already present, so the loaded level's index 1 has to become 6.
    current->SetLightmaps(std::vector<LightmapData>(5));
    LightmapSettings* loaded = NewSettings(kDirectionalLightmapsMode, 3);
    // The ID is taken now because the merge destroys the object and the pointer can't be used
    // afterwards.
    const int loadedID = loaded->GetInstanceID();
    TestRenderer& lightmapped = NewRenderer(1);
    TestRenderer& unlit = NewRenderer(-1);
    // Neither -1 nor 254 names a lightmap: a full list of 254 ends at index 253. Shifting either
    // would turn a marker into a wrong index.
    TestRenderer& shadowsOnly = NewRenderer(254);
    AwakeFromLoadQueue queue;
    queue.Add(*loaded);
    for (TestRenderer* r : {&lightmapped, &unlit, &shadowsOnly})
        queue.Add(*r);

    LogMessageCapture log;
    MergeLightmapData(queue);
    EXPECT_EQ((std::vector<std::string>{"The loaded level has a different lightmaps mode than the current one. Current: Dual "
                                        "Lightmaps. Loaded: Directional Lightmaps. Will use: Dual Lightmaps."}),
              log.MessagesOfType(kLogTypeWarning));
    // 5 + 3 = 8, and the first loaded set, ID 2000, follows the five present ones at index 5.
    ASSERT_EQ(8u, current->GetLightmaps().size());
    EXPECT_EQ(2000, current->GetLightmaps()[5].m_Lightmap.GetInstanceID());
    EXPECT_EQ(kDualLightmapsMode, current->GetLightmapsMode());
    EXPECT_EQ(6, lightmapped.GetLightmapIndexInt());
    EXPECT_EQ(-1, unlit.GetLightmapIndexInt());
    EXPECT_EQ(254, shadowsOnly.GetLightmapIndexInt());
    EXPECT_EQ(nullptr, Object::IDToPointer(loadedID));
}

TEST_F(LightmapMerge, NothingToShiftIntoAnEmptyListAndNothingToAppendFromAnEmptyLevel)
{
    // With 0 + 3 the shift is zero and index 2 stays. With 4 + 0 nothing is appended, so index 2
    // must not become 6 although four sets are present.
    const struct
    {
        int present;
        int loaded;
        int expectedSize;
        int expectedIndex; // of a renderer stored with index 2
    } cases[] = {{0, 3, 3, 2}, {4, 0, 4, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.present << " + " << c.loaded);
        current->SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(c.present)));
        LightmapSettings* loaded = NewSettings(kSingleLightmapsMode, c.loaded);
        const int loadedID = loaded->GetInstanceID();
        TestRenderer& renderer = NewRenderer(2);
        AwakeFromLoadQueue queue;
        queue.Add(*loaded);
        queue.Add(renderer);
        LogMessageCapture log;
        MergeLightmapData(queue);
        EXPECT_EQ(size_t(c.expectedSize), current->GetLightmaps().size());
        EXPECT_EQ(c.expectedIndex, renderer.GetLightmapIndexInt());
        // The current mode is dual and the loaded one single in both rows, yet the warning is
        // expected only where the level brings lightmaps.
        EXPECT_EQ(c.loaded > 0 ? 1u : 0u, log.MessagesOfType(kLogTypeWarning).size()) << "modes differ";
        EXPECT_EQ(nullptr, Object::IDToPointer(loadedID));
    }
}
