// Loading on the loading thread and integration on the main thread.
//
// The loading thread creates and reads objects under the main lock without
// registering them; each gets an entry in the activation queue. The main
// thread registers and awakes them, either a few per frame within a time
// budget or all at once. Every entry field is written and read under the
// integration mutex; an object's own data passes to the main thread through
// that mutex as well.

#include "Runtime/Serialize/PersistentManager.h"

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManagerProfiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdint>

namespace
{
const double kIntegrationPollSeconds = 0.1;

ProfilerInformation gActivationQueueStalled("Loading.LoadFromActivationQueue stalled [wait for loading operation to finish]",
                                            kProfilerLoading);
ProfilerInformation gFindInActivationQueue("Loading.FindInThreadedActivationQueue", kProfilerLoading);

} // namespace

void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    if (progress != nullptr)
        *progress = total == 0.0f ? 1.0f : done * scale / total;
}

void PersistentManager::LockIntegration()
{
    LockSampled(m_IntegrationMutex, gActivationQueueStalled);
}

void PersistentManager::ReleaseActivationNodesIfEmptyLocked()
{
    if (m_ActivationQueue.empty())
        m_ActivationNodes.DeallocateAll();
}

PersistentManager::ActivationQueue::iterator PersistentManager::CreateThreadActivationQueueEntry(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    ThreadedAwakeData data;
    data.instanceID = instanceID;
    m_ActivationQueue.push_back(data);
    ActivationQueue::iterator entry = std::prev(m_ActivationQueue.end());
    m_ActivationMap[instanceID] = entry;
    return entry;
}

void PersistentManager::CompleteThreadActivationQueueEntry(ActivationQueue::iterator entry, Object* object,
                                                           TypeTree* storedTree, bool layoutChanged)
{
    // The thread-side awake runs before the entry is visible as completed.
    if (object != nullptr)
        object->AwakeFromLoadThreaded();
    // No lock: nobody reads these fields before the flag says they are final,
    // and the entry itself stays put until the main thread takes it, which it
    // does only once completed.
    entry->object = object;
    entry->storedTree = storedTree;
    entry->layoutChanged = layoutChanged;
    __atomic_store_n(&entry->completed, true, __ATOMIC_RELEASE);
}

// Main lock held. Erases the entry from the queue and from the map (when the
// map still points at it); the caller holds the integration mutex.
PersistentManager::ThreadedAwakeData PersistentManager::TakeEntryLocked(ActivationQueue::iterator entry)
{
    ThreadedAwakeData data = *entry;
    ActivationMap::iterator found = m_ActivationMap.find(data.instanceID);
    if (found != m_ActivationMap.end() && found->second == entry)
        m_ActivationMap.erase(found);
    m_ActivationQueue.erase(entry);
    return data;
}

Object* PersistentManager::ReadObjectThreadedCore(int pathID, SInt32 localID, int instanceID, bool persistent,
                                                  LoadProgress* progress)
{
    SerializedFile* file = GetSerializedFileInternal(pathID);
    if (file == nullptr)
        return nullptr;
    m_ActiveNameSpace.push_back(pathID);
    ActivationQueue::iterator entry = CreateThreadActivationQueueEntry(instanceID);
    Object* object = nullptr;
    TypeTree* storedTree = nullptr;
    bool layoutChanged = false;
    file->ReadObject(localID, instanceID, kCreateObjectFromNonMainThread, persistent, &storedTree, &layoutChanged, &object);
    if (progress != nullptr)
        progress->Step();
    CompleteThreadActivationQueueEntry(entry, object, storedTree, layoutChanged);
    m_ActiveNameSpace.pop_back();
    return object;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    if (Object* queued = GetFromActivationQueue(instanceID))
        return queued;
    AutoMainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier) ||
        GetSerializedFileInternal(identifier.serializedFileIndex) == nullptr)
        return nullptr;
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_OnDemandThreadLoadedObjects.insert(instanceID);
    }
    const bool persistent = !m_Remapper.IsInPreallocatedRange(instanceID);
    return ReadObjectThreadedCore(identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, persistent, nullptr);
}

bool PersistentManager::IsOnDemandLoaded(int instanceID)
{
    // Every writer of the set holds the main lock, as the caller does: the
    // integration mutex only guards the set against the main thread's reads.
    return m_OnDemandThreadLoadedObjects.count(instanceID) != 0;
}

void PersistentManager::ClearOnDemandLoaded()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_OnDemandThreadLoadedObjects.clear();
}

void PersistentManager::LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    AutoMainLock lock(*this);
    std::vector<SInt32> ids(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);
    for (SInt32 instanceID : ids)
    {
        SerializedObjectIdentifier identifier;
        if (instanceID == 0 || IsOnDemandLoaded(instanceID) ||
            !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier) ||
            GetSerializedFileInternal(identifier.serializedFileIndex) == nullptr)
        {
            if (progress != nullptr)
                progress->Step();
            continue;
        }
        ReadObjectThreadedCore(identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true, progress);
    }
    ClearOnDemandLoaded();
}

void PersistentManager::PreallocateLevelIDs(const std::string& path, int pathID, const std::vector<SInt32>& localIDs,
                                            std::vector<SInt32>& instanceIDs)
{
    // The file's IDs come unchecked from its data: those the range cannot
    // hold keep instance ID 0 and are not read.
    SInt32 largest = 0;
    size_t refused = 0;
    SInt32 firstRefused = 0;
    for (SInt32 localID : localIDs)
    {
        if (m_Remapper.CanPreallocate(localID))
            largest = std::max(largest, localID);
        else if (refused++ == 0)
            firstRefused = localID;
    }
    if (refused != 0)
    {
        const std::string message = Format("The level file '%s' holds %zu local identifiers outside the range of instance IDs "
                                           "(the first is %d); those objects are not loaded.",
                                           path.c_str(), refused, int(firstRefused));
        ErrorString(message.c_str());
    }
    // Fails only when the counter itself is spent; then nothing is read.
    const bool preallocated = m_Remapper.CanPreallocate(largest);
    m_Remapper.PreallocateIDs(largest, pathID);
    const std::int64_t base = m_Remapper.GetPreallocatedBase();
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        const SInt32 localID = localIDs[i];
        const bool inRange = preallocated && localID >= 0 && localID <= largest;
        instanceIDs[i] = inRange ? SInt32(base + 2 * std::int64_t(localID)) : 0;
    }
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const SInt32* fileIDs, SInt32* instanceIDs,
                                                  int count, bool loadingLevel, LoadProgress* progress)
{
    LockSampled(m_Mutex, gActivationQueueStalled);
    struct Unlocker
    {
        Mutex& mutex;
        ~Unlocker() { mutex.Unlock(); }
    } unlock{m_Mutex};
    const int pathID = InsertPathNameInternal(path, true);
    SerializedFile* file = pathID == -1 ? nullptr : GetSerializedFileInternal(pathID);
    if (file == nullptr)
        return 1;

    std::vector<SInt32> localIDs;
    std::vector<SInt32> ids;
    if (count == -1)
    {
        file->GetAllFileIDs(localIDs);
        count = int(localIDs.size());
        if (progress != nullptr)
            progress->total += float(count);
        ids.assign(size_t(count), 0);
    }
    else if (count > 0)
    {
        localIDs.assign(fileIDs, fileIDs + count);
        ids.assign(instanceIDs, instanceIDs + count);
    }

    if (count > 0)
    {
        // One growth of the map up front instead of rehashes as it fills.
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_ActivationMap.resize(m_ActivationMap.size() + size_t(count));
    }

    if (loadingLevel)
        PreallocateLevelIDs(path, pathID, localIDs, ids);
    else
    {
        for (int i = 0; i < count; ++i)
            ids[size_t(i)] = m_Remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(pathID, localIDs[size_t(i)]));
        CheckInstanceIDsLoaded(ids.data(), count);
    }

    for (int i = 0; i < count; ++i)
    {
        const SInt32 instanceID = ids[size_t(i)];
        if (instanceID == 0 || IsOnDemandLoaded(instanceID))
        {
            if (progress != nullptr)
                progress->Step();
            continue;
        }
        ReadObjectThreadedCore(pathID, localIDs[size_t(i)], instanceID, !loadingLevel, progress);
    }
    if (instanceIDs != nullptr && count > 0 && fileIDs != nullptr)
        std::copy(ids.begin(), ids.end(), instanceIDs);

    ClearOnDemandLoaded();
    if (loadingLevel)
        m_Remapper.ClearPreallocatedIDs();
    return 0;
}

void PersistentManager::CheckInstanceIDsLoaded(SInt32* instanceIDs, int count)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_ActivationMap.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    UnlockObjectCreation();
}

void PersistentManager::AllowIntegrationWithTimeoutAndWait()
{
    m_IntegrationAllowed.store(true);
    for (;;)
    {
        bool empty;
        {
            Mutex::AutoLock lock(m_IntegrationMutex);
            empty = m_ActivationQueue.empty();
        }
        if (empty)
            break;
        Thread::Sleep(kIntegrationPollSeconds);
    }
    m_IntegrationAllowed.store(false);
}

void PersistentManager::PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue)
{
    LockIntegration();
    queue.Reserve(unsigned(m_ActivationQueue.size()));
    for (const ThreadedAwakeData& data : m_ActivationQueue)
        if (data.object != nullptr)
            queue.Add(*data.object, data.storedTree, data.layoutChanged);
    m_ActivationQueue.clear();
    m_ActivationMap.clear();
    ReleaseActivationNodesIfEmptyLocked();
    m_IntegrationMutex.Unlock();
}

void PersistentManager::IntegrateThreadedObjects(double budgetSeconds)
{
    if (!m_IntegrationAllowed.load() || !m_IntegrationMutex.TryLock())
        return;
    if (m_ActivationQueue.empty())
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        if (!m_ActivationQueue.front().IsCompleted())
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            m_IntegrationMutex.Unlock();
            return;
        }
        const ThreadedAwakeData data = TakeEntryLocked(m_ActivationQueue.begin());
        if (data.object != nullptr)
        {
            Object::RegisterInstanceID(data.object);
            m_IntegrationMutex.Unlock();
            AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*data.object, data.storedTree, kDidLoadThreadedAndIntegrated,
                                                                   data.layoutChanged, nullptr);
        }
        else
            m_IntegrationMutex.Unlock();

        // The time test follows each object: at least one per call.
        if (!m_IntegrationAllowed.load() || !m_IntegrationMutex.TryLock())
            return;
        if (m_ActivationQueue.empty() || GetTimeSinceStartup() - start > budgetSeconds)
        {
            ReleaseActivationNodesIfEmptyLocked();
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return !m_ActivationQueue.empty();
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    PrepareAllThreadedObjectsStep1(queue);
    IntegrateAllThreadedObjectsStep2(queue);
}

void PersistentManager::IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue)
{
    // Step 1 moved the objects without registering them.
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreadedAndIntegrated);
}

Object* PersistentManager::LoadFromActivationQueue(int instanceID)
{
    LoadingProfilerScope sample(gFindInActivationQueue);
    LockIntegration();
    ActivationMap::iterator found = m_ActivationMap.find(instanceID);
    if (found == m_ActivationMap.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!found->second->IsCompleted())
    {
        m_IntegrationMutex.Unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    const ThreadedAwakeData data = TakeEntryLocked(found->second);
    if (data.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object::RegisterInstanceID(data.object);
    m_IntegrationMutex.Unlock();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*data.object, data.storedTree, kDidLoadThreadedAndIntegrated,
                                                           data.layoutChanged, nullptr);
    return data.object;
}

Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    LoadingProfilerScope sample(gFindInActivationQueue);
    LockIntegration();
    ActivationMap::iterator found = m_ActivationMap.find(instanceID);
    Object* object = found != m_ActivationMap.end() && found->second->IsCompleted() ? found->second->object : nullptr;
    m_IntegrationMutex.Unlock();
    return object;
}

bool PersistentManager::FindInActivationQueue(int instanceID)
{
    LoadingProfilerScope sample(gFindInActivationQueue);
    LockIntegration();
    const bool found = m_ActivationMap.count(instanceID) != 0 || m_OnDemandThreadLoadedObjects.count(instanceID) != 0;
    m_IntegrationMutex.Unlock();
    return found;
}

void PersistentManager::LoadFileCompletely(const std::string& path)
{
    AutoMainLock lock(*this);
    LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr);
    IntegrateAllThreadedObjects();
}
