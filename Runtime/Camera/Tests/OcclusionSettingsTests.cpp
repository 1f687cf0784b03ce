// The scene settings' stored occlusion data (the tome is its own stored
// form; data of any other layout is rejected with a warning and the level
// runs without occlusion) and the stored forms of doors and areas.

#include "External/Umbra/UmbraTome.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/OcclusionTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace OcclusionTest;

namespace
{
// Each test builds tome bytes in memory, gives them to a level's settings and sends those settings
// through WriteStored and then ReadStored or ReadSafe, so that what arrives can be compared with
// what was put in. The scene learns of the settings through BeginCameraRender, which Install and
// the level's destructor also call, so checks on the scene come after one of these.
// StartSceneForTests opens each test because objects and the scene are used from then on. The last
// test leaves tomes aside and takes a door and an area through their own fields.
const char kRejectedWarning[] = "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

std::vector<uint8_t> TwoRoomTome()
{
    // Centre and extents: the box spans z from 14.5 to 15.5, which lies inside the second room (z
    // from 10 to 20).
    const AABB box(Vector3f(0, 1, 15), Vector3f(0.5f, 0.5f, 0.5f));
    // The single object has user ID 0, so the one gate between the two rooms takes the next ID, 1.
    return RoomsTome(2, std::vector<AABB>{box}, 1);
}

template<class T> T* Produce()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}

// The stored bytes of settings whose tome is the given bytes.
Bytes StoredWithData(const std::vector<uint8_t>& data)
{
    // This level lives only for the call. Its destructor puts the previous settings back, so the
    // caller can open a level of its own afterwards.
    ScopedOcclusionLevel level;
    level.settings().SetUmbraTome({}, {}, data.data(), data.size());
    return WriteStored(level.settings());
}

// The tome's bytes as the scene settings hold them.
std::vector<uint8_t> TomeBytes(const SceneSettings& settings)
{
    const Umbra::Tome* tome = settings.GetUmbraTomeData().tome;
    // Without a tome the result is empty, so comparing it with real data fails cleanly and no null
    // pointer is read.
    if (tome == nullptr)
        return {};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(tome);
    return {start, start + tome->getSize()};
}
} // namespace

TEST(OcclusionSettings, TheTomeRoundTripsByteForByte)
{
    StartSceneForTests();
    const std::vector<uint8_t> data = TwoRoomTome();
    const Bytes stored = StoredWithData(data);

    // These settings are new, so a tome found in them below can only have come from the read.
    ScopedOcclusionLevel level;
    CapturedLog log;
    // The count must equal the whole stream: a field read too short or too long would show here.
    EXPECT_EQ(stored.size(), ReadStored<false>(level.settings(), stored));
    EXPECT_EQ(data, TomeBytes(level.settings()));
    EXPECT_EQ(data.size(), level.settings().GetUmbraTotalDataSize());
    // Two rooms share one wall and so have one gate, hence the size of exactly one gate.
    EXPECT_EQ(sizeof(Umbra::TomeGate), level.settings().GetPortalDataSize());
    EXPECT_EQ(stored, WriteStored(level.settings()));
    EXPECT_TRUE(log.lines().empty());
}

TEST(OcclusionSettings, RejectedDataWarnsAndLeavesTheLevelWithoutOcclusion)
{
    StartSceneForTests();
    struct Case
    {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // The first two cases change one byte and keep the length; the third keeps the beginning and
    // drops the last four bytes. Each therefore gives the reader a different reason to reject the
    // data.
    const Case cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b) { b[0] ^= 0xFF; }},
        {"older version", [](std::vector<uint8_t>& b) { b[4] = 0; }},
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data = TwoRoomTome();
        c.spoil(data);
        const Bytes stored = StoredWithData(data);
        ScopedOcclusionLevel level;
        {
            // The capture covers the read alone, so the single expected line cannot come from
            // preparing the bytes or from waking the settings.
            CapturedLog log;
            ReadStored<false>(level.settings(), stored);
            ASSERT_EQ(1u, log.lines().size()) << c.what;
            const std::string& line = log.lines()[0];
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test; the text after it is checked next.
            EXPECT_EQ(0u, line.rfind(kRejectedWarning, 0)) << c.what;
            EXPECT_NE(std::string::npos, line.find("Runtime/Camera/UmbraBackwardsCompatibility Line: 61")) << line;
        }
        EXPECT_FALSE(level.settings().GetUmbraTomeData().HasData()) << c.what;
        // Waking the settings and beginning a camera render lets the scene take up the rejected
        // state, which must give neither a tome nor static objects.
        level.settings().AwakeFromLoad(kDidLoadFromDisk);
        Tovix::GetScene().BeginCameraRender();
        EXPECT_FALSE(Tovix::GetScene().GetUmbraTome().HasData()) << c.what;
        EXPECT_EQ(0u, Tovix::GetScene().GetStaticObjectCount()) << c.what;
    }
}

TEST(OcclusionSettings, EmptyDataKeepsNoTomeWhateverTheLists)
{
    StartSceneForTests();
    TestRenderer& renderer = NewRendererInScene();
    ScopedOcclusionLevel level;
    // A tome is in use first, so the read has something to take away.
    level.Install({&renderer}, {}, TwoRoomTome());
    ASSERT_TRUE(Tovix::GetScene().GetUmbraTome().HasData());

    ScopedOcclusionLevel emptyLevel;
    SceneSettings::RendererList renderers;
    renderers.push_back(PPtr<Renderer>(&renderer));
    // One renderer is listed but there are no bytes: the list is stored and read back even though
    // no tome comes with it.
    emptyLevel.settings().SetUmbraTome(renderers, {}, nullptr, 0);
    const Bytes stored = WriteStored(emptyLevel.settings());
    ReadStored<false>(level.settings(), stored);
    EXPECT_FALSE(level.settings().GetUmbraTomeData().HasData());
    EXPECT_EQ(1u, level.settings().GetPVSObjectsArray().size());
}

TEST(OcclusionSettings, ASafeReadWithoutTheDataKeepsTheCurrentTome)
{
    StartSceneForTests();
    ScopedOcclusionLevel level;
    const std::vector<uint8_t> data = TwoRoomTome();
    level.settings().SetUmbraTome({}, {}, data.data(), data.size());

    // Stored by an older layout without the data: the tree and the bytes lack it.
    ScopedOcclusionLevel older;
    TypeTree tree;
    BuildTypeTree(older.settings(), tree);
    Bytes stored = WriteStored(older.settings());
    auto field = std::find_if(tree.m_Children.begin(), tree.m_Children.end(), [](const TypeTree& n) { return std::strcmp(n.m_Name.c_str(), "m_PVSData") == 0; });
    ASSERT_NE(tree.m_Children.end(), field);
    // The bytes are cut from the front of the stream further down, which matches the tree only
    // while this field is the first one.
    ASSERT_EQ(tree.m_Children.begin(), field) << DescribeTree(tree);
    tree.m_Children.erase(field);
    ASSERT_GE(stored.size(), 4u);
    stored.erase(stored.begin(), stored.begin() + 4); // the empty data's count

    ReadSafe(level.settings(), tree, stored);
    EXPECT_EQ(data, TomeBytes(level.settings()));

    // With the field present, an empty one replaces the tome.
    TypeTree full;
    // The same settings are described in full this time. A missing field leaves the current value
    // alone, while a present but empty one is a value and overwrites it.
    BuildTypeTree(older.settings(), full);
    ReadSafe(level.settings(), full, WriteStored(older.settings()));
    EXPECT_FALSE(level.settings().GetUmbraTomeData().HasData());
}

TEST(OcclusionSettings, DestroyingTheSettingsInUseCleansTheScene)
{
    StartSceneForTests();
    TestRenderer& renderer = NewRendererInScene();
    {
        ScopedOcclusionLevel level;
        level.Install({&renderer}, {}, TwoRoomTome());
        ASSERT_EQ(1u, Tovix::GetScene().GetStaticObjectCount());
    }
    // The level's destructor destroyed the settings and began a camera render, and that emptied
    // the scene's occlusion state.
    EXPECT_FALSE(Tovix::GetScene().GetUmbraTome().HasData());
    EXPECT_EQ(0u, Tovix::GetScene().GetStaticObjectCount());
    // The renderer only stops being a static object; its handle must still lead to its own node.
    // The cast gives the pointer the type the node stores.
    EXPECT_EQ(static_cast<BaseRenderer*>(&renderer), Tovix::GetScene().GetRendererNode(renderer.GetSceneHandle()).renderer);
}

TEST(OcclusionSettings, DoorsAndAreasStoreTheirFields)
{
    StartSceneForTests();
    OcclusionPortal* door = Produce<OcclusionPortal>();
    EXPECT_TRUE(door->GetIsOpen());
    EXPECT_EQ(Vector3f(1, 1, 1), door->GetSize());
    // Doors start open, so a closed copy proves that the value came from the bytes.
    door->SetIsOpen(false);
    Bytes doorBytes = WriteStored(*door);
    OcclusionPortal* doorCopy = Produce<OcclusionPortal>();
    EXPECT_EQ(doorBytes.size(), ReadStored<false>(*doorCopy, doorBytes));
    EXPECT_FALSE(doorCopy->GetIsOpen());
    EXPECT_EQ(-1, doorCopy->GetPortalIndex());
    // No game object: a door that is nowhere never blocks sight.
    EXPECT_TRUE(doorCopy->CalculatePortalEnabled());

    OcclusionArea* area = Produce<OcclusionArea>();
    // The size is zero until Reset supplies the defaults.
    EXPECT_EQ(Vector3f(0, 0, 0), area->GetSize());
    area->Reset();
    EXPECT_EQ(Vector3f(1, 1, 1), area->GetSize());
    EXPECT_TRUE(area->GetIsViewVolume());

    Tovix::GameObject& go = NewGameObject("Area");
    go.AddComponentInternal(area);
    go.GetTransform().SetPosition(Vector3f(10, 0, 0));
    go.GetTransform().SetLocalScale(Vector3f(-2, 1, 4));
    area->SetCenter(Vector3f(1, 2, 3));
    area->SetSize(Vector3f(2, 2, 2));
    // Scale applies before position: (-2 * 1 + 10, 1 * 2, 4 * 3) gives (8, 2, 12).
    EXPECT_EQ(Vector3f(8, 2, 12), area->GetGlobalCenter());
    // Half the size is (1, 1, 1), and the scale's magnitude gives (2, 1, 4): a mirrored axis must
    // not make an extent negative.
    EXPECT_EQ(Vector3f(2, 1, 4), area->GetGlobalExtents());
    DestroySingleObject(doorCopy);
    DestroySingleObject(door);
}
