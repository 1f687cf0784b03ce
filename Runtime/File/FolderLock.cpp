/*
 * Opens the folder itself and takes the lock on that descriptor, retrying when a signal interrupts
 * the wait, until destruction closes it.
 */
#include "Runtime/File/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const std::string& folder)
{
    m_Fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_Fd < 0)
        return;
    while (flock(m_Fd, LOCK_EX) != 0 && errno == EINTR)
    {
    }
}

FolderLock::~FolderLock()
{
    if (m_Fd >= 0)
        close(m_Fd); // releases the lock
}
