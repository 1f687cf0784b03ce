/*
 * Runs DriverShaderCacheOffReason over a table of settings and compares the text it returns: empty
 * leaves the cache on, anything else says why it is turned off. Free space comes from a callback,
 * so no result depends on how full the real disk is.
 */
#include "Runtime/GfxDevice/opengl/DriverShaderCache.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(DriverShaderCache, TheCacheIsTurnedOffOnlyWhereTheDriverCouldNotKeepIt)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string file = folder / "a file";
    // The temporary stream is closed at the end of this statement, so the plain file exists before
    // any case tries to make a folder below it.
    std::ofstream(file) << "x";
    const std::string room = folder / "cache";
    const auto plenty = [](const std::string&) { return 1LL << 40; };
    const auto full = [](const std::string&) { return 4096LL; };
    const struct
    {
        const char* name;
        const char* disable;
        // Empty means the variable is not set and becomes a null pointer below. When set it wins
        // over userCacheFolder: in its case the user folder could not be made, yet the reason
        // names the variable's folder.
        std::string variableFolder;
        std::string userCacheFolder;
        std::function<long long(const std::string&)> freeBytes;
        std::string reason;
    } cases[] = {
        {"a writable folder with room", nullptr, "", room + "/not yet made", plenty, ""},
        {"a folder below a plain file", nullptr, "", file + "/cache", plenty,
         "its folder '" + file + "/cache' cannot be made ('" + file + "' is not a folder)"},
        {"a file system reported full", nullptr, "", room, full, "its folder '" + room + "' is full"},
        {"the driver's own folder variable, full", nullptr, room, file + "/cache", full, "its folder '" + room + "' is full"},
        {"a full disk the user chose to keep the cache on", "false", "", room, full, ""},
        {"no home", nullptr, "", "", full, ""},
    };
    for (const auto& c : cases)
    {
        DriverShaderCacheSetting setting;
        setting.disable = c.disable;
        setting.folder = c.variableFolder.empty() ? nullptr : c.variableFolder.c_str();
        setting.userCacheFolder = c.userCacheFolder;
        setting.freeBytes = c.freeBytes;
        EXPECT_EQ(c.reason, DriverShaderCacheOffReason(setting)) << c.name;
    }
}
