#pragma once
// Loading shared libraries (modules and plug-ins are .so files beside the
// executable). Opened libraries are cached by path; only successful loads are
// cached, so a failed path is tried again next time. Main thread only.

#include <string>

// Module "<name>" lives in "<exe folder>/TovixPlayer_<name>.so"; calls "RegisterModule_<suffix>".
void RegisterModuleInDynamicLibrary(const std::string& moduleName, const std::string& registrationSuffix);
std::string GetPathWithPlatformSpecificDllExtension(const std::string& path);

void* LoadDynamicLibrary(const std::string& path);
void* LookupSymbol(void* libraryHandle, const std::string& symbolName);
void* LoadAndLookupSymbol(const std::string& libraryPath, const std::string& symbolName);
// Pairs of (const char* symbol name, function-pointer variable address), ending
// with a null name. Stops at the first symbol not found and returns false.
bool LoadAndLookupSymbols(const char* libraryPath, ...);
void UnloadDynamicLibrary(void* libraryHandle);
void UnloadDynamicLibrary(const std::string& libraryPath);
