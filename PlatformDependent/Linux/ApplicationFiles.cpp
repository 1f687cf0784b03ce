#include "PlatformDependent/Linux/ApplicationFiles.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <climits>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

std::string GetApplicationFolder()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

std::string GetApplicationExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

std::int64_t GetFileSize(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return std::int64_t(info.st_size);
}

std::uint64_t GetApplicationExecutableFileSize()
{
    const std::int64_t size = GetFileSize(GetApplicationExecutablePath());
    return size < 0 ? ~std::uint64_t(0) : std::uint64_t(size);
}

bool IsPathCreated(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

static int CollectLoadedObject(dl_phdr_info* info, size_t, void* data)
{
    // The executable comes first with an empty name.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    return 0;
}

std::vector<std::string> GetLoadedDylibs()
{
    std::vector<std::string> names;
    dl_iterate_phdr(&CollectLoadedObject, &names);
    const std::string executable = GetApplicationExecutablePath();
    std::vector<std::string> result;
    for (const std::string& name : names)
        if (name != executable)
            result.push_back(name);
    return result;
}

std::uint64_t GetLoadedDylibFileSize()
{
    std::uint64_t total = 0;
    for (const std::string& name : GetLoadedDylibs())
    {
        const std::int64_t size = GetFileSize(name);
        if (size > 0)
            total += std::uint64_t(size);
    }
    return total;
}
