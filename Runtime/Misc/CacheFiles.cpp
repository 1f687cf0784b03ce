/*
 * Supplies the path, text and hash helpers a disk cache is built on. Names are checked part by
 * part before they are joined to the user's cache folder, so a bad name yields an empty path
 * instead of one outside the root. Info files are read as non-empty lines and their numbers parsed
 * strictly. Failures are reported as false, an empty string or size 0, which callers have to test.
 */
#include "Runtime/Misc/CacheFiles.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

const char kCacheInfoFileName[] = "__info";
const char kCacheTempFolderName[] = "Temp";

// Blank lines are dropped and a last line without a newline still counts: "5\n\n7" gives "5" and
// "7". An empty file is a success with no lines, so callers must check for that themselves.
bool ReadNonEmptyLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string text;
    if (!IsFileCreated(path) || !ReadStringFromFile(&text, path))
        return false;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// A decimal number filling the whole text.
bool ParseCacheInteger(const std::string& text, std::int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not reset it on success, so an old error
    // would otherwise reject a good number. The check on *end refuses trailing text such as "12x".
    // On failure value is left untouched.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != 0)
        return false;
    value = parsed;
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    return WriteBytesToFile(text.data(), int(text.size()), path);
}

// A name below the caches root: relative, no empty, "." or ".." parts.
bool IsCacheNameInsideRoot(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that a trailing slash is noticed: for "a/" the second pass starts at 2,
    // finds an empty part and rejects the name.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string GetPlatformCachePath()
{
    return GetUserCacheFolder();
}

std::string GetCachingManagerPath(const std::string& name, bool create)
{
    const std::string root = GetPlatformCachePath();
    if (name.empty() && !create)
        return root;
    if (root.empty() || (!name.empty() && !IsCacheNameInsideRoot(name)))
        return std::string();
    const std::string path = name.empty() ? root : AppendPathName(root, name);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string GetDefaultApplicationIdentifierForCache(bool companyProduct)
{
    if (!companyProduct)
        return GetApplicationIdentifier();
    std::string company, product;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        company = settings->companyName;
        product = settings->productName;
    }
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return AppendPathName("Tovix", company + "_" + product);
}

std::uint64_t GetFolderSizeRecursive(const std::string& folder)
{
    std::set<std::string> entries;
    if (!GetFolderContentsAtPath(folder, entries))
        return 0;
    std::uint64_t size = 0;
    for (const std::string& entry : entries)
    {
        if (IsDirectoryCreated(entry))
            size += GetFolderSizeRecursive(entry);
        else
            size += std::uint64_t(std::max(GetFileLength(entry), 0));
    }
    return size;
}

std::string GenerateHash(const unsigned char* bytes, size_t count)
{
    unsigned char digest[20];
    if (!ComputeSHA1Hash(bytes, count, digest))
        return std::string();
    std::string text;
    // Two digits per byte keep leading zeros, so 10 becomes "0a" and the 20 bytes always give 40
    // characters.
    for (unsigned char byte : digest)
        text += Format("%02x", byte);
    return text;
}
