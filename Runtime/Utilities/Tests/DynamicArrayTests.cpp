#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdint>

// Growth rules: one element doubles (from 1), several take the larger of
// twice the capacity and the need, resize and reserve are exact, shrinking
// keeps the memory.
TEST(DynamicArray, GrowthIsExactOrDoubling)
{
    dynamic_array<int> a;
    EXPECT_EQ(a.capacity(), 0u);
    const size_t expected[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i)
    {
        a.push_back(i);
        EXPECT_EQ(a.capacity(), expected[i]) << i;
    }
    const int more[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    a.insert(a.end(), more, more + 10);
    EXPECT_EQ(a.capacity(), 16u); // max(2 * 8, 15)
    a.insert(a.begin() + 1, more, more + 2);
    EXPECT_EQ(a.size(), 17u);
    EXPECT_EQ(a.capacity(), 32u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 10);
    EXPECT_EQ(a[3], 1);

    dynamic_array<float> b;
    b.resize_uninitialized(7);
    EXPECT_EQ(b.capacity(), 7u);
    const float* memory = b.data();
    b.resize_uninitialized(0);
    EXPECT_EQ(b.capacity(), 7u);
    b.resize_initialized(7, 2.5f);
    EXPECT_EQ(b.data(), memory);
    EXPECT_EQ(b[6], 2.5f);
    b.reserve(9);
    EXPECT_EQ(b.capacity(), 9u);
    b.clear_dealloc();
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(b.data(), nullptr);
}

TEST(DynamicArray, InsertEraseAndCopies)
{
    dynamic_array<int> a;
    for (int i = 0; i < 6; ++i)
        a.push_back(i);
    // An element of the array itself inserted while the array grows.
    a.insert(a.begin(), a[5]);
    a.erase(a.begin() + 2, a.begin() + 4);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{5, 0, 3, 4, 5}));
    a.push_back(a[0]);
    EXPECT_EQ(a.back(), 5);

    dynamic_array<int> copy(a);
    copy[0] = 99;
    EXPECT_EQ(a[0], 5);
    dynamic_array<int> moved(std::move(copy));
    EXPECT_EQ(moved[0], 99);
    EXPECT_TRUE(copy.empty());

    // Empty ranges, of an array that never had storage too.
    dynamic_array<int> none;
    EXPECT_EQ(none.end(), none.erase(none.begin(), none.end()));
    EXPECT_EQ(none.begin(), none.insert(none.begin(), a.begin(), a.begin()));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(a.begin() + 1, a.erase(a.begin() + 1, a.begin() + 1));
    EXPECT_EQ(6u, a.size());
}

// Borrowed storage is never freed or written through growth: the first growth
// copies it into owned memory, copies of the array own theirs.
TEST(DynamicArray, BorrowedStorage)
{
    int block[4] = {1, 2, 3, 4};
    {
        dynamic_array<int> a;
        a.push_back(7);
        a.assign_external(block, block + 4);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.data(), block);
        EXPECT_EQ(a.capacity(), 4u);
        a.resize_uninitialized(2); // shrinking keeps borrowing
        EXPECT_EQ(a.data(), block);

        dynamic_array<int> copy(a);
        EXPECT_TRUE(copy.owns_data());
        EXPECT_NE(copy.data(), block);

        a.resize_initialized(5, 9);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), block);
        EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{1, 2, 9, 9, 9}));
    }
    EXPECT_EQ(block[2], 3);
    {
        dynamic_array<int> a;
        a.assign_external(block, block + 4);
        a.push_back(5);
        EXPECT_EQ(a.size(), 5u);
        EXPECT_EQ(a.capacity(), 8u);
        EXPECT_EQ(block[3], 4);
    }
    {
        dynamic_array<int> a;
        a.assign_external(block, block + 4);
        a.assign(block, block + 2);
        EXPECT_TRUE(a.owns_data());
        EXPECT_EQ(a.size(), 2u);
    }
}
