#pragma once
// The folders in which script assemblies are searched, set at runtime start.

#include <string>
#include <vector>

namespace MonoPathContainer
{
void StaticInitialize();
void StaticDestroy();
// Empty before StaticInitialize and after StaticDestroy.
const std::vector<std::string>& GetMonoPaths();
void SetMonoPaths(const std::vector<std::string>& paths);
void AppendMonoPath(const std::string& path);
} // namespace MonoPathContainer
