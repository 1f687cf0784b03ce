/*
 * Turns instance IDs into loaded objects by way of a path ID and a file-local ID. The remapper
 * links the two kinds of ID, m_Streams holds the open file of each path ID, and two tables per
 * path ID translate between a file's external indices and path IDs. A file is opened when a lookup
 * first needs it, and its externals are then registered without being opened. While an object is
 * read, its path ID sits on m_ActiveNameSpace, which tells the reference translation whose tables
 * to use.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/PersistentManagerProfiler.h"
#include "Runtime/Serialize/TransferFunctions/StdConverters.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
PersistentManager* gPersistentManager = nullptr;

const int kObjectIDFloorAfterManagers = 10000;
const int kCachedStreamOptions = kSerializedFromFile;

const char* const kBuiltinResourcePaths[] = {"library/tovix default resources", "library/tovix_web_old",
                                             "library/tovix editor resources"};
// The position is the image index that OpenSideFiles compares with kStreamingResourceImage, so
// reordering the list changes which file is opened by path only.
const char* const kSideFileExtensions[kResourceImageCount] = {"resG", "res", "resS"};

ProfilerInformation gLockPersistentManager("Loading.LockPersistentManager", kProfilerLoading);
ProfilerInformation gLoadFileHeaders("Loading.LoadFileHeaders", kProfilerLoading);
ProfilerInformation gReadObject("Loading.ReadObject", kProfilerLoading);
ProfilerInformation gMakeObjectUnpersistent("Loading.MakeObjectUnpersistent", kProfilerLoading);
ProfilerInformation gIsObjectAvailable("Loading.IsObjectAvailaable", kProfilerLoading);
ProfilerInformation gIDRemapping("Loading.IDRemapping", kProfilerLoading);

// Sorts and searches m_PathRemaps; both uses must share this order, or the binary search misses
// entries.
bool PathLessIgnoringCase(const std::pair<std::string, std::string>& entry, const std::string& path)
{
    return StrICmp(entry.first, path) < 0;
}

// Side files beside the file: each that exists, the streamed one by path only.
ResourceImageGroup OpenSideFiles(const std::string& absolutePath)
{
    ResourceImageGroup group;
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        const std::string sidePath = AppendPathNameExtension(absolutePath, kSideFileExtensions[i]);
        if (IsFileCreated(sidePath))
            group.resourceImages[i] = new ResourceImage(sidePath, i == kStreamingResourceImage);
    }
    return group;
}

// Empty components are dropped, so "/a//b" gives "a" and "b", and a trailing slash adds nothing.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}
} // namespace

bool IsPathBuiltinResourceFile(const std::string& path)
{
    for (const char* builtin : kBuiltinResourcePaths)
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    return false;
}

std::string FindFileIgnoringCase(const std::string& absolutePath)
{
    if (IsFileCreated(absolutePath))
        return absolutePath;
    // Component by component: the exact name when it exists, else the first
    // entry of the folder that matches ignoring ASCII case.
    std::string found = absolutePath.compare(0, 1, "/") == 0 ? "" : ".";
    for (const std::string& part : SplitPath(absolutePath))
    {
        // For an absolute path found starts empty, so the first test is on "/Data"; for a relative
        // one it starts as "." and the test is on "./Data".
        const std::string exact = found + "/" + part;
        if (IsFileCreated(exact) || IsDirectoryCreated(exact))
        {
            found = exact;
            continue;
        }
        std::set<std::string> entries;
        if (!GetFolderContentsAtPath(found.empty() ? "/" : found, entries))
            return std::string();
        // Entries are paths whose last component is compared, so a match replaces found as a
        // whole. The set is sorted, which settles the choice between names that differ only in
        // case.
        std::string match;
        for (const std::string& entry : entries)
            if (StrICmp(GetLastPathNameComponent(entry).c_str(), part.c_str()) == 0)
            {
                match = entry;
                break;
            }
        if (match.empty())
            return std::string();
        found = match;
    }
    // The last component may have matched a folder, which does not count as a file.
    return IsFileCreated(found) ? found : std::string();
}

// A manager must exist when this is called; GetPersistentManagerPtr is the one to use where it may
// not.
PersistentManager& GetPersistentManager()
{
    return *gPersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

void CleanupPersistentManager()
{
    delete gPersistentManager;
    gPersistentManager = nullptr;
}

// Construction itself installs the object, both as the global pointer and as the object model's
// interface, so creating a derived manager is enough.
PersistentManager::PersistentManager(int options, int cacheCount) : m_CacheCount(cacheCount), m_Options(options)
{
    gPersistentManager = this;
    SetPersistentManagerInterface(this);
    InitializeStdConverters();
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            DestroyStream(int(i));
        CleanupStdConverters();
        // Objects read on the loading thread and never integrated are not in
        // the ID map and have no events: only their storage is left to free.
        // The loading thread must have finished.
        Mutex::AutoLock integration(m_IntegrationMutex);
        for (const ThreadedAwakeData& data : m_ActivationQueue)
            if (data.object != nullptr)
                delete_object_internal_step2(data.object);
        m_ActivationQueue.clear();
        m_ActivationMap.clear();
    }
    // Each pointer is cleared only if it still refers to this object, so a manager installed later
    // keeps its place.
    if (GetPersistentManagerInterface() == this)
        SetPersistentManagerInterface(nullptr);
    if (gPersistentManager == this)
        gPersistentManager = nullptr;
}

void PersistentManager::Lock()
{
    LockSampled(m_Mutex, gLockPersistentManager);
}

void PersistentManager::Unlock()
{
    m_Mutex.Unlock();
}

void PersistentManager::DoneLoadingManagers()
{
    {
        // The lock covers only the remapper and is released before Object::DoneLoadingManagers
        // runs.
        AutoMainLock lock(*this);
        m_Remapper.RaiseHighestInstanceIDTo(kObjectIDFloorAfterManagers);
    }
    Object::DoneLoadingManagers();
}

// The three containers grow in step, so an index valid in one is valid in all. The derived class
// must call this once for each path ID it hands out, before anything indexes with that ID.
void PersistentManager::AddStream()
{
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocalNameSpace.push_back(std::map<SInt32, SInt32>());
    m_LocalToGlobalNameSpace.push_back(std::map<SInt32, SInt32>());
}

// ---- Streams -------------------------------------------------------------

PersistentManager::StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int pathID)
{
    // A null stream is tried again on every access, so the entry returned may still hold null
    // after a failed open. The path ID must already be in range.
    if (m_Streams[size_t(pathID)].stream == nullptr)
        OpenStream(pathID);
    // Opening may register the file's externals, which grows m_Streams.
    return m_Streams[size_t(pathID)];
}

bool PersistentManager::OpenStream(int pathID)
{
    LoadingProfilerScope sample(gLoadFileHeaders);
    const std::string path = PathIDToPathNameInternal(pathID);
    if (path.empty())
        return false;
    // Data folders made on case-insensitive systems name files in any case.
    const std::string absolutePath = FindFileIgnoringCase(RemapToAbsolutePath(path));
    if (absolutePath.empty())
        return false;
    // Judged by the registered path and not by the location it is remapped to, so a remapped
    // builtin file keeps its option.
    const bool builtin = IsPathBuiltinResourceFile(path);
    SerializedFile* file = new SerializedFile();
    file->SetDebugPath(path);
    if (!file->InitializeRead(absolutePath, OpenSideFiles(absolutePath), kFileCacheBlockSize, m_CacheCount,
                              builtin ? kIsBuiltinResourcesFile : 0))
    {
        delete file;
        return false;
    }
    // Stored only once the file has initialized, and before PostLoadStreamNameSpace, which fetches
    // the file from this slot.
    m_Streams[size_t(pathID)].stream = file;
    PostLoadStreamNameSpace(pathID);
    return true;
}

void PersistentManager::PostLoadStreamNameSpace(int pathID)
{
    // Registering an external appends streams and tables: index afresh after
    // every insertion, never keep references into them.
    SerializedFile& file = *m_Streams[size_t(pathID)].stream;
    // DestroyStream leaves highestID alone, so taking the maximum carries an earlier, higher value
    // over to a reopened file.
    m_Streams[size_t(pathID)].highestID = std::max(m_Streams[size_t(pathID)].highestID, file.GetHighestID());
    const std::deque<FileIdentifier>& externals = file.GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        // Index 0 stands for the file itself, hence i + 1: of two externals, the first becomes 1
        // and the second 2. The other file gets a path ID here but is not opened.
        const int otherPathID = InsertFileIdentifierInternal(externals[i], true);
        m_GlobalToLocalNameSpace[size_t(pathID)][otherPathID] = SInt32(i + 1);
        m_LocalToGlobalNameSpace[size_t(pathID)][SInt32(i + 1)] = otherPathID;
    }
    // Written last, so a file that lists itself among its externals still maps to index 0.
    m_GlobalToLocalNameSpace[size_t(pathID)][pathID] = 0;
    m_LocalToGlobalNameSpace[size_t(pathID)][0] = pathID;
}

// Closes the file but keeps its path ID, its highestID and the remapper's entries. The next access
// through GetStreamNameSpaceInternal tries to open the path again, and a successful open refills
// the tables cleared here.
void PersistentManager::DestroyStream(int pathID)
{
    StreamNameSpace& stream = m_Streams[size_t(pathID)];
    delete stream.stream;
    stream.stream = nullptr;
    m_GlobalToLocalNameSpace[size_t(pathID)].clear();
    m_LocalToGlobalNameSpace[size_t(pathID)].clear();
}

// May open the file as a side effect. Null means either an ID outside the table or a file that
// could not be opened, and callers must allow for both.
SerializedFile* PersistentManager::GetSerializedFileInternal(int pathID)
{
    if (pathID < 0 || size_t(pathID) >= m_Streams.size())
        return nullptr;
    return GetStreamNameSpaceInternal(pathID).stream;
}

// Registers the path if it is new; taking the lock is left to the caller.
const ISerializedFileTable* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    return GetSerializedFileInternal(InsertPathNameInternal(path, true));
}

void PersistentManager::AddMemoryStream(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryStreamsMutex);
    m_MemoryStreams.insert(path);
}

void PersistentManager::RemoveMemoryStream(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryStreamsMutex);
    m_MemoryStreams.erase(path);
}

// The set has its own mutex, so this answers without waiting for the manager's lock, which is held
// throughout a load. It tells whether the path was recorded, not whether its stream is open.
bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryStreamsMutex);
    return m_MemoryStreams.count(path) != 0;
}

bool PersistentManager::LoadCachedFile(const std::string& path, const std::string& cachedFilePath)
{
    AutoMainLock lock(*this);
    LoadingProfilerScope sample(gLoadFileHeaders);
    const int pathID = InsertPathNameInternal(path, true);
    if (m_Streams[size_t(pathID)].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        // The old file goes first, so nothing leaks and its tables do not
        // outlive it.
        DestroyStream(pathID);
    }
    // A failure from here on leaves the path with no open stream, even if one was open before the
    // call.
    if (!IsFileCreated(cachedFilePath))
        return false;
    SerializedFile* file = new SerializedFile();
    file->SetDebugPath(cachedFilePath);
    if (!file->InitializeRead(cachedFilePath, ResourceImageGroup(), kFileCacheBlockSize, m_CacheCount, kCachedStreamOptions))
    {
        delete file;
        return false;
    }
    // This mark makes UnloadNonDirtyStreams spare the file and UnloadMemoryStreams close it;
    // LoadExternalStream sets it for the same effect.
    file->SetIsCachedFileStream(true);
    m_Streams[size_t(pathID)].stream = file;
    PostLoadStreamNameSpace(pathID);
    AddMemoryStream(path);
    return true;
}

bool PersistentManager::LoadMemoryBlockStream(const std::string& path, std::uint8_t** blocks, UInt32 readOffset,
                                              UInt32 length, const char* debugName)
{
    AutoMainLock lock(*this);
    LoadingProfilerScope sample(gLoadFileHeaders);
    const int pathID = InsertPathNameInternal(path, true);
    if (m_Streams[size_t(pathID)].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        // As in LoadCachedFile, the old stream is closed before the new one is tried, so a failed
        // load does not bring it back.
        DestroyStream(pathID);
    }
    SerializedFile* file = new SerializedFile();
    const bool builtin = IsPathBuiltinResourceFile(path);
    if (!file->InitializeMemoryBlocks(PathToAbsolutePath(path), blocks, length, readOffset,
                                      builtin ? (kIsBuiltinResourcesFile | kSerializedFromFile) : kSerializedFromFile))
    {
        delete file;
        return false;
    }
    file->SetDebugPath(debugName != nullptr ? debugName : path);
    m_Streams[size_t(pathID)].stream = file;
    PostLoadStreamNameSpace(pathID);
    AddMemoryStream(path);
    return true;
}

bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& filePath, int options, UInt32 readOffset)
{
    AutoMainLock lock(*this);
    LoadingProfilerScope sample(gLoadFileHeaders);
    const int pathID = InsertPathNameInternal(path, true);
    // Unlike the two loaders above, this one leaves an open stream as it is and returns false
    // without logging.
    if (m_Streams[size_t(pathID)].stream != nullptr || !IsFileCreated(filePath))
        return false;
    SerializedFile* file = new SerializedFile();
    file->SetDebugPath(filePath);
    if (!file->InitializeRead(filePath, ResourceImageGroup(), kFileCacheBlockSize, m_CacheCount, options, readOffset))
    {
        delete file;
        return false;
    }
    file->SetIsCachedFileStream(true);
    m_Streams[size_t(pathID)].stream = file;
    PostLoadStreamNameSpace(pathID);
    AddMemoryStream(path);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    AutoMainLock lock(*this);
    // Passing false keeps a mere question from registering the path. The result can then be -1,
    // which must be ruled out before it is used as an index.
    const int pathID = InsertPathNameInternal(path, false);
    return pathID != -1 && m_Streams[size_t(pathID)].stream != nullptr;
}

void PersistentManager::UnloadStream(const std::string& path)
{
    AutoMainLock lock(*this);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1)
        return;
    // Closes any kind of stream, memory and cached ones included; a path that was never registered
    // has already returned above.
    DestroyStream(pathID);
    RemoveMemoryStream(path);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    AutoMainLock lock(*this);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file == nullptr)
            continue;
        // OpenStream knows only the path, not the memory blocks or the cached location these
        // streams came from, so they are kept. The others can be opened again on demand.
        if (file->IsMemoryStream() || file->IsCachedFileStream())
        {
            ++kept;
            continue;
        }
        DestroyStream(int(i));
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                   unloaded, kept, 0);
}

void PersistentManager::UnloadStreams()
{
    AutoMainLock lock(*this);
    for (size_t i = 0; i < m_Streams.size(); ++i)
        DestroyStream(int(i));
}

void PersistentManager::UnloadMemoryStreams()
{
    AutoMainLock lock(*this);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file != nullptr && (file->IsMemoryStream() || file->IsCachedFileStream()))
            DestroyStream(int(i));
    }
    // Taken while the manager's lock is held, the same order as in UnloadStream. Taking the two
    // the other way round elsewhere could deadlock.
    Mutex::AutoLock streamsLock(m_MemoryStreamsMutex);
    m_MemoryStreams.clear();
}

void PersistentManager::SetPathRemap(const std::string& path, const std::string& target)
{
    // Finds the place where the path belongs in the sorted vector, so an insertion at this
    // position keeps the order that RemapToAbsolutePath searches by.
    std::vector<std::pair<std::string, std::string>>::iterator it =
        std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, PathLessIgnoringCase);
    const bool present = it != m_PathRemaps.end() && StrICmp(it->first, path) == 0;
    // An empty target removes the remap; if there is none, nothing changes.
    if (target.empty())
    {
        if (present)
            m_PathRemaps.erase(it);
        return;
    }
    if (!present)
        m_PathRemaps.insert(it, std::make_pair(path, target));
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>>::const_iterator it =
        std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, PathLessIgnoringCase);
    // A remap target is returned as given, without passing through PathToAbsolutePath.
    if (it != m_PathRemaps.end() && StrICmp(it->first, path) == 0)
        return it->second;
    return PathToAbsolutePath(path);
}

void PersistentManager::ResetHighestFileIDAtPath(const std::string& path)
{
    AutoMainLock lock(*this);
    // Does not open the file; the next PostLoadStreamNameSpace for this path raises the value
    // again.
    m_Streams[size_t(InsertPathNameInternal(path, true))].highestID = 0;
}

// ---- Queries -------------------------------------------------------------

void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<SInt32>& out)
{
    AutoMainLock lock(*this);
    // If the file cannot be opened, the output vector is left as it was.
    if (SerializedFile* file = GetSerializedFileInternal(InsertPathNameInternal(path, true)))
        file->GetAllFileIDs(out);
}

int PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID)
{
    AutoMainLock lock(*this);
    SerializedFile* file = GetSerializedFileInternal(InsertPathNameInternal(path, true));
    // The result -1 covers both a file that cannot be opened and a local ID that is not available
    // in it.
    return file != nullptr && file->IsAvailable(localID) ? file->GetClassID(localID) : -1;
}

void PersistentManager::GetClassIDsFromPathAndFileIDs(const std::string& path, const std::vector<SInt32>& localIDs,
                                                      std::vector<int>& classIDs)
{
    AutoMainLock lock(*this);
    SerializedFile* file = GetSerializedFileInternal(InsertPathNameInternal(path, true));
    // Without a file the result still has one -1 for each requested ID, so callers can match it by
    // position.
    if (file != nullptr)
        file->GetClassIDs(localIDs, classIDs);
    else
        classIDs.assign(localIDs.size(), -1);
}

bool PersistentManager::IsFileEmpty(const std::string& path)
{
    AutoMainLock lock(*this);
    SerializedFile* file = GetSerializedFileInternal(InsertPathNameInternal(path, true));
    // A file that cannot be opened counts as empty.
    return file == nullptr || file->IsEmpty();
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out)
{
    AutoMainLock lock(*this);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID != -1)
        m_Remapper.GetAllLoadedObjectsAtPath(pathID, out);
}

void PersistentManager::GetPersistentInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out)
{
    AutoMainLock lock(*this);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID != -1)
        m_Remapper.GetAllPersistentObjectsAtPath(pathID, out);
}

// The two queries above ask only the remapper. This one opens the file and gives the objects in it
// instance IDs where they have none, without loading them.
void PersistentManager::GetInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out)
{
    AutoMainLock lock(*this);
    const int pathID = InsertPathNameInternal(path, true);
    if (SerializedFile* file = GetSerializedFileInternal(pathID))
    {
        std::vector<SInt32> ids;
        file->GetAllFileIDs(ids);
        for (SInt32 localID : ids)
            if (const int instanceID = m_Remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(pathID, localID)))
                out.insert(instanceID);
    }
    // Runs even when the file cannot be opened, and adds loaded objects mapped to the path that
    // the file does not list. The set absorbs duplicates.
    m_Remapper.GetAllLoadedObjectsAtPath(pathID, out);
}

bool PersistentManager::RemoveObjectsFromPath(const std::string& path)
{
    AutoMainLock lock(*this);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1)
        return false;
    std::vector<SInt32> removed;
    // Only the mappings go; the file stays open and the list of removed IDs is dropped. The result
    // says whether the path was known, not whether anything was mapped to it.
    m_Remapper.RemoveCompletePathID(pathID, removed);
    return true;
}

int PersistentManager::GetSerializedClassID(int instanceID)
{
    AutoMainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    return file != nullptr && file->IsAvailable(identifier.localIdentifierInFile) ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

std::string PersistentManager::GetPathName(int instanceID)
{
    AutoMainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return std::string();
    return PathIDToPathNameInternal(identifier.serializedFileIndex);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    LoadingProfilerScope sample(gIsObjectAvailable);
    // Asked before the manager's lock is taken: an object found in the activation queue needs no
    // file lookup.
    if (FindInActivationQueue(instanceID))
        return true;
    AutoMainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return false;
    // Being stored is not enough: the class must also be known, have a factory and not be
    // abstract, or no object of it could be made.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && rtti->factory != nullptr && !rtti->isAbstract;
}

bool PersistentManager::IsObjectAvailableDontCheckActualFile(int instanceID)
{
    AutoMainLock lock(*this);
    // Checks the mapping alone and opens nothing, so it can be true for an ID whose file is
    // missing.
    return m_Remapper.IsMapped(instanceID);
}

// ---- Remapping -----------------------------------------------------------

int PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    LoadingProfilerScope sample(gIDRemapping);
    AutoMainLock lock(*this);
    return m_Remapper.GetOrGenerateInstanceID(identifier);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    LoadingProfilerScope sample(gIDRemapping);
    AutoMainLock lock(*this);
    return m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

SInt32 PersistentManager::GetLocalFileID(int instanceID)
{
    SerializedObjectIdentifier identifier;
    // The called method takes the lock. Local ID 0 doubles as the answer for an unmapped ID,
    // matching its use as the null reference elsewhere.
    return InstanceIDToSerializedObjectIdentifier(instanceID, identifier) ? identifier.localIdentifierInFile : 0;
}

bool PersistentManager::GetStoredLocation(int instanceID, std::string& path, SInt32& localID)
{
    AutoMainLock lock(*this);
    SerializedObjectIdentifier identifier;
    // The earlier level ranges are searched only when the current mapping has no entry. If both
    // fail, path and localID are left untouched.
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier) &&
        !m_Remapper.FindInEarlierLevelRanges(instanceID, identifier))
        return false;
    path = PathIDToPathNameInternal(identifier.serializedFileIndex);
    localID = identifier.localIdentifierInFile;
    return true;
}

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID)
{
    AutoMainLock lock(*this);
    const int pathID = InsertPathNameInternal(path, true);
    // Does not open the file or check that localID exists in it, so an ID can be handed out for an
    // object that later fails to load.
    return pathID == -1 ? 0 : m_Remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(pathID, localID));
}

// ---- Objects -------------------------------------------------------------

Object* PersistentManager::ReadAndAwakeOnMainThread(int pathID, SInt32 localID, int instanceID, Object* existing)
{
    SerializedFile* file = GetSerializedFileInternal(pathID);
    if (file == nullptr)
        return nullptr;
    // A null existing asks for a new object; ReloadFromDisk passes a live one to be read in place.
    Object* object = existing;
    TypeTree* storedTree = nullptr;
    bool layoutChanged = false;
    // References met during the read are translated through the top of this stack. The entry is
    // popped before the awake, which may read objects from other files, each pushing its own path
    // ID.
    m_ActiveNameSpace.push_back(pathID);
    file->ReadObject(localID, instanceID, kCreateObjectDefault, true, &storedTree, &layoutChanged, &object);
    m_ActiveNameSpace.pop_back();
    if (object != nullptr)
        RepairAndAwakeReadObject(*object, storedTree, layoutChanged);
    return object;
}

void PersistentManager::RepairAndAwakeReadObject(Object& object, TypeTree* storedTree, bool didChangeLayout)
{
    // Deep enough for any real hierarchy read on demand, shallow enough for
    // the stack. Past it an object is handed out read but not yet repaired.
    const int kMaxNestedRepairs = 64;
    if (m_NestedRepairs >= kMaxNestedRepairs)
    {
        // With the limit at 64, the 65th nested call lands here. Only the ID is queued, so the
        // stored tree and the layout flag are lost and the later awake runs without them.
        m_DeferredRepairs.push_back(object.GetInstanceID());
        return;
    }
    ++m_NestedRepairs;
    // The same repair pass as a loaded batch gets, before the awake.
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(object, storedTree, kDidLoadFromDisk, didChangeLayout, nullptr);
    // Only the outermost call drains the queue, when the nesting is back to 1 and the stack is
    // shallow. Objects queued by the awakes inside the loop are picked up by the same loop.
    while (m_NestedRepairs == 1 && !m_DeferredRepairs.empty())
    {
        const int instanceID = m_DeferredRepairs.front();
        // Removed before the awake, which may itself append to the queue.
        m_DeferredRepairs.pop_front();
        // Found again by ID: an earlier awake may have destroyed it.
        if (Object* deferred = Object::IDToPointer(instanceID))
            AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*deferred, nullptr, kDidLoadFromDisk, false, nullptr);
    }
    --m_NestedRepairs;
}

Object* PersistentManager::ReadObject(int instanceID)
{
    LoadingProfilerScope sample(gReadObject);
    AutoMainLock lock(*this);
    // The activation queue comes first: an object already read on the loading thread is taken from
    // there instead of being read a second time.
    if (Object* integrated = LoadFromActivationQueue(instanceID))
        return integrated;
    // Already loaded, for instance by the repair of an object that refers
    // to it: a second read would make a second object under the same ID.
    if (Object* loaded = Object::IDToPointer(instanceID))
        return loaded;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    return ReadAndAwakeOnMainThread(identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, nullptr);
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    LoadingProfilerScope sample(gReadObject);
    AutoMainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    // Checked here because ReadAndAwakeOnMainThread returns null both for a missing file and for
    // an unread entry. Only in the second case is the object still woken and true returned.
    if (GetSerializedFileInternal(identifier.serializedFileIndex) == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    Object* read = ReadAndAwakeOnMainThread(identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                            object->GetInstanceID(), object);
    // A missing or destroyed entry leaves the object unread; it is still woken.
    if (read == nullptr)
        RepairAndAwakeReadObject(*object, nullptr, false);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int unpersistMode)
{
    LoadingProfilerScope sample(gMakeObjectUnpersistent);
    Object* object = Object::IDToPointer(instanceID);
    // A loaded object that is not persistent has nothing to undo. An ID with no loaded object goes
    // on, since its mapping may still exist.
    if (object != nullptr && !object->IsPersistent())
        return;
    AutoMainLock lock(*this);
    // Must come before the Remove below: DestroyFromFileInternal finds the file entry through the
    // mapping that Remove deletes. Other modes leave the file's entry alone.
    if (unpersistMode == 1)
        DestroyFromFileInternal(instanceID);
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    // May open the file just to destroy the entry; if it cannot be opened, nothing happens.
    if (SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex))
        file->DestroyObject(identifier.localIdentifierInFile);
}

// ---- References between files --------------------------------------------

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local, int& instanceID)
{
    LoadingProfilerScope sample(gIDRemapping);
    instanceID = 0;
    // Local ID 0 is the null reference. With no read in progress there is no current file to
    // interpret the index against, so the result stays 0.
    if (local.localIdentifierInFile == 0 || m_ActiveNameSpace.empty())
        return;
    const int current = m_ActiveNameSpace.back();
    int pathID = current;
    // Index 0 means the file being read. If path ID 5 is active and its table maps 2 to 9, index 2
    // leads to path ID 9.
    if (local.localSerializedFileIndex != 0)
    {
        const std::map<SInt32, SInt32>& table = m_LocalToGlobalNameSpace[size_t(current)];
        std::map<SInt32, SInt32>::const_iterator it = table.find(local.localSerializedFileIndex);
        // An index missing from the file's table yields the null reference.
        if (it == table.end())
            return;
        pathID = it->second;
    }
    // Gives the target an instance ID if it has none but does not load it, so files that refer to
    // each other cause no recursion here.
    instanceID = m_Remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(pathID, local.localIdentifierInFile));
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& local)
{
    LoadingProfilerScope sample(gIDRemapping);
    local = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier identifier;
    // Null and unmapped IDs are both stored as 0, 0.
    if (instanceID == 0 || m_ActiveNameSpace.empty() || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    const int current = m_ActiveNameSpace.back();
    // Holding this reference is possible because nothing below registers a path, which would grow
    // the outer table.
    std::map<SInt32, SInt32>& globalToLocal = m_GlobalToLocalNameSpace[size_t(current)];
    std::map<SInt32, SInt32>::const_iterator it = globalToLocal.find(identifier.serializedFileIndex);
    if (it != globalToLocal.end())
    {
        local.localSerializedFileIndex = it->second;
        local.localIdentifierInFile = identifier.localIdentifierInFile;
        return;
    }
    SerializedFile* file = m_Streams[size_t(current)].stream;
    if (file == nullptr)
        return;
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.serializedFileIndex));
    // Read after the new reference is added: a file that had two externals now has three, so the
    // index is 3, in line with the i + 1 of PostLoadStreamNameSpace.
    const SInt32 index = SInt32(file->GetExternalRefs().size());
    // Both directions are recorded, so the next reference to the same file finds the index above
    // and adds no second external.
    globalToLocal[identifier.serializedFileIndex] = index;
    m_LocalToGlobalNameSpace[size_t(current)][index] = identifier.serializedFileIndex;
    local.localSerializedFileIndex = index;
    local.localIdentifierInFile = identifier.localIdentifierInFile;
}

bool PersistentManager::IsInstanceIDFromCurrentFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ActiveNameSpace.empty() || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    // The current file is the one on top of the stack; with no read in progress the answer is
    // false.
    return identifier.serializedFileIndex == m_ActiveNameSpace.back();
}
