/*
 * Loads a bundle from its cache folder. Perform reads the list of file names, renews the entry's
 * timestamp, checks the CRC if one was given, registers the files and finds or makes the bundle
 * object. That object waits in m_LoadingBundle until IntegrateMainThread, which must run
 * afterwards, gives it an instance ID if it has none and publishes the ID. A failed load sets
 * m_Error, leaves m_LoadingBundle null and is completed all the same.
 */
#include "Runtime/Misc/AsyncCachedTovixWebStream.h"

#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Verification.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const size_t kCRCReadPieceSize = 65536;
const SInt32 kPreloadDataClassID = 150;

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
} // namespace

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
    // One CRC runs through all the files, begun and finished once. The order of the names
    // therefore changes the result, while the borders between files do not.
    crc = CRCBegin();
    std::vector<std::uint8_t> piece(kCRCReadPieceSize);
    for (const std::string& name : names)
    {
        File file;
        if (!file.Open(AppendPathName(folder, name), File::kReadPermission, File::kSilentReturnOnOpenFail))
            return false;
        const int length = file.GetFileLength();
        // Reading in pieces keeps memory use the same for any file size: 150000 bytes come as
        // 65536, 65536 and 18928.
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
    // The info file and the cache's own record get the same stamp. This happens before the checks
    // below, so a load that fails later has renewed it too.
    const CacheTime now = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, names, now);
    cache->UpdateTimestamp(folder, now);

    // A CRC of 0 turns the check off. On a mismatch the folder is deleted, so that a later load
    // does not meet the same bad entry again.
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
        // The lock covers each name check together with its registration, and the scope releases
        // it on the early return too. It ends before the bundle object is looked up.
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
    // The bundle object has local identifier 1, unless preload data takes that place and moves it
    // to 2.
    const SInt32 localID = persistent.GetClassIDFromPathAndFileID(first, 1) == kPreloadDataClassID ? 2 : 1;
    AssetBundle* bundle = nullptr;
    if (persistent.GetClassIDFromPathAndFileID(first, localID) == ClassID(AssetBundle))
        bundle = dynamic_cast<AssetBundle*>(
            InstanceIDToObjectThreadSafe(persistent.GetInstanceIDFromPathAndFileID(first, localID)));
    if (bundle == nullptr)
    {
        // Made off the main thread, this object has no instance ID yet. IntegrateMainThread
        // recognises it by the ID 0 and finishes its set-up.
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
    // This comes first because a bundle read from the files was loaded off the main thread and has
    // to be integrated before its ID is published.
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
