/*
 * Checks that a written tome loads unchanged and that damaged bytes are turned down with a status
 * instead of being read. Each test starts from the bytes of ThreeRoomTome, spoils a copy where
 * needed and loads it through LoadedTome, which frees the result. The loader is expected to return
 * an object even for bad data, so callers look at the status rather than for null. Mutated tomes
 * that still load are passed to ExerciseQueries, because a fault might only appear when their
 * content is walked.
 */
#include "External/Umbra/Tests/UmbraTestSupport.h"
#include "External/Umbra/UmbraQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

using namespace UmbraTest;

namespace
{
// Four cells, three gates and two objects. The gates get the user IDs 2, 3 and 4, counted on from
// the object count of 2, while the objects carry 7 and 3, so index and ID differ for objects and
// gates alike.
std::vector<uint8_t> ThreeRoomTome()
{
    Umbra::TomeWriter writer;
    AddRooms(writer, 3, 2);
    const Box a = {{-1, 0, -6}, {1, 1, -5}};
    const Box b = {{-1, 0, -16}, {1, 1, -15}};
    writer.addObject(7, a.min, a.max);
    writer.addObject(3, b.min, b.max);
    return writer.write();
}

// Owns the loaded tome. A failed ASSERT returns from the test at once, and the destructor still
// frees the tome then.
struct LoadedTome
{
    explicit LoadedTome(const std::vector<uint8_t>& bytes)
        : tome(Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size()))
    {
    }
    ~LoadedTome() { Umbra::TomeLoader::freeTome(tome); }
    const Umbra::Tome* tome;
};

// Overwrites the bytes in place through memcpy, so the offset need not be aligned for T. The
// vector is not grown: offset plus the size of T must lie within it.
template<class T> void Poke(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Runs every query on the tome, so that a mutated tome that loads is also read.
void ExerciseQueries(const Umbra::Tome* tome)
{
    Umbra::QueryExt query(tome);
    // All bits set opens every gate, which lets the walk go as far as the data allows. The extra
    // element here and in the vectors below keeps their storage non-null when a mutated tome has a
    // count of zero; the lists are still given the true capacity.
    std::vector<uint8_t> gates(tome->getGateStateSize() + 1, 0xFF);
    Umbra::GateStateVector states(gates.data(), 0, false);
    query.setGateStates(&states);
    std::vector<int> objects(size_t(tome->getObjectCount()) + 1);
    std::vector<int> clusters(size_t(tome->getClusterCount()) + 1);
    Umbra::IndexList objectList(objects.data(), tome->getObjectCount());
    Umbra::IndexList clusterList(clusters.data(), tome->getClusterCount());
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility(&objectList, &buffer);
    visibility.setOutputClusters(&clusterList);
    // The results are ignored: what matters is that the calls end and read only memory they may
    // read.
    query.queryPortalVisibility(2, visibility, Camera(0.0f, 1.5f, -1.0f));
    buffer.testAABBVisibility(Umbra::Vector3{{-1, 0, -16}}, Umbra::Vector3{{1, 1, -15}}, 0);
    const Umbra::Vector4 sphere = {{0, 1, -15, 3}};
    int lights[1] = {0};
    Umbra::IndexList lightList(lights, 1, 1);
    // Uses the cluster list that the portal query has just filled, so it must come after it.
    query.queryLocalLights(lightList, 0, &sphere, 1, clusterList, lightList);
}
} // namespace

TEST(UmbraTome, WrittenTomeLoadsAndIsItsOwnStoredForm)
{
    const std::vector<uint8_t> bytes = ThreeRoomTome();
    LoadedTome loaded(bytes);
    ASSERT_NE(loaded.tome, nullptr);
    EXPECT_EQ(loaded.tome->getStatus(), 0);
    ASSERT_EQ(loaded.tome->getSize(), bytes.size());
    // The loaded object is byte for byte the stored form, so nothing in it may be changed on
    // loading.
    EXPECT_EQ(std::memcmp(loaded.tome, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(loaded.tome->getStatistic(0), bytes.size());
    EXPECT_EQ(loaded.tome->getStatistic(1), 3 * sizeof(Umbra::TomeGate));
    EXPECT_EQ(loaded.tome->getCellCount(), 4);
    EXPECT_EQ(loaded.tome->getClusterCount(), 4);
    EXPECT_EQ(loaded.tome->getObjectCount(), 2);
    EXPECT_EQ(loaded.tome->getObjectUserID(0), 7);
    EXPECT_EQ(loaded.tome->getObjectUserID(1), 3);
    // Only indices 0 and 1 exist; one past them gives -1.
    EXPECT_EQ(loaded.tome->getObjectUserID(2), -1);
    ASSERT_EQ(loaded.tome->getGateCount(), 3);
    EXPECT_EQ(loaded.tome->getGateUserID(0), 2);
    EXPECT_EQ(loaded.tome->getGateUserID(2), 4);
    // Three gates at one bit each fit into one byte.
    EXPECT_EQ(loaded.tome->getGateStateSize(), 1u);
    // The copy is the loader's own: the caller's bytes may go.
    EXPECT_NE(static_cast<const void*>(loaded.tome), static_cast<const void*>(bytes.data()));
}

TEST(UmbraTome, DataOutOfPlaceIsRejectedWithAStatus)
{
    const std::vector<uint8_t> good = ThreeRoomTome();
    // Offsets are read from the good bytes, so the cases that spoil a record keep finding it if
    // the sections change size.
    const size_t gateRecord = offsetof(Umbra::TomeHeader, gateOffset);
    int32_t gateOffset;
    std::memcpy(&gateOffset, good.data() + gateRecord, 4);
    int32_t objectCellOffset;
    std::memcpy(&objectCellOffset, good.data() + offsetof(Umbra::TomeHeader, objectCellOffset), 4);
    int32_t objectOffset;
    std::memcpy(&objectOffset, good.data() + offsetof(Umbra::TomeHeader, objectOffset), 4);

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        int status;
    };
    // Each case spoils one thing and names the status expected for it. A nonzero stored status is
    // reported as kTomeBadSize, not by a code of its own. With four cells the valid indices are 0
    // to 3, so 4 is the first one out of range and 9 is well beyond. The inverted box gets a
    // minimum of 50 where its maximum is 1. NaN has its own case because it compares false with
    // everything, so a plain order check can miss it.
    const Case cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b) { b[0] ^= 0x20; }, Umbra::kTomeBadMagic},
        {"other version", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, 4, 2); }, Umbra::kTomeBadVersion},
        {"stored status", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, 8, 1); }, Umbra::kTomeBadSize},
        {"size field larger than the bytes", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, 12, uint32_t(b.size() + 4)); }, Umbra::kTomeBadSize},
        {"trailing bytes", [](std::vector<uint8_t>& b) { b.push_back(0); }, Umbra::kTomeBadSize},
        {"negative cell count", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 16, -1); }, Umbra::kTomeBadCount},
        {"too many cells", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 16, Umbra::kMaxCells + 1); }, Umbra::kTomeBadCount},
        {"gate count past the end", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 24, 1000); }, Umbra::kTomeBadOffset},
        {"offset inside the header", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 28, 8); }, Umbra::kTomeBadOffset},
        {"misaligned offset", [gateOffset](std::vector<uint8_t>& b) { Poke<int32_t>(b, 28, gateOffset + 1); }, Umbra::kTomeBadOffset},
        {"huge offset", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 36, 0x7FFFFFFC); }, Umbra::kTomeBadOffset},
        {"gate names a missing cell", [gateOffset](std::vector<uint8_t>& b) { Poke<int32_t>(b, size_t(gateOffset) + 4, 9); }, Umbra::kTomeBadContent},
        {"object cell index out of range", [objectCellOffset](std::vector<uint8_t>& b) { Poke<int32_t>(b, size_t(objectCellOffset), 4); },
         Umbra::kTomeBadContent},
        {"object cells past the list", [objectOffset](std::vector<uint8_t>& b) { Poke<int32_t>(b, size_t(objectOffset) + 8, 100); },
         Umbra::kTomeBadContent},
        {"not-a-number box", [objectOffset](std::vector<uint8_t>& b) { Poke<float>(b, size_t(objectOffset) + 12, NAN); }, Umbra::kTomeBadContent},
        {"inverted box", [objectOffset](std::vector<uint8_t>& b) { Poke<float>(b, size_t(objectOffset) + 12, 50.0f); }, Umbra::kTomeBadContent},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that damage does not add up.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        LoadedTome loaded(bytes);
        ASSERT_NE(loaded.tome, nullptr) << c.what;
        EXPECT_EQ(loaded.tome->getStatus(), c.status) << c.what;
        // A rejected tome has no content to walk.
        EXPECT_EQ(loaded.tome->getObjectCount(), 0) << c.what;
        EXPECT_EQ(loaded.tome->getGateCount(), 0) << c.what;
        EXPECT_EQ(loaded.tome->getCellCount(), 0) << c.what;
    }

    const Umbra::Tome* none = Umbra::TomeLoader::loadFromBuffer(nullptr, 0);
    EXPECT_EQ(none->getStatus(), Umbra::kTomeNoData);
    Umbra::TomeLoader::freeTome(none);
}

TEST(UmbraTome, EveryTruncationAndRandomFlipsLoadSafely)
{
    const std::vector<uint8_t> good = ThreeRoomTome();
    // Starts at length 0 and stops one short of the full size, so no length tried here is valid.
    for (size_t size = 0; size < good.size(); ++size)
    {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
        // A heap copy of exactly the cut length, so that a read past it is caught.
        LoadedTome loaded(cut);
        ASSERT_NE(loaded.tome, nullptr);
        EXPECT_NE(loaded.tome->getStatus(), 0) << size;
    }

    // A fixed seed repeats the same mutations on each run, so a failing round can be reproduced.
    std::mt19937 rng(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = good;
        // One to four flips; two may hit the same bit and cancel out, which leaves a valid tome.
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[rng() % bytes.size()] ^= uint8_t(1u << (rng() % 8));
        LoadedTome loaded(bytes);
        ASSERT_NE(loaded.tome, nullptr);
        if (loaded.tome->getStatus() == 0)
        {
            ++accepted;
            ExerciseQueries(loaded.tome);
        }
    }
    // Flips inside box coordinates keep the tome valid: those must be walked too.
    EXPECT_GT(accepted, 0);
}
