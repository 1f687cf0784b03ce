/*
 * Confines by name first and by disk second: a requested folder is made absolute, normalised and
 * compared with the root, and then its deepest part that resolves on disk is compared with the
 * resolved root. The file test stands apart and looks only at what the given name itself is.
 */
#include "Runtime/Misc/MiscCore/ReproductionPaths.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace
{
// "/a/./b/../c" to "/a/c"; false when ".." climbs above "/".
bool NormalizeAbsolutePath(const std::string& path, std::string& normalized)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes path.size(), so an empty path or a trailing slash gives one last empty
    // part, which is skipped.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
        {
            if (parts.empty())
                return false;
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result.append("/").append(part);
    if (result.empty())
        result.push_back('/');
    normalized.swap(result);
    return true;
}

// Both paths must be normalised, without a trailing slash. The separator test keeps siblings out:
// with root "/data/run", "/data/run2" has '2' at index 9 and fails.
bool IsInside(const std::string& path, const std::string& root)
{
    if (path == root)
        return true;
    if (root == "/")
        return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// "/a/b" gives "/a" and "/a" gives "/", so repeated calls end at "/".
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}
} // namespace

bool ConfineReproductionFolder(const std::string& requested, const std::string& root, std::string& folder)
{
    std::string normalizedRoot;
    if (requested.empty() || root.empty() || root[0] != '/' || !NormalizeAbsolutePath(root, normalizedRoot))
        return false;
    const std::string absolute = requested[0] == '/' ? requested : normalizedRoot + "/" + requested;
    std::string candidate;
    if (!NormalizeAbsolutePath(absolute, candidate) || !IsInside(candidate, normalizedRoot))
        return false;

    // The deepest part of the folder that exists must not lead out of the
    // root through a symbolic link.
    std::string existing = candidate;
    while (RealPath(existing).empty() && existing != "/")
        existing = ParentOf(existing);
    // A climb that ended above the root means the root itself did not resolve; the comparison by
    // name then decides alone.
    if (IsInside(existing, normalizedRoot))
    {
        // The root is resolved too, since it may itself lie behind a link; comparing a resolved
        // path with an unresolved root would refuse valid folders.
        const std::string realRoot = RealPath(normalizedRoot);
        const std::string realExisting = RealPath(existing);
        if (realRoot.empty() || realExisting.empty() || !IsInside(realExisting, realRoot))
            return false;
    }
    folder = candidate;
    return true;
}

bool IsWritableReproductionFile(const std::string& path)
{
    struct stat info;
    // lstat does not follow a link in the last component, so a link to a regular file is seen as a
    // link and refused.
    if (lstat(path.c_str(), &info) != 0)
        return true; // not there yet
    return S_ISREG(info.st_mode);
}
