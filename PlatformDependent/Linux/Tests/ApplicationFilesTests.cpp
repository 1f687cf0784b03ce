#include "PlatformDependent/Linux/ApplicationFiles.h"
#include "PlatformDependent/Linux/HostSystemInfo.h"

#include "Runtime/File/ApplicationFolders.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(ApplicationFiles, ExecutableAndItsFolders)
{
    const std::string executable = GetApplicationExecutablePath();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(executable.substr(executable.rfind('/') + 1), "test_platform_linux");
    EXPECT_EQ(GetApplicationPath() + "/test_platform_linux", executable);
    EXPECT_EQ(GetApplicationFolder(), GetApplicationPath().substr(0, GetApplicationPath().rfind('/')));
    EXPECT_GT(GetFileSize(executable), 0);
    EXPECT_EQ(GetApplicationExecutableFileSize(), std::uint64_t(GetFileSize(executable)));
}

TEST(ApplicationFiles, FileSizesAndExistence)
{
    char pattern[] = "/tmp/appfilesXXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string file = folder + "/five bytes.txt";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("12345", 1, 5, f);
    std::fclose(f);

    struct Case
    {
        std::string path;
        std::int64_t size;
        bool exists;
    } cases[] = {
        {file, 5, true},
        {folder, -1, true}, // a folder is not a file
        {folder + "/missing", -1, false},
        {"", -1, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetFileSize(c.path), c.size) << c.path;
        EXPECT_EQ(IsPathCreated(c.path), c.exists) << c.path;
    }
    std::remove(file.c_str());
    rmdir(folder.c_str());
}

TEST(ApplicationFiles, LoadedLibrariesLeaveOutTheExecutableAndAddUp)
{
    const std::vector<std::string> libraries = GetLoadedDylibs();
    const std::string executable = GetApplicationExecutablePath();
    EXPECT_EQ(std::find(libraries.begin(), libraries.end(), executable), libraries.end());
    const auto libc = std::find_if(libraries.begin(), libraries.end(),
                                   [](const std::string& name) { return name.find("libc.so") != std::string::npos; });
    ASSERT_NE(libc, libraries.end());

    std::uint64_t total = 0;
    for (const std::string& name : libraries)
        total += std::uint64_t(std::max<std::int64_t>(GetFileSize(name), 0));
    EXPECT_EQ(GetLoadedDylibFileSize(), total);
    EXPECT_GE(total, std::uint64_t(GetFileSize(*libc)));
    EXPECT_EQ(systeminfo::GetExecutableSizeMB(), int((GetApplicationExecutableFileSize() + total) / (1024 * 1024)));
}
