/*
 * Writes a snapshot of one object and one root and reads it back word by word with a single moving
 * position. A header with the references and an entry count comes first; each entry is then four
 * words and two strings, and a marker ends the stream. Because strings vary in length, an entry
 * can be reached only by reading all those before it. The entries in the middle depend on the
 * running process and are skipped, so the fixed ones are checked at both ends.
 */
#include "Runtime/Profiler/ObjectMemoryProfiler.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace
{
std::string ReadString(const ProfilerWordArray& words, size_t& at)
{
    const char* text = reinterpret_cast<const char*>(&words[at]);
    const std::string value(text);
    // The terminator always has room: "Cube" takes 4 / 4 + 1 = 2 words, "GameObject" 3 and an
    // empty string 1.
    at += value.size() / 4 + 1;
    return value;
}
} // namespace

TEST(ObjectMemorySnapshot, EntriesFollowTheReferencesAndEndWithTheTotals)
{
    ObjectMemoryReferences refs;
    ObjectMemorySnapshotObject cube;
    cube.instanceID = 42;
    cube.memorySize = 1000;
    cube.reason = kReasonSceneObject;
    cube.name = "Cube";
    cube.className = "GameObject";
    refs.objects.push_back(cube);
    refs.rootNames.push_back("Scene Object");
    refs.referenceCounts = {1, 1};
    refs.references = {1, 0};

    ProfilerWordArray words;
    ObjectMemoryProfiler::WriteSnapshot(refs, 3 * 1048576ull, 500, 800, words);
    size_t at = 0;
    EXPECT_EQ(1u, words[at++]);
    EXPECT_EQ(2u, words[at++]);
    // This 2 is followed by as many words, 1 and 0, the contents of refs.references.
    ASSERT_EQ(2u, words[at++]);
    EXPECT_EQ(1u, words[at++]);
    EXPECT_EQ(0u, words[at++]);
    const uint32_t count = words[at++];
    // The object, the root, the named allocation roots of this process, the three totals.
    ASSERT_GE(count, 5u);
    EXPECT_EQ(42u, words[at++]);
    EXPECT_EQ(1000u, words[at++]);
    EXPECT_EQ(1u, words[at++]);
    EXPECT_EQ(0u, words[at++]);
    EXPECT_EQ("Cube", ReadString(words, at)); // 4 characters: 2 words
    EXPECT_EQ("GameObject", ReadString(words, at));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1, 10}), std::vector<uint32_t>(words.begin() + at, words.begin() + at + 4));
    at += 4;
    EXPECT_EQ("Scene Object", ReadString(words, at));
    EXPECT_EQ(0u, words[at]); // an empty name is one zero word
    EXPECT_EQ("", ReadString(words, at));
    // Starts behind the object and the root and stops before the three totals; with a count of 5
    // it does not run.
    for (uint32_t i = 2; i < count - 3; ++i)
    {
        at += 4;
        ReadString(words, at);
        ReadString(words, at);
    }
    const char* totals[] = {"System.ExecutableAndDlls", "ManagedHeap.UsedSize", "ManagedHeap.ReservedUnusedSize"};
    // The last size is a difference: 800 passed in less the 500 in use leaves 300.
    const uint32_t sizes[] = {3 * 1048576u, 500u, 300u};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0u, words[at]);
        EXPECT_EQ(sizes[i], words[at + 1]) << totals[i];
        EXPECT_EQ(10u, words[at + 3]);
        at += 4;
        EXPECT_EQ("", ReadString(words, at));
        EXPECT_EQ(totals[i], ReadString(words, at));
    }
    EXPECT_EQ(0xAFAFAFAFu, words[at++]);
    EXPECT_EQ(words.size(), at);
}
