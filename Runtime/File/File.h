#pragma once
// The engine's portable file layer. Relative paths resolve against the
// engine's own current directory (the player sets it to its data folder), not
// the process's working directory. Sizes and positions are 32-bit signed.

#include <cstdio>
#include <set>
#include <string>

bool IsAbsoluteFilePath(const std::string& path);
// Absolute paths unchanged, others joined to File::GetCurrentDirectory().
std::string PathToAbsolutePath(const std::string& path);

class File
{
public:
    enum Permission
    {
        kReadPermission = 0,      // "rb"
        kWritePermission = 1,     // "wb": create or truncate
        kReadWritePermission = 2, // "r+b": the file must exist
        kAppendPermission = 3     // "ab": create if missing
    };
    enum AutoBehavior
    {
        kNormalBehavior = 0,
        kSilentReturnOnOpenFail = 1,
        kRetryOnOpenFail = 2 // five attempts, 0.2 s apart
    };
    enum LockMode
    {
        kSharedLock = 1,
        kExclusiveLock = 2,
        kUnlock = 8
    };

    File() = default;
    // Does not close the stream: callers close it first.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, Permission permission, int behavior = kNormalBehavior);
    bool Close();
    bool IsOpen() const { return m_File != nullptr; }

    // Bytes read (fewer at the end of the file), 0 on a stream error or a
    // negative position.
    int Read(void* buffer, int length);
    int Read(int position, void* buffer, int length);
    // True only when every byte was written.
    bool Write(const void* data, int length);
    bool Write(int position, const void* data, int length);
    bool Lock(LockMode mode, bool block);

    bool SetFileLength(int length);
    int GetFileLength();

    static std::string GetCurrentDirectory();
    static void SetCurrentDirectory(const std::string& path);
    static void CleanupClass();

private:
    enum LastAccess { kNoAccess, kReading, kWriting };
    bool SeekTo(int position, LastAccess access);

    int m_Position = 0;
    // After a failed seek or a stream error the stream's place is unknown:
    // the next access seeks, and reads or writes at "the current position"
    // fail until one at a given position succeeds.
    bool m_PositionKnown = true;
    std::string m_Path;
    FILE* m_File = nullptr;
    // Stdio needs a seek between a read and a write, even at the same place.
    LastAccess m_LastAccess = kNoAccess;
};

// True only when the file holds position + length bytes and all were read.
bool ReadFromFile(const std::string& path, void* buffer, int position, int length);
// The whole file; emptied and false on a short read.
bool ReadStringFromFile(std::string* output, const std::string& path);
bool WriteBytesToFile(const void* data, int length, const std::string& path);

// These two take the path as given (not resolved).
int GetFileLength(const std::string& path); // 0 when it cannot be examined
bool SetFileLength(const std::string& path, int length);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
// One level only: false when a regular file of that name exists.
bool CreateDirectory(const std::string& path);
bool DeleteFile(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// 0 or the failing call's result; does not follow a final symbolic link.
int DeleteFilesAndDirsRecursive(const std::string& path);
bool MoveFileOrDirectory(const std::string& from, const std::string& to);

// Hidden, "cvs", backup ("~") and ".tmp" names are left out of listings.
bool ShouldIgnoreFile(const char* name, size_t length);
// Adds folder/name for every listed entry; false when the folder cannot be opened.
bool GetFolderContentsAtPath(const std::string& folder, std::set<std::string>& paths);
// A file is in use when an exclusive advisory lock cannot be taken on it; a
// folder when any listed entry inside it is.
bool IsFileOrDirectoryInUse(const std::string& path);

// Raises the soft open-file limit to 10240 (never above the hard limit, and
// the hard limit is left alone).
void SetupFileLimits();

std::string GetUniqueTempPath(const std::string& prefix);
std::string GetUniqueTempPathInProject();
