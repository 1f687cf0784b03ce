// The instance-ID table on its own: IDs on both sides of 0, at the ends of the
// range, odd numbers, pages that empty and fill again, and the walk order.

#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace
{
// Stand-ins: the table never looks at its objects.
Object* Fake(int n)
{
    return reinterpret_cast<Object*>(uintptr_t(0x1000) * uintptr_t(n + 1));
}

std::vector<SInt32> Walk(const InstanceIdToObjectPtrHashMap& map)
{
    std::vector<SInt32> ids;
    map.ForEach([&ids](SInt32 id, Object*) { ids.push_back(id); });
    return ids;
}
} // namespace

TEST(InstanceIDTable, FindsWhatWasInsertedAnywhereInTheRange)
{
    InstanceIdToObjectPtrHashMap map(64);
    const SInt32 ids[] = {-2, 0, 2, -12, -10002, 8190, 8192, -8192, -8194, 1000000, -1000000, INT_MAX - 1, INT_MIN, INT_MIN + 2,
                          -1, 1, -3, INT_MAX, INT_MIN + 1};
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_TRUE(map.Insert(ids[i], Fake(int(i)))) << ids[i];
    EXPECT_EQ(std::size(ids), map.Size());
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(Fake(int(i)), map.Find(ids[i])) << ids[i];
    for (SInt32 absent : {-4, 4, 6, -6, INT_MAX - 3, INT_MIN + 4, 3, -5, 16777216, -16777218})
        EXPECT_EQ(nullptr, map.Find(absent)) << absent;

    // An ID already present keeps its object; a null object is not entered.
    EXPECT_FALSE(map.Insert(-12, Fake(99)));
    EXPECT_FALSE(map.Insert(-1, Fake(99)));
    EXPECT_FALSE(map.Insert(40, nullptr));
    EXPECT_EQ(Fake(3), map.Find(-12));
    EXPECT_EQ(nullptr, map.Find(40));
    EXPECT_EQ(std::size(ids), map.Size());

    for (size_t i = 0; i < std::size(ids); ++i)
    {
        EXPECT_EQ(1u, map.Erase(ids[i])) << ids[i];
        EXPECT_EQ(nullptr, map.Find(ids[i])) << ids[i];
        EXPECT_EQ(0u, map.Erase(ids[i])) << ids[i];
    }
    EXPECT_EQ(0u, map.Size());
    EXPECT_TRUE(Walk(map).empty());
}

TEST(InstanceIDTable, APageThatEmptiesIsGivenBackAndCanFillAgain)
{
    InstanceIdToObjectPtrHashMap map(64);
    // A run of run-time IDs over several pages, then all of it destroyed.
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(map.Insert(-12 - 2 * i, Fake(i)));
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(1u, map.Erase(-12 - 2 * i));
    EXPECT_EQ(nullptr, map.Find(-12));
    EXPECT_EQ(nullptr, map.Find(-12 - 2 * 19999));
    // A loaded object may come back with its old ID.
    EXPECT_TRUE(map.Insert(-5000, Fake(7)));
    EXPECT_EQ(Fake(7), map.Find(-5000));
    EXPECT_EQ(nullptr, map.Find(-5002));
    EXPECT_EQ(1u, map.Size());
}

TEST(InstanceIDTable, WalksEveryEntryOnceInAscendingOrderWithOddNumbersLast)
{
    InstanceIdToObjectPtrHashMap map(64);
    const SInt32 ids[] = {6, -8, 0, 9000, -9000, -2, INT_MIN, INT_MAX - 1, 3, 2};
    for (size_t i = 0; i < std::size(ids); ++i)
        ASSERT_TRUE(map.Insert(ids[i], Fake(int(i))));
    const std::vector<SInt32> expected = {INT_MIN, -9000, -8, -2, 0, 2, 6, 9000, INT_MAX - 1, 3};
    EXPECT_EQ(expected, Walk(map));
    size_t visited = 0;
    map.ForEach([&](SInt32 id, Object* obj) {
        const size_t at = size_t(std::find(std::begin(ids), std::end(ids), id) - std::begin(ids));
        EXPECT_EQ(Fake(int(at)), obj) << id;
        ++visited;
    });
    EXPECT_EQ(map.Size(), visited);
}
