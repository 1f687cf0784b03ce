/*
 * Decodes a downloaded container on a thread of its own while the download still runs. The feeder
 * copies bytes into pooled buffers on a queue; the thread takes them off, parses the header from
 * the first and feeds the payload to a sink in memory or in the cache. Updates compare the sink's
 * progress with the header's levels and mark the stream ready. A global mutex covers the list,
 * reference counts and sinks, while each stream has its own mutexes for its queue and its wake
 * flag. No join may run under the global mutex, because the thread takes it to make its sink.
 */
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"

#include "PlatformDependent/CommonWebPlugin/CacheDownloadBuffers.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const double kPollSeconds = 0.05;
const char kHeaderErrorText[] = "Invalid Tovix Web File (Can't parse header).";
const char kThreadName[] = "TovixWebStream";

// Guards the list of live streams, every stream's reference count, and the
// creation and deletion of sinks. Recursive: an update may unlink its stream.
Mutex gTovixWebStreamsMutex;
TovixWebStream* s_pTovixWebStreams = nullptr;
TovixWebStream* s_pLastTovixWebStream = nullptr;
std::atomic<bool (*)()> gReplayQuery{nullptr};

RegisterRuntimeInitializeAndCleanup gWebStreamCallbacks(&TovixWebStream::InitializeTovixWebStreams,
                                                        &TovixWebStream::CleanupTovixWebStreams);

bool IsReplaying()
{
    // Loaded once, so the pointer that is tested is also the one that is called.
    bool (*query)() = gReplayQuery.load();
    return query != nullptr && query();
}
} // namespace

// The thread starts before the stream is linked, but it finds an empty queue and waits. The
// reference count starts at 0, so the creator has to call Retain.
TovixWebStream::TovixWebStream(const char* cacheURL, int cacheVersion, std::uint32_t crc)
    : m_Previous(nullptr), m_Next(nullptr), m_Linked(false), m_HeldBuffers(0),
      m_CacheURL(cacheURL != nullptr ? cacheURL : ""), m_CacheVersion(cacheVersion), m_LevelsLoaded(0),
      m_RefCount(0), m_PayloadBytesFed(0), m_AssetBundleInstanceID(0), m_ExpectedCRC(crc), m_Ready(false),
      m_HeaderParsed(false), m_AbortRequested(false), m_AllDataReceived(false), m_Complete(false), m_Error(false),
      m_GiveUpFeeding(false), m_WritesToCache(!m_CacheURL.empty()), m_FileStream(nullptr), m_WakeRequested(false)
{
    m_Thread.SetName(kThreadName);
    m_Thread.Run(&TovixWebStream::RunDecompressionThread, this, 0, -1);

    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    m_Previous = s_pLastTovixWebStream;
    if (s_pLastTovixWebStream != nullptr)
        s_pLastTovixWebStream->m_Next = this;
    else
        s_pTovixWebStreams = this;
    s_pLastTovixWebStream = this;
    m_Linked = true;
}

// The order matters: unlink, ask the thread to stop, wake it and any waiting feeder, join, and
// only then free the sink and the buffers that the thread used.
TovixWebStream::~TovixWebStream()
{
    // Out of the list first, so no frame update reaches a stream going away.
    Unlink();
    m_AbortRequested.store(true, std::memory_order_release);
    m_GiveUpFeeding.store(true, std::memory_order_release);
    WakeDecompression();
    CacheDownloadBuffers::WakeWaitingFeeders();
    m_Thread.WaitForExit(true);
    {
        Mutex::AutoLock lock(gTovixWebStreamsMutex);
        TOVIX_DELETE(m_FileStream, kMemFile);
        m_FileStream = nullptr;
    }
    Mutex::AutoLock lock(m_QueueMutex);
    for (QueuedBuffer& queued : m_Queue)
        CacheDownloadBuffers::DeallocateBuffer(m_HeldBuffers, queued.first);
    m_Queue.clear();
}

// m_Linked makes a second call harmless, which the destructor needs because UpdateProgress may
// have unlinked the stream already. Taking B out of A, B, C joins A and C; at either end the head
// or tail pointer moves instead.
void TovixWebStream::Unlink()
{
    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_pTovixWebStreams = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    else
        s_pLastTovixWebStream = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void TovixWebStream::Retain()
{
    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    ++m_RefCount;
}

void TovixWebStream::Release()
{
    bool last = false;
    {
        Mutex::AutoLock lock(gTovixWebStreamsMutex);
        last = --m_RefCount <= 0;
    }
    // Outside the lock: the destructor joins a thread that may be waiting for it.
    if (last)
    {
        TovixWebStream* self = this;
        TOVIX_DELETE(self, kMemFile);
    }
}

void TovixWebStream::SetReplayQuery(bool (*isReplaying)())
{
    gReplayQuery.store(isReplaying);
}

// Counts linked streams only: one whose levels have all loaded has left the list, even if
// references to it remain.
int TovixWebStream::GetLiveStreamCount()
{
    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    int count = 0;
    for (TovixWebStream* stream = s_pTovixWebStreams; stream != nullptr; stream = stream->m_Next)
        ++count;
    return count;
}

// Takes a partial buffer off the back of the queue, tops it up and puts it back, so only the last
// buffer can be short. With room for 10 bytes and 25 to add, 10 go there and 15 into a new buffer.
// While a buffer is off the queue the thread cannot take it, so the copy needs no lock. Calls for
// one stream must not overlap, or the bytes could change order.
void TovixWebStream::FeedDownloadData(const std::uint8_t* bytes, size_t count, bool finished)
{
    while (count > 0)
    {
        QueuedBuffer buffer(nullptr, 0);
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().second < std::uint32_t(CacheDownloadBuffers::kBufferSize))
            {
                buffer = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (buffer.first == nullptr)
        {
            // May wait for a buffer to come back. Null means that the stream has given up, and the
            // bytes left over are dropped.
            buffer.first = CacheDownloadBuffers::AllocateBuffer(m_HeldBuffers, m_GiveUpFeeding);
            if (buffer.first == nullptr)
                break;
        }
        const size_t piece = std::min<size_t>(CacheDownloadBuffers::kBufferSize - buffer.second, count);
        std::memcpy(buffer.first + buffer.second, bytes, piece);
        buffer.second += std::uint32_t(piece);
        bytes += piece;
        count -= piece;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_Queue.push_back(buffer);
        }
        if (buffer.second == std::uint32_t(CacheDownloadBuffers::kBufferSize))
            WakeDecompression();
    }
    if (finished)
    {
        // Set after the last buffer is queued, so a thread that sees the flag also finds all the
        // data.
        m_AllDataReceived.store(true, std::memory_order_release);
        WakeDecompression();
    }
}

void TovixWebStream::WakeDecompression()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_WakeRequested = true;
    }
    m_Wake.notify_one();
}

void TovixWebStream::WaitForWork()
{
    // The 0.05 s pass, cut short when a full buffer, the end of the data or
    // an abort arrives.
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    m_Wake.wait_for(lock, std::chrono::duration<double>(kPollSeconds), [this] { return m_WakeRequested; });
    // Cleared before the next pass over the queue, so a wake-up during that pass sets it again and
    // the next wait returns at once.
    m_WakeRequested = false;
}

// With an expected CRC, loaded levels are not enough to finish: the CRC can be compared only when
// all the data is in.
bool TovixWebStream::IsFinished() const
{
    if (HasError())
        return true;
    if (m_ExpectedCRC == 0 || IsDecompressionComplete())
        return IsReady();
    return false;
}

void* TovixWebStream::RunDecompressionThread(void* self)
{
    static_cast<TovixWebStream*>(self)->RunDecompression();
    return nullptr;
}

// The text is written before the flag, whose release order lets a thread that sees the flag read
// the whole text. Feeders are woken because no more buffers will be taken.
void TovixWebStream::Fail(const std::string& error)
{
    m_ErrorText = error;
    m_Error.store(true, std::memory_order_release);
    m_GiveUpFeeding.store(true, std::memory_order_release);
    CacheDownloadBuffers::WakeWaitingFeeders();
}

void TovixWebStream::RunDecompression()
{
    while (!m_AbortRequested.load(std::memory_order_acquire))
    {
        // Read before the queue is drained. If it were read afterwards, it could already be true
        // for buffers queued since the drain, and the stream would finish without them.
        const bool allReceived = m_AllDataReceived.load(std::memory_order_acquire);
        if (!DecompressQueued(allReceived))
            break;
        if (allReceived)
        {
            FinishDecompression();
            return;
        }
        WaitForWork();
    }
    if (m_AbortRequested.load(std::memory_order_acquire) && m_FileStream != nullptr)
        m_FileStream->Abort();
}

// Returns true when there is nothing to take for now, and false when the thread has to end because
// of a failure or an abort.
bool TovixWebStream::DecompressQueued(bool allReceived)
{
    while (!m_AbortRequested.load(std::memory_order_acquire))
    {
        QueuedBuffer buffer;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_Queue.empty())
                return true;
            // While bytes arrive only full buffers go, so the decoder sees large inputs.
            if (!allReceived && m_Queue.front().second < std::uint32_t(CacheDownloadBuffers::kBufferSize))
                return true;
            buffer = m_Queue.front();
            m_Queue.pop_front();
        }
        // Runs outside the queue lock, so the feeder can go on. The buffer goes back to the pool
        // even when decoding fails.
        const bool fed = DecompressBuffer(buffer.first, buffer.second);
        CacheDownloadBuffers::DeallocateBuffer(m_HeldBuffers, buffer.first);
        if (!fed)
            return false;
    }
    return false;
}

// A payload must be complete before its sink may finish: with 1000 bytes announced and 900
// processed, the stream fails. m_Complete is stored after any error, so a thread that sees it set
// sees the error too.
void TovixWebStream::FinishDecompression()
{
    FileStream* sink = m_FileStream;
    if (sink == nullptr)
    {
        // Not a byte came: there is no header to parse.
        Fail(kHeaderErrorText);
        m_Complete.store(true, std::memory_order_release);
        return;
    }
    if (sink->GetProcessedBytes() != sink->GetTotalSize())
    {
        Fail("Bad file length.");
        m_Complete.store(true, std::memory_order_release);
        sink->Abort();
        return;
    }
    sink->Finish();
    if (sink->HasError())
        Fail(sink->GetError());
    m_Complete.store(true, std::memory_order_release);
}

FileStream* TovixWebStream::CreateCompressedStream(bool toCache)
{
    FileStream* sink = nullptr;
    if (m_Header.compressed)
    {
        if (toCache)
            sink = TOVIX_NEW(CompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion), kMemFile);
        else
            sink = TOVIX_NEW(CompressedFileStreamMemory(), kMemFile);
    }
    else
    {
        UncompressedFileStream* stored = toCache
            ? TOVIX_NEW(UncompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion), kMemFile)
            : TOVIX_NEW(UncompressedFileStream(), kMemFile);
        // The container's header gives the size of a stored payload: 1000 bytes in all with a
        // header of 60 leave 940. DecompressBuffer has already refused a complete size below the
        // header size.
        stored->SetTotalSize(m_Header.completeFileSize - m_Header.headerSize);
        sink = stored;
    }
    sink->SetExpectedCRC(m_ExpectedCRC);
    return sink;
}

bool TovixWebStream::DecompressBuffer(const std::uint8_t* bytes, size_t count)
{
    const bool pushedRoot = push_allocation_root(this, false);
    struct PopRoot
    {
        bool pushed;
        ~PopRoot()
        {
            if (pushed)
                pop_allocation_root();
        }
    } popRoot{pushedRoot};

    if (!m_HeaderParsed.load(std::memory_order_relaxed))
    {
        // The header must fit in the first buffer. A stored payload's size
        // comes from it: a complete size below the header size, or one past
        // what offsets address, is not a size.
        const bool parsed = ParseStreamHeader(m_Header, bytes, bytes + count) == kParseHeaderComplete;
        // In 64 bits a complete size below the header size wraps to a huge value, but the first
        // comparison below catches that case by itself.
        const std::uint64_t storedSize = std::uint64_t(m_Header.completeFileSize) - m_Header.headerSize;
        if (!parsed || (!m_Header.compressed && (m_Header.completeFileSize < m_Header.headerSize ||
                                                 storedSize > FileStream::kMaxTotalSize)))
        {
            Fail(kHeaderErrorText);
            m_AbortRequested.store(true, std::memory_order_release);
            return false;
        }
        m_HeaderParsed.store(true, std::memory_order_release);
        bytes += m_Header.headerSize;
        count -= m_Header.headerSize;
    }

    bool isNew = false;
    if (m_FileStream == nullptr)
    {
        Mutex::AutoLock lock(gTovixWebStreamsMutex);
        m_FileStream = CreateCompressedStream(m_WritesToCache.load());
        isNew = true;
    }
    m_FileStream->Feed(bytes, count);
    if (m_FileStream->HasError())
    {
        // Only the first buffer can be fed again: later on, earlier buffers have gone back to the
        // pool, and a new sink would miss their bytes.
        bool recovered = false;
        // A cache that cannot take the download at its start: go on in memory.
        if (isNew && m_WritesToCache.load())
        {
            Mutex::AutoLock lock(gTovixWebStreamsMutex);
            m_FileStream->Abort();
            TOVIX_DELETE(m_FileStream, kMemFile);
            m_WritesToCache.store(false);
            m_FileStream = CreateCompressedStream(false);
            m_FileStream->Feed(bytes, count);
            recovered = !m_FileStream->HasError();
        }
        if (!recovered)
        {
            Fail(m_FileStream->GetError());
            m_FileStream->Abort();
            return false;
        }
    }
    m_PayloadBytesFed.fetch_add(std::uint32_t(count), std::memory_order_release);
    return true;
}

FileStream* TovixWebStream::GetFileStream()
{
    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    return m_FileStream;
}

// Levels that end at 100, 300 and 600 with 350 bytes processed give two loaded levels. The new
// count is stored only after the sink has listed its files, so a refusal there leaves the old
// count and the next update tries again.
void TovixWebStream::UpdateProgress()
{
    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    FileStream* sink = m_FileStream;
    if (HasError() || sink == nullptr)
        return;
    const bool complete = IsDecompressionComplete();
    const int levelCount = int(m_Header.levels.size());
    if (levelCount == 0)
    {
        // No level to wait for: ready once the data is.
        if (complete)
        {
            m_Ready.store(true, std::memory_order_release);
            Unlink();
        }
        return;
    }
    if (m_LevelsLoaded >= levelCount)
        return;

    // Once the data is complete every level is there, whatever its entry says.
    const std::uint32_t processed = sink->GetProcessedBytes();
    int loaded = m_LevelsLoaded;
    while (loaded < levelCount && (complete || m_Header.levels[size_t(loaded)].uncompressedEnd <= processed))
        ++loaded;
    if (loaded == m_LevelsLoaded)
        return;

    switch (sink->GetType())
    {
        case FileStream::kCompressedDiskCache:
        case FileStream::kUncompressedDiskCache:
            // Cached files become loadable only once the entry is in place.
            if (!complete)
                return;
            break;
        case FileStream::kCompressedMemory:
            if (!static_cast<CompressedFileStreamMemory*>(sink)->LoadFiles(true))
                return;
            break;
        case FileStream::kUncompressedMemory:
            if (!static_cast<UncompressedFileStream*>(sink)->LoadFiles(true))
                return;
            break;
    }

    m_LevelsLoaded = loaded;
    // During a replay all levels are needed: with 3 levels and 1 to download, the stream is ready
    // at 3 instead of 1.
    const bool ready = IsReplaying() ? m_LevelsLoaded >= levelCount : m_LevelsLoaded >= int(m_Header.levelsToDownload);
    m_Ready.store(ready, std::memory_order_release);
    if (m_LevelsLoaded >= levelCount)
        Unlink();
}

void TovixWebStream::UpdateAllTovixWebStreams()
{
    Mutex::AutoLock lock(gTovixWebStreamsMutex);
    for (TovixWebStream* stream = s_pTovixWebStreams; stream != nullptr;)
    {
        // An update may take its stream out of the list.
        TovixWebStream* next = stream->m_Next;
        stream->UpdateProgress();
        stream = next;
    }
}

float TovixWebStream::GetProgressForLevel(int level)
{
    if (level < 0 || level >= int(m_Header.levels.size()))
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (level < m_LevelsLoaded)
        return 1.0f;
    // An end of 1000 with 250 payload bytes fed gives 0.25. The clamp holds the value at 1 when
    // more has been fed but no update has counted the level yet.
    const std::uint32_t end = m_Header.levels[size_t(level)].compressedEnd;
    if (end == 0)
        return 1.0f;
    return std::clamp(float(GetPayloadBytesFed()) / float(end), 0.0f, 1.0f);
}

float TovixWebStream::GetProgressUntilLoadable()
{
    if (!IsHeaderParsed())
        return 0.0f;
    // levelsToDownload is a count, so the last level needed has the index one below it.
    return GetProgressForLevel(int(m_Header.levelsToDownload) - 1);
}

// The thread ends by itself only after the data is marked finished, or on an error or abort;
// without one of these the call does not return.
void TovixWebStream::WaitForThreadDecompression()
{
    m_Thread.WaitForExit(false);
    UpdateProgress();
}

void TovixWebStream::AbortThreadDecompression()
{
    m_AbortRequested.store(true, std::memory_order_release);
    m_GiveUpFeeding.store(true, std::memory_order_release);
    WakeDecompression();
    CacheDownloadBuffers::WakeWaitingFeeders();
    m_Thread.WaitForExit(false);
}

void TovixWebStream::AbortWithError(const std::string& error)
{
    AbortThreadDecompression();
    // The thread has ended: nothing else writes the error text now.
    if (!HasError())
        Fail(error);
}

void TovixWebStream::InitializeTovixWebStreams()
{
}

// Stops the threads but deletes no stream, since references may still be held. A later Release
// finds m_Linked false and leaves the emptied list alone.
void TovixWebStream::CleanupTovixWebStreams()
{
    std::vector<TovixWebStream*> live;
    {
        Mutex::AutoLock lock(gTovixWebStreamsMutex);
        for (TovixWebStream* stream = s_pTovixWebStreams; stream != nullptr; stream = stream->m_Next)
            live.push_back(stream);
        for (TovixWebStream* stream : live)
        {
            stream->m_Previous = stream->m_Next = nullptr;
            stream->m_Linked = false;
        }
        s_pTovixWebStreams = s_pLastTovixWebStream = nullptr;
    }
    // Joined without the lock: a thread may be waiting for it to make its sink.
    for (TovixWebStream* stream : live)
    {
        stream->m_AbortRequested.store(true, std::memory_order_release);
        stream->m_GiveUpFeeding.store(true, std::memory_order_release);
        stream->WakeDecompression();
        stream->m_Thread.WaitForExit(false);
    }
}
