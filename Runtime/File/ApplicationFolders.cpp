/*
 * Builds the application's folders from the executable's path, the player settings and the user's
 * base folders. The persistent and temporary paths share one scheme: an existing company/product
 * folder wins, otherwise the identifier folder is used and created if missing. The persistent path
 * first looks for existing data under the user's cache folder. An empty string means failure
 * throughout, so callers test for it before joining names to the result.
 */
#include "Runtime/File/ApplicationFolders.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"
#include "Runtime/Utilities/UserFolders.h"

#include <cctype>
#include <climits>
#include <unistd.h>

static std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, (size_t)n) : std::string();
}

std::string GetApplicationPath()
{
    // Worked out on the first call and kept for the life of the process.
    static const std::string path = DeleteLastPathNameComponent(ExecutablePath());
    return path;
}

std::string GetApplicationIdentifier()
{
    static const std::string identifier = GetLastPathNameComponent(ExecutablePath());
    return identifier;
}

std::string GetAppDataPath()
{
    return AppendPathName(GetApplicationPath(), "Contents");
}

// Absolute: scripts put it behind "file://", which a relative path would
// turn into a host name.
std::string GetStreamingAssetsPath()
{
    return PathToAbsolutePath(AppendPathName(PlayerDataFolder(), "StreamingAssets"));
}

static bool IsLegalPathCharacter(unsigned char c)
{
    // The ASCII test comes first, so the locale cannot make a byte of a multi-byte character
    // legal. Punctuation, including "_", "." and "/", counts as illegal.
    return c <= 0x7F && (std::isalnum(c) || std::isspace(c));
}

void ConvertToLegalPathNameCorrectly(std::string& name)
{
    for (char& c : name)
        if (!IsLegalPathCharacter((unsigned char)c))
            c = '_';
}

void ConvertToLegalPathNameBroken(std::string& name)
{
    // Tests read this untouched copy, so an underscore just written is not itself taken for an
    // illegal character. "A&B!" becomes "A&_!": "&" marks the "B" after it, and "!" has nothing
    // after it to mark.
    const std::string original = name;
    // Stops at index 1, as the first character has no predecessor; empty and one-character names
    // skip the loop.
    for (size_t p = original.size(); p-- > 1;)
        if (!IsLegalPathCharacter((unsigned char)original[p - 1]))
            name[p] = '_';
}

std::string GetApplicationSpecificDataPathAppendix(bool byName)
{
    if (!byName)
        return GetApplicationIdentifier();
    std::string company = PlayerSettingsCompanyName();
    std::string product = PlayerSettingsProductName();
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return AppendPathName(company, product);
}

// The by-name folder, or empty while the settings name no company and
// product: an empty appendix would name the base folder itself.
static std::string ByNameFolder(const std::string& base)
{
    if (PlayerSettingsCompanyName().empty() || PlayerSettingsProductName().empty())
        return std::string();
    return AppendPathName(base, GetApplicationSpecificDataPathAppendix(true));
}

// Does not create the by-name folder; it is chosen only if already there.
static std::string ExistingByNameOr(const std::string& base, const std::string& fallback)
{
    const std::string byName = ByNameFolder(base);
    return (!byName.empty() && IsDirectoryCreated(byName)) ? byName : fallback;
}

static std::string CreatedOrEmpty(const std::string& folder)
{
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}

std::string GetPersistentDataPathApplicationSpecific()
{
    const std::string base = GetUserDataFolder();
    if (base.empty())
        return std::string();
    const std::string identifier = GetApplicationSpecificDataPathAppendix(false);

    // The older location first.
    const std::string caches = GetUserCacheFolder();
    // Folders found here are returned as they are. Nothing is created under the cache folder, so a
    // first run falls through to the user data folder. Changing this order would make a game with
    // data in both places switch to the other set.
    if (!caches.empty())
    {
        const std::string byName = ByNameFolder(caches);
        if (!byName.empty() && IsDirectoryCreated(byName))
            return byName;
        const std::string byIdentifier = AppendPathName(caches, identifier);
        if (IsDirectoryCreated(byIdentifier))
            return byIdentifier;
    }
    return CreatedOrEmpty(ExistingByNameOr(base, AppendPathName(base, identifier)));
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    const std::string base = GetTemporaryFolder();
    if (base.empty())
        return std::string();
    const std::string identifier = GetApplicationSpecificDataPathAppendix(false);
    return CreatedOrEmpty(ExistingByNameOr(base, AppendPathName(base, identifier)));
}
