#pragma once
// A byte stream from exactly one writing thread to exactly one reading thread.
//
// The writer reserves aligned space (GetWriteDataPointer, WriteValueType),
// fills it and publishes it with WriteSubmitData; the reader reserves the same
// sequence of sizes and alignments (GetReadDataPointer, ReadValueType),
// consumes and frees them with ReadReleaseData. Both sides must reserve the
// same sizes in the same order: that is what makes them wrap at the same
// points of the ring.
//
// Modes:
//   kModeThreaded     a ring this object owns; a side that runs out of space
//                     or data waits on a semaphore for the other side.
//   kModeReadOnly     a view of a finished block owned by somebody else.
//   kModeGrowable     a single-threaded buffer the writer grows as needed.
//   kModeExternalRing a ring over memory the caller supplies, whose first 40
//                     bytes hold the reader and writer states. No lock exists:
//                     such a ring must never wrap or wait.
//
// The common reservation, submit and release take no lock and make no system
// call. A reservation that cannot be served (bigger than the ring, past the
// end of a read-only block, a failed growth) logs an error and yields null.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Mutex;
class PlatformSemaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
        kModeExternalRing = 3
    };

    // One side's cursor. Five 32-bit fields: this is also the layout at the
    // head of an external ring's memory (reader first, then writer).
    struct BufferState
    {
        void Reset();

        uint32_t bufferPos;
        uint32_t bufferEnd;   // how far the side may go before it consults the other
        uint32_t bufferWraps;
        std::atomic<uint32_t> committedPos;   // published by submit / release
        std::atomic<uint32_t> committedWraps; // published with it
    };

    // Fills up to `size` bytes at `data`, sets `written`; returns true while
    // more follows.
    typedef bool (*WriteCallback)(void* data, unsigned int size, unsigned int& written, void* userData);
    typedef void (*ReadCallback)(const void* data, unsigned int size, void* userData);

    enum
    {
        kGrowStep = 8192,
        kValueAlignment = 4,
        kExternalStateSize = 2 * 20,
        kStreamingMarker = 1234
    };

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, size_t size);
    ~ThreadedStreamBuffer();

    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, size_t size);
    // The states live at the head of `memory`, the data after them. The memory
    // stays the caller's.
    void CreateFromMemory(Mode mode, size_t totalSize, void* memory);
    // A view that can read the whole block; the data stays the caller's.
    void CreateReadOnly(const void* data, size_t size);
    // Rewinds a growable buffer, keeping its allocation.
    void ResetGrowable();
    void Destroy();

    // --- reader side ---
    const void* GetReadDataPointer(size_t size, size_t alignment);
    template<class T> T ReadValueType();
    // Wakes a writer waiting for space. With a single processor for both
    // sides, only once a quarter of the ring is free again, once everything
    // submitted has been read, or before the reader itself waits: there the
    // writer cannot run alongside, and a switch to it per small release costs
    // more than the release.
    void ReadReleaseData();
    // Reads what WriteStreamingData(data, ...) wrote; a null destination skips
    // the bytes.
    void ReadStreamingData(void* data, size_t size, size_t alignment, size_t chunkSize);
    // Hands every block of a callback stream to `callback`; returns the total
    // number of bytes delivered.
    size_t ReadStreamingData(ReadCallback callback, void* userData, size_t alignment, size_t chunkSize);
    bool HasDataToRead() const;
    // Wakes a waiting writer without releasing anything.
    void SendReadSignal();

    // --- writer side ---
    void* GetWriteDataPointer(size_t size, size_t alignment);
    template<class T> void WriteValueType(const T& value);
    void WriteSubmitData();
    // Copies `size` bytes in chunks of at most chunkSize (which must fit the
    // ring), submitting after each chunk.
    void WriteStreamingData(const void* data, size_t size, size_t alignment, size_t chunkSize);
    // Calls `callback` for blocks of chunkSize bytes until it answers false.
    void WriteStreamingData(WriteCallback callback, void* userData, size_t alignment, size_t chunkSize);
    // Wakes a waiting reader without submitting anything.
    void SendWriteSignal();

    // Called by the reservations when a side reaches its end: wrap, wait or
    // grow. May move position and end. False when the space cannot be had.
    bool HandleWriteOverflow(size_t& position, size_t& end);
    bool HandleReadOverflow(size_t& position, size_t& end);

    Mode GetMode() const { return m_Mode; }
    char* GetBuffer() const { return m_Buffer; }
    // Bytes written so far in growable mode, the buffer size otherwise.
    size_t GetCurrentSize() const;
    // Bytes of data storage (in growable mode: what has been allocated).
    size_t GetBufferSize() const { return m_BufferSize; }
    // Seconds each side has spent waiting for the other.
    double GetReadWaitTime() const { return m_ReadWaitTime.load(std::memory_order_relaxed); }
    double GetWriteWaitTime() const { return m_WriteWaitTime.load(std::memory_order_relaxed); }
    // Each by its own side, at the start of what it measures.
    void ResetReadWaitTime() { m_ReadWaitTime.store(0.0, std::memory_order_relaxed); }
    void ResetWriteWaitTime() { m_WriteWaitTime.store(0.0, std::memory_order_relaxed); }

private:
    // Keeps the two sides' shared states on separate cache lines.
    struct alignas(64) PaddedState
    {
        BufferState state;
    };
    // A side's working cursor, on a cache line of its own: the other side
    // polls the shared state, and the cursor moves on every reservation.
    // Copied into the shared state whenever the side publishes.
    struct alignas(64) Cursor
    {
        void Reset() { bufferPos = bufferEnd = bufferWraps = publishedWraps = publishedPos = sinceWake = 0; }

        uint32_t bufferPos;
        uint32_t bufferEnd;
        uint32_t bufferWraps;
        uint32_t publishedWraps;
        uint32_t publishedPos;
        // Bytes released since the reader last woke the writer.
        size_t sinceWake;
    };

    void SetDefaults();
    void CreateSynchronization();
    bool GrowBuffer(size_t& position, size_t& end);
    uint32_t WriterEndFor(uint32_t readerPos, uint32_t readerWraps) const;
    uint32_t ReaderEndFor(uint32_t writerPos, uint32_t writerWraps) const;
    void ResetStates();
    void Publish(BufferState& state, Cursor& cursor);

    Mode m_Mode;
    char* m_Buffer;
    size_t m_BufferSize;
    size_t m_GrowStep;
    BufferState* m_Reader;
    BufferState* m_Writer;
    PaddedState m_ReaderState;
    PaddedState m_WriterState;
    Cursor m_ReaderCursor;
    Cursor m_WriterCursor;
    Mutex* m_Mutex;
    PlatformSemaphore* m_ReadReleaseSemaphore; // the writer waits on it
    PlatformSemaphore* m_WriteSubmitSemaphore; // the reader waits on it
    std::atomic<int> m_WriterWaiting;
    std::atomic<int> m_ReaderWaiting;
    // A side about to wait fences the whole process, so publishing needs no fence.
    bool m_WaitersFence;
    std::atomic<double> m_ReadWaitTime;
    std::atomic<double> m_WriteWaitTime;
    bool m_OwnsBuffer;
};

inline size_t AlignStreamPosition(size_t position, size_t alignment)
{
    return (position + alignment - 1) & ~(alignment - 1);
}

inline const void* ThreadedStreamBuffer::GetReadDataPointer(size_t size, size_t alignment)
{
    Cursor& reader = m_ReaderCursor;
    size_t position = AlignStreamPosition(reader.bufferPos, alignment);
    size_t end = position + size;
    if (end > reader.bufferEnd && !HandleReadOverflow(position, end))
        return nullptr;
    reader.bufferPos = (uint32_t)end;
    return m_Buffer + position;
}

inline void* ThreadedStreamBuffer::GetWriteDataPointer(size_t size, size_t alignment)
{
    Cursor& writer = m_WriterCursor;
    size_t position = AlignStreamPosition(writer.bufferPos, alignment);
    size_t end = position + size;
    if (end > writer.bufferEnd && !HandleWriteOverflow(position, end))
        return nullptr;
    writer.bufferPos = (uint32_t)end;
    // Read after the overflow: a growable buffer may have moved.
    return m_Buffer + position;
}

template<class T>
inline T ThreadedStreamBuffer::ReadValueType()
{
    T value{};
    const void* data = GetReadDataPointer(sizeof(T), kValueAlignment);
    if (data != nullptr)
        std::memcpy(&value, data, sizeof(T));
    return value;
}

template<class T>
inline void ThreadedStreamBuffer::WriteValueType(const T& value)
{
    void* data = GetWriteDataPointer(sizeof(T), kValueAlignment);
    if (data != nullptr)
        std::memcpy(data, &value, sizeof(T));
}
