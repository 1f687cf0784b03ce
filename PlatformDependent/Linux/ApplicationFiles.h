#pragma once
// The application's own files: where the executable sits, how large it and
// the shared libraries loaded with it are. The "application" is the folder
// that holds the executable (GetApplicationPath in Runtime/File).

#include <cstdint>
#include <string>
#include <vector>

// The folder that holds the application folder.
std::string GetApplicationFolder();
// The executable's own path, from /proc/self/exe; empty when it cannot be read.
std::string GetApplicationExecutablePath();
// Bytes; all bits set when the executable cannot be read.
std::uint64_t GetApplicationExecutableFileSize();
// Bytes of a regular file; -1 when there is none at the path or it cannot be read.
std::int64_t GetFileSize(const std::string& path);
// Something exists at the path.
bool IsPathCreated(const std::string& path);
// The shared objects the dynamic linker loaded, in load order, without the
// executable itself.
std::vector<std::string> GetLoadedDylibs();
// The sum of their file sizes; one that cannot be read counts 0.
std::uint64_t GetLoadedDylibFileSize();
