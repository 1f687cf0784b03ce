/*
 * Checks that typed lines survive a write and a read, that older files still parse, and that
 * writers racing on one path leave a whole file. The tests work on real files in a temporary
 * folder and compare entries in order through one helper. The race test also lists the folder,
 * since a leftover temporary file would not show in the entries read back.
 */
#include "Runtime/File/TypedLineFile.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <atomic>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A folder that cannot be opened gives an empty list, the same as an empty folder.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

void ExpectSameLines(const std::vector<TypedLine>& expected, const std::vector<TypedLine>& read)
{
    // Equal sizes make the indexing below valid; on a mismatch the assertion leaves this helper,
    // but the calling test goes on.
    ASSERT_EQ(expected.size(), read.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].type, read[i].type) << i;
        EXPECT_EQ(expected[i].key, read[i].key) << i;
        EXPECT_EQ(expected[i].value, read[i].value) << i;
    }
}
} // namespace

TEST(TypedLineFile, SeparatorsLineBreaksAndBackslashesInKeysAndValuesRoundTrip)
{
    TempFolder folder;
    // The fifth entry holds backslashes followed by letters as plain text, which must not come
    // back as control characters. The empty key and value check that two adjacent tabs still make
    // an entry.
    const std::vector<TypedLine> lines = {
        {'s', "tab\tkey", "tab\tvalue"},
        {'s', "cr\rkey", "cr\rvalue"},
        {'s', "lf\nkey", "lf\nvalue"},
        {'s', "back\\slash", "ends with a backslash\\"},
        {'s', "\\t\\r\\n", "escapes as text: \\t \\r \\n \\\\"},
        {'s', "\t", "\r\n"},
        {'s', "", ""},
        {'i', "all\t\r\n\\", "7"},
    };
    const std::string path = folder / "prefs";
    ASSERT_TRUE(WriteTypedLineFileAtomically(path, lines, 0600));
    ExpectSameLines(lines, ReadTypedLineFile(path));
}

// Files written before tabs and carriage returns were escaped: only line
// feeds and backslashes were, and a value ran to the end of its line.
TEST(TypedLineFile, FilesOfTheEarlierFormStillRead)
{
    TempFolder folder;
    const std::string path = folder / "old";
    // In the file the first value holds a backslash and an 'n', not a line feed. In the second
    // line the key ends at the second tab, so later raw tabs belong to the value.
    std::ofstream(path) << "s\tkey\ttwo\\nlines and a \\\\ backslash\n"
                           "s\ttabbed\tvalue\twith raw\ttabs\n"
                           "i\tcount\t12\n"
                           "s\tlone\tbackslash \\ stays\n";
    ExpectSameLines({{'s', "key", "two\nlines and a \\ backslash"},
                     {'s', "tabbed", "value\twith raw\ttabs"},
                     {'i', "count", "12"},
                     {'s', "lone", "backslash \\ stays"}},
                    ReadTypedLineFile(path));
}

// Two players of one game quitting together write the same file at once:
// every write succeeds, the file is one writer's whole content, and no
// temporary file is left behind.
TEST(TypedLineFile, ConcurrentWritersAllSucceedAndLeaveOneWholeFile)
{
    TempFolder folder;
    const std::string path = folder / "prefs";
    const int kWriters = 4, kWritesEach = 40;
    std::vector<std::vector<TypedLine>> contents(kWriters);
    // Each writer fills its values with one letter, 'a' for writer 0 up to 'd' for writer 3, so a
    // mixed file would show.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < 50; ++i)
            contents[w].push_back({'s', "key" + std::to_string(i), std::string(200, char('a' + w))});

    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // Threads spin until all have been created, so that their writes overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kWritesEach; ++i)
                if (!WriteTypedLineFileAtomically(path, contents[w], 0600))
                    failures.fetch_add(1);
        });
    go.store(true);
    for (std::thread& t : writers)
        t.join();

    EXPECT_EQ(0, failures.load());
    const std::vector<TypedLine> read = ReadTypedLineFile(path);
    ASSERT_EQ(50u, read.size());
    // An empty first value gives 0, which fails the range check below before it can be used as an
    // index.
    const char writer = read[0].value.empty() ? 0 : read[0].value[0];
    ASSERT_TRUE(writer >= 'a' && writer < 'a' + kWriters);
    ExpectSameLines(contents[writer - 'a'], read);
    EXPECT_EQ(std::vector<std::string>{"prefs"}, FolderEntries(folder.Path()));
}
