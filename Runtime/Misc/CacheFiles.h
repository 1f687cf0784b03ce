#pragma once
// The download cache's places and text files: the caches root under the
// user's cache folder, folder names checked to stay below it, entry names
// from SHA-1 digests, and the non-empty-line text the info files are made of.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Seconds since 1970.
typedef std::int64_t CacheTime;

const int kMaxCacheExpirationDelay = 12960000; // 150 days
extern const char kCacheInfoFileName[];
extern const char kCacheTempFolderName[];

// The caches root: the user's cache folder.
std::string GetPlatformCachePath();
// The root for an empty name without create; else root/name, created with
// its parents when asked (empty when that fails). Names that would leave the
// root are refused (empty).
std::string GetCachingManagerPath(const std::string& name, bool create);
// "Tovix/company_product" from the player settings, or the application's
// identifier (its executable's file name).
std::string GetDefaultApplicationIdentifierForCache(bool companyProduct);
// The sum of the sizes of the files below the folder.
std::uint64_t GetFolderSizeRecursive(const std::string& folder);
// 40 lower-case hexadecimal digits of the SHA-1 of the bytes.
std::string GenerateHash(const unsigned char* bytes, size_t count);

// The non-empty lines of a text file; false when it is missing or unreadable.
bool ReadNonEmptyLines(const std::string& path, std::vector<std::string>& lines);
// A decimal number filling the whole text.
bool ParseCacheInteger(const std::string& text, std::int64_t& value);
bool WriteTextFile(const std::string& path, const std::string& text);
// A name below the caches root: relative, without empty, "." or ".." parts.
bool IsCacheNameInsideRoot(const std::string& name);
