#pragma once
// A single-producer, single-consumer byte queue made of a linked list of
// blocks, used by the development-tool sockets: the producer appends blocks
// (doubling while the consumer lags), the consumer frees drained ones, so the
// two sides need no lock. Positions, fill and capacity change only through
// atomic adds.
//
// Producer: WritePtr(n) gives the free contiguous room, WritePtrUpdate(p, n)
// publishes n bytes. Consumer: ReadPtr(n) gives the readable contiguous bytes,
// ReadPtrUpdate(p, n) releases them.
//
// RNotificationSupport adds the data-written and data-read notifications that
// a waiting consumer or producer sleeps on.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/PlatformSemaphore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class GrowingRingbuffer
{
public:
    enum { kInitialBlockSize = 1024 };

    GrowingRingbuffer(MemLabelId label, uint32_t maxFill) : m_MaxFill(maxFill), m_Label(label) { InitializeBuffers(); }
    ~GrowingRingbuffer() { ReleaseBuffers(); }
    GrowingRingbuffer(const GrowingRingbuffer&) = delete;
    GrowingRingbuffer& operator=(const GrowingRingbuffer&) = delete;

    // Producer: free contiguous room of the write block (at most *count when
    // *count is not 0); *count receives the room. Bounded by the maximum fill.
    char* WritePtr(uint32_t* count)
    {
        Block* block = m_WriteBlock;
        const uint32_t fill = m_Fill.load();
        uint32_t room = fill >= m_MaxFill ? 0 : m_MaxFill - fill;
        const uint32_t writePos = block->writePos.load();
        const uint32_t offset = writePos & (block->size - 1);
        const uint32_t toEnd = block->size - offset;
        const uint32_t unused = block->size - (writePos - block->readPos.load());
        room = Min(room, Min(toEnd, unused));
        if (*count != 0)
            room = Min(room, *count);
        *count = room;
        return block->data + offset;
    }
    void WritePtrUpdate(char* /*pointer*/, uint32_t count)
    {
        Block* block = m_WriteBlock;
        block->writePos.fetch_add(count);
        m_Fill.fetch_add(count);
        // A full write block gets a successor unless the queue is at its maximum.
        if (block->writePos.load() == block->readPos.load() + block->size && m_Fill.load() != m_MaxFill)
        {
            uint32_t size = kInitialBlockSize;
            while (size < m_Capacity.load())
                size <<= 1;
            Block* next = NewBlock(size);
            block->next.store(next);
            m_WriteBlock = next;
            m_Capacity.fetch_add(size);
        }
    }

    // Consumer: readable contiguous bytes of the read block (at most *count
    // when *count is not 0); *count receives the amount.
    const char* ReadPtr(uint32_t* count)
    {
        // The producer may link a successor after the last read drained this
        // block (it fills, then links): move on, or the reader would see an
        // empty block for ever.
        DropDrainedReadBlock();
        Block* block = m_ReadBlock;
        const uint32_t readPos = block->readPos.load();
        const uint32_t offset = readPos & (block->size - 1);
        uint32_t available = block->writePos.load() - readPos;
        available = Min(available, block->size - offset);
        if (*count != 0)
            available = Min(available, *count);
        *count = available;
        return block->data + offset;
    }
    void ReadPtrUpdate(const char* /*pointer*/, uint32_t count)
    {
        Block* block = m_ReadBlock;
        block->readPos.fetch_add(count);
        m_Fill.fetch_sub(count);
        DropDrainedReadBlock();
    }

    // Consumer: the readable bytes as up to maxParts contiguous runs, from
    // the read block on (for vectored sends); returns the number of runs.
    int ReadParts(const char** parts, uint32_t* sizes, int maxParts)
    {
        DropDrainedReadBlock();
        int count = 0;
        for (Block* block = m_ReadBlock; block != nullptr && count < maxParts; block = block->next.load())
        {
            uint32_t readPos = block->readPos.load();
            uint32_t available = block->writePos.load() - readPos;
            while (available > 0 && count < maxParts)
            {
                const uint32_t offset = readPos & (block->size - 1);
                const uint32_t run = Min(available, block->size - offset);
                parts[count] = block->data + offset;
                sizes[count] = run;
                ++count;
                readPos += run;
                available -= run;
            }
        }
        return count;
    }
    // Consumer: releases n bytes that may span blocks.
    void ReleaseBytes(uint32_t n)
    {
        while (n > 0)
        {
            uint32_t count = n;
            const char* source = ReadPtr(&count);
            if (count == 0)
                return;
            ReadPtrUpdate(source, count);
            n -= count;
        }
    }

    uint32_t GetFill() const { return m_Fill.load(); }
    uint32_t GetCapacity() const { return m_Capacity.load(); }
    uint32_t GetMaxFill() const { return m_MaxFill; }
    bool IsEmpty() const { return m_Fill.load() == 0; }
    bool IsFull() const { return m_Fill.load() >= m_MaxFill; }
    // Consumer side: the number of blocks (tests watch the doubling).
    int GetBlockCount() const
    {
        int count = 0;
        for (Block* b = m_ReadBlock; b != nullptr; b = b->next.load())
            ++count;
        return count;
    }
    // Size of the n-th block from the read block, 0 past the last.
    uint32_t GetBlockSize(int n) const
    {
        Block* b = m_ReadBlock;
        for (; b != nullptr && n > 0; --n)
            b = b->next.load();
        return b ? b->size : 0;
    }

private:
    struct Block
    {
        char* data;
        bool ownsMemory;
        MemLabelId label;
        uint32_t size; // a power of two
        std::atomic<uint32_t> readPos;
        std::atomic<uint32_t> writePos;
        std::atomic<Block*> next;
    };

    static uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

    // Consumer: frees read blocks that are fully read and have a successor
    // (a block with a successor is never written again).
    void DropDrainedReadBlock()
    {
        for (;;)
        {
            Block* block = m_ReadBlock;
            Block* next = block->next.load();
            if (next == nullptr || block->readPos.load() != block->writePos.load())
                return;
            m_Capacity.fetch_sub(block->size);
            m_ReadBlock = next;
            FreeBlock(block);
        }
    }

    Block* NewBlock(uint32_t size)
    {
        Block* block = TOVIX_NEW(Block, m_Label);
        block->data = static_cast<char*>(malloc_internal(size, 16, m_Label, 0, "./Runtime/Containers/Ringbuffer.h", 61));
        block->ownsMemory = true;
        block->label = m_Label;
        block->size = size;
        block->readPos.store(0);
        block->writePos.store(0);
        block->next.store(nullptr);
        return block;
    }
    void FreeBlock(Block* block)
    {
        if (block->ownsMemory)
            free_alloc_internal(block->data, block->label);
        TOVIX_DELETE(block, m_Label);
    }
    void InitializeBuffers()
    {
        uint32_t size = 1;
        while (size < uint32_t(kInitialBlockSize))
            size <<= 1;
        m_ReadBlock = m_WriteBlock = NewBlock(size);
        m_Capacity.store(size);
        m_Fill.store(0);
    }
    void ReleaseBuffers()
    {
        Block* block = m_ReadBlock;
        while (block != nullptr)
        {
            Block* next = block->next.load();
            FreeBlock(block);
            block = next;
        }
        m_ReadBlock = m_WriteBlock = nullptr;
    }

    uint32_t m_MaxFill;
    MemLabelId m_Label;
    std::atomic<uint32_t> m_Capacity{0};
    std::atomic<uint32_t> m_Fill{0};
    Block* m_ReadBlock = nullptr;  // consumer's
    Block* m_WriteBlock = nullptr; // producer's
};

namespace RingbufferTemplates
{
// One notification: a flag telling whether somebody waits, and its semaphore.
struct AbstractNotificationSupport
{
    struct Notification
    {
        std::atomic<bool> notWaiting{true};
        PlatformSemaphore semaphore;
        Notification() { semaphore.Create(); }

        void Signal()
        {
            if (!notWaiting.load())
                semaphore.Signal();
        }
        // Sleeps while stillHolds() and the notification is waited on.
        template <class Condition> void Wait(Condition stillHolds)
        {
            semaphore.Destroy(); // stale signals are dropped
            semaphore.Create();
            notWaiting.store(false);
            if (stillHolds() && !notWaiting.load())
                semaphore.WaitForSignal();
            notWaiting.store(true);
            semaphore.Signal();
        }
        // Marks it not waited on and wakes a sleeper.
        void Release()
        {
            notWaiting.store(true);
            semaphore.Signal();
        }
    };
};

// The queue with its two notifications: written (after writes) and read
// (after reads).
template <class Buffer>
class RNotificationSupport : public Buffer, public AbstractNotificationSupport
{
public:
    RNotificationSupport(MemLabelId label, uint32_t maxFill) : Buffer(label, maxFill) {}

    void WritePtrUpdate(char* pointer, uint32_t count)
    {
        Buffer::WritePtrUpdate(pointer, count);
        m_DataWritten.Signal();
    }
    void ReadPtrUpdate(const char* pointer, uint32_t count)
    {
        Buffer::ReadPtrUpdate(pointer, count);
        m_DataRead.Signal();
    }
    void ReleaseBytes(uint32_t count)
    {
        Buffer::ReleaseBytes(count);
        m_DataRead.Signal();
    }
    // Consumer: sleeps while the queue is empty and stillWait() holds (until
    // written or released).
    template <class Condition> void WaitForData(Condition stillWait)
    {
        m_DataWritten.Wait([this, &stillWait] { return this->IsEmpty() && stillWait(); });
    }
    // Producer: sleeps while the queue is full and stillWait() holds.
    template <class Condition> void WaitForRoom(Condition stillWait)
    {
        m_DataRead.Wait([this, &stillWait] { return this->IsFull() && stillWait(); });
    }
    // Wakes both sides (a shutdown: make stillWait false first).
    void ReleaseWaiters()
    {
        m_DataWritten.Release();
        m_DataRead.Release();
    }

private:
    Notification m_DataWritten;
    Notification m_DataRead;
};
} // namespace RingbufferTemplates
