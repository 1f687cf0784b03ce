#pragma once
// An exclusive advisory lock on a folder, held for the object's life: the
// processes that read, change and replace a file in that folder take it in
// turn. The lock is the folder's own, so no lock file is left behind; a
// process that dies releases it.

#include <string>

class FolderLock
{
public:
    // Waits for the lock; a folder that cannot be opened is not locked.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_Fd = -1;
};
