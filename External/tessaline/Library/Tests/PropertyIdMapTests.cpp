#include "External/tessaline/Library/PropertyIdMap.h"

#include <gtest/gtest.h>

#include <vector>

using Tessaline::PropertyIdMap;

// Ids of every shape a sheet meets: 0 (the key an empty slot carries),
// negative and built-in tagged ids, and a run of consecutive ones, enough to
// grow the table several times.
TEST(PropertyIdMap, FindsEveryIdAndNothingElseAcrossGrowth)
{
    std::vector<int> ids = {0, -1, int(0x40000003), int(0x80000001u), int(0xC0000002u)};
    for (int i = 1; i <= 100; ++i)
        ids.push_back(i * 7);

    PropertyIdMap<int> map;
    EXPECT_EQ(nullptr, map.Find(0)); // the shared empty table
    std::vector<int*> first;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        bool inserted = false;
        first.push_back(&map.FindOrInsert(ids[i], int(i), &inserted));
        EXPECT_TRUE(inserted);
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE(ids[i]);
        ASSERT_EQ(first[i], map.Find(ids[i])); // values never moved
        EXPECT_EQ(int(i), *map.Find(ids[i]));
    }
    for (int absent : {1, 8, 701, -2, int(0x40000004)})
        EXPECT_EQ(nullptr, map.Find(absent)) << absent;

    // Walked in signed id order.
    for (size_t i = 1; i < map.size(); ++i)
        EXPECT_LT(map.KeyAt(i - 1), map.KeyAt(i));
}

TEST(PropertyIdMap, AbsentZeroIsNotFoundInAFilledTable)
{
    PropertyIdMap<float> map;
    for (int id = 1; id <= 20; ++id)
        map.FindOrInsert(id, float(id));
    EXPECT_EQ(nullptr, map.Find(0));
    map.FindOrInsert(0, 0.5f);
    ASSERT_NE(nullptr, map.Find(0));
    EXPECT_EQ(0.5f, *map.Find(0));
}
