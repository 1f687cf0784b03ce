/*
 * Gives each path a number, its index in the name list, and resolves that number back. The base
 * class indexes its stream tables by the same number. A new name and AddStream must therefore go
 * together.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Only "A" to "Z" fold; every other byte compares as it is.
std::string LowerASCIICopy(const std::string& path)
{
    std::string lower = path;
    for (char& c : lower)
        c = ToLower(c);
    return lower;
}
} // namespace

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create)
{
    std::string key = LowerASCIICopy(path);
    std::map<std::string, int>::const_iterator it = m_PathIDsByLowerName.find(key);
    if (it != m_PathIDsByLowerName.end())
        return it->second;
    if (!create)
        return -1;
    // The first path gets 0 and the next 1; nothing here removes a name, so an ID stays valid.
    const int pathID = int(m_PathNames.size());
    m_PathIDsByLowerName.emplace(std::move(key), pathID);
    m_PathNames.push_back(path);
    AddStream();
    return pathID;
}

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create)
{
    // Only the path name decides the ID; the identifier's other fields play no part.
    return InsertPathNameInternal(identifier.pathName, create);
}

std::string PathNamePersistentManager::PathIDToPathNameInternal(int pathID)
{
    // An unknown ID gives an empty name, which OpenStream takes as a failure.
    if (pathID < 0 || size_t(pathID) >= m_PathNames.size())
        return std::string();
    return m_PathNames[size_t(pathID)];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int pathID)
{
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathNameInternal(pathID);
    identifier.type = 0;
    return identifier;
}

void InitPathNamePersistentManager()
{
    if (GetPersistentManagerPtr() != nullptr)
        return;
    // Plain new: CleanupPersistentManager deletes it the same way.
    PathNamePersistentManager* manager = new PathNamePersistentManager(0, 2);
    // The base constructor has already installed the object, so the pointer need not be kept.
    assign_allocation_root(manager, kMemNewDelete, "PathNameManager", "");
}
