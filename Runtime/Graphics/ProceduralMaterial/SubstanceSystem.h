#pragma once
// The one manager of procedural texture generation: the kit context, the
// generation thread and the queues that carry a material from packing
// through generation to the upload of its textures, the memory budget and
// processor use the kit is given.
//
// Thread warnings: Update, the waits and the notifications run on the main
// thread (WaitFinished(progress) also on the loading thread); queueing may
// come from any thread. The thread links under the pack lock, replacing
// materials' records and reading their inputs: queueing, which reads the
// record, and applying an input (under the materials' input lock) hold it
// too. Generating reads the inputs under the input lock alone. Locks are
// taken in these orders only: animated then pack; pack then input then
// loading; pack then pending then processing; pack then loading; pack then
// current; processing then current then integrating.

#include "Runtime/Graphics/ProceduralMaterial/SubstanceInput.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceTextureMap.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct LoadProgress;
struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceTextureInput_;
class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;

// How many processors the kit may render on: 0 one, 1 one, 2 half, 3 all.
typedef int ProceduralProcessorUsage;

// One material's input changes and, once generated, its outputs.
struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputs;
    SubstanceTextureMap textures;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    static int s_maximumSubstancePerFrame;

    SubstanceContext* GetContext() const { return m_Context; }

    // The lock the thread links under; taken before the input lock.
    Mutex& GetPackMutex() { return m_PackMutex; }

    // Queueing; any thread, without the input lock.
    void QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    void QueueSubstance(ProceduralMaterial* material);
    void QueueLoading(ProceduralMaterial* material);
    void QueryClearCache(ProceduralMaterial* material);
    // A linked material whose linking must be made again: packed by the
    // generation thread at its next step, never beside another packing step.
    void QueueRelink(ProceduralMaterial* material);
    // Packs the material alone under the pack lock (the generation thread):
    // its current material, or one taken from the relink queue and still listed.
    void RelinkUnderPackLock(ProceduralMaterial* material);
    void ClearProcessingQueue();
    // A generated request joins the upload queue (the system owns it now).
    void QueueIntegrating(SubstanceRequest* request);

    void SetProcessorUsage(ProceduralProcessorUsage usage);
    ProceduralProcessorUsage GetProcessorUsage() const { return m_ProcessorUsage.load(); }
    void ApplyMemoryBudget(ProceduralMaterial* material, bool working, bool increase);
    void UpdateMemoryBudget();

    void NotifySubstanceCreation(ProceduralMaterial* material);
    void NotifySubstanceDestruction(ProceduralMaterial* material);
    void NotifyTextureDestruction(ProceduralTexture* texture);
    void NotifyPackageDestruction(SubstanceArchive* package);

    // Main thread, once a frame: wakes the thread, drops unqueued input
    // changes, animates, uploads at most 41 generated requests.
    void Update(bool discard);
    bool AreQueuesEmpty();
    bool AreIntegratingQueuesEmpty();
    bool IsSubstanceProcessing(ProceduralMaterial* material);
    void WaitFinished(LoadProgress* progress);
    void WaitFinished(ProceduralMaterial* material);

    int GetLoadGeneration() const { return m_LoadGeneration.load(); }
    void AddLoadGeneration() { m_LoadGeneration.fetch_add(1); }

    // Generation thread (the disk cache's read).
    void ForceSubstanceResults(const SubstanceTextureMap& textures);
    bool IsGenerationThread() const { return m_Thread.IsCurrentThread(); }
    ProceduralMaterial* GetCurrentMaterial();
    std::map<uint32_t, ProceduralTexture*>& GetOutputMap() { return m_OutputMap; }

    typedef void (*OutputCallback)(SubstanceHandle* handle, unsigned outputIndex, size_t jobUserData);
    void SetOutputCallback(OutputCallback callback);

    // Kit callbacks.
    static void* OnMalloc(size_t byteCount, size_t alignment);
    static void OnFree(void* block);
    static void OnOutputCompleted(SubstanceHandle* handle, unsigned outputIndex, size_t jobUserData);
    static void OnOutOfMemory(SubstanceHandle* handle, int code);
    static void OnInputImageLock(SubstanceHandle* handle, size_t jobUserData, unsigned inputIndex,
                                 SubstanceTextureInput_* current, const SubstanceTextureInput_* preferred);
    static void OnInputImageUnlock(SubstanceHandle*, size_t, unsigned, SubstanceTextureInput_*) {}

    // For tests: how often Update signalled the thread; queue lengths.
    int GetWakeSignalCount() const { return m_WakeSignals.load(); }
    size_t GetProcessingQueueSize();
    size_t GetPendingInputCount();
    size_t GetIntegratingQueueSize();
    Thread& GetThread() { return m_Thread; }

private:
    static void* ThreadMain(void* self);
    void UpdateThreaded();
    void Integrate();
    void RelinkMarked();
    // Steps shared by a material's and a package's destruction.
    template<class Matches, class Waits> void RemoveMaterials(Matches matches, Waits waits, bool fromLists);
    static void FreeRequest(SubstanceRequest* request);

    SubstanceContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputMap;
    std::atomic<int> m_LoadGeneration{0};
    std::deque<SubstanceRequest*> m_PendingInputs;
    std::deque<SubstanceRequest*> m_ProcessingQueue;
    std::deque<SubstanceRequest*> m_IntegratingQueue;
    std::vector<ProceduralMaterial*> m_LoadingQueue;
    Thread m_Thread;
    Mutex m_ProcessingMutex;
    Mutex m_IntegratingMutex;
    Mutex m_CurrentMutex;
    Mutex m_LoadingMutex;
    Mutex m_PendingMutex;
    SubstanceRequest* m_CurrentRequest = nullptr;
    OutputCallback m_OutputCallback = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr;
    Mutex m_BudgetMutex;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    std::atomic<ProceduralProcessorUsage> m_ProcessorUsage{1};
    Mutex m_PackMutex;
    Mutex m_AnimatedMutex;
    std::atomic<bool> m_Waiting{false};
    PlatformSemaphore m_WakeSemaphore;
    std::atomic<int> m_WakeFlag{0};
    std::atomic<bool> m_Quit{false};
    // Guarded by the loading lock.
    std::vector<ProceduralMaterial*> m_RelinkQueue;
    // Taken from the relink queue and not relinked yet (loading lock).
    std::vector<ProceduralMaterial*> m_Relinking;
    std::atomic<int> m_WakeSignals{0};
};

// Null before SubstanceArchive's class initialisation and after its clean-up.
SubstanceSystem* GetSubstanceSystemPtr();
SubstanceSystem& GetSubstanceSystem();
// The system's kit context; null without a system.
SubstanceContext* GetSubstanceContext();

// The kit's per-processor bytes (9 use it, 1 do not) for a usage: 0 and 3
// every processor, 1 the first, 2 the first half (at least one).
void FillSubstanceProcessorUsage(uint8_t bytes[32], int usage, int processorCount);

// Bytes the kit may use for a cache size: 0 128 MiB, 1 256 MiB, 2 512 MiB,
// 3 no limit (0), others 1.
uint32_t GetProceduralMemoryBudget(int cacheSize);
