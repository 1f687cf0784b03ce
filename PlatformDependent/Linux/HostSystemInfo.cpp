/*
 * Answers questions about the machine from uname, sysconf, CPUID, the environment and files under
 * /proc, /sys and /etc. Each query stands alone and falls back to a neutral value (0, 1, "Unknown"
 * or an empty string) when its source is missing, so callers get no error. Most read their source
 * again on every call; the language and the device strings are kept in function statics, and the
 * processor count can be overridden for the whole process.
 */
#include "PlatformDependent/Linux/HostSystemInfo.h"

#include "PlatformDependent/Linux/ApplicationFiles.h"

#include "Runtime/Utilities/UserFolders.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
// 0 means no override; atomic, so that it can be set while other threads ask for the count.
std::atomic<int> gProcessorCountOverride{0};

struct Version { int major = 0, minor = 0, patch = 0; };

// Parts that the release string does not give stay 0: "6.1-rc3" reads as 6.1.0, because the scan
// stops at the dash.
Version KernelVersion()
{
    Version version;
    utsname name;
    if (uname(&name) == 0)
        std::sscanf(name.release, "%d.%d.%d", &version.major, &version.minor, &version.patch);
    return version;
}

// Empty when the file cannot be opened, which callers take as "not known".
std::string FirstLine(const char* path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// One past the highest code in the language table; also the answer for an empty locale.
const int kNoLanguage = 40;
} // namespace

namespace systeminfo
{
int GetOperatingSystemNumeric()
{
    const Version v = KernelVersion();
    // 5.4.2 gives 542. A part above 9 carries into the next place: 5.15.3 gives 500 + 150 + 3 =
    // 653.
    return v.major * 100 + v.minor * 10 + v.patch;
}

std::string GetOperatingSystem()
{
    const Version v = KernelVersion();
    char text[64];
    std::snprintf(text, sizeof(text), "Linux %i.%i.%i", v.major, v.minor, v.patch);
    return text;
}

const char* GetDeviceSystemName() { return "Linux"; }
std::string GetDeviceSystemVersion() { return GetOperatingSystem(); }

std::string CollapseWhiteSpace(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool space = std::isspace((unsigned char)text[i]);
        // Skips a blank that another one follows, so the last of each run is kept as it is. A run
        // at either end shrinks to one blank and is not trimmed away.
        if (space && i + 1 < text.size() && std::isspace((unsigned char)text[i + 1]))
            continue;
        result += text[i];
    }
    return result;
}

std::string GetProcessorType()
{
#if defined(__x86_64__) || defined(__i386__)
    // Asks for the highest extended leaf first; the brand string needs all three leaves up to
    // 0x80000004.
    unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest >= 0x80000004u)
    {
        // Three leaves of four 4-byte registers fill 48 bytes; the 49th stays zero and ends the
        // string.
        char brand[49] = {};
        for (unsigned int leaf = 0; leaf < 3; ++leaf)
        {
            unsigned int regs[4];
            __cpuid(0x80000002u + leaf, regs[0], regs[1], regs[2], regs[3]);
            std::memcpy(brand + leaf * 16, regs, 16);
        }
        const std::string text = CollapseWhiteSpace(brand);
        if (!text.empty())
            return text;
    }
#endif
    return "Unknown";
}

int GetProcessorSpeed()
{
    // The file is in kHz, so 3600000 gives 3600 MHz. Machines without frequency scaling lack it
    // and fall through to /proc/cpuinfo, which gives the current clock rather than the maximum.
    const std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (!khz.empty())
        return int(std::strtoll(khz.c_str(), nullptr, 10) / 1000);
    std::ifstream file("/proc/cpuinfo");
    for (std::string line; std::getline(file, line);)
        if (line.compare(0, 7, "cpu MHz") == 0 && line.find(':') != std::string::npos)
            return int(std::strtod(line.c_str() + line.find(':') + 1, nullptr));
    return 0;
}

int GetProcessorCount()
{
    const int fixed = gProcessorCountOverride.load();
    if (fixed > 0)
        return fixed;
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // Callers can divide by the count or size a pool with it: it is at least 1.
    return count > 0 ? int(count) : 1;
}

// A zero or negative count removes the override.
void SetProcessorCountOverride(int count) { gProcessorCountOverride.store(count > 0 ? count : 0); }

int GetNumberOfCores()
{
    std::ifstream file("/proc/cpuinfo");
    // Hardware threads of one core repeat the same pair and count once; the package is part of the
    // pair because core ids start again in each package.
    std::set<std::pair<int, int>> cores;
    int physical = 0;
    for (std::string line; std::getline(file, line);)
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        if (line.compare(0, 11, "physical id") == 0)
            physical = std::atoi(line.c_str() + colon + 1);
        else if (line.compare(0, 7, "core id") == 0)
            cores.insert({physical, std::atoi(line.c_str() + colon + 1)});
    }
    // Some processors list no core ids; one core is then reported.
    return cores.empty() ? 1 : int(cores.size());
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, so that the byte count does not overflow where long has 32 bits.
    return int((long long)pages * pageSize / (1024 * 1024));
}

int GetUsedVirtualMemoryMB() { return 0; }

int GetExecutableSizeMB()
{
    std::uint64_t executable = GetApplicationExecutableFileSize();
    // All bits set marks an unknown size. It counts as 0, since adding the libraries to it would
    // wrap around.
    if (executable == ~std::uint64_t(0))
        executable = 0;
    return int((executable + GetLoadedDylibFileSize()) / (1024 * 1024));
}

std::string GetPersistentDataPath() { return GetUserDataFolder(); }

std::string GetTemporaryCachePath()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp ? std::string(tmp) : std::string();
}

// Only the first two letters count: "de_DE.UTF-8" matches "de" and gives 15, while "C" matches
// nothing and gives 40. Old and new codes of one language ("iw" and "he", "in" and "id") share a
// number.
int LanguageCodeForLocale(const std::string& locale)
{
    static const struct { const char* prefix; int code; } kLanguages[] = {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31}, {"cs", 7},
        {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
        {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
        {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29},
        {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37},
        {"uk", 38}, {"vi", 39}};
    for (const auto& language : kLanguages)
        if (locale.compare(0, 2, language.prefix) == 0)
            return language.code;
    return kNoLanguage;
}

int GetSystemLanguage()
{
    // -1 is no language code, so it marks "not asked yet". A later change of LANG is not noticed.
    static int language = -1;
    if (language == -1)
    {
        const char* lang = std::getenv("LANG");
        language = LanguageCodeForLocale(lang ? lang : "");
    }
    return language;
}

const char* GetDeviceUniqueIdentifier()
{
    // Kept in a static so that the returned pointer outlives the call. An empty result is not
    // remembered as final: the next call reads the file again.
    static std::string identifier;
    if (identifier.empty())
        identifier = FirstLine("/etc/machine-id");
    return identifier.c_str();
}

const char* GetDeviceName()
{
    static std::string name;
    if (name.empty())
    {
        // Zero-filled and filled to one byte less than its size, so a name cut short still ends in
        // a zero.
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) == 0)
            name = host;
    }
    return name.c_str();
}

const char* GetDeviceModel()
{
    static std::string model;
    if (model.empty())
        model = FirstLine("/sys/class/dmi/id/product_name");
    return model.c_str();
}

std::string GetMacAddress()
{
    std::string result;
    DIR* folder = opendir("/sys/class/net");
    if (folder == nullptr)
        return result;
    std::set<std::string> names; // sorted, so the answer does not depend on directory order
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.' && std::strcmp(entry->d_name, "lo") != 0)
            names.insert(entry->d_name);
    closedir(folder);
    for (const std::string& name : names)
    {
        const std::string address = FirstLine(("/sys/class/net/" + name + "/address").c_str());
        // 17 characters are six pairs of hex digits and five colons. Interfaces with a longer,
        // missing or all-zero address are passed over.
        if (address.size() == 17 && address != "00:00:00:00:00:00")
            return address;
    }
    return result;
}
} // namespace systeminfo
