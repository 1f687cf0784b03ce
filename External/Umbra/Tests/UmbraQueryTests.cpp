/*
 * Checks portal visibility, box tests, light culling and shadow caster lists against a small world
 * of three rooms in a row with a side room. The fixture writes that world with TomeWriter, loads
 * the bytes and keeps one query, its output lists and an occlusion buffer for the test body. Run
 * performs the portal query, and Visible and Reached read what it left behind, so they mean
 * nothing before a query has run. Results are compared as object indices in the order of addition,
 * not as user IDs.
 */
#include "External/Umbra/Tests/UmbraTestSupport.h"
#include "External/Umbra/UmbraQuery.h"

#include <gtest/gtest.h>

#include <memory>

using namespace UmbraTest;

namespace
{
// Three rooms in a row and the side room; the camera stands in room 0 at
// (0, 1.5, -1) looking down the row.
enum Object
{
    kInRoom0,
    kRoom1BehindDoor,
    kRoom1BesideDoor, // inside the view, but only a wall lies between
    kRoom2BehindTwoDoors,
    kSideRoom, // inside the view, behind the side wall
    kObjectCount
};

// Must stay in the order of the enum, since the tests compare returned indices with its values.
const Box kObjects[kObjectCount] = {
    {{-1, 0, -6}, {1, 1, -5}},
    {{-0.5f, 0, -16}, {0.5f, 1, -15}},
    {{3.5f, 0, -16}, {4.5f, 1, -15}},
    {{-0.5f, 0, -26}, {0.5f, 1, -25}},
    {{6, 0, -9}, {7, 1, -8}},
};

class UmbraQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Umbra::TomeWriter writer;
        // The row becomes cells 0 to 2 and the side room cell 3; gates 0 and 1 join the row and
        // gate 2 leads to the side room.
        AddRooms(writer, 3, kObjectCount);
        // User IDs start at 100, so they cannot be mistaken for the indices 0 to 4 that the
        // queries return.
        for (int i = 0; i < kObjectCount; ++i)
            writer.addObject(100 + i, kObjects[i].min, kObjects[i].max);
        bytes = writer.write();
        tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
        ASSERT_EQ(tome->getStatus(), 0);
        query = std::make_unique<Umbra::QueryExt>(tome);
        gateBits.assign(tome->getGateStateSize(), 0);
        // No valid index is -1, so an entry that no query wrote stands out in a failed comparison.
        objects.assign(kObjectCount, -1);
        clusters.assign(size_t(tome->getClusterCount()), -1);
        SetDoors(0xFF);
    }
    void TearDown() override
    {
        // The query keeps a pointer to the tome, so it goes first.
        query.reset();
        Umbra::TomeLoader::freeTome(tome);
    }

    // Bit g of the mask opens gate g: 0x5 opens gates 0 and 2 and shuts gate 1. The query keeps
    // the address of gateBits, not of the local vector object, so gateBits must outlive every
    // query that uses it.
    void SetDoors(unsigned openMask)
    {
        Umbra::GateStateVector states(gateBits.data(), 0, false);
        for (int g = 0; g < tome->getGateCount(); ++g)
            states.setState(g, (openMask >> g) & 1u);
        query->setGateStates(&states);
    }

    int Run(float x, float y, float z)
    {
        // The visibility object holds the addresses of the two list members, so fresh lists are
        // assigned into them instead of being passed along.
        objectList = Umbra::IndexList(objects.data(), int(objects.size()));
        clusterList = Umbra::IndexList(clusters.data(), int(clusters.size()));
        visibility.setOutputClusters(&clusterList);
        return query->queryPortalVisibility(2, visibility, Camera(x, y, z));
    }

    // Only the first getSize() entries are results; the storage behind them may still hold values
    // of an earlier run.
    std::vector<int> Visible() const { return {objects.begin(), objects.begin() + objectList.getSize()}; }
    std::vector<int> Reached() const { return {clusters.begin(), clusters.begin() + clusterList.getSize()}; }

    std::vector<uint8_t> bytes;
    const Umbra::Tome* tome = nullptr;
    std::unique_ptr<Umbra::QueryExt> query;
    std::vector<uint8_t> gateBits;
    std::vector<int> objects, clusters;
    Umbra::IndexList objectList{nullptr, 0};
    Umbra::IndexList clusterList{nullptr, 0};
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility{&objectList, &buffer};
};
} // namespace

TEST_F(UmbraQueryTest, WalkThroughOpenDoorsKeepsOnlyWhatPortalsShow)
{
    struct Case
    {
        const char* what;
        unsigned openDoors; // bit g: gate g open; gate 2 is the side door
        std::vector<int> visible;
        std::vector<int> reached;
    };
    // With 0x5 gate 1 is shut, so the walk ends in room 1 and the object in room 2 drops out. The
    // object beside the door is missing even with all doors open: it starts near x 0.40 on screen,
    // while the first door ends near 0.19.
    const Case cases[] = {
        {"all open", 0x7, {kInRoom0, kRoom1BehindDoor, kRoom2BehindTwoDoors}, {0, 1, 2}},
        {"second door closed", 0x5, {kInRoom0, kRoom1BehindDoor}, {0, 1}},
        {"first door closed", 0x6, {kInRoom0}, {0}},
        // The side door is open but outside the view: its room stays hidden.
        {"only the side door", 0x4, {kInRoom0}, {0}},
    };
    for (const Case& c : cases)
    {
        SetDoors(c.openDoors);
        ASSERT_EQ(Run(0.0f, 1.5f, -1.0f), Umbra::ERROR_OK) << c.what;
        EXPECT_EQ(Visible(), c.visible) << c.what;
        EXPECT_EQ(Reached(), c.reached) << c.what;
    }
}

TEST_F(UmbraQueryTest, WithoutGateStatesEveryDoorIsOpen)
{
    // Replaces the states that SetUp installed; a query without states treats each gate as open.
    query->setGateStates(nullptr);
    ASSERT_EQ(Run(0.0f, 1.5f, -1.0f), Umbra::ERROR_OK);
    EXPECT_EQ(Visible(), (std::vector<int>{kInRoom0, kRoom1BehindDoor, kRoom2BehindTwoDoors}));
}

TEST_F(UmbraQueryTest, CameraOutsideEveryCellIsReported)
{
    // Room 0 ends at z 0, so z 5 lies in no cell. The query returns before it marks the buffer
    // ready, and a buffer that is not ready answers visible.
    EXPECT_EQ(Run(0.0f, 1.5f, 5.0f), Umbra::ERROR_OUTSIDE_SCENE);
    EXPECT_EQ(objectList.getSize(), 0);
    // No walk ran: the buffer rules nothing out.
    EXPECT_NE(buffer.testAABBVisibility(Umbra::Vector3{{3.5f, 0, -16}}, Umbra::Vector3{{4.5f, 1, -15}}, 0), 0);
}

TEST_F(UmbraQueryTest, CameraInADoorwaySeesBothRooms)
{
    // Standing in the opening, the door cannot narrow the view.
    ASSERT_EQ(Run(3.0f, 1.5f, -10.0f), Umbra::ERROR_OK);
    // z -10 is the face that rooms 0 and 1 share, so both hold the camera and both start with the
    // full screen. That is why the object beside the door shows up here. Room 0 counts as reached,
    // yet its object lies behind the camera and is dropped.
    EXPECT_EQ(Reached(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Visible(), (std::vector<int>{kRoom1BehindDoor, kRoom1BesideDoor, kRoom2BehindTwoDoors}));
}

TEST_F(UmbraQueryTest, BoxTestsFollowTheReachedCellsAndTheirRectangles)
{
    ASSERT_EQ(Run(0.0f, 1.5f, -1.0f), Umbra::ERROR_OK);
    struct Case
    {
        const char* what;
        Box box;
        bool visible;
    };
    // The cells do not fill their common bounds, so a box that no reached cell shows is checked
    // against each cell. The box at z -45 touches none, as the row ends at z -30, and stays
    // visible because it is in view. The one behind the camera touches none either, but fails the
    // view planes.
    const Case cases[] = {
        {"in the camera's room", {{1, 0, -5}, {2, 1, -4}}, true},
        {"behind the door", kObjects[kRoom1BehindDoor], true},
        {"beside the door", kObjects[kRoom1BesideDoor], false},
        {"behind the side wall", kObjects[kSideRoom], false},
        {"reaching from a hidden spot into view", {{0.5f, 0, -16}, {4.5f, 1, -15}}, true},
        {"where no cell is, in view", {{-1, 0, -45}, {1, 1, -44}}, true},
        {"behind the camera", {{-1, 0, 2}, {1, 1, 3}}, false},
        {"in the camera's room, outside the view", {{-4.9f, 0, -1.5f}, {-4.5f, 1, -1.2f}}, false},
    };
    for (const Case& c : cases)
    {
        const int result = buffer.testAABBVisibility(Umbra::Vector3{{c.box.min[0], c.box.min[1], c.box.min[2]}},
                                                     Umbra::Vector3{{c.box.max[0], c.box.max[1], c.box.max[2]}}, 0);
        EXPECT_EQ(result != 0, c.visible) << c.what;
    }
}

TEST_F(UmbraQueryTest, UserClipPlanesCullBoxes)
{
    // Keeps z >= -12 only.
    const Umbra::Vector4 plane = {{0, 0, 1, 12}};
    // Run takes only a position, so the camera and the object list are set up by hand. No cluster
    // list is set, which the query accepts.
    Umbra::CameraTransform camera = Camera(0.0f, 1.5f, -1.0f);
    camera.setUserClipPlanes(&plane, 1);
    objectList = Umbra::IndexList(objects.data(), int(objects.size()));
    ASSERT_EQ(query->queryPortalVisibility(2, visibility, camera), Umbra::ERROR_OK);
    // A box from z -16 to -15 has its centre 3.5 below the plane and reaches back 0.5, so it is
    // culled whole.
    EXPECT_EQ(Visible(), (std::vector<int>{kInRoom0}));
}

TEST_F(UmbraQueryTest, LocalLightsKeepThoseTouchingReachedCells)
{
    SetDoors(0x5); // rooms 0 and 1 reached
    ASSERT_EQ(Run(0.0f, 1.5f, -1.0f), Umbra::ERROR_OK);
    const Umbra::Vector4 spheres[] = {
        {{0, 2, -15, 2}}, // room 1: kept
        {{0, 2, -25, 2}}, // room 2 only: dropped
        {{10, 2, -5, 2}}, // side room only: dropped
        {{6, 2, -5, 2}}, // side room, reaching through the wall into room 0: kept
        {{0, 2, -60, 2}}, // no cell: kept
    };
    int lights[] = {0, 1, 2, 3, 4, 7};
    Umbra::IndexList list(lights, 6, 6);
    // The same list serves as input and output, which checks filtering in place.
    ASSERT_EQ(query->queryLocalLights(list, 0, spheres, 5, clusterList, list), Umbra::ERROR_OK);
    // Index 7 has no sphere: nothing is known against it.
    EXPECT_EQ(std::vector<int>(lights, lights + list.getSize()), (std::vector<int>{0, 3, 4, 7}));
}

TEST_F(UmbraQueryTest, ShadowCullerReturnsEveryCaster)
{
    ASSERT_EQ(Run(0.0f, 1.5f, -1.0f), Umbra::ERROR_OK);
    const Umbra::Vector3 bounds[6] = {};
    int visibleDynamic[1] = {0};
    Umbra::IndexList visibleList(visibleDynamic, 1, 1);
    const Umbra::ShadowCullerExt culler(tome, &visibility, Umbra::Vector3{{0, -1, 0}}, bounds, 3, &visibleList, nullptr);

    // One slot more than there are objects, so that a surplus entry would show.
    int statics[kObjectCount + 1];
    Umbra::IndexList staticList(statics, kObjectCount + 1);
    query->queryStaticShadowCasters(culler, staticList, 0, 1);
    EXPECT_EQ(std::vector<int>(statics, statics + staticList.getSize()), (std::vector<int>{0, 1, 2, 3, 4}));

    int dynamics[2];
    Umbra::IndexList dynamicList(dynamics, 2);
    // Three boxes meet a capacity of two: the list fills with 0 and 1 and the query stops there.
    query->queryDynamicShadowCasters(culler, dynamicList, bounds, 3);
    // Never past the list's capacity.
    EXPECT_EQ(std::vector<int>(dynamics, dynamics + dynamicList.getSize()), (std::vector<int>{0, 1}));
}
