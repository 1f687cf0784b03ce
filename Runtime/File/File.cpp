/*
 * Wraps stdio streams in a class that tracks its own position, and adds free functions for
 * whole-file access, folders, locks and limits. Most paths pass through PathToAbsolutePath before
 * reaching the system; a few functions take them as given, and their callers resolve them first.
 * File's reads and writes go through SeekTo, which decides whether the stream must be
 * repositioned. Since the destructor closes nothing, each helper that opens a File closes it
 * before returning.
 */
#include "Runtime/File/File.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string& CurrentDirectory()
{
    // Allocated once and not deleted, so the string stays usable while other static objects are
    // being destroyed.
    static std::string* directory = new std::string();
    return *directory;
}

std::string File::GetCurrentDirectory() { return CurrentDirectory(); }
void File::SetCurrentDirectory(const std::string& path) { CurrentDirectory() = path; }
void File::CleanupClass() { CurrentDirectory().clear(); }

bool IsAbsoluteFilePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string PathToAbsolutePath(const std::string& path)
{
    return IsAbsoluteFilePath(path) ? path : AppendPathName(CurrentDirectory(), path);
}

// Indexed by Permission, so the order must match that enum.
static const char* const kPermissionModes[] = {"rb", "wb", "r+b", "ab"};

bool File::Open(const std::string& path, Permission permission, int behavior)
{
    // A File can be reused: the earlier stream is closed and the position state starts afresh.
    Close();
    m_Path = path;
    m_Position = 0;
    m_PositionKnown = true;
    m_LastAccess = kNoAccess;
    // A value outside the table skips the attempts and ends in the ordinary open failure.
    if ((int)permission >= 0 && (int)permission <= 3)
    {
        const std::string absolute = PathToAbsolutePath(path);
        const int attempts = (behavior & kRetryOnOpenFail) ? 5 : 1;
        for (int i = 0; i < attempts && !m_File; ++i)
        {
            // Sleeps between attempts, not before the first: five failures take about 0.8 seconds.
            if (i > 0)
                Thread::Sleep(0.2);
            m_File = std::fopen(absolute.c_str(), kPermissionModes[permission]);
        }
    }
    if (m_File)
    {
        if (permission == kAppendPermission)
        {
            // Appending starts at the end, so m_Position must take the file's size instead of 0.
            std::fseek(m_File, 0, SEEK_END);
            m_Position = (int)std::ftell(m_File);
        }
        return true;
    }
    if (!(behavior & kSilentReturnOnOpenFail))
        ErrorString(("Failed to open file at path: " + path).c_str());
    return false;
}

bool File::Close()
{
    if (m_File && std::fclose(m_File) != 0)
        ErrorString(("Closing file " + m_Path).c_str());
    // Cleared even when fclose failed, because a stream may not be used again after fclose.
    m_File = nullptr;
    m_Path.clear();
    return true;
}

bool File::SeekTo(int position, LastAccess access)
{
    if (position < 0)
        return false;
    // A freshly opened stream has no earlier access to switch from, so its first read or write at
    // the start needs no seek.
    const bool switching = m_LastAccess != kNoAccess && m_LastAccess != access;
    if (!m_PositionKnown || position != m_Position || switching)
    {
        if (std::fseek(m_File, position, SEEK_SET) != 0)
        {
            m_PositionKnown = false;
            return false;
        }
        m_Position = position;
        m_PositionKnown = true;
    }
    m_LastAccess = access;
    return true;
}

int File::Read(void* buffer, int length)
{
    // An unknown position is passed as -1, which SeekTo refuses, so the read returns 0.
    return Read(m_PositionKnown ? m_Position : -1, buffer, length);
}

int File::Read(int position, void* buffer, int length)
{
    if (!m_File)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (length <= 0 || !SeekTo(position, kReading))
        return 0;
    const size_t got = std::fread(buffer, 1, (size_t)length, m_File);
    // A short count alone is just the end of the file: reading 100 bytes at 50 in a 120-byte file
    // returns 70 and leaves the position at 120. A stream error discards the partial count.
    if (got != (size_t)length && std::ferror(m_File))
    {
        std::clearerr(m_File);
        m_PositionKnown = false; // the next access seeks
        return 0;
    }
    m_Position += (int)got;
    return (int)got;
}

bool File::Write(const void* data, int length)
{
    return Write(m_PositionKnown ? m_Position : -1, data, length);
}

bool File::Write(int position, const void* data, int length)
{
    if (!m_File)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (length < 0 || !SeekTo(position, kWriting))
        return false;
    // With an element size of 1 the result counts bytes, and a length of 0 succeeds.
    if (std::fwrite(data, 1, (size_t)length, m_File) != (size_t)length)
    {
        std::clearerr(m_File);
        m_PositionKnown = false;
        return false;
    }
    m_Position += length;
    return true;
}

bool File::Lock(LockMode mode, bool block)
{
    if (!m_File)
        return false;
    // The LockMode values equal flock's LOCK_SH, LOCK_EX and LOCK_UN, so the cast needs no table.
    // With LOCK_NB a held lock makes the call fail at once instead of waiting.
    return flock(fileno(m_File), (int)mode | (block ? 0 : LOCK_NB)) == 0;
}

// The object's path is resolved like Open resolved it, so that a relative
// path names the same file; buffered writes are flushed first.
bool File::SetFileLength(int length)
{
    if (m_File)
        std::fflush(m_File);
    return ::SetFileLength(PathToAbsolutePath(m_Path), length);
}

int File::GetFileLength()
{
    // The size comes from the file system, which does not see bytes still in the stdio buffer.
    if (m_File)
        std::fflush(m_File);
    return ::GetFileLength(PathToAbsolutePath(m_Path));
}

bool ReadFromFile(const std::string& path, void* buffer, int position, int length)
{
    if (position < 0 || length < 0)
        return false;
    File file;
    if (!file.Open(path, File::kReadPermission))
        return false;
    // Widened before adding, since position + length can exceed an int. The file's length is
    // capped at INT_MAX, so a range reaching past that is refused.
    bool ok = (long long)file.GetFileLength() >= (long long)position + length;
    if (ok && length > 0)
        ok = file.Read(position, buffer, length) == length;
    file.Close();
    return ok;
}

bool ReadStringFromFile(std::string* output, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kReadPermission))
    {
        output->clear();
        return false;
    }
    const int length = file.GetFileLength();
    output->resize((size_t)(length > 0 ? length : 0));
    // A reported length of 0 counts as success with an empty string.
    const bool ok = length <= 0 || file.Read(0, output->data(), length) == length;
    file.Close();
    if (!ok)
        output->clear();
    return ok;
}

bool WriteBytesToFile(const void* data, int length, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kWritePermission))
        return false;
    const bool ok = file.Write(data, length);
    file.Close();
    return ok;
}

int GetFileLength(const std::string& path)
{
    struct stat st;
    // A missing file and an empty one both give 0; callers that must tell them apart need
    // IsFileCreated.
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_size > INT_MAX ? INT_MAX : (int)st.st_size;
}

bool SetFileLength(const std::string& path, int length)
{
    // truncate also lengthens: the added part reads as zeros.
    return length >= 0 && truncate(path.c_str(), length) == 0;
}

static bool StatResolved(const std::string& path, struct stat& st)
{
    return stat(PathToAbsolutePath(path).c_str(), &st) == 0;
}

bool IsFileCreated(const std::string& path)
{
    struct stat st;
    return StatResolved(path, st) && S_ISREG(st.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat st;
    return StatResolved(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    struct stat st;
    // Something that is neither file nor folder falls through to mkdir, which fails because the
    // name is taken.
    if (StatResolved(path, st))
    {
        if (S_ISREG(st.st_mode))
            return false;
        if (S_ISDIR(st.st_mode))
            return true;
    }
    return mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0;
}

bool DeleteFile(const std::string& path)
{
    return IsFileCreated(path) && unlink(PathToAbsolutePath(path).c_str()) == 0;
}

int DeleteFilesAndDirsRecursive(const std::string& path)
{
    struct stat st;
    // lstat makes a link to a folder count as a link, so the link is removed and the folder's
    // contents stay. A path that does not exist is reported as a failure.
    const int result = lstat(path.c_str(), &st);
    if (result != 0)
        return result;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str());

    DIR* dir = opendir(path.c_str());
    if (!dir)
        return -1;
    while (dirent* entry = readdir(dir))
    {
        // Following these entries would recurse into the same folder or climb to its parent.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Children go first because rmdir needs an empty folder. The first failure stops the walk,
        // leaving whatever was already deleted gone.
        const int childResult = DeleteFilesAndDirsRecursive(AppendPathName(path, entry->d_name));
        if (childResult != 0)
        {
            closedir(dir);
            return childResult;
        }
    }
    closedir(dir);
    return rmdir(path.c_str());
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteFilesAndDirsRecursive(PathToAbsolutePath(path)) == 0;
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    // Paths are not resolved here, so relative ones follow the process's working directory. An
    // existing target file is replaced, and a move between file systems fails.
    return rename(from.c_str(), to.c_str()) == 0;
}

bool ShouldIgnoreFile(const char* name, size_t length)
{
    const std::string_view n(name, length);
    // The empty test must come first, since n[0] and n.back() need a character.
    return n.empty() || n[0] == '.' || (n.size() == 3 && StrNICmp(name, "cvs", 3) == 0) || n.back() == '~' ||
           (n.size() > 3 && EndsWithCaseInsensitive(n, ".tmp"));
}

bool GetFolderContentsAtPath(const std::string& folder, std::set<std::string>& paths)
{
    const std::string absolute = PathToAbsolutePath(folder);
    DIR* dir = opendir(absolute.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir))
    {
        // Entries keep the folder as the caller wrote it, so relative input gives relative
        // results. The set is added to, not cleared.
        if (!ShouldIgnoreFile(entry->d_name, std::strlen(entry->d_name)))
            paths.insert(AppendPathName(folder, entry->d_name));
    }
    closedir(dir);
    return true;
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    struct stat st;
    if (!StatResolved(path, st))
        return false;
    if (S_ISDIR(st.st_mode))
    {
        std::set<std::string> entries;
        GetFolderContentsAtPath(path, entries);
        for (const std::string& entry : entries)
            if (IsFileOrDirectoryInUse(entry))
                return true;
        return false;
    }
    if (!S_ISREG(st.st_mode))
        return false;
    File file;
    // A file that exists but cannot be opened for reading counts as in use.
    if (!file.Open(path, File::kReadPermission))
        return true;
    // The lock is a probe and is released at once, so the answer holds just for that moment.
    const bool locked = file.Lock(File::kExclusiveLock, false);
    if (locked)
        file.Lock(File::kUnlock, false);
    file.Close();
    return !locked;
}

void SetupFileLimits()
{
    const rlim_t kWanted = 10240;
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    {
        printf_console("setrlimit() failed with errno=%d\n", errno);
        return;
    }
    // Lowering the hard limit could not be undone, and asking above it fails.
    rlim_t target = kWanted;
    // With a hard limit of 4096 and a soft one of 1024 the target drops to 4096, and the soft
    // limit rises to that.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < target)
        target = limit.rlim_max;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= target)
        return;
    if (limit.rlim_cur == RLIM_INFINITY)
        return;
    limit.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        printf_console("setrlimit() failed with errno=%d\n", errno);
}

std::string GetUniqueTempPath(const std::string& prefix)
{
    for (;;)
    {
        TovixGUID guid;
        guid.Init();
        std::string path = prefix + GUIDToString(guid);
        // Nothing is created or reserved: the caller gets a name that was free when tested.
        if (!IsFileCreated(path))
            return path;
    }
}

std::string GetUniqueTempPathInProject()
{
    // The result is relative, so it lands under the engine's current directory when passed to
    // functions that resolve paths.
    return GetUniqueTempPath("Temp/TovixTempFile-");
}
