/*
 * Builds the base folder paths from environment variables, read afresh on every call. The XDG
 * getters share one lookup with a fallback below the home folder, while the temporary folder has
 * its own. Nothing here checks that a folder exists or creates it.
 */
#include "Runtime/Utilities/UserFolders.h"

#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>

static std::string Environment(const char* name)
{
    // getenv gives null for an unset variable, from which no std::string may be built; unset and
    // empty look alike to callers.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string GetHomeFolder()
{
    return Environment("HOME");
}

// The XDG rule: a relative value is invalid and ignored.
static std::string XdgFolder(const char* variable, const char* defaultBelowHome)
{
    std::string value = Environment(variable);
    if (!value.empty() && value[0] == '/')
        return value;
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : AppendPathName(home, defaultBelowHome);
}

std::string GetUserStateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }
std::string GetUserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string GetUserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }
std::string GetUserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string GetTemporaryFolder()
{
    const std::string tmp = Environment("TMPDIR");
    return tmp.empty() ? std::string("/tmp") : tmp;
}
