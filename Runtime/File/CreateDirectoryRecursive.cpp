/*
 * Makes a folder by first making its missing parents: for "/a/b/c" with only "/a" present, the
 * recursion creates "/a/b" and then "/a/b/c".
 */
#include "Runtime/File/CreateDirectoryRecursive.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool CreateDirectoryRecursive(const std::string& path)
{
    if (IsDirectoryCreated(path))
        return true;
    if (IsFileCreated(path))
        return false;
    const std::string parent = DeleteLastPathNameComponent(path);
    // Ends the recursion for a bare name, which has no parent to create.
    if (parent.empty() && path.find('/') == std::string::npos)
        return false;
    // "/a" has the root as its parent, which always exists.
    if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(path);
}
