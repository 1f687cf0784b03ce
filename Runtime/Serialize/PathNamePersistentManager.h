#pragma once
// The player's persistent manager: path IDs by path name, matched ignoring
// the case of ASCII letters; the first spelling registered is kept.

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(int options, int cacheCount) : PersistentManager(options, cacheCount) {}

    int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) override;
    int InsertPathNameInternal(const std::string& path, bool create) override;
    std::string PathIDToPathNameInternal(int pathID) override;
    FileIdentifier PathIDToFileIdentifierInternal(int pathID) override;

private:
    std::map<std::string, int> m_PathIDsByLowerName;
    std::vector<std::string> m_PathNames;
};

// Creates the process's manager (options 0, 2 cache blocks) and installs it
// as the object model's persistent manager.
void InitPathNamePersistentManager();
