#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <new>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(ThreadedStreamBuffer::BufferState) == 20, "the external ring's head holds two 20-byte states");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "committed positions are shared without a lock");

namespace
{
double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SwapFlagToZero(std::atomic<int>& flag)
{
    if (flag.load() != 1)
        return false;
    int expected = 1;
    return flag.compare_exchange_strong(expected, 0);
}

void WaitAndAccount(PlatformSemaphore& semaphore, std::atomic<double>& total)
{
    double start = NowSeconds();
    semaphore.WaitForSignal();
    total.store(total.load(std::memory_order_relaxed) + (NowSeconds() - start), std::memory_order_relaxed);
}

// A side that lacks space or data first watches the other side's committed
// state for a short while: in a tight ring the other side usually moves within
// microseconds, far sooner than a sleep and wake-up through the kernel.
// The state is polled only every few pauses: each poll pulls the other side's
// cache line over, and its next write then has to take it back.
const int kSpinChecks = 64;
const int kPausesPerCheck = 64;

// With a single processor to run on, the other side cannot move while this
// one spins: go straight to the semaphore.
bool SpinningCanHelp()
{
    static const bool canHelp = []
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 1;
    }();
    return canHelp;
}

bool SpinUntilChanged(const std::atomic<uint32_t>& position, const std::atomic<uint32_t>& wraps, uint32_t oldPosition,
                      uint32_t oldWraps)
{
    if (!SpinningCanHelp())
        return false;
    for (int i = 0; i < kSpinChecks; ++i)
    {
        for (int j = 0; j < kPausesPerCheck; ++j)
            __builtin_ia32_pause();
        if (position.load(std::memory_order_acquire) != oldPosition || wraps.load(std::memory_order_acquire) != oldWraps)
            return true;
    }
    return false;
}

// With a single processor, a reader out of data hands it to the writer a few
// times before it sleeps: a writer still busy then submits without waking it,
// where each wake-up costs the writer a system call and two switches.
const int kReaderYields = 4;

bool YieldUntilChanged(const std::atomic<uint32_t>& position, const std::atomic<uint32_t>& wraps, uint32_t oldPosition,
                       uint32_t oldWraps)
{
    if (SpinningCanHelp())
        return false;
    for (int i = 0; i < kReaderYields; ++i)
    {
        sched_yield();
        if (position.load(std::memory_order_acquire) != oldPosition || wraps.load(std::memory_order_acquire) != oldWraps)
            return true;
    }
    return false;
}

// A side about to sleep raises its waiting flag, then re-checks the other
// side's position; the other side stores its position, then checks the flag.
// One of the two must see the other's store, which takes a full fence between
// store and load on both. The fast side's fence on every submit and release
// costs more than the small commands themselves, so where the kernel offers it
// the waiting side instead fences every thread of the process at once, and
// the fast side needs none.
bool ProcessFenceAvailable()
{
    static const bool available = [] {
        const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return available;
}

void FenceProcess()
{
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        std::atomic_thread_fence(std::memory_order_seq_cst); // not reached once registered
}

// A streaming side wakes a sleeping other side once this part of the ring is
// ready rather than after every chunk: a wake-up per chunk costs more than
// the copy. It also wakes the other side before it waits itself, and at the
// end of the stream.
const size_t kStreamWakeFraction = 4;

void ReportTooLarge(size_t size, size_t bufferSize)
{
    char message[160];
    std::snprintf(message, sizeof(message), "ThreadedStreamBuffer: a reservation of %zu bytes does not fit a ring of %zu bytes",
                  size, bufferSize);
    ErrorString(message);
}
} // namespace

void ThreadedStreamBuffer::BufferState::Reset()
{
    bufferPos = 0;
    bufferEnd = 0;
    bufferWraps = 0;
    committedPos.store(0);
    committedWraps.store(0);
}

ThreadedStreamBuffer::ThreadedStreamBuffer()
{
    SetDefaults();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, size_t size)
{
    SetDefaults();
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    if (m_Buffer != nullptr)
        Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStep = kGrowStep;
    m_Reader = &m_ReaderState.state;
    m_Writer = &m_WriterState.state;
    ResetStates();
    m_Mutex = nullptr;
    m_ReadReleaseSemaphore = nullptr;
    m_WriteSubmitSemaphore = nullptr;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_WaitersFence = false;
    m_ReadWaitTime.store(0.0);
    m_WriteWaitTime.store(0.0);
    m_OwnsBuffer = false;
}

void ThreadedStreamBuffer::ResetStates()
{
    m_Reader->Reset();
    m_Writer->Reset();
    m_ReaderCursor.Reset();
    m_WriterCursor.Reset();
}

void ThreadedStreamBuffer::CreateSynchronization()
{
    if (m_Mode != kModeThreaded)
        return;
    m_Mutex = new Mutex();
    m_ReadReleaseSemaphore = new PlatformSemaphore();
    m_ReadReleaseSemaphore->Create();
    m_WriteSubmitSemaphore = new PlatformSemaphore();
    m_WriteSubmitSemaphore->Create();
    m_WaitersFence = ProcessFenceAvailable();
}

void ThreadedStreamBuffer::Create(Mode mode, size_t size)
{
    m_Mode = mode;
    m_Reader = &m_ReaderState.state;
    m_Writer = &m_WriterState.state;
    m_BufferSize = 0;
    if (size != 0)
    {
        m_Buffer = static_cast<char*>(malloc_internal(size, 16, kMemUtility, 0, __FILE__, __LINE__));
        if (m_Buffer != nullptr)
            m_BufferSize = size;
    }
    m_OwnsBuffer = true;
    ResetStates();
    m_WriterCursor.bufferEnd = (uint32_t)m_BufferSize;
    CreateSynchronization();
}

void ThreadedStreamBuffer::CreateFromMemory(Mode mode, size_t totalSize, void* memory)
{
    m_Mode = mode;
    if (totalSize < kExternalStateSize)
    {
        ErrorString("ThreadedStreamBuffer: external memory is too small for the stream states");
        totalSize = 0;
        memory = nullptr;
    }
    char* head = static_cast<char*>(memory);
    m_Reader = head != nullptr ? new (head) BufferState() : &m_ReaderState.state;
    m_Writer = head != nullptr ? new (head + sizeof(BufferState)) BufferState() : &m_WriterState.state;
    m_Buffer = head != nullptr ? head + kExternalStateSize : nullptr;
    m_BufferSize = head != nullptr ? totalSize - kExternalStateSize : 0;
    m_OwnsBuffer = false;
    ResetStates();
    m_WriterCursor.bufferEnd = (uint32_t)m_BufferSize;
    CreateSynchronization();
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, size_t size)
{
    m_Mode = kModeReadOnly;
    m_Reader = &m_ReaderState.state;
    m_Writer = &m_WriterState.state;
    m_Buffer = static_cast<char*>(const_cast<void*>(data));
    m_BufferSize = size;
    m_OwnsBuffer = false;
    ResetStates();
    m_ReaderCursor.bufferEnd = (uint32_t)size;
}

void ThreadedStreamBuffer::ResetGrowable()
{
    ResetStates();
    m_WriterCursor.bufferEnd = (uint32_t)m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    // Only memory this object allocated is freed: a ring over external memory
    // (of any mode) and read-only views leave the caller's block alone.
    if (m_OwnsBuffer)
        free_alloc_internal(m_Buffer, kMemUtility);
    ResetStates();
    delete m_Mutex;
    delete m_ReadReleaseSemaphore;
    delete m_WriteSubmitSemaphore;
    SetDefaults();
}

size_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_WriterCursor.bufferPos : m_BufferSize;
}

bool ThreadedStreamBuffer::HasDataToRead() const
{
    const Cursor& reader = m_ReaderCursor;
    const BufferState& writer = *m_Writer;
    return reader.bufferWraps != writer.committedWraps.load() || reader.bufferPos < writer.committedPos.load() ||
           reader.bufferPos < reader.bufferEnd;
}

uint32_t ThreadedStreamBuffer::WriterEndFor(uint32_t readerPos, uint32_t readerWraps) const
{
    uint32_t writerWraps = m_WriterCursor.bufferWraps;
    if (readerWraps == writerWraps)
        return (uint32_t)m_BufferSize;
    if (readerWraps + 1 == writerWraps)
        return readerPos;
    return 0;
}

uint32_t ThreadedStreamBuffer::ReaderEndFor(uint32_t writerPos, uint32_t writerWraps) const
{
    uint32_t readerWraps = m_ReaderCursor.bufferWraps;
    if (writerWraps == readerWraps)
        return writerPos;
    if (writerWraps == readerWraps + 1)
        return (uint32_t)m_BufferSize;
    return 0;
}

bool ThreadedStreamBuffer::GrowBuffer(size_t& position, size_t& end)
{
    // At least `end`: an aligned start may lie past the old size, so the old
    // size plus the request alone can fall short of it.
    size_t newSize = std::max(m_BufferSize + std::max(end - position, m_GrowStep), end);
    // Positions are 32-bit: the buffer never grows past what they address.
    const size_t kLargest = std::numeric_limits<uint32_t>::max();
    if (end > kLargest)
    {
        ErrorString("ThreadedStreamBuffer cannot grow past 4 GB; the write is refused");
        return false;
    }
    newSize = std::min(newSize, kLargest);
    char* grown = static_cast<char*>(realloc_internal(m_Buffer, newSize, 16, kMemUtility, 0, __FILE__, __LINE__));
    if (grown == nullptr)
        return false;
    m_Buffer = grown;
    m_BufferSize = newSize;
    m_WriterCursor.bufferEnd = (uint32_t)newSize;
    return true;
}

bool ThreadedStreamBuffer::HandleWriteOverflow(size_t& position, size_t& end)
{
    if (m_Mode == kModeGrowable)
        return GrowBuffer(position, end);
    if (m_Mode == kModeReadOnly)
    {
        ErrorString("ThreadedStreamBuffer: cannot write to a read-only buffer");
        return false;
    }
    if (end - position > m_BufferSize)
    {
        ReportTooLarge(end - position, m_BufferSize);
        return false;
    }

    Cursor& writer = m_WriterCursor;
    const BufferState& reader = *m_Reader;
    if (m_Mutex == nullptr)
    {
        // External ring without a lock: it may neither wrap nor wait.
        writer.bufferEnd = WriterEndFor(reader.committedPos.load(), reader.committedWraps.load());
        if (end <= writer.bufferEnd)
            return true;
        ErrorString("ThreadedStreamBuffer: an external ring without a lock ran out of space");
        return false;
    }

    // Without a wrap the reader's progress is consulted without the lock. Its
    // wrap count is read before its position (the reverse of the order it
    // publishes them in), so a torn pair can only understate the room.
    if (end <= m_BufferSize)
    {
        uint32_t readerWraps = reader.committedWraps.load();
        writer.bufferEnd = WriterEndFor(reader.committedPos.load(), readerWraps);
        if (end <= writer.bufferEnd)
            return true;
    }

    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        end -= position;
        position = 0;
        writer.bufferPos = 0;
        writer.bufferWraps++;
    }
    for (;;)
    {
        uint32_t readerPos = reader.committedPos.load();
        uint32_t readerWraps = reader.committedWraps.load();
        writer.bufferEnd = WriterEndFor(readerPos, readerWraps);
        if (end <= writer.bufferEnd)
            break;

        m_Mutex->Unlock();
        if (SpinUntilChanged(reader.committedPos, reader.committedWraps, readerPos, readerWraps))
        {
            m_Mutex->Lock();
            continue;
        }

        // Announce the wait, then re-check: a release that slipped in between
        // would not have seen the flag, so signal ourselves instead.
        m_WriterWaiting.fetch_add(1);
        if (m_WaitersFence)
            FenceProcess();
        bool readerMoved = reader.committedPos.load() != readerPos || reader.committedWraps.load() != readerWraps;
        if (readerMoved && SwapFlagToZero(m_WriterWaiting))
            m_ReadReleaseSemaphore->Signal();
        // Never sleep while the reader sleeps too.
        if (SwapFlagToZero(m_ReaderWaiting))
            m_WriteSubmitSemaphore->Signal();
        WaitAndAccount(*m_ReadReleaseSemaphore, m_WriteWaitTime);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    return true;
}

bool ThreadedStreamBuffer::HandleReadOverflow(size_t& position, size_t& end)
{
    if (m_Mode == kModeReadOnly)
    {
        ErrorString("ThreadedStreamBuffer: read past the end of a read-only buffer");
        return false;
    }
    if (end - position > m_BufferSize && m_Mode != kModeGrowable)
    {
        ReportTooLarge(end - position, m_BufferSize);
        return false;
    }

    Cursor& reader = m_ReaderCursor;
    const BufferState& writer = *m_Writer;
    if (m_Mutex == nullptr)
    {
        // Growable buffers and external rings: no lock, no wrap, no wait.
        reader.bufferEnd = ReaderEndFor(writer.committedPos.load(), writer.committedWraps.load());
        if (end <= reader.bufferEnd)
            return true;
        ErrorString("ThreadedStreamBuffer: read past the data submitted to a buffer without a lock");
        return false;
    }

    if (end <= m_BufferSize)
    {
        uint32_t writerWraps = writer.committedWraps.load();
        reader.bufferEnd = ReaderEndFor(writer.committedPos.load(), writerWraps);
        if (end <= reader.bufferEnd)
            return true;
    }

    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        end -= position;
        position = 0;
        reader.bufferPos = 0;
        reader.bufferWraps++;
    }
    for (;;)
    {
        uint32_t writerPos = writer.committedPos.load();
        uint32_t writerWraps = writer.committedWraps.load();
        reader.bufferEnd = ReaderEndFor(writerPos, writerWraps);
        if (end <= reader.bufferEnd)
            break;

        m_Mutex->Unlock();
        // A writer asleep for space cannot bring more data: wake it before watching for it.
        if (SwapFlagToZero(m_WriterWaiting))
            m_ReadReleaseSemaphore->Signal();
        if (SpinUntilChanged(writer.committedPos, writer.committedWraps, writerPos, writerWraps))
        {
            m_Mutex->Lock();
            continue;
        }
        if (YieldUntilChanged(writer.committedPos, writer.committedWraps, writerPos, writerWraps))
        {
            m_Mutex->Lock();
            continue;
        }

        m_ReaderWaiting.fetch_add(1);
        if (m_WaitersFence)
            FenceProcess();
        bool writerMoved = writer.committedPos.load() != writerPos || writer.committedWraps.load() != writerWraps;
        if (writerMoved && SwapFlagToZero(m_ReaderWaiting))
            m_WriteSubmitSemaphore->Signal();
        if (SwapFlagToZero(m_WriterWaiting))
            m_ReadReleaseSemaphore->Signal();
        WaitAndAccount(*m_WriteSubmitSemaphore, m_ReadWaitTime);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    return true;
}

// The stores order every byte written or read before them. They must also
// come before the caller's check of the other side's waiting flag (which that
// side raises before its own final re-check): through the waiting side's
// process fence where there is one, else by being sequentially consistent.
void ThreadedStreamBuffer::Publish(BufferState& state, Cursor& cursor)
{
    state.bufferPos = cursor.bufferPos;
    state.bufferEnd = cursor.bufferEnd;
    state.bufferWraps = cursor.bufferWraps;
    if (cursor.publishedWraps == cursor.bufferWraps)
    {
        if (m_WaitersFence)
        {
            state.committedPos.store(cursor.bufferPos, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst); // the flag check stays after the store
        }
        else
            state.committedPos.store(cursor.bufferPos);
        return;
    }
    // A new wrap count goes out together with its position, under the lock
    // the other side's waiting path reads both under.
    if (m_Mutex != nullptr)
        m_Mutex->Lock();
    state.committedPos.store(cursor.bufferPos);
    state.committedWraps.store(cursor.bufferWraps);
    cursor.publishedWraps = cursor.bufferWraps;
    if (m_Mutex != nullptr)
        m_Mutex->Unlock();
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    Publish(*m_Writer, m_WriterCursor);
    SendWriteSignal();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    Cursor& reader = m_ReaderCursor;
    reader.sinceWake += reader.bufferWraps == reader.publishedWraps ? reader.bufferPos - reader.publishedPos
                                                                    : m_BufferSize - reader.publishedPos + reader.bufferPos;
    reader.publishedPos = reader.bufferPos;
    Publish(*m_Reader, reader);
    if (m_ReadReleaseSemaphore == nullptr || m_WriterWaiting.load() != 1)
        return;
    // With processors for both sides the writer works alongside: wake it at once.
    if (SpinningCanHelp())
    {
        SendReadSignal();
        return;
    }
    const BufferState& writer = *m_Writer;
    const bool caughtUp = reader.bufferPos == writer.committedPos.load(std::memory_order_acquire) &&
                          reader.bufferWraps == writer.committedWraps.load(std::memory_order_acquire);
    if (caughtUp || reader.sinceWake >= m_BufferSize / kStreamWakeFraction)
    {
        reader.sinceWake = 0;
        SendReadSignal();
    }
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    if (m_WriteSubmitSemaphore != nullptr && SwapFlagToZero(m_ReaderWaiting))
        m_WriteSubmitSemaphore->Signal();
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_ReadReleaseSemaphore != nullptr && SwapFlagToZero(m_WriterWaiting))
        m_ReadReleaseSemaphore->Signal();
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, size_t size, size_t alignment, size_t chunkSize)
{
    WriteValueType<uint32_t>((uint32_t)size);
    const char* source = static_cast<const char*>(data);
    size_t remaining = size;
    const size_t wakeBytes = m_BufferSize / kStreamWakeFraction;
    size_t sinceWake = 0;
    while (remaining > 0)
    {
        size_t chunk = std::min(chunkSize, remaining);
        void* target = GetWriteDataPointer(AlignStreamPosition(chunk, alignment), alignment);
        if (target != nullptr)
            std::memcpy(target, source, chunk);
        WriteValueType<uint32_t>(kStreamingMarker);
        Publish(*m_Writer, m_WriterCursor);
        sinceWake += chunk;
        if (sinceWake >= wakeBytes)
        {
            SendWriteSignal();
            sinceWake = 0;
        }
        source += chunk;
        remaining -= chunk;
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::ReadStreamingData(void* data, size_t size, size_t alignment, size_t chunkSize)
{
    ReadValueType<uint32_t>(); // the caller knows the size already
    char* target = static_cast<char*>(data);
    size_t remaining = size;
    while (remaining > 0)
    {
        size_t chunk = std::min(chunkSize, remaining);
        const void* source = GetReadDataPointer(AlignStreamPosition(chunk, alignment), alignment);
        if (target != nullptr)
        {
            if (source != nullptr)
                std::memcpy(target, source, chunk);
            target += chunk;
        }
        ReadValueType<uint32_t>(); // marker
        ReadReleaseData();
        remaining -= chunk;
    }
    if (size > 0)
        SendReadSignal();
}

void ThreadedStreamBuffer::WriteStreamingData(WriteCallback callback, void* userData, size_t alignment, size_t chunkSize)
{
    bool more = true;
    while (more)
    {
        char* block = static_cast<char*>(GetWriteDataPointer(AlignStreamPosition(chunkSize + 4, alignment), alignment));
        unsigned int written = 0;
        if (block == nullptr)
        {
            more = false;
        }
        else
        {
            more = callback(block + 4, (unsigned int)chunkSize, written, userData);
            if (written > chunkSize)
            {
                ErrorString("ThreadedStreamBuffer: streaming callback wrote more than its chunk");
                written = (unsigned int)chunkSize;
            }
            uint32_t count = written;
            std::memcpy(block, &count, sizeof(count));
        }
        WriteValueType<uint32_t>(kStreamingMarker);
        WriteValueType<uint8_t>(more ? 1 : 0);
        WriteSubmitData();
    }
    WriteSubmitData();
}

size_t ThreadedStreamBuffer::ReadStreamingData(ReadCallback callback, void* userData, size_t alignment, size_t chunkSize)
{
    size_t total = 0;
    bool more = true;
    while (more)
    {
        const char* block = static_cast<const char*>(GetReadDataPointer(AlignStreamPosition(chunkSize + 4, alignment), alignment));
        uint32_t count = 0;
        if (block != nullptr)
        {
            std::memcpy(&count, block, sizeof(count));
            count = std::min<uint32_t>(count, (uint32_t)chunkSize);
            callback(block + 4, count, userData);
        }
        ReadValueType<uint32_t>(); // marker
        uint8_t answer = ReadValueType<uint8_t>();
        more = block != nullptr && answer != 0;
        ReadReleaseData();
        total += count;
    }
    return total;
}
