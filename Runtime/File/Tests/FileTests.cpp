/*
 * Exercises file access on a real temporary folder: opening, positioned reads and writes,
 * whole-file helpers, folder creation and deletion, listing, locks, temporary names and the
 * descriptor limit. The fixture captures console lines, so tests can check how many messages a
 * failure logs as well as what it returns. The current directory is state shared by the whole File
 * class, which is why TearDown resets it through CleanupClass. Within a test the steps build on
 * each other, with file lengths and contents carried from one expectation to the next.
 */
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// A temporary folder, with logged lines captured instead of printed.
class FileTest : public testing::Test
{
protected:
    // An assertion failing here keeps the test body from running without a folder, where names
    // would resolve to other places.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    void TearDown() override { File::CleanupClass(); }
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), (int)text.size(), folder / name));
    }
    TempFolder folder;
    ConsoleLineCapture console;
};
} // namespace

TEST_F(FileTest, OpenMissingFileRetriesThenLogsUnlessSilent)
{
    File file;
    const std::string missing = folder / "missing";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(missing, File::kReadPermission, File::kRetryOnOpenFail));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.75); // four pauses of 0.2 s
    // The whole retried open logs one line, not one for each attempt.
    ASSERT_EQ(1u, console.Count());
    EXPECT_EQ(0u, console.Lines()[0].find("Failed to open file at path: " + missing));

    EXPECT_FALSE(file.Open(missing, File::kReadPermission, File::kSilentReturnOnOpenFail));
    EXPECT_FALSE(file.Open(missing, File::kReadWritePermission, File::kSilentReturnOnOpenFail));
    EXPECT_FALSE(file.Open(missing, (File::Permission)7, File::kSilentReturnOnOpenFail));
    // Still one line: the three silent opens added none.
    EXPECT_EQ(1u, console.Count());
}

TEST_F(FileTest, ReadsAndWritesAtPositions)
{
    // The length is followed through the test: 100 bytes, 103 after the append, 20 after
    // SetFileLength.
    Write("data", std::string(100, 'a'));
    File file;
    ASSERT_TRUE(file.Open(folder / "data", File::kAppendPermission));
    EXPECT_EQ(100, file.GetFileLength());
    EXPECT_TRUE(file.Write("xyz", 3));
    EXPECT_EQ(103, file.GetFileLength());
    file.Close();

    ASSERT_TRUE(file.Open(folder / "data", File::kReadWritePermission));
    char buffer[8] = {};
    EXPECT_TRUE(file.Write(10, "0123", 4));
    EXPECT_EQ(4, file.Read(6, buffer, 4));  // read after write at another place
    EXPECT_EQ(0, std::memcmp(buffer, "aaaa", 4));
    EXPECT_EQ(4, file.Read(10, buffer, 4)); // continues without a seek
    EXPECT_EQ(0, std::memcmp(buffer, "0123", 4));
    EXPECT_TRUE(file.Write(14, "!", 1));    // a write right after a read, same place
    EXPECT_EQ(1, file.Read(14, buffer, 1));
    EXPECT_EQ('!', buffer[0]);
    // Of the 103 bytes three are left from position 100, so a request for 8 returns 3.
    EXPECT_EQ(3, file.Read(100, buffer, 8)); // short read at the end is a success
    EXPECT_EQ(0, std::memcmp(buffer, "xyz", 3));
    EXPECT_TRUE(file.SetFileLength(20));
    EXPECT_EQ(20, file.GetFileLength());
    // Negative positions fail every time, wherever the stream stands, and
    // the next read still starts where it asks.
    EXPECT_EQ(4, file.Read(0, buffer, 4));
    // The second round shows whether a refused call has changed the position the file remembers,
    // which could let the same bad request through.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(0, file.Read(-1, buffer, 4)) << attempt;
        EXPECT_FALSE(file.Write(-1, "zz", 2)) << attempt;
        EXPECT_EQ(0, file.Read(-5, buffer, 4)) << attempt;
    }
    // Positions 10 to 13 lie within the 20 bytes kept and still hold the "0123" written earlier.
    EXPECT_EQ(4, file.Read(10, buffer, 4));
    EXPECT_EQ(0, std::memcmp(buffer, "0123", 4));
    EXPECT_EQ(20, file.GetFileLength()) << "nothing written at a negative position";
    file.Close();

    File closed;
    EXPECT_EQ(0, closed.Read(0, buffer, 1));
    EXPECT_FALSE(closed.Write(0, buffer, 1));
    // One line from each call on the closed file, in call order.
    ASSERT_EQ(2u, console.Count());
    EXPECT_EQ(0u, console.Lines()[0].find("Reading failed because the file was not opened"));
    EXPECT_EQ(0u, console.Lines()[1].find("Writing failed because the file was not opened"));
}

TEST_F(FileTest, WholeFileReads)
{
    Write("five", "12345");
    char buffer[10];
    // Unlike File::Read, this helper fails on a short read: 10 bytes are asked of a file of 5.
    EXPECT_FALSE(ReadFromFile(folder / "five", buffer, 0, 10));
    EXPECT_TRUE(ReadFromFile(folder / "five", buffer, 0, 5));
    EXPECT_EQ(0, std::memcmp(buffer, "12345", 5));
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(&text, folder / "five"));
    EXPECT_EQ("12345", text);
    EXPECT_FALSE(ReadStringFromFile(&text, folder / "none"));
    // The failed read also cleared the "12345" left from the read before it.
    EXPECT_EQ("", text);
    EXPECT_EQ(5, GetFileLength(folder / "five"));
    // A missing file gives length 0, so the length alone does not tell it from an empty file.
    EXPECT_EQ(0, GetFileLength(folder / "none"));
}

TEST_F(FileTest, RelativePathsResolveAgainstCurrentDirectory)
{
    File::SetCurrentDirectory(folder.Path());
    EXPECT_EQ(folder / "a", PathToAbsolutePath("a"));
    EXPECT_EQ("/x", PathToAbsolutePath("/x"));
    // The relative name lands in the folder set above, as the absolute check on the next line
    // confirms.
    ASSERT_TRUE(WriteBytesToFile("hi", 2, "rel.txt"));
    EXPECT_TRUE(IsFileCreated(folder / "rel.txt"));
    EXPECT_TRUE(IsFileCreated("rel.txt"));
    File::CleanupClass();
    EXPECT_EQ("", File::GetCurrentDirectory());
}

TEST_F(FileTest, FoldersCreateMoveAndDelete)
{
    Write("plain", "x");
    // A plain file of that name makes creation fail, while a folder that already exists counts as
    // success, as the repeated call below shows.
    EXPECT_FALSE(CreateDirectory(folder / "plain"));
    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "dir"));
    EXPECT_FALSE(IsFileCreated(folder / "dir"));

    EXPECT_TRUE(CreateDirectoryRecursive(folder / "deep/er/est"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "deep/er/est"));
    // A plain file stands where a parent folder is needed, so nothing can be created below it.
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "plain/sub"));
    EXPECT_FALSE(CreateDirectoryRecursive("nosep"));

    Write("deep/er/f", "x");
    ASSERT_EQ(0, symlink((folder / "dir").c_str(), (folder / "deep/link").c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(folder / "deep"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "deep"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "dir")); // the link was removed, not followed

    EXPECT_TRUE(MoveFileOrDirectory(folder / "plain", folder / "moved"));
    // The move took the old name away, and DeleteFile refuses a folder.
    EXPECT_FALSE(DeleteFile(folder / "plain"));
    EXPECT_FALSE(DeleteFile(folder / "dir"));
    EXPECT_TRUE(DeleteFile(folder / "moved"));
    // This one returns zero for success, the reverse of the bool functions above.
    EXPECT_NE(0, DeleteFilesAndDirsRecursive(folder / "none"));
}

TEST_F(FileTest, ListingLeavesOutHiddenBackupAndTemporaryNames)
{
    // The extension is matched in upper case too, so "a.TMP" is left out, while "tmp" as a whole
    // name has no extension and is listed.
    for (const char* name : {".hidden", "CVS", "notes~", "a.TMP", "tmp", "b.txt"})
        Write(name, "x");
    std::set<std::string> paths;
    EXPECT_TRUE(GetFolderContentsAtPath(folder.Path(), paths));
    EXPECT_EQ((std::set<std::string>{folder / "b.txt", folder / "tmp"}), paths);
    EXPECT_FALSE(GetFolderContentsAtPath(folder / "none", paths));
    EXPECT_TRUE(ShouldIgnoreFile("", 0));
    EXPECT_FALSE(ShouldIgnoreFile(".tmp", 4) == false); // hidden anyway
    // A longer name that merely begins with those three letters is not ignored.
    EXPECT_FALSE(ShouldIgnoreFile("cvsx", 4));
}

TEST_F(FileTest, InUseWhileAnotherDescriptorHoldsALock)
{
    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir"));
    Write("dir/locked", "x");
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "dir"));

    File holder;
    ASSERT_TRUE(holder.Open(folder / "dir/locked", File::kReadPermission));
    // The holder is in this same process, and its lock must still count as use.
    ASSERT_TRUE(holder.Lock(File::kExclusiveLock, false));
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "dir/locked"));
    // Asked about the top folder, the check has to descend through "dir" to find the locked file.
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder.Path()));
    EXPECT_TRUE(holder.Lock(File::kUnlock, false));
    // The holder still has the file open here: it is the lock that counts as use, not the open
    // descriptor.
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder.Path()));
    holder.Close();
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "none"));
}

TEST_F(FileTest, UniqueTempPaths)
{
    const std::string prefix = folder / "t-";
    const std::string a = GetUniqueTempPath(prefix), b = GetUniqueTempPath(prefix);
    EXPECT_NE(a, b);
    // The unique part adds 32 characters to the prefix.
    EXPECT_EQ(prefix.size() + 32, a.size());
    EXPECT_EQ(0u, GetUniqueTempPathInProject().find("Temp/TovixTempFile-"));
}

// The soft limit is first lowered to at most 256 so that a raise can be seen. The expected result
// is the smaller of 10240 and the hard limit: a hard limit of 4096 gives 4096, one of 65536 gives
// 10240. The child reports the outcome through its exit code.
TEST(FileLimits, RaiseSoftLimitWithoutLoweringHardLimit)
{
    // Runs in a child: the limits are the process's own.
    EXPECT_EXIT(
        {
            rlimit before;
            getrlimit(RLIMIT_NOFILE, &before);
            before.rlim_cur = before.rlim_max < 256 ? before.rlim_max : 256;
            setrlimit(RLIMIT_NOFILE, &before);
            SetupFileLimits();
            rlimit after;
            getrlimit(RLIMIT_NOFILE, &after);
            const rlim_t expected = before.rlim_max < 10240 ? before.rlim_max : 10240;
            std::exit(after.rlim_max == before.rlim_max && after.rlim_cur == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
