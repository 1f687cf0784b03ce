#pragma once
// The graphics driver keeps compiled shaders in a cache folder of the user's.
// On a disk that is full (or a folder it cannot write) the driver faults
// inside its first shader compile, so the player turns that cache off first.

#include <functional>
#include <string>

struct DriverShaderCacheSetting
{
    const char* disable = nullptr;  // MESA_SHADER_CACHE_DISABLE, null when unset
    const char* folder = nullptr;   // MESA_SHADER_CACHE_DIR, null when unset
    std::string userCacheFolder;    // the XDG cache folder, used when no folder is set
    // Bytes free on the file system of an existing folder; negative when unknown.
    std::function<long long(const std::string&)> freeBytes;
};

// Less room than this and the driver's cache is turned off.
constexpr long long kDriverShaderCacheLeastFreeBytes = 8LL << 20;

// Why the driver's cache must be off ("its folder '…' is full"); empty when
// it may stay as it is (also when the user decided it).
std::string DriverShaderCacheOffReason(const DriverShaderCacheSetting& setting);

// Decides from the environment; turns the cache off with
// MESA_SHADER_CACHE_DISABLE when it must be, saying why once.
void TurnOffUnusableDriverShaderCache();
