/*
 * Judges whether the driver's on-disk shader cache can work and, if not, switches it off through
 * the process environment. The judgement reads nothing but the setting record and the file system,
 * and answers with a reason text in which empty means "leave it alone". The caller fills that
 * record from the environment, and acts and reports when a reason comes back.
 */
#include "Runtime/GfxDevice/opengl/DriverShaderCache.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogTerminal.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
long long FreeBytesOf(const std::string& folder)
{
    struct statvfs fs;
    if (statvfs(folder.c_str(), &fs) != 0)
        return -1;
    // Widened before multiplying so large disks do not overflow. For example, 2048 blocks of 4096
    // bytes give 8388608, exactly the limit, which still counts as enough room.
    return (long long)fs.f_bavail * (long long)fs.f_frsize;
}

std::string FolderIs(const std::string& folder, const std::string& what)
{
    std::string text = "its folder '";
    text.append(folder).append("' ").append(what);
    return text;
}
} // namespace

std::string DriverShaderCacheOffReason(const DriverShaderCacheSetting& setting)
{
    // Being set is what counts, not the value: even "false" is taken as the user's own decision.
    if (setting.disable != nullptr)
        return std::string();
    const std::string folder = setting.folder != nullptr && *setting.folder ? setting.folder : setting.userCacheFolder;
    if (folder.empty())
        return std::string(); // no home: the driver keeps no cache of its own
    // The driver makes the folder when it is missing: look at the nearest part that exists.
    std::string existing = folder;
    struct stat st;
    // Climbs one component at a time: with just /a present, /a/b/c is tried first, then /a/b, then
    // /a. A parent equal to its child means there is nothing left to climb, which ends the loop.
    while (stat(existing.c_str(), &st) != 0)
    {
        const bool absolute = existing.front() == '/';
        std::string parent = DeleteLastPathNameComponent(existing);
        if (parent.empty())
            parent = absolute ? std::string(1, '/') : std::string(1, '.');
        if (parent == existing)
            return FolderIs(folder, "cannot be made");
        existing = parent;
    }
    if (!S_ISDIR(st.st_mode))
        return FolderIs(folder, "cannot be made ('" + existing + "' is not a folder)");
    // Making an entry in a folder takes both write and search permission.
    if (access(existing.c_str(), W_OK | X_OK) != 0)
        return FolderIs(folder, "cannot be written");
    const long long free = setting.freeBytes ? setting.freeBytes(existing) : -1;
    if (free >= 0 && free < kDriverShaderCacheLeastFreeBytes)
        return FolderIs(folder, "is full");
    return std::string();
}

void TurnOffUnusableDriverShaderCache()
{
    static std::atomic<bool> decided{false};
    // The exchange lets one caller through even when threads race; later callers return at once.
    if (decided.exchange(true))
        return;
    DriverShaderCacheSetting setting;
    setting.disable = std::getenv("MESA_SHADER_CACHE_DISABLE");
    setting.folder = std::getenv("MESA_SHADER_CACHE_DIR");
    setting.userCacheFolder = GetUserCacheFolder();
    setting.freeBytes = FreeBytesOf;
    const std::string reason = DriverShaderCacheOffReason(setting);
    if (reason.empty())
        return;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const std::string line = "The graphics driver's shader cache is off: " + reason + "\n";
    printf_console("%s", line.c_str());
    SayOnTerminal(line);
}
