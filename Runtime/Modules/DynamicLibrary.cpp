#include "Runtime/Modules/DynamicLibrary.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <map>

namespace
{
const char* const kModuleLibraryPrefix = "TovixPlayer";

std::map<std::string, void*>& LoadedLibraries()
{
    static std::map<std::string, void*> loaded;
    return loaded;
}

std::string DlErrorText()
{
    const char* error = dlerror();
    return error ? error : "";
}
} // namespace

std::string GetPathWithPlatformSpecificDllExtension(const std::string& path)
{
    return path + ".so";
}

void* LoadDynamicLibrary(const std::string& path)
{
    std::map<std::string, void*>& loaded = LoadedLibraries();
    std::map<std::string, void*>::const_iterator it = loaded.find(path);
    if (it != loaded.end())
        return it->second;
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr)
    {
        const std::string error = DlErrorText();
        char message[1024];
        std::snprintf(message, sizeof(message), "ERROR: LoadDynamicLibrary(): %s\n", error.c_str());
        ErrorString(message);
        return nullptr;
    }
    loaded[path] = handle;
    return handle;
}

void* LookupSymbol(void* libraryHandle, const std::string& symbolName)
{
    if (libraryHandle == nullptr)
        return nullptr;
    dlerror();
    void* symbol = dlsym(libraryHandle, symbolName.c_str());
    if (symbol == nullptr)
    {
        const std::string error = DlErrorText();
        char message[1024];
        std::snprintf(message, sizeof(message), "Could not load symbol %s : %s\n", symbolName.c_str(), error.c_str());
        ErrorString(message);
    }
    return symbol;
}

void* LoadAndLookupSymbol(const std::string& libraryPath, const std::string& symbolName)
{
    return LookupSymbol(LoadDynamicLibrary(libraryPath), symbolName);
}

bool LoadAndLookupSymbols(const char* libraryPath, ...)
{
    va_list args;
    va_start(args, libraryPath);
    bool allFound = true;
    while (const char* symbolName = va_arg(args, const char*))
    {
        void** variable = va_arg(args, void**);
        *variable = LoadAndLookupSymbol(libraryPath, symbolName);
        if (*variable == nullptr)
        {
            allFound = false;
            break;
        }
    }
    va_end(args);
    return allFound;
}

void UnloadDynamicLibrary(void* libraryHandle)
{
    std::map<std::string, void*>& loaded = LoadedLibraries();
    for (std::map<std::string, void*>::iterator it = loaded.begin(); it != loaded.end(); ++it)
    {
        if (it->second == libraryHandle)
        {
            dlclose(it->second);
            loaded.erase(it);
            return;
        }
    }
}

void UnloadDynamicLibrary(const std::string& libraryPath)
{
    std::map<std::string, void*>& loaded = LoadedLibraries();
    std::map<std::string, void*>::iterator it = loaded.find(libraryPath);
    if (it == loaded.end())
        return;
    if (it->second != nullptr)
        dlclose(it->second);
    loaded.erase(it);
}

void RegisterModuleInDynamicLibrary(const std::string& moduleName, const std::string& registrationSuffix)
{
    // Modules are shared libraries beside the executable.
    const std::string fileName = std::string(kModuleLibraryPrefix) + "_" + moduleName;
    const std::string path = GetPathWithPlatformSpecificDllExtension(AppendPathName(GetApplicationPath(), fileName));
    typedef void RegisterFunction();
    if (void* symbol = LoadAndLookupSymbol(path, "RegisterModule_" + registrationSuffix))
        reinterpret_cast<RegisterFunction*>(symbol)();
}
