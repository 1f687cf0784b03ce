/*
 * Compares two ways of passing small variable-sized commands from one thread to another: a
 * ring-buffer stream and a mutex-guarded deque. Both send the same sequence of sizes and end it
 * with a command of size 0, which makes the consumer store its byte sum and exit. The producer
 * joins the consumer before reading that sum and before the shared objects go out of scope. Thread
 * start and join are part of each timed iteration.
 */
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Threads/Benchmarks/BenchmarkWork.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

namespace
{
// Commands of 16 to 64 bytes (a 4-byte size, then the payload), sent one by
// one from the benchmark thread to a consumer thread that sums their bytes.
const int kCommandCount = 200000;
// Commands average 40 bytes, so one iteration sends about 8 MB and goes round the ring some 30
// times.
const size_t kRingSize = 256 * 1024;

std::vector<uint32_t> CommandSizes()
{
    // The fixed seed gives both benchmarks the same sizes on every run.
    std::mt19937 random(7);
    std::vector<uint32_t> sizes(kCommandCount);
    // The remainder is 0 to 48, so sizes run from 16 to 64 and can't collide with the terminating
    // 0.
    for (uint32_t& size : sizes)
        size = 16 + random() % 49;
    return sizes;
}

uint64_t SumBytes(const uint8_t* data, size_t size)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    return sum;
}

// The stream goes in and the sum comes out; the sum is valid once the thread has been joined.
struct StreamConsumer
{
    ThreadedStreamBuffer* stream;
    uint64_t sum;
};

void* ConsumeStream(void* data)
{
    StreamConsumer* consumer = static_cast<StreamConsumer*>(data);
    ThreadedStreamBuffer& stream = *consumer->stream;
    uint64_t sum = 0;
    for (;;)
    {
        uint32_t size = stream.ReadValueType<uint32_t>();
        if (size == 0)
            break;
        // The size includes its own 4 bytes: a command of 16 has 12 bytes of payload.
        const uint8_t* payload = static_cast<const uint8_t*>(stream.GetReadDataPointer(size - 4, 4));
        sum += SumBytes(payload, size - 4);
        // Comes after the summing, because the payload is read in place and its space may be
        // reused once released.
        stream.ReadReleaseData();
    }
    stream.ReadReleaseData();
    consumer->sum = sum;
    return nullptr;
}

void BM_StreamBuffer_SmallCommands(benchmark::State& state)
{
    EnsureEngineMemory();
    std::vector<uint32_t> sizes = CommandSizes();
    // Large enough for the longest payload, 60 bytes.
    uint8_t payload[64];
    for (int i = 0; i < 64; ++i)
        payload[i] = (uint8_t)i;
    uint64_t bytes = 0;

    for (auto _ : state)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRingSize);
        StreamConsumer consumer = {&stream, 0};
        Thread reader;
        reader.Run(&ConsumeStream, &consumer);
        for (uint32_t size : sizes)
        {
            stream.WriteValueType<uint32_t>(size);
            std::memcpy(stream.GetWriteDataPointer(size - 4, 4), payload, size - 4);
            // One submit covers the size and its payload together.
            stream.WriteSubmitData();
            bytes += size;
        }
        stream.WriteValueType<uint32_t>(0);
        stream.WriteSubmitData();
        // The stream and the consumer record live on this stack frame, so the thread must be gone
        // before the iteration ends.
        reader.WaitForExit(false);
        benchmark::DoNotOptimize(consumer.sum);
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
    state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_StreamBuffer_SmallCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain alternative: commands copied into a mutex-guarded deque.
struct Command
{
    uint32_t size;
    uint8_t payload[60];
};

struct CommandQueue
{
    std::mutex mutex;
    std::condition_variable available;
    std::deque<Command> commands;
};

void ConsumeQueue(CommandQueue* queue, uint64_t* result)
{
    uint64_t sum = 0;
    for (;;)
    {
        Command command;
        {
            // The lock covers only the copy out of the queue; the bytes are summed without it, so
            // the producer can go on pushing.
            std::unique_lock<std::mutex> lock(queue->mutex);
            queue->available.wait(lock, [queue] { return !queue->commands.empty(); });
            command = queue->commands.front();
            queue->commands.pop_front();
        }
        if (command.size == 0)
            break;
        sum += SumBytes(command.payload, command.size - 4);
    }
    *result = sum;
}

// The thread entry takes a single pointer, so the queue and the result address travel as a pair
// that the producer keeps alive until the join.
void* ConsumeQueueThread(void* data)
{
    auto* args = static_cast<std::pair<CommandQueue*, uint64_t*>*>(data);
    ConsumeQueue(args->first, args->second);
    return nullptr;
}

void BM_MutexDeque_SmallCommands(benchmark::State& state)
{
    EnsureEngineMemory();
    std::vector<uint32_t> sizes = CommandSizes();
    uint64_t bytes = 0;

    for (auto _ : state)
    {
        CommandQueue queue;
        uint64_t sum = 0;
        std::pair<CommandQueue*, uint64_t*> args(&queue, &sum);
        Thread reader;
        reader.Run(&ConsumeQueueThread, &args);
        for (uint32_t size : sizes)
        {
            Command command;
            command.size = size;
            // Fills only the bytes in use; the consumer stops at the same length and does not look
            // at the rest.
            for (uint32_t i = 0; i < size - 4; ++i)
                command.payload[i] = (uint8_t)i;
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                queue.commands.push_back(command);
            }
            queue.available.notify_one();
            bytes += size;
        }
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            // The terminator is queued behind the other commands, so the consumer sums them all
            // before it stops.
            queue.commands.push_back(Command{0, {}});
        }
        queue.available.notify_one();
        reader.WaitForExit(false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
    state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_MutexDeque_SmallCommands)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
