/*
 * Holds one heap-allocated path list, created on first use by initialise, set or append and freed
 * by destroy.
 */
#include "Runtime/Mono/MonoPathContainer.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
std::vector<std::string>* g_MonoPaths = nullptr;
} // namespace

namespace MonoPathContainer
{
void StaticInitialize()
{
    if (g_MonoPaths == nullptr)
        g_MonoPaths = TOVIX_NEW(std::vector<std::string>, kMemMono)();
}

void StaticDestroy()
{
    TOVIX_DELETE(g_MonoPaths, kMemMono);
    // A later set or append then allocates a fresh list.
    g_MonoPaths = nullptr;
}

const std::vector<std::string>& GetMonoPaths()
{
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> none;
    return g_MonoPaths != nullptr ? *g_MonoPaths : none;
}

void SetMonoPaths(const std::vector<std::string>& paths)
{
    StaticInitialize();
    *g_MonoPaths = paths;
}

void AppendMonoPath(const std::string& path)
{
    StaticInitialize();
    // Duplicates are kept; growth can invalidate iterators taken from GetMonoPaths.
    g_MonoPaths->push_back(path);
}
} // namespace MonoPathContainer
