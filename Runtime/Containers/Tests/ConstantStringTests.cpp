/*
 * Checks that ConstantString borrows common texts from the shared manager and otherwise keeps one
 * counted block among its copies. Borrowed text is recognised by pointer equality with the
 * manager's entry, owned text by its reference count and memory label. The later tests take the
 * count past 16 bits and across threads, then look up added strings in a separate manager.
 */
#include "Runtime/Containers/ConstantString.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ConstantString, CommonStringsAreBorrowed)
{
    for (const char* text : {"", "TextMesh"})
    {
        ConstantString name(text, kMemDefault);
        EXPECT_FALSE(name.owns_string()) << text;
        EXPECT_EQ(GetConstantStringManager().GetConstantString(text), name.c_str());
    }
    ConstantString empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(GetConstantStringManager().GetEmptyString(), empty.c_str());
}

TEST(ConstantString, CopiesShareOneBlockFreedByTheLast)
{
    // Lives on the heap so that the original can be destroyed before its copies, which must then
    // keep the characters alive.
    ConstantString* first = new ConstantString("Cube", kMemBaseObject);
    ASSERT_TRUE(first->owns_string());
    EXPECT_STREQ("Cube", first->c_str());
    EXPECT_EQ(1u, first->GetRefCount());
    EXPECT_EQ(kMemBaseObjectId, first->GetLabel().label);

    ConstantString second(*first);
    ConstantString third;
    third = second;
    EXPECT_EQ(first->c_str(), third.c_str()) << "copies are one pointer";
    EXPECT_EQ(3u, first->GetRefCount());
    delete first;
    EXPECT_EQ(2u, second.GetRefCount());
    EXPECT_EQ(kMemBaseObjectId, second.GetLabel().label) << "the label survives copies and releases";

    // Emptying third gives up its share, so the count falls from 2 to 1.
    third.create_empty();
    EXPECT_EQ(1u, second.GetRefCount());
    EXPECT_FALSE(third.owns_string());
    third = third; // self-assignment keeps the value
    EXPECT_TRUE(third.empty());
}

// The count has a word of its own: more holders than 16 bits can count must
// neither disturb the label nor free the block early.
TEST(ConstantString, AssigningItsOwnCharactersKeepsThem)
{
    ConstantString name("Sphere", kMemDefault);
    // The argument points into the string's own block: releasing that block before copying from it
    // would read freed memory.
    name.assign(name.c_str(), kMemDefault);
    EXPECT_STREQ("Sphere", name.c_str());
    EXPECT_EQ(1u, name.GetRefCount());
}

TEST(ConstantString, CountBeyondSixteenBitsKeepsTheLabel)
{
    ConstantString original("Shared", kMemBaseObject);
    // 70000 is above 65535, so a 16-bit count would have wrapped; with the original there are
    // 70001 holders.
    std::vector<ConstantString> copies(70000, original);
    EXPECT_EQ(70001u, original.GetRefCount());
    EXPECT_EQ(kMemBaseObjectId, original.GetLabel().label);
    copies.clear();
    EXPECT_EQ(1u, original.GetRefCount());
    EXPECT_STREQ("Shared", original.c_str());
}

TEST(ConstantString, CopiesAndReleasesFromSeveralThreads)
{
    ConstantString original("Threaded", kMemDefault);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&original] {
            for (int i = 0; i < 20000; ++i)
            {
                // Each pass takes two references and drops both at the end of the scope, so a
                // non-atomic count could end at something other than 1.
                ConstantString copy(original);
                ConstantString another;
                another = copy;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1u, original.GetRefCount());
}

TEST(ConstantStringManager, AddedStringsAreFoundInOrder)
{
    ConstantStringManager manager;
    EXPECT_EQ(nullptr, manager.GetConstantString("Extra"));
    const char* const texts[] = {"Extra", "More"};
    manager.AddConstantStrings(texts, 2);
    ASSERT_NE(nullptr, manager.GetConstantString("Extra"));
    EXPECT_STREQ("More", manager.GetConstantString("More"));
    EXPECT_STREQ("", manager.GetEmptyString());
}
