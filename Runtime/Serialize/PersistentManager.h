#pragma once
// The one owner of every loaded serialized file and of the link between live
// objects and their stored form.
//
// Streams: one per path ID (a dense index handed out by the path-name table
// of the derived class). A stream's file opens on the first request and can
// be unloaded and reopened any number of times; path IDs and instance-ID
// mappings outlive it.
//
// References: while a file is read, its stored (file index, local ID) pairs
// become instance IDs through per-file tables filled when the file loads;
// the top of the active name-space stack is the file being read.
//
// Threads and locks: a recursive main lock guards everything here, the files
// and the remapper; every public operation takes it. The memory-streams mutex
// is innermost and guards only the memory-streams set.

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <sparsehash/dense_hash_map>
#include <string>
#include <utility>
#include <vector>

class AwakeFromLoadQueue;
class Object;
class TypeTree;

// Progress of a threaded load: each step sets done = min(done + 1, total) and
// writes done x scale / total (1 when total is 0).
struct LoadProgress
{
    float* progress = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    void Step();
};

// Paths that name a built-in resource file, compared ignoring ASCII case.
bool IsPathBuiltinResourceFile(const std::string& path);

// The existing file at the path, else a file whose path matches it ignoring
// ASCII case component by component; empty when there is none.
std::string FindFileIgnoringCase(const std::string& absolutePath);

class PersistentManager : public IPersistentManager
{
public:
    struct StreamNameSpace
    {
        SerializedFile* stream = nullptr;
        SInt32 highestID = 0;
    };

    PersistentManager(int options, int cacheCount);
    ~PersistentManager() override;

    // Path-name table of the derived class; a path ID of -1: unknown path.
    virtual int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) = 0;
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int pathID) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int pathID) = 0;

    void Lock() override;
    void Unlock() override;
    void DoneLoadingManagers() override;

    // Streams.
    StreamNameSpace& GetStreamNameSpaceInternal(int pathID);
    SerializedFile* GetSerializedFileInternal(int pathID);
    const ISerializedFileTable* GetSerializedFileInternal(const std::string& path) override;
    bool LoadCachedFile(const std::string& path, const std::string& cachedFilePath);
    bool LoadMemoryBlockStream(const std::string& path, std::uint8_t** blocks, UInt32 readOffset, UInt32 length,
                               const char* debugName);
    bool LoadExternalStream(const std::string& path, const std::string& filePath, int options, UInt32 readOffset);
    bool IsStreamLoaded(const std::string& path);
    bool HasMemoryOrCachedSerializedFile(const std::string& path);
    void UnloadStream(const std::string& path);
    void UnloadNonDirtyStreams();
    void UnloadStreams();
    void UnloadMemoryStreams();
    void SetPathRemap(const std::string& path, const std::string& target);
    std::string RemapToAbsolutePath(const std::string& path);
    void ResetHighestFileIDAtPath(const std::string& path);

    // Queries by path.
    void GetAllFileIDs(const std::string& path, std::vector<SInt32>& out);
    int GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID);
    // The same for many objects of one file: one path lookup, one lock.
    void GetClassIDsFromPathAndFileIDs(const std::string& path, const std::vector<SInt32>& localIDs,
                                       std::vector<int>& classIDs);
    bool IsFileEmpty(const std::string& path);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out);
    void GetPersistentInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out);
    void GetInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out);
    bool RemoveObjectsFromPath(const std::string& path);

    // Queries by instance ID.
    int GetSerializedClassID(int instanceID);
    std::string GetPathName(int instanceID);
    bool IsObjectAvailable(int instanceID) override;
    bool IsObjectAvailableDontCheckActualFile(int instanceID);

    // Remapping.
    int SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier);
    SInt32 GetLocalFileID(int instanceID);
    int GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) override;
    bool GetStoredLocation(int instanceID, std::string& path, SInt32& localID) override;
    Remapper& GetRemapper() { return m_Remapper; }

    // Objects. ReadObject: main thread; loads, registers and awakes (mode 1).
    Object* ReadObject(int instanceID) override;
    Object* ReadObjectThreaded(int instanceID) override;
    bool ReloadFromDisk(Object* object);
    void MakeObjectUnpersistent(int instanceID, int unpersistMode) override;
    void DestroyFromFileInternal(int instanceID);

    // References between files (lock held).
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local, int& instanceID) override;
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& local) override;
    bool IsInstanceIDFromCurrentFileInternal(int instanceID);

    // ---- Threaded loading (PersistentManagerThreaded.cpp) ----
    // Loading thread: each holds the main lock for its whole call.
    void LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress);
    // 0 when read, 1 when the path or file cannot be opened; count -1: every entry.
    int LoadFileCompletelyThreaded(const std::string& path, const SInt32* fileIDs, SInt32* instanceIDs, int count,
                                   bool loadingLevel, LoadProgress* progress);
    // Lets the main thread integrate and waits until the queue is empty; call
    // without the main lock.
    void AllowIntegrationWithTimeoutAndWait();
    void PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue);
    void CheckInstanceIDsLoaded(SInt32* instanceIDs, int count);

    // Main thread.
    void IntegrateThreadedObjects(double budgetSeconds);
    bool HasThreadedObjectsToIntegrate();
    void IntegrateAllThreadedObjects();
    void IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue);
    Object* LoadFromActivationQueue(int instanceID);
    void LoadFileCompletely(const std::string& path);

    // Either thread.
    Object* GetFromActivationQueue(int instanceID);
    bool FindInActivationQueue(int instanceID);
    void SetIntegrationAllowedForTesting(bool allowed) { m_IntegrationAllowed.store(allowed); }
    // Makes a path's file the current one of the reference translations, as a
    // read does around its transfer (lock held).
    void PushActiveNameSpaceForTesting(int pathID) { m_ActiveNameSpace.push_back(pathID); }
    void PopActiveNameSpaceForTesting() { m_ActiveNameSpace.pop_back(); }

protected:
    // Appends a stream and its two reference tables; called for each new path ID.
    void AddStream();

private:
    bool OpenStream(int pathID);
    void PostLoadStreamNameSpace(int pathID);
    void DestroyStream(int pathID);
    void AddMemoryStream(const std::string& path);
    void RemoveMemoryStream(const std::string& path);
    Object* ReadAndAwakeOnMainThread(int pathID, SInt32 localID, int instanceID, Object* existing);
    // Repair and awake of an object read on the main thread. Repairs that
    // read further objects nest; past a depth the nested ones wait for the
    // outermost read to finish, so a long stored chain does not exhaust the
    // stack.
    void RepairAndAwakeReadObject(Object& object, TypeTree* storedTree, bool didChangeLayout);
    // A level's instance IDs from a preallocated range; 0 for the local IDs
    // the range cannot hold (reported, not read).
    void PreallocateLevelIDs(const std::string& path, int pathID, const std::vector<SInt32>& localIDs,
                             std::vector<SInt32>& instanceIDs);

    struct ThreadedAwakeData
    {
        int instanceID = 0;
        TypeTree* storedTree = nullptr;
        Object* object = nullptr;
        bool layoutChanged = false;
        // Set by the loading thread with a release store once the fields
        // above are final; read with IsCompleted.
        bool completed = false;
        bool IsCompleted() const { return __atomic_load_n(&completed, __ATOMIC_ACQUIRE); }
    };
    // Queue nodes come from the manager's own pool, guarded by the
    // integration mutex as the queue is: a level load adds one per object on
    // the loading thread, where every heap call would take the worker heap's
    // lock, and frees them all there again when it hands the objects over.
    template<class T>
    struct ActivationNodeAllocator
    {
        typedef T value_type;
        explicit ActivationNodeAllocator(MemoryPool* pool) : m_Pool(pool) {}
        template<class U>
        ActivationNodeAllocator(const ActivationNodeAllocator<U>& other) : m_Pool(other.m_Pool) {}
        // Anything but a single node fitting the pool's records takes the heap.
        bool FromPool(size_t n) const { return n == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()); }
        T* allocate(size_t n)
        {
            return static_cast<T*>(FromPool(n) ? m_Pool->Allocate() : ::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, size_t n)
        {
            if (FromPool(n))
                m_Pool->Deallocate(p);
            else
                ::operator delete(p);
        }
        template<class U> bool operator==(const ActivationNodeAllocator<U>& other) const { return m_Pool == other.m_Pool; }
        template<class U> bool operator!=(const ActivationNodeAllocator<U>& other) const { return m_Pool != other.m_Pool; }
        MemoryPool* m_Pool;
    };
    typedef std::list<ThreadedAwakeData, ActivationNodeAllocator<ThreadedAwakeData>> ActivationQueue;
    // Open addressing: a level load adds an entry per object on the loading
    // thread, where every node allocation would take the worker heap's lock.
    // Instance IDs -1 and -2 are never handed out (the object registry uses
    // the same two keys).
    class ActivationMap : public google::dense_hash_map<int, ActivationQueue::iterator>
    {
    public:
        ActivationMap()
        {
            set_empty_key(-1);
            set_deleted_key(-2);
        }
    };
    void LockIntegration();
    // Integration mutex held: an empty queue gives its pool's memory back.
    void ReleaseActivationNodesIfEmptyLocked();
    // The main lock, taken as Lock() takes it (the wait is sampled).
    class AutoMainLock
    {
    public:
        explicit AutoMainLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
        ~AutoMainLock() { m_Manager.Unlock(); }
        AutoMainLock(const AutoMainLock&) = delete;
        AutoMainLock& operator=(const AutoMainLock&) = delete;

    private:
        PersistentManager& m_Manager;
    };
    ActivationQueue::iterator CreateThreadActivationQueueEntry(int instanceID);
    void CompleteThreadActivationQueueEntry(ActivationQueue::iterator entry, Object* object, TypeTree* storedTree, bool layoutChanged);
    ThreadedAwakeData TakeEntryLocked(ActivationQueue::iterator entry);
    Object* ReadObjectThreadedCore(int pathID, SInt32 localID, int instanceID, bool persistent, LoadProgress* progress);
    // Main lock held.
    bool IsOnDemandLoaded(int instanceID);
    void ClearOnDemandLoaded();

    std::vector<StreamNameSpace> m_Streams;
    std::vector<std::map<SInt32, SInt32>> m_GlobalToLocalNameSpace;
    std::vector<std::map<SInt32, SInt32>> m_LocalToGlobalNameSpace;
    Remapper m_Remapper;
    // Sorted by case-insensitive comparison of the path.
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;
    int m_CacheCount;
    std::deque<SInt32> m_ActiveNameSpace;
    int m_NestedRepairs = 0;
    std::deque<int> m_DeferredRepairs; // instance IDs, in the order they were read
    int m_Options;
    std::set<std::string> m_MemoryStreams;
    Mutex m_Mutex;
    Mutex m_MemoryStreamsMutex;

    // Polled by the main thread every frame while the loading thread fills
    // the queue: a cache line of its own, so those polls do not steal the
    // loading thread's line on every object.
    alignas(64) std::atomic<bool> m_IntegrationAllowed{false};
    // Threaded loading; everything below is guarded by the integration mutex.
    alignas(64) Mutex m_IntegrationMutex;
    // Records of a list node: the two links and the entry.
    MemoryPool m_ActivationNodes{false, "ActivationQueue", int(2 * sizeof(void*) + sizeof(ThreadedAwakeData)), 64 * 1024,
                                 kMemSerialization};
    ActivationQueue m_ActivationQueue{ActivationNodeAllocator<ThreadedAwakeData>(&m_ActivationNodes)};
    ActivationMap m_ActivationMap;
    std::set<int> m_OnDemandThreadLoadedObjects;
};

// The process's manager (null before InitPathNamePersistentManager).
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
void CleanupPersistentManager();
