#pragma once
// Pure string operations on path names with "/" as the one separator. The
// Platform* forms exist for systems with another separator; here they are the
// plain ones.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Joins with exactly one "/" between the parts; an empty part gives the other.
std::string AppendPathName(std::string_view a, std::string_view b);
std::string AppendPathNameExtension(std::string_view path, std::string_view extension);
// Text after the last "." that follows the last "/"; empty when none.
std::string GetPathNameExtension(std::string_view path);
const char* GetPathNameExtension(const char* path, size_t length);
std::string DeletePathNameExtension(std::string_view path);
std::string GetLastPathNameComponent(std::string_view path);
const char* GetLastPathNameComponent(const char* path, size_t length);
std::string DeleteLastPathNameComponent(std::string_view path);
std::string DeleteFirstPathNameComponent(std::string_view path);
// The non-empty pieces between separators, in order.
std::vector<std::string> FindSeparatedPathComponents(const char* path, size_t length, char separator);
// Drops a single leading "/" ("/" and "//..." stay as they are).
std::string StandardizePathName(std::string_view path);
// False for an empty path or when any component begins with ".".
bool IsPathNameVisible(std::string_view path);
// Case-insensitive (ASCII) prefix test that ends at a component boundary.
bool StartsWithPath(std::string_view path, std::string_view prefix);

void ConvertSeparatorsToTovix(char* path);
void ConvertSeparatorsToTovix(std::string& path);
inline void ConvertSeparatorsToPlatform(char*) {}
inline void ConvertSeparatorsToPlatform(std::string&) {}

inline std::string PlatformAppendPathName(std::string_view a, std::string_view b) { return AppendPathName(a, b); }
inline std::string PlatformGetLastPathNameComponent(std::string_view p) { return GetLastPathNameComponent(p); }
inline std::string PlatformDeleteLastPathNameComponent(std::string_view p) { return DeleteLastPathNameComponent(p); }

// Strips Windows-style prefixes: "//?/C:/x", "//?/UNC/server/share/x",
// "//./pipe/x", "//server/share/x" and drive letters "C:".
std::string RemoveMountpoint(std::string_view path);
// Removes "." and resolves ".." textually. With relative set the result never
// starts with "/" and never climbs above its start.
std::string FlattenRelativePathAndRemoveMountpoint(std::string_view path, bool relative);

// A path or URL as one flat lowercase file name: "/" runs become "-", other
// characters "_" and two hex digits; "?" ends it.
std::string EncodePath(std::string_view path);
std::string DecodePath(std::string_view text);
