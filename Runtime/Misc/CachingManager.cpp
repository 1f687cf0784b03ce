#include "Runtime/Misc/CachingManager.h"

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Verification.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>

const char kCacheInfoFileName[] = "__info";
const char kCacheTempFolderName[] = "Temp";

namespace
{
const CacheTime kDefaultCacheExpiry = 2147483647;
const std::uint64_t kUnlimitedCacheBytes = std::uint64_t(std::numeric_limits<std::int64_t>::max());
const size_t kCRCReadPieceSize = 65536;
const SInt32 kPreloadDataClassID = 150;

// The non-empty lines of a text file; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string text;
    if (!IsFileCreated(path) || !ReadStringFromFile(&text, path))
        return false;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// A decimal number filling the whole text.
bool ParseInteger(const std::string& text, std::int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != 0)
        return false;
    value = parsed;
    return true;
}

bool WriteText(const std::string& path, const std::string& text)
{
    return WriteBytesToFile(text.data(), int(text.size()), path);
}

// A name below the caches root: relative, no empty, "." or ".." parts.
bool IsNameInsideRoot(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool HasValidEntryNames(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (name == kCacheInfoFileName || ContainerFileNameOrEmpty(name) != name)
            return false;
    return true;
}

int VersionOfEntryFolder(const std::string& folder)
{
    const std::string name = GetLastPathNameComponent(folder);
    const size_t at = name.rfind('@');
    std::int64_t version = 0;
    if (at == std::string::npos || !ParseInteger(name.substr(at + 1), version))
        return 0;
    return int(version);
}

// The persistent manager's lock for a scope.
class PersistentManagerLock
{
public:
    explicit PersistentManagerLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~PersistentManagerLock() { m_Manager.Unlock(); }
    PersistentManagerLock(const PersistentManagerLock&) = delete;
    PersistentManagerLock& operator=(const PersistentManagerLock&) = delete;

private:
    PersistentManager& m_Manager;
};

CachingManager* gCachingManager = nullptr;
GlobalCachingManager* gGlobalCachingManager = nullptr;
} // namespace

std::string GetPlatformCachePath()
{
    return GetUserCacheFolder();
}

std::string GetCachingManagerPath(const std::string& name, bool create)
{
    const std::string root = GetPlatformCachePath();
    if (name.empty() && !create)
        return root;
    if (root.empty() || (!name.empty() && !IsNameInsideRoot(name)))
        return std::string();
    const std::string path = name.empty() ? root : AppendPathName(root, name);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string GetDefaultApplicationIdentifierForCache(bool companyProduct)
{
    if (!companyProduct)
        return GetApplicationIdentifier();
    std::string company, product;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        company = settings->companyName;
        product = settings->productName;
    }
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return AppendPathName("Tovix", company + "_" + product);
}

std::uint64_t GetFolderSizeRecursive(const std::string& folder)
{
    std::set<std::string> entries;
    if (!GetFolderContentsAtPath(folder, entries))
        return 0;
    std::uint64_t size = 0;
    for (const std::string& entry : entries)
    {
        if (IsDirectoryCreated(entry))
            size += GetFolderSizeRecursive(entry);
        else
            size += std::uint64_t(std::max(GetFileLength(entry), 0));
    }
    return size;
}

std::string GenerateHash(const unsigned char* bytes, size_t count)
{
    unsigned char digest[20];
    if (!ComputeSHA1Hash(bytes, count, digest))
        return std::string();
    std::string text;
    for (unsigned char byte : digest)
        text += Format("%02x", byte);
    return text;
}

// ---- Cache ---------------------------------------------------------------

Cache::Cache()
    : m_Expires(kDefaultCacheExpiry), m_BytesUsed(0), m_MaximumBytes(kUnlimitedCacheBytes),
      m_ExpirationDelay(kMaxCacheExpirationDelay), m_Ready(true), m_ValidInfoFile(false)
{
    m_Thread.SetName("TovixCacheIndex");
}

Cache::~Cache()
{
    StopIndexReader();
}

void Cache::StopIndexReader()
{
    m_Ready.store(true, std::memory_order_release);
    m_Thread.WaitForExit(true);
}

void Cache::WaitForIndex()
{
    m_Thread.WaitForExit(false);
}

std::string Cache::URLToPath(const std::string& url, int version)
{
    std::string key = GetLastPathNameComponent(url);
    const size_t query = key.find('?');
    if (query != std::string::npos)
        key.erase(query);
    if (version != 0)
        key += Format("@%d", version);
    return GenerateHash(reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

std::string Cache::GetFolder(const std::string& folderName, bool create)
{
    if (!folderName.empty() && !IsNameInsideRoot(folderName))
        return std::string();
    const std::string folder = GetCachingManagerPath(m_Name, false);
    if (folder.empty())
        return std::string();
    const std::string path = folderName.empty() ? folder : AppendPathName(folder, folderName);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

bool Cache::ReadCacheInfoFile(const std::string& folder, CacheTime* expiry, CacheTime* oldest)
{
    std::vector<std::string> lines;
    if (!ReadLines(AppendPathName(folder, kCacheInfoFileName), lines) || lines.empty())
        return false;
    std::int64_t values[3] = {0, 0, 0};
    const size_t count = std::min<size_t>(lines.size(), 3);
    for (size_t i = 0; i < count; ++i)
        if (!ParseInteger(lines[i], values[i]))
            return false;
    if (lines.size() == 2 || (lines.size() >= 3 && values[1] <= 0))
        return false;
    if (expiry != nullptr)
        *expiry = values[0];
    if (oldest != nullptr && lines.size() >= 3)
        *oldest = values[2];
    return true;
}

bool Cache::ReadCacheIndex(const std::string& name, bool threaded)
{
    StopIndexReader();
    m_Name = name;
    m_Expires = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    CacheTime expiry = 0;
    m_ValidInfoFile = ReadCacheInfoFile(GetFolder(std::string(), false), &expiry, nullptr);
    if (m_ValidInfoFile)
        m_Expires = expiry;
    if (!threaded)
    {
        m_Ready.store(true, std::memory_order_release);
        return true;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Index.clear();
        m_BytesUsed = 0;
    }
    m_Ready.store(false, std::memory_order_release);
    m_Thread.Run(&Cache::ReadCacheIndexThreaded, this);
    return true;
}

void* Cache::ReadCacheIndexThreaded(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    std::set<std::string> entries;
    GetFolderContentsAtPath(cache.GetFolder(std::string(), false), entries);
    for (const std::string& entry : entries)
    {
        if (cache.m_Ready.load(std::memory_order_acquire) || cache.m_Thread.IsQuitRequested())
            break;
        if (IsDirectoryCreated(entry))
            cache.AddToCache(entry, GetFolderSizeRecursive(entry));
    }
    Mutex::AutoLock lock(cache.m_Mutex);
    cache.WriteCacheInfoFileLocked(false);
    cache.m_Ready.store(true, std::memory_order_release);
    return nullptr;
}

void Cache::AddToCache(const std::string& entryFolder, std::uint64_t size)
{
    CacheTime time = 0;
    CachingManager::ReadInfoFile(entryFolder, &time, nullptr);
    if (time > 0 && time < CachingManager::GenerateTimeStamp() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(entryFolder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += size;
    CachedFile file;
    file.path = entryFolder;
    file.size = size;
    file.version = VersionOfEntryFolder(entryFolder);
    file.time = time;
    m_Index.insert(std::make_pair(time, file));
}

void Cache::UpdateTimestamp(const std::string& entryFolder, CacheTime time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (Index::iterator i = m_Index.begin(); i != m_Index.end(); ++i)
    {
        if (i->second.path != entryFolder)
            continue;
        CachedFile file = i->second;
        file.time = time;
        m_Index.erase(i);
        m_Index.insert(std::make_pair(time, file));
        return;
    }
}

bool Cache::FreeSpace(std::uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    const auto fits = [&] { return m_MaximumBytes >= m_BytesUsed && m_MaximumBytes - m_BytesUsed >= bytes; };
    for (Index::iterator i = m_Index.begin(); !fits() && i != m_Index.end();)
    {
        const std::string& path = i->second.path;
        if (!IsDirectoryCreated(path) || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path)))
        {
            m_BytesUsed -= std::min(m_BytesUsed, i->second.size);
            i = m_Index.erase(i);
        }
        else
            ++i;
    }
    return fits();
}

bool Cache::CleanCache()
{
    StopIndexReader();
    Mutex::AutoLock lock(m_Mutex);
    const bool cleaned = CachingManager::CleanCache(m_Name);
    if (cleaned)
    {
        m_BytesUsed = 0;
        m_Index.clear();
    }
    return cleaned;
}

void Cache::SetExpirationDelay(int seconds)
{
    m_ExpirationDelay = seconds;
    if (seconds > kMaxCacheExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", kMaxCacheExpirationDelay).c_str());
        m_ExpirationDelay = kMaxCacheExpirationDelay;
    }
    WriteCacheInfoFile(true);
}

bool Cache::WriteCacheInfoFile(bool renewExpiry)
{
    Mutex::AutoLock lock(m_Mutex);
    return WriteCacheInfoFileLocked(renewExpiry);
}

bool Cache::WriteCacheInfoFileLocked(bool renewExpiry)
{
    const std::string folder = GetFolder(std::string(), false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return false;
    if (renewExpiry)
        m_Expires = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    const CacheTime oldest = m_Index.empty() ? 0 : m_Index.begin()->first;
    return WriteText(AppendPathName(folder, kCacheInfoFileName),
                     Format("%llu\n%d\n%llu\n", (unsigned long long)m_Expires, 1, (unsigned long long)oldest));
}

std::uint64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<Cache::CachedFile> Cache::GetIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<CachedFile> files;
    for (const Index::value_type& entry : m_Index)
        files.push_back(entry.second);
    return files;
}

// ---- CachingManager ------------------------------------------------------

CachingManager::CachingManager() : m_Cache(nullptr), m_Enabled(true)
{
    Reset();
}

CachingManager::~CachingManager()
{
    if (GetWebStreamCache() == this)
        SetWebStreamCache(nullptr);
    Dispose();
}

void CachingManager::Reset()
{
    Dispose();
    std::string name = GetDefaultApplicationIdentifierForCache(true);
    const std::string named = GetCachingManagerPath(name, false);
    if (named.empty() || !IsDirectoryCreated(named))
        name = GetDefaultApplicationIdentifierForCache(false);
    SetCurrentCache(name, kUnlimitedCacheBytes);
    GlobalCachingManager::ClearAllExpiredCaches();
    ClearTempFolder();
    m_Enabled = true;
}

void CachingManager::SetCurrentCache(const std::string& name, std::uint64_t maximumBytes)
{
    delete m_Cache;
    m_Cache = new Cache();
    m_Cache->SetMaximumDiskSpaceAvailable(maximumBytes);
    m_Cache->ReadCacheIndex(name, false);
    // An existing cache is in use again: its expiry moves on.
    m_Cache->WriteCacheInfoFile(true);
    m_Cache->ReadCacheIndex(name, true);
}

void CachingManager::Dispose()
{
    if (gGlobalCachingManager != nullptr)
        gGlobalCachingManager->Dispose();
    delete m_Cache;
    m_Cache = nullptr;
}

int CachingManager::GetExpirationDelay() const
{
    return m_Cache != nullptr ? m_Cache->GetExpirationDelay() : kMaxCacheExpirationDelay;
}

std::uint64_t CachingManager::GetCachingDiskSpaceUsed()
{
    return m_Cache != nullptr ? m_Cache->GetBytesUsed() : 0;
}

std::uint64_t CachingManager::GetCachingDiskSpaceFree()
{
    if (m_Cache == nullptr)
        return 0;
    const std::uint64_t used = m_Cache->GetBytesUsed();
    return m_Cache->GetMaximumBytes() > used ? m_Cache->GetMaximumBytes() - used : 0;
}

std::uint64_t CachingManager::GetMaximumDiskSpaceAvailable() const
{
    return m_Cache != nullptr ? m_Cache->GetMaximumBytes() : 0;
}

void CachingManager::SetMaximumDiskSpaceAvailable(std::uint64_t bytes)
{
    if (m_Cache != nullptr)
        m_Cache->SetMaximumDiskSpaceAvailable(bytes);
}

bool CachingManager::IsCached(const std::string& url, int version)
{
    std::vector<std::string> names;
    return m_Cache != nullptr && ReadInfoFile(m_Cache->GetFolder(Cache::URLToPath(url, version), false), nullptr, &names);
}

bool CachingManager::MarkAsUsed(const std::string& url, int version)
{
    if (m_Cache == nullptr)
        return false;
    const std::string folder = m_Cache->GetFolder(Cache::URLToPath(url, version), false);
    std::vector<std::string> names;
    if (!ReadInfoFile(folder, nullptr, &names))
        return false;
    const CacheTime now = GenerateTimeStamp();
    if (WriteInfoFile(folder, names, now) == 0)
        return false;
    m_Cache->UpdateTimestamp(folder, now);
    return true;
}

AsyncCachedTovixWebStream* CachingManager::LoadCached(const std::string& url, int version, std::uint32_t crc)
{
    AsyncCachedTovixWebStream* operation = new AsyncCachedTovixWebStream(url, version, crc);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

bool CachingManager::CleanCache(const std::string& name)
{
    const std::string folder = GetCachingManagerPath(name, false);
    if (folder.empty() || name.empty() || IsFileOrDirectoryInUse(folder))
        return false;
    if (gGlobalCachingManager != nullptr)
        gGlobalCachingManager->Dispose();
    return DeleteFileOrDirectory(folder);
}

void CachingManager::ClearTempFolder()
{
    const std::string temp = GetCachingManagerPath(kCacheTempFolderName, false);
    std::set<std::string> folders;
    if (temp.empty() || !GetFolderContentsAtPath(temp, folders))
        return;
    for (const std::string& folder : folders)
    {
        const bool locked = IsFileCreated(AppendPathName(folder, kCacheLockFileName));
        if (!locked || !IsFileOrDirectoryInUse(folder))
            DeleteFileOrDirectory(folder);
    }
}

bool CachingManager::MoveTempFolderStatic(const std::string& from, const std::string& to)
{
    return MoveFileOrDirectory(from, to);
}

bool CachingManager::ReadInfoFile(const std::string& folder, CacheTime* time, std::vector<std::string>* names)
{
    std::vector<std::string> lines;
    if (folder.empty() || !ReadLines(AppendPathName(folder, kCacheInfoFileName), lines) || lines.size() < 3)
        return false;
    std::int64_t marker = 0, stamp = 0;
    if (!ParseInteger(lines[0], marker) || marker >= 0 || !ParseInteger(lines[1], stamp))
        return false;
    if (time != nullptr)
        *time = stamp;
    if (names == nullptr)
        return true;
    std::int64_t count = 0;
    if (!ParseInteger(lines[2], count) || count < 0 || std::uint64_t(count) > lines.size() - 3)
        return false;
    std::vector<std::string> listed(lines.begin() + 3, lines.begin() + 3 + std::ptrdiff_t(count));
    // The names become paths inside the entry folder.
    if (!HasValidEntryNames(listed))
        return false;
    *names = listed;
    return true;
}

size_t CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, CacheTime time)
{
    std::string text = Format("%d\n%lld\n%d\n", -1, (long long)time, int(names.size()));
    for (const std::string& name : names)
        text += name + "\n";
    return WriteText(AppendPathName(folder, kCacheInfoFileName), text) ? text.size() : 0;
}

size_t CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteInfoFile(folder, names, GenerateTimeStamp());
}

CacheTime CachingManager::GenerateTimeStamp()
{
    return CacheTime(std::time(nullptr));
}

std::string CachingManager::GetTempFolder()
{
    TovixGUID guid;
    guid.Init();
    const std::string folder = GetCachingManagerPath(AppendPathName(kCacheTempFolderName, GUIDToString(guid)), true);
    return folder;
}

bool CachingManager::MakeRoom(std::uint64_t bytes)
{
    return m_Cache != nullptr && m_Cache->FreeSpace(bytes);
}

std::string CachingManager::GetCacheFolder()
{
    return m_Cache != nullptr ? m_Cache->GetFolder(std::string(), true) : std::string();
}

std::string CachingManager::GetEntryFolder(const std::string& url, int version)
{
    return m_Cache != nullptr ? m_Cache->GetFolder(Cache::URLToPath(url, version), false) : std::string();
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    return MoveTempFolderStatic(from, to);
}

void CachingManager::AddToCache(const std::string& entryFolder, std::uint64_t size)
{
    if (m_Cache != nullptr)
        m_Cache->AddToCache(entryFolder, size);
}

CachingManager& GetCachingManager()
{
    if (gCachingManager == nullptr)
    {
        gCachingManager = new CachingManager();
        SetWebStreamCache(gCachingManager);
    }
    return *gCachingManager;
}

void CleanupCachingManager()
{
    delete gCachingManager;
    gCachingManager = nullptr;
    delete gGlobalCachingManager;
    gGlobalCachingManager = nullptr;
}

// ---- GlobalCachingManager ------------------------------------------------

const std::vector<Cache*>& GlobalCachingManager::GetCacheIndices()
{
    if (!m_Built)
    {
        ReadCacheIndices(m_Caches, true);
        m_Built = true;
    }
    return m_Caches;
}

void GlobalCachingManager::ReadCacheIndices(std::vector<Cache*>& list, bool threaded)
{
    for (Cache* cache : list)
        delete cache;
    list.clear();
    std::set<std::string> folders;
    GetFolderContentsAtPath(GetPlatformCachePath(), folders);
    const CacheTime now = CachingManager::GenerateTimeStamp();
    for (const std::string& folder : folders)
    {
        const std::string name = GetLastPathNameComponent(folder);
        if (name == kCacheTempFolderName || !IsDirectoryCreated(folder))
            continue;
        Cache* cache = new Cache();
        cache->ReadCacheIndex(name, threaded);
        if (cache->HadValidInfoFile() && cache->GetExpires() < now)
        {
            delete cache;
            DeleteFileOrDirectory(folder);
            continue;
        }
        list.push_back(cache);
    }
}

void GlobalCachingManager::ClearAllExpiredCaches()
{
    std::vector<Cache*> list;
    ReadCacheIndices(list, false);
    for (Cache* cache : list)
        delete cache;
}

void GlobalCachingManager::Dispose()
{
    for (Cache* cache : m_Caches)
        delete cache;
    m_Caches.clear();
    m_Built = false;
}

GlobalCachingManager& GetGlobalCachingManager()
{
    if (gGlobalCachingManager == nullptr)
        gGlobalCachingManager = new GlobalCachingManager();
    return *gGlobalCachingManager;
}

// ---- Cached loads --------------------------------------------------------

AsyncCachedTovixWebStream::AsyncCachedTovixWebStream(const std::string& url, int version, std::uint32_t crc)
    : m_AssetBundle(0), m_LoadingBundle(nullptr), m_URL(url), m_Version(version), m_CRC(crc), m_FileConflict(false)
{
}

void AsyncCachedTovixWebStream::Perform()
{
    LoadCachedTovixWebStream();
    SetProgress(1.0f);
}

namespace
{
// The CRC-32 of the files in list order; false when one cannot be read.
bool ComputeEntryCRC(const std::string& folder, const std::vector<std::string>& names, std::uint32_t& crc)
{
    crc = CRCBegin();
    std::vector<std::uint8_t> piece(kCRCReadPieceSize);
    for (const std::string& name : names)
    {
        File file;
        if (!file.Open(AppendPathName(folder, name), File::kReadPermission, File::kSilentReturnOnOpenFail))
            return false;
        const int length = file.GetFileLength();
        for (int position = 0; position < length;)
        {
            const int got = file.Read(position, piece.data(), int(piece.size()));
            if (got <= 0)
                break;
            crc = CRCFeed(crc, piece.data(), size_t(got));
            position += got;
        }
        file.Close();
    }
    crc = CRCDone(crc);
    return true;
}
} // namespace

void AsyncCachedTovixWebStream::LoadCachedTovixWebStream()
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    const std::string folder = cache != nullptr ? cache->GetFolder(Cache::URLToPath(m_URL, m_Version), false) : std::string();
    if (folder.empty())
    {
        m_Error = "Cannot find cache folder for " + m_URL;
        return;
    }
    std::vector<std::string> names;
    if (!CachingManager::ReadInfoFile(folder, nullptr, &names))
    {
        m_Error = "Could not read __info file.";
        return;
    }
    const CacheTime now = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, names, now);
    cache->UpdateTimestamp(folder, now);

    if (m_CRC != 0)
    {
        std::uint32_t crc = 0;
        ComputeEntryCRC(folder, names, crc);
        if (crc != m_CRC)
        {
            DeleteFileOrDirectory(folder);
            m_Error = Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
                             m_CRC, crc);
            return;
        }
    }
    if (names.empty())
    {
        m_Error = "Cannot load cached AssetBundle.";
        return;
    }

    PersistentManager& persistent = GetPersistentManager();
    {
        PersistentManagerLock lock(persistent);
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (persistent.IsStreamLoaded(names[i]))
            {
                m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";
                m_FileConflict = true;
            }
            else if (!persistent.LoadCachedFile(names[i], AppendPathName(folder, names[i])))
                m_Error = "Cannot load cached AssetBundle.";
            if (!m_Error.empty())
            {
                // What this load registered goes again: a failed load leaves no file behind.
                for (size_t j = 0; j < i; ++j)
                    persistent.UnloadStream(names[j]);
                return;
            }
        }
    }

    const std::string& first = names[0];
    const SInt32 localID = persistent.GetClassIDFromPathAndFileID(first, 1) == kPreloadDataClassID ? 2 : 1;
    AssetBundle* bundle = nullptr;
    if (persistent.GetClassIDFromPathAndFileID(first, localID) == ClassID(AssetBundle))
        bundle = dynamic_cast<AssetBundle*>(
            InstanceIDToObjectThreadSafe(persistent.GetInstanceIDFromPathAndFileID(first, localID)));
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(
            Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
        bundle->Reset();
        bundle->AwakeFromLoadThreaded();
    }
    AssetBundle::CachedFiles* files = TOVIX_NEW(AssetBundle::CachedFiles, kMemFile)();
    files->version = m_Version;
    files->names = names;
    bundle->SetCachedFiles(files);
    m_LoadingBundle = bundle;
}

void AsyncCachedTovixWebStream::IntegrateMainThread()
{
    GetPersistentManager().IntegrateAllThreadedObjects();
    if (m_LoadingBundle != nullptr)
    {
        if (m_LoadingBundle->GetInstanceID() == 0)
        {
            Object::AllocateAndAssignInstanceID(m_LoadingBundle);
            m_LoadingBundle->AwakeFromLoad(kDidLoadThreaded);
        }
        m_AssetBundle = m_LoadingBundle->GetInstanceID();
        m_LoadingBundle = nullptr;
    }
    Complete(1.0f);
}

AssetBundle* AsyncCachedTovixWebStream::GetAssetBundle() const
{
    return dynamic_cast<AssetBundle*>(PPtrToObject(m_AssetBundle));
}
