/*
 * Runs procedural texture generation on one low-level worker thread and hands the finished
 * textures back to the main thread. A material that is not linked yet waits in the loading queue
 * until Integrate packs it; a linked one gets a request that moves from processing to current to
 * integrating, where Update uploads and frees it. Inputs set ahead of a generation wait in the
 * pending queue until QueueSubstance promotes them. The pack lock guards linking and is taken
 * before the queue locks; after it the order is pending, processing, current, integrating, and the
 * animated lock comes before them all.
 */
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceBlockPool.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <algorithm>
#include <cstring>

// Used twice: as the number of steps the generation thread runs for each wake signal, and as the
// bound on how many finished requests one Update call integrates.
int SubstanceSystem::s_maximumSubstancePerFrame = 40;

namespace
{
// The kit callbacks are static and receive no system pointer that they use, so they find the
// instance through this. The constructor sets it before it registers them.
SubstanceSystem* g_SubstanceSystem = nullptr;
const char* const kThreadName = "TovixSubstanceThread";

template<class Container, class T>
bool Contains(const Container& container, const T& value)
{
    return std::find(container.begin(), container.end(), value) != container.end();
}

// Returns the request itself, not a copy, so the caller must hold that queue's lock for as long as
// it reads or changes the result.
SubstanceRequest* FindRequest(const std::deque<SubstanceRequest*>& queue, const ProceduralMaterial* material)
{
    for (SubstanceRequest* request : queue)
        if (request->material == material)
            return request;
    return nullptr;
}

// Lets a load wait only for materials of its own generation: with generation 5 being loaded, a
// queued material of generation 4 does not hold it up. The caller holds the queue's lock.
bool HasGeneration(const std::deque<SubstanceRequest*>& queue, int generation)
{
    for (const SubstanceRequest* request : queue)
        if (request->material->GetLoadGeneration() == generation)
            return true;
    return false;
}
} // namespace

SubstanceSystem* GetSubstanceSystemPtr()
{
    return g_SubstanceSystem;
}

// Dereferences without a check, so it may be called only between the constructor and the end of
// the destructor. Code that can run outside that span uses GetSubstanceSystemPtr and tests the
// result.
SubstanceSystem& GetSubstanceSystem()
{
    return *g_SubstanceSystem;
}

// Null in two cases: no system exists, or the system exists but its context failed to initialize.
SubstanceContext* GetSubstanceContext()
{
    return g_SubstanceSystem != nullptr ? g_SubstanceSystem->GetContext() : nullptr;
}

// Fills one byte for each of 32 processor slots, 9 for a used slot and 1 for the others. Usage 0
// and 3 mark all slots; usage 2 marks half the processors, at least one; other values mark a
// single slot. With usage 2, 8 processors give four 9s and 28 1s.
void FillSubstanceProcessorUsage(uint8_t bytes[32], int usage, int processorCount)
{
    if (usage == 0 || usage == 3)
    {
        std::memset(bytes, 9, 32);
        return;
    }
    // The inner test keeps a count of zero or less from being halved, and the max keeps one slot
    // in use: 1 processor gives 1 / 2 = 0, raised to 1. A count above 64 needs no cap here, since
    // the loop stops at 32.
    const int used = usage == 2 ? std::max(1, processorCount < 1 ? 0 : processorCount / 2) : 1;
    for (int i = 0; i < 32; ++i)
        bytes[i] = i < used ? 9 : 1;
}

// Steps 0 to 2 double the budget each time, and step 3 is the last one OnOutOfMemory raises to.
// Any other value gives 1, which ApplyMemoryBudget replaces with the step 0 amount for a working
// material but passes on unchanged for a sleeping one.
uint32_t GetProceduralMemoryBudget(int cacheSize)
{
    switch (cacheSize)
    {
        case 0: return 0x8000000u;
        case 1: return 0x10000000u;
        case 2: return 0x20000000u;
        case 3: return 0u;
        default: return 1u;
    }
}

SubstanceSystem::SubstanceSystem()
{
    g_SubstanceSystem = this;
    // Created before the thread runs, because waiting on this semaphore is the first thing
    // ThreadMain does.
    m_WakeSemaphore.Create();
    m_WakeFlag.store(0);
    SubstanceBlockPool::SetPooling(true);
    // A failure leaves the context null and construction goes on: the thread still starts, and the
    // uses of the context in SetOutputCallback and the destructor test it first.
    if (substanceContextInitImpl(&m_Context, this, kSubstanceContextVersion, 0) != 0)
    {
        m_Context = nullptr;
        ErrorString("Failed to initialize substance context");
    }
    else
    {
        substanceContextSetCallback(m_Context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&OnMalloc));
        substanceContextSetCallback(m_Context, kSubstanceCallbackFree, reinterpret_cast<void*>(&OnFree));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageLock, reinterpret_cast<void*>(&OnInputImageLock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageUnlock, reinterpret_cast<void*>(&OnInputImageUnlock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutOfMemory, reinterpret_cast<void*>(&OnOutOfMemory));
        // Null selects the default handler, so this registers OnOutputCompleted.
        SetOutputCallback(nullptr);
    }
    m_Thread.SetName(kThreadName);
    m_Thread.Run(&ThreadMain, this);
    // Usage 1 goes with low priority, the same pairing SetProcessorUsage makes.
    m_ProcessorUsage.store(1);
    m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // Asks the thread to quit before waking it, so its wait ends the loop.
    m_Quit.store(true);
    m_WakeSemaphore.Signal();
    // Once the thread has ended nothing generates any more, so the context can be released and the
    // queues below walked without their locks.
    m_Thread.WaitForExit(true);
    if (m_Context != nullptr)
        substanceContextRelease(m_Context);
    m_Context = nullptr;
    for (auto* queue : {&m_PendingInputs, &m_ProcessingQueue, &m_IntegratingQueue})
    {
        for (SubstanceRequest* request : *queue)
            FreeRequest(request);
        queue->clear();
    }
    // Outputs still held elsewhere (the cache) are released when they are freed.
    SubstanceBlockPool::SetPooling(false);
    // Comes after the requests are freed, since their buffers go back through the pool.
    SubstanceBlockPool::ReleaseAll();
    m_WakeSemaphore.Destroy();
    // Leaves the global alone if another instance has replaced this one in the meantime.
    if (g_SubstanceSystem == this)
        g_SubstanceSystem = nullptr;
}

void* SubstanceSystem::OnMalloc(size_t byteCount, size_t alignment)
{
    // Raises the alignment to at least 16: a request for 8 gets 16, one for 64 keeps 64. A failed
    // allocation is logged and null goes back to the kit.
    void* block = SubstanceBlockPool::Allocate(byteCount, alignment < 16 ? 16 : alignment);
    if (block == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void SubstanceSystem::OnFree(void* block)
{
    SubstanceBlockPool::Free(block);
}

// The one way a request is destroyed: it owns the buffers in its texture records, so deleting it
// directly would leak them. It must already be out of its queue, or be removed before the lock is
// released, and must not be the current request.
void SubstanceSystem::FreeRequest(SubstanceRequest* request)
{
    for (auto& entry : request->textures)
        OnFree(entry.second.buffer);
    delete request;
}

// Keeps the callback even when there is no context; with one, it is registered at once. Passing
// null restores the default handler.
void SubstanceSystem::SetOutputCallback(OutputCallback callback)
{
    m_OutputCallback = callback != nullptr ? callback : &OnOutputCompleted;
    if (m_Context != nullptr)
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(m_OutputCallback));
}

// The answer can be out of date as soon as the lock is released, because the generation thread
// moves on by itself.
ProceduralMaterial* SubstanceSystem::GetCurrentMaterial()
{
    Mutex::AutoLock lock(m_CurrentMutex);
    return m_CurrentRequest != nullptr ? m_CurrentRequest->material : nullptr;
}

// Counts waiting requests only. The one being generated has already left this queue and is seen
// through GetCurrentMaterial.
size_t SubstanceSystem::GetProcessingQueueSize()
{
    Mutex::AutoLock lock(m_ProcessingMutex);
    return m_ProcessingQueue.size();
}

size_t SubstanceSystem::GetPendingInputCount()
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_PendingInputs.size();
}

size_t SubstanceSystem::GetIntegratingQueueSize()
{
    Mutex::AutoLock lock(m_IntegratingMutex);
    return m_IntegratingQueue.size();
}

// ---- Kit callbacks (generation thread) -----------------------------------------

void SubstanceSystem::OnOutputCompleted(SubstanceHandle* handle, unsigned outputIndex, size_t)
{
    SubstanceSystem* system = g_SubstanceSystem;
    if (system == nullptr)
        return;
    SubstanceOutputDescription description;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &description) != 0)
        return;
    // The identifier leads to the texture only for outputs in the current map, which
    // UpdateThreaded empties before each request. Other outputs are skipped without a message.
    const auto found = system->m_OutputMap.find(description.outputIdentifier);
    if (found == system->m_OutputMap.end())
        return;
    ProceduralTexture* texture = found->second;
    if (texture->GetLinkedOutputUID() != description.outputIdentifier)
    {
        WarningString(Format("Received Substance output %08x with no associated texture", description.outputIdentifier).c_str());
        return;
    }
    SubstanceRequest* request = system->m_CurrentRequest; // written only by this thread
    if (request == nullptr)
        return;
    // Emplace keeps an existing record, so the reference is either a new record or the earlier
    // result for the same texture, whose buffer must be released before it is overwritten.
    SubstanceTextureRecord& record = request->textures.emplace(texture, SubstanceTextureRecord()).first->second;
    OnFree(record.buffer); // a second result for the same output replaces the first
    std::memset(&record, 0, sizeof(record));
    // Asks the material's own handle for the output by identifier rather than by index. On failure
    // the error is logged and the texture's entry stays in the request.
    if (substanceHandleGetOutputs(request->material->GetSubstanceHandle(), kSubstanceOutputsByIdentifier,
                                  description.outputIdentifier, 1, &record) != 0)
        ErrorStringObject("Failed to retrieve substance texture data", request->material->GetInstanceID());
}

void SubstanceSystem::OnOutOfMemory(SubstanceHandle*, int)
{
    SubstanceSystem* system = g_SubstanceSystem;
    ProceduralMaterial* material = system != nullptr && system->m_CurrentRequest != nullptr ? system->m_CurrentRequest->material : nullptr;
    // Moves the current material one budget step up, for example from 1 to 2, which doubles the
    // budget. At step 3 there is nothing further to raise, and the callback does nothing.
    if (material != nullptr && material->GetProceduralMemoryWorkBudget() != 3)
        system->ApplyMemoryBudget(material, true, true);
}

void SubstanceSystem::OnInputImageLock(SubstanceHandle*, size_t, unsigned inputIndex, SubstanceTextureInput_*,
                                       const SubstanceTextureInput_* preferred)
{
    SubstanceSystem* system = g_SubstanceSystem;
    if (system != nullptr && system->m_CurrentRequest != nullptr && preferred != nullptr)
        system->m_CurrentRequest->material->ApplyTextureInput(int(inputIndex), *preferred);
}

// ---- Queueing --------------------------------------------------------------------

void SubstanceSystem::QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    // Whether the material is linked stays as read until it is queued.
    Mutex::AutoLock pack(m_PackMutex);
    // A broken material takes no more inputs; the value is dropped without a message.
    if (material->IsFlag(kProceduralBroken))
        return;
    SubstanceValue copy = value;
    // Without a handle there is no generation to keep in step with, so the value goes straight
    // into the material.
    if (material->GetSubstanceHandle() == nullptr)
    {
        material->Callback_SetSubstanceInput(name, copy);
        return;
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        if (SubstanceRequest* request = FindRequest(m_ProcessingQueue, material))
        {
            // Joins the request that is already waiting. Inputs are keyed by name, so setting the
            // same input twice before generation keeps the last value only.
            request->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_PendingMutex);
        if (SubstanceRequest* request = FindRequest(m_PendingInputs, material))
        {
            request->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        // A linked material can still be in the loading queue. Its value is set directly, so that
        // it is in place when Integrate queues the generation.
        if (Contains(m_LoadingQueue, material))
        {
            material->Callback_SetSubstanceInput(name, copy);
            return;
        }
    }
    // The queue locks were released after the searches above, but the pack lock is still held, so
    // no other QueueInput call can add a request for this material in between and create a second
    // one.
    SubstanceRequest* request = new SubstanceRequest();
    request->material = material;
    request->inputs[name] = value;
    Mutex::AutoLock lock(m_PendingMutex);
    m_PendingInputs.push_back(request);
}

void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    // The pack lock must be recursive: QueueLoading, called below, takes it again on the same
    // thread, and Integrate calls this method while holding it.
    Mutex::AutoLock pack(m_PackMutex);
    if (material->IsFlag(kProceduralBroken))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        const int behavior = material->GetLoadingBehavior();
        // Records that a generation was asked for. Integrate otherwise links materials with these
        // two behaviors during play without generating them.
        if (IsWorldPlaying() && (behavior == kProceduralDoNothing || behavior == kProceduralDoNothingAndCache))
            material->EnableFlag(kProceduralGenerationRequested);
        QueueLoading(material);
        return;
    }
    // Both locks are held together so that a request moving from pending to processing is never
    // visible in neither queue or in both.
    Mutex::AutoLock pending(m_PendingMutex);
    Mutex::AutoLock processing(m_ProcessingMutex);
    // At most one request per material waits here. The request being generated is no longer in the
    // queue, so a call made during generation queues another run.
    if (FindRequest(m_ProcessingQueue, material) != nullptr)
        return;
    const auto found = std::find_if(m_PendingInputs.begin(), m_PendingInputs.end(),
                                    [material](const SubstanceRequest* request) { return request->material == material; });
    if (found != m_PendingInputs.end())
    {
        // Moves the same request over, so the inputs collected by QueueInput are applied with this
        // generation. If there is none, an empty request is queued below and the material is
        // generated with its present values.
        m_ProcessingQueue.push_back(*found);
        m_PendingInputs.erase(found);
        return;
    }
    SubstanceRequest* request = new SubstanceRequest();
    request->material = material;
    m_ProcessingQueue.push_back(request);
}

void SubstanceSystem::QueueLoading(ProceduralMaterial* material)
{
    Mutex::AutoLock pack(m_PackMutex);
    if (material->IsFlag(kProceduralBroken) || material->GetSubstanceHandle() != nullptr)
        return;
    SubstanceRequest* pending = nullptr;
    {
        Mutex::AutoLock lock(m_PendingMutex);
        const auto found = std::find_if(m_PendingInputs.begin(), m_PendingInputs.end(),
                                        [material](const SubstanceRequest* request) { return request->material == material; });
        if (found != m_PendingInputs.end())
        {
            pending = *found;
            m_PendingInputs.erase(found);
        }
    }
    // Applied after the pending lock is released: the input lock is never
    // taken under it.
    if (pending != nullptr)
    {
        // The pending values move into the material itself, since an unlinked material takes its
        // inputs directly and has no request to carry them.
        for (auto& entry : pending->inputs)
            material->Callback_SetSubstanceInput(entry.first, entry.second);
        FreeRequest(pending);
    }
    Mutex::AutoLock lock(m_LoadingMutex);
    if (!Contains(m_LoadingQueue, material))
        m_LoadingQueue.push_back(material);
}

void SubstanceSystem::QueueRelink(ProceduralMaterial* material)
{
    Mutex::AutoLock pack(m_PackMutex);
    Mutex::AutoLock lock(m_LoadingMutex);
    // An unlinked material goes through normal loading, which links it anyway; only one that
    // already has a handle is marked for relinking. Either list holds a material once.
    if (material->GetSubstanceHandle() == nullptr)
    {
        if (!Contains(m_LoadingQueue, material))
            m_LoadingQueue.push_back(material);
    }
    else if (!Contains(m_RelinkQueue, material))
        m_RelinkQueue.push_back(material);
}

void SubstanceSystem::QueryClearCache(ProceduralMaterial* material)
{
    // Set before queueing, so the thread finds the flag when it reaches the request. If a request
    // is already waiting, that one does the trimming and no second one is needed.
    material->EnableFlag(kProceduralMemoryTrim);
    QueueSubstance(material);
}

// Drops waiting requests together with the inputs they carry. The current request has left this
// queue and runs to its end.
void SubstanceSystem::ClearProcessingQueue()
{
    Mutex::AutoLock lock(m_ProcessingMutex);
    for (SubstanceRequest* request : m_ProcessingQueue)
        FreeRequest(request);
    m_ProcessingQueue.clear();
}

void SubstanceSystem::QueueIntegrating(SubstanceRequest* request)
{
    Mutex::AutoLock lock(m_IntegratingMutex);
    m_IntegratingQueue.push_back(request);
}

void SubstanceSystem::ForceSubstanceResults(const SubstanceTextureMap& textures)
{
    // The address test skips assigning the map to itself. The copied records hold the same buffer
    // pointers as the source, and FreeRequest later frees them as part of this request.
    if (m_CurrentRequest != nullptr && &m_CurrentRequest->textures != &textures)
        m_CurrentRequest->textures = textures;
}

// ---- Budgets and processors ------------------------------------------------------

void SubstanceSystem::SetProcessorUsage(ProceduralProcessorUsage usage)
{
    m_ProcessorUsage.store(usage);
    // Priority depends on the usage value alone: 2 and 3 run the thread at normal priority, others
    // at low.
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

// Sends a material's processor and memory limits to the kit. Working selects its work budget,
// otherwise the sleep budget is used; increase first raises the work budget by one step. A
// material without a handle has nothing to limit.
void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool working, bool increase)
{
    SubstanceHandle* handle = material->GetSubstanceHandle();
    if (handle == nullptr)
        return;
    SubstanceResourceRecord record;
    std::memset(&record, 0, sizeof(record));
    FillSubstanceProcessorUsage(record.processorUsage, m_ProcessorUsage.load(), systeminfo::GetProcessorCount());
    if (increase)
        material->SetProceduralMemoryWorkBudget(material->GetProceduralMemoryWorkBudget() + 1);
    // Read after the increase above, so a raise from step 0 to 1 sends 0x10000000 in this same
    // call.
    if (working)
    {
        const uint32_t budget = GetProceduralMemoryBudget(material->GetProceduralMemoryWorkBudget());
        record.memoryBudget = budget == 1 ? 0x8000000u : budget;
    }
    else
        record.memoryBudget = GetProceduralMemoryBudget(material->GetProceduralMemorySleepBudget());
    if (substanceHandleSwitchHard(handle, 0, &record, 0, 0) != 0)
        ErrorStringObject("Failed to set substance memory budget", material->GetInstanceID());
    // Skipped for an increase, which comes from OnOutOfMemory in the middle of a kit call; the
    // other callers start the handle so that the new limits take effect.
    if (!increase && substanceHandleStart(handle, 0) != 0)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::UpdateMemoryBudget()
{
    Mutex::AutoLock lock(m_BudgetMutex);
    ProceduralMaterial* current = m_CurrentRequest != nullptr ? m_CurrentRequest->material : nullptr;
    // The previous material goes to its sleep budget only when the handle differs. Materials on
    // one shared handle also share its limits, so there is nothing to put to sleep between them.
    if (m_BudgetMaterial != nullptr && current != nullptr &&
        m_BudgetMaterial->GetSubstanceHandle() != current->GetSubstanceHandle())
        ApplyMemoryBudget(m_BudgetMaterial, false, false);
    m_BudgetMaterial = current;
    if (current != nullptr)
        ApplyMemoryBudget(current, true, false);
}

// ---- Generation thread -------------------------------------------------------------

void* SubstanceSystem::ThreadMain(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    while (!system.m_Quit.load())
    {
        system.m_WakeSemaphore.WaitForSignal();
        // The destructor signals too, after setting the quit flag, so a wake may mean the end and
        // not work.
        if (system.m_Quit.load())
            break;
        for (int step = 0; step < s_maximumSubstancePerFrame; ++step)
            system.UpdateThreaded();
        int expected = 1;
        // Reopens the gate for Update's next signal only after the whole batch. Update sets the
        // flag to 1 before it signals, so a wake from there finds the expected value. Work queued
        // during the batch and not reached is signalled by a later Update.
        while (!system.m_WakeFlag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
            expected = 1;
    }
    return nullptr;
}

void SubstanceSystem::RelinkMarked()
{
    // Materials taken from the queue stay listed as relinking until their
    // relink is done: until then they are still being processed, and the
    // queues are not empty.
    std::vector<ProceduralMaterial*> marked;
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        // Swapping empties the relink queue and filling the relinking list happens under the same
        // lock, so a material is always in one of the two lists for anyone who looks.
        marked.swap(m_RelinkQueue);
        m_Relinking.insert(m_Relinking.end(), marked.begin(), marked.end());
    }
    for (ProceduralMaterial* material : marked)
        RelinkUnderPackLock(material);
}

void SubstanceSystem::RelinkUnderPackLock(ProceduralMaterial* material)
{
    Mutex::AutoLock pack(m_PackMutex);
    {
        // A material removed meanwhile left this list (under both locks). The
        // thread's own current material is relinked at once: its destruction
        // waits for the request (m_CurrentRequest is written by this thread).
        Mutex::AutoLock lock(m_LoadingMutex);
        const bool current = m_Thread.IsCurrentThread() && m_CurrentRequest != nullptr && m_CurrentRequest->material == material;
        if (!current && !Contains(m_Relinking, material))
            return;
    }
    material->RelinkNow();
    // Unlisted only after the relink is done, so IsSubstanceProcessing and AreQueuesEmpty report
    // it until then. The current material may never have been listed, hence the test before
    // erasing.
    Mutex::AutoLock lock(m_LoadingMutex);
    const auto found = std::find(m_Relinking.begin(), m_Relinking.end(), material);
    if (found != m_Relinking.end())
        m_Relinking.erase(found);
}

void SubstanceSystem::Integrate()
{
    // Comes before the pack lock is taken, because each relink takes and releases that lock by
    // itself.
    RelinkMarked();
    Mutex::AutoLock pack(m_PackMutex);
    std::vector<ProceduralMaterial*> copy;
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        // The loop below works on a copy, because QueueSubstance may touch the loading queue. The
        // pack lock, held to the end, keeps RemoveMaterials from taking out a material whose
        // pointer is in the copy.
        copy = m_LoadingQueue;
    }
    if (copy.empty())
        return;
    ProceduralMaterial::PackSubstances(copy);
    for (ProceduralMaterial* material : copy)
    {
        const int behavior = material->GetLoadingBehavior();
        // During play a material with one of these behaviors is linked here but not generated
        // until QueueSubstance has been called for it.
        const bool unrequested = !material->IsFlag(kProceduralGenerationRequested) && IsWorldPlaying() &&
                                 (behavior == kProceduralDoNothing || behavior == kProceduralDoNothingAndCache);
        if (!material->IsFlag(kProceduralBroken) && !unrequested)
            QueueSubstance(material);
        Mutex::AutoLock lock(m_LoadingMutex);
        // Removed only after it was queued for processing, so a waiting thread never finds the
        // material in no queue at all. A broken or unrequested one simply leaves.
        const auto found = std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material);
        if (found != m_LoadingQueue.end())
            m_LoadingQueue.erase(found);
    }
    // Marks the last of the batch, so that trimming happens after its generation and not after
    // every material.
    if (!copy.empty())
        copy.back()->EnableFlag(kProceduralMemoryTrim);
}

void SubstanceSystem::UpdateThreaded()
{
    // Runs on each step, so materials that started loading during a batch are linked and queued
    // within the same batch.
    Integrate();
    SubstanceRequest* request = nullptr;
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (m_ProcessingQueue.empty())
            return;
        request = m_ProcessingQueue.front();
        {
            Mutex::AutoLock current(m_CurrentMutex);
            // Made current while the processing lock is still held and before the pop, so a reader
            // that checks the processing queue and then the current request cannot miss it.
            m_CurrentRequest = request;
        }
        m_ProcessingQueue.pop_front();
    }
    ProceduralMaterial* material = request->material;
    // Inputs are applied before generating, on this thread, so values queued during the previous
    // run of the same material do not disturb that run.
    for (auto& entry : request->inputs)
        material->Callback_SetSubstanceInput(entry.first, entry.second);
    m_OutputMap.clear();
    const bool produced = material->ProcessTexturesThreaded(request->textures);
    // Trimming follows generation, because the texture inputs it releases and the budget it lowers
    // were still in use until then.
    if (material->IsFlag(kProceduralMemoryTrim))
    {
        ApplyMemoryBudget(material, false, false);
        material->ReleaseTextureInputs();
        material->EnableFlag(kProceduralMemoryTrim, false);
    }
    // The request stops being the current one in the same step as it joins
    // the integrating queue, and before it is freed: the main thread frees
    // integrated requests, and its queries read the current one's material,
    // so it must never find the current request freed, nor in no queue.
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (produced)
            QueueIntegrating(request);
        m_CurrentRequest = nullptr;
    }
    // A request that produced nothing has no other owner. One that did now belongs to the
    // integrating queue and may already be freed, so it is not touched here.
    if (!produced)
        FreeRequest(request);
}

// ---- Main thread -------------------------------------------------------------------

bool SubstanceSystem::AreQueuesEmpty()
{
    // Each container under its own lock: cheap, and no read races a write.
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        if (!m_LoadingQueue.empty() || !m_RelinkQueue.empty() || !m_Relinking.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_PendingMutex);
        if (!m_PendingInputs.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        if (!m_ProcessingQueue.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_IntegratingMutex);
        if (!m_IntegratingQueue.empty())
            return false;
    }
    Mutex::AutoLock lock(m_CurrentMutex);
    return m_CurrentRequest == nullptr;
}

void SubstanceSystem::Update(bool discard)
{
    if (!AreQueuesEmpty())
    {
        int expected = 0;
        // Only the change from 0 to 1 signals, so however many updates pass during a long batch,
        // one signal at most is outstanding. A failed exchange means the thread has yet to finish
        // the last one.
        if (m_WakeFlag.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
        {
            m_WakeSignals.fetch_add(1);
            m_WakeSemaphore.Signal();
        }
    }
    {
        // Inputs set on a linked material last until the next update only. If QueueSubstance has
        // not moved them to processing by then, they are freed without reaching the material.
        Mutex::AutoLock lock(m_PendingMutex);
        for (SubstanceRequest* request : m_PendingInputs)
            FreeRequest(request);
        m_PendingInputs.clear();
    }
    // Animation pauses while a thread is in WaitFinished, so it does not keep adding work to the
    // queues being waited for. It comes after the clearing above, which therefore cannot drop
    // inputs it queues.
    if (!m_Waiting.load() && !discard)
    {
        const float time = GetTimeManagerPtr() != nullptr ? float(GetTimeManager().GetCurTime()) : 0.0f;
        Mutex::AutoLock lock(m_AnimatedMutex);
        for (ProceduralMaterial* material : m_AnimatedMaterials)
            material->UpdateAnimation(time);
    }
    int remaining = s_maximumSubstancePerFrame;
    for (;;)
    {
        SubstanceRequest* request = nullptr;
        {
            // The lock covers only the pop, so the generation thread can add results during an
            // upload. Requests beyond the bound stay queued for a later call.
            Mutex::AutoLock lock(m_IntegratingMutex);
            if (m_IntegratingQueue.empty())
                break;
            request = m_IntegratingQueue.front();
            m_IntegratingQueue.pop_front();
        }
        for (auto& entry : request->textures)
            entry.first->UploadSubstanceTexture(entry.second);
        FreeRequest(request);
        if (remaining == 0)
            break;
        --remaining;
    }
    // Drops the requests still waiting for generation; results already finished were uploaded
    // above as usual.
    if (discard)
        ClearProcessingQueue();
}

// Checks the queues in the order work passes through them. Each hand-over enters the next place
// before leaving the last, so a request that moves between two checks is found by the later one.
bool SubstanceSystem::AreIntegratingQueuesEmpty()
{
    const int generation = m_LoadGeneration.load();
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        for (ProceduralMaterial* material : m_LoadingQueue)
            if (material->GetLoadGeneration() == generation)
                return false;
    }
    {
        Mutex::AutoLock lock(m_PendingMutex);
        if (HasGeneration(m_PendingInputs, generation))
            return false;
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        if (HasGeneration(m_ProcessingQueue, generation))
            return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentMutex);
        if (m_CurrentRequest != nullptr && m_CurrentRequest->material->GetLoadGeneration() == generation)
            return false;
    }
    Mutex::AutoLock lock(m_IntegratingMutex);
    return !HasGeneration(m_IntegratingQueue, generation);
}

bool SubstanceSystem::IsSubstanceProcessing(ProceduralMaterial* material)
{
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        if (Contains(m_LoadingQueue, material) || Contains(m_RelinkQueue, material) || Contains(m_Relinking, material))
            return true;
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        if (FindRequest(m_ProcessingQueue, material) != nullptr)
            return true;
    }
    {
        Mutex::AutoLock lock(m_CurrentMutex);
        if (m_CurrentRequest != nullptr && m_CurrentRequest->material == material)
            return true;
    }
    Mutex::AutoLock lock(m_IntegratingMutex);
    // Reached only when the earlier places did not hold the material; a finished request counts as
    // processing until Update takes it for upload.
    return FindRequest(m_IntegratingQueue, material) != nullptr;
}

void SubstanceSystem::WaitFinished(LoadProgress* progress)
{
    // Tells Update to leave animation alone until the wait ends.
    m_Waiting.store(true);
    size_t count;
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        count = m_LoadingQueue.size();
    }
    if (progress != nullptr)
        progress->total += float(count);
    while (!AreIntegratingQueuesEmpty())
    {
        // Uploads happen in Update, so the main thread must run it here or the integrating queue
        // would never drain. Another thread only sleeps and relies on the main thread's updates.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        if (progress != nullptr)
        {
            size_t now;
            {
                Mutex::AutoLock lock(m_LoadingMutex);
                now = m_LoadingQueue.size();
            }
            // Progress follows the loading queue: if it shrinks from 10 to 7, done grows by 3. The
            // min keeps done from passing the total, and a total of 0 is reported as 1 to avoid
            // dividing by zero.
            progress->done = std::min(progress->done + float(count) - float(now), progress->total);
            count = now;
            if (progress->progress != nullptr)
                *progress->progress = progress->total == 0.0f ? 1.0f : progress->done * progress->scale / progress->total;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting.store(false);
}

void SubstanceSystem::WaitFinished(ProceduralMaterial* material)
{
    m_Waiting.store(true);
    // Covers this material alone, whatever its load generation. Inputs that are merely pending do
    // not count as processing.
    while (IsSubstanceProcessing(material))
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
    m_Waiting.store(false);
}

// ---- Creation and destruction ----------------------------------------------------

void SubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    // Only animated materials are listed, and once each, so Update advances each of them once per
    // call.
    if (!material->IsFlag(kProceduralAnimated))
        return;
    Mutex::AutoLock lock(m_AnimatedMutex);
    if (!Contains(m_AnimatedMaterials, material))
        m_AnimatedMaterials.push_back(material);
}

// Takes materials out of the system in the direction work flows, so nothing can slip into a place
// already cleared. Matches picks what is dropped, waits picks which current request must finish
// first, and fromLists also clears the animated, loading, relink and pending entries.
template<class Matches, class Waits>
void SubstanceSystem::RemoveMaterials(Matches matches, Waits waits, bool fromLists)
{
    if (fromLists)
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        m_AnimatedMaterials.erase(std::remove_if(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), matches),
                                  m_AnimatedMaterials.end());
        Mutex::AutoLock pack(m_PackMutex);
        Mutex::AutoLock loading(m_LoadingMutex);
        m_LoadingQueue.erase(std::remove_if(m_LoadingQueue.begin(), m_LoadingQueue.end(), matches), m_LoadingQueue.end());
        m_RelinkQueue.erase(std::remove_if(m_RelinkQueue.begin(), m_RelinkQueue.end(), matches), m_RelinkQueue.end());
        m_Relinking.erase(std::remove_if(m_Relinking.begin(), m_Relinking.end(), matches), m_Relinking.end());
    }
    const auto dropFrom = [&matches](std::deque<SubstanceRequest*>& queue) {
        for (auto it = queue.begin(); it != queue.end();)
        {
            if (matches((*it)->material))
            {
                // The request is freed before its pointer leaves the queue, which works because
                // the queue's lock is held and erase does not look at what the pointer refers to.
                FreeRequest(*it);
                it = queue.erase(it);
            }
            else
                ++it;
        }
    };
    if (fromLists)
    {
        Mutex::AutoLock lock(m_PendingMutex);
        dropFrom(m_PendingInputs);
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        dropFrom(m_ProcessingQueue);
    }
    // The generation thread itself never waits for its own request. The
    // thread links again under the pack lock, so the linked records the wait's
    // predicate compares are read under it; neither lock is held while sleeping, since
    // the current request may need the pack lock to finish.
    if (!m_Thread.IsCurrentThread())
        for (;;)
        {
            {
                Mutex::AutoLock pack(m_PackMutex);
                Mutex::AutoLock current(m_CurrentMutex);
                if (m_CurrentRequest == nullptr || !waits(m_CurrentRequest->material))
                    break;
            }
            Thread::Sleep(0.001);
        }
    {
        // Cleared after the wait, because the current request joins this queue when it finishes;
        // clearing it earlier would leave a result that names a removed material.
        Mutex::AutoLock lock(m_IntegratingMutex);
        dropFrom(m_IntegratingQueue);
    }
    Mutex::AutoLock lock(m_BudgetMutex);
    // Keeps UpdateMemoryBudget from later putting a removed material to sleep through a dangling
    // pointer.
    if (m_BudgetMaterial != nullptr && matches(m_BudgetMaterial))
        m_BudgetMaterial = nullptr;
}

void SubstanceSystem::NotifySubstanceDestruction(ProceduralMaterial* material)
{
    // Nothing of the material is read before it has left the lists under the
    // pack lock: until then the thread may pack it, replacing its record and
    // changing its flags. Its record is read under that lock only.
    RemoveMaterials([material](const ProceduralMaterial* other) { return other == material; },
                    [material](const ProceduralMaterial* other) {
                        // Also waits for another material that shares the linked record: its
                        // generation uses the same record that is released below.
                        const SubstanceLinkedHandleRecord* record = material->GetLinkedRecord();
                        return other == material || (record != nullptr && other->GetLinkedRecord() == record);
                    },
                    true);
    // A record shared with materials the thread may still link again: its
    // count changes under the pack lock only.
    Mutex::AutoLock pack(m_PackMutex);
    material->ReleaseLinkedRecord();
}

void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    // The owner lives on: the requests that name the texture go, but the
    // owner stays queued where it was and is not marked as notified, so its
    // own destruction still cleans up after it. Its list of outputs lets go
    // of the texture under the pack lock, which the thread links under; no
    // request of the owner is left to generate into it.
    ProceduralMaterial* owner = texture->GetOwner();
    if (owner == nullptr)
        return;
    const auto isOwner = [owner](const ProceduralMaterial* other) { return other == owner; };
    // Leaves the lists and pending inputs alone, as pending requests hold no texture records yet.
    // After this call no processing or integrating request of the owner holds the texture.
    RemoveMaterials(isOwner, isOwner, false);
    Mutex::AutoLock pack(m_PackMutex);
    owner->ForgetTexture(*texture);
}

void SubstanceSystem::NotifyPackageDestruction(SubstanceArchive* package)
{
    // Compares the package pointer, so it matches only until DetachSubstancePackage runs. That is
    // why the queues are cleared first and the materials detached last.
    const auto inPackage = [package](const ProceduralMaterial* other) { return other->GetSubstancePackage() == package; };
    RemoveMaterials(inPackage, inPackage, true);
    // Out of every queue now, none of them is read by the thread: the
    // materials that outlive the package must not link with it later.
    std::vector<ProceduralMaterial*> materials;
    Object::FindObjectsOfType(materials);
    for (ProceduralMaterial* material : materials)
        if (inPackage(material))
            material->DetachSubstancePackage();
}
