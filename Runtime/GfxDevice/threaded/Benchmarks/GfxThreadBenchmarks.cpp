// The command stream against the plain ways of handing work to another
// thread: state commands through the client and its render thread against
// the same commands as structs through a locked deque, and bulk bytes through
// the ring against a memcpy.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// WriteStateBatch makes four calls for each pass of its loop, so this must stay a multiple of 4:
// 1000 / 4 gives 250 passes and exactly 1000 calls, which is the number the rates are computed
// from.
const int kCommandsPerBatch = 1000;

// Does nothing with the calls the benchmarks make.
class NullGfxDevice : public RecordingGfxDevice
{
public:
    void SetWorldMatrix(const float*) override {}
    void SetColor(const float*) override {}
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetTexture(ShaderType, int, int, TextureID, TextureDimension, float) override {}
    // Reads the last byte of the block, so that the bulk data has to be there in full by the time
    // the call runs. The size must be at least 1, as the index is size - 1.
    void UploadTexture2D(TextureID, TextureDimension, uint8_t* data, int size, int, int, int, int, uint32_t, int, TextureUsageMode, TextureColorSpace) override
    {
        benchmark::DoNotOptimize(data[size - 1]);
    }
    void FinishRendering() override {}
};

GfxDevice* MakeNullDevice(int, bool)
{
    return new NullGfxDevice();
}

bool QuietLog(LogType, const char*, va_list)
{
    return false;
}

// The factory is registered before the client is made, because creation starts the worker and
// needs a real device before it can return. Flag 1 asks for the render thread; the buffer size is
// left at 0, which selects the default of 8 MiB.
GfxDevice* MakeThreadedClient()
{
    SetLogEntryHandler(QuietLog);
    SetRealGfxDeviceFactory(MakeNullDevice);
    return CreateClientGfxDevice(0, 1);
}

// The client goes first: its destructor sends the quit command and waits for the render thread.
// The threading mode is put back by hand, since creation set it to threaded and the destructor
// leaves it alone.
void DestroyClient(GfxDevice* device)
{
    delete static_cast<GfxDeviceClient*>(device);
    SetRealGfxDeviceFactory(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

void WriteStateBatch(GfxDevice& device, const DeviceBlendState* blend)
{
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float color[4] = {1, 0.5f, 0.25f, 1};
    for (int i = 0; i < kCommandsPerBatch / 4; ++i)
    {
        // Moves the x translation with every pass, so that successive matrices differ.
        matrix[12] = float(i);
        device.SetWorldMatrix(matrix);
        device.SetColor(color);
        device.SetBlendState(blend, 0.5f);
        device.SetTexture(kShaderFragment, 0, 0, TextureID(i), kTexDim2D, 0.0f);
    }
}

// Gives two rates for the same commands. The items per second cover the whole round trip, with the
// wait for the worker; write_items_per_second covers just the time the calling thread spends in
// WriteStateBatch.
void BM_ClientStateCommands(benchmark::State& state)
{
    GfxDevice* device = MakeThreadedClient();
    const DeviceBlendState* blend = device->CreateBlendState(GfxBlendState());
    double writeSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        WriteStateBatch(*device, blend);
        writeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        device->FinishRendering(); // end to end: the worker has run them all
    }
    const double items = double(state.iterations()) * kCommandsPerBatch;
    state.SetItemsProcessed(int64_t(items));
    // The test avoids a division by zero if the clock saw no time pass. With 10 iterations and
    // 0.002 s of writing, 10,000 items give 5,000,000 a second.
    state.counters["write_items_per_second"] = benchmark::Counter(writeSeconds > 0 ? items / writeSeconds : 0.0);
    DestroyClient(device);
}
// Real time is used because much of the work is done on the render thread, which the calling
// thread's CPU time would not show.
BENCHMARK(BM_ClientStateCommands)->UseRealTime();

// The same commands as structs through a locked deque to a consumer thread.
struct DequeCommand
{
    int code;
    // Sized for a whole matrix, the largest payload, so a command with a smaller one is copied at
    // full size as well.
    float values[16];
};

void BM_MutexDeque_StateCommands(benchmark::State& state)
{
    std::deque<DequeCommand> queue;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    int64_t consumed = 0;
    bool quit = false;
    // The lambda captures the locals by reference, so the thread must be joined before this
    // function returns.
    std::thread consumer([&] {
        float sink = 0;
        std::unique_lock<std::mutex> lock(mutex);
        while (true)
        {
            // With the predicate already true the wait does not let go of the mutex, so the
            // consumer keeps the lock until it has emptied the queue; the producer gets in when
            // the queue is empty.
            wake.wait(lock, [&] { return quit || !queue.empty(); });
            // Quitting waits for an empty queue, so commands pushed before quit was set are still
            // consumed.
            if (queue.empty() && quit)
                break;
            const DequeCommand command = queue.front();
            queue.pop_front();
            switch (command.code)
            {
                case 0: sink += command.values[12]; break;
                case 1: sink += command.values[0]; break;
                default: sink += float(command.code); break;
            }
            ++consumed;
            done.notify_all();
        }
        benchmark::DoNotOptimize(sink);
    });
    int64_t produced = 0;
    for (auto _ : state)
    {
        DequeCommand command = {};
        for (int i = 0; i < kCommandsPerBatch; ++i)
        {
            command.code = i & 3;
            command.values[12] = float(i);
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(command);
            }
            wake.notify_one();
        }
        produced += kCommandsPerBatch;
        std::unique_lock<std::mutex> lock(mutex);
        // The count is read under the mutex that the consumer holds when it raises it. An
        // iteration ends when the last of its 1000 commands has been taken.
        done.wait(lock, [&] { return consumed == produced; });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so that it cannot slip in between the consumer's test of the
        // predicate and its going to sleep, where the wake-up would be lost.
        quit = true;
    }
    wake.notify_one();
    consumer.join();
    state.SetItemsProcessed(produced);
}
BENCHMARK(BM_MutexDeque_StateCommands)->UseRealTime();

// 65,536 bytes, the same as 128 * 128 pixels of 4 bytes, and far below half of the default stream,
// the limit up to which WriteBufferData places a block inline.
const int kBulkBytes = 64 * 1024;

void BM_WriteBufferData_64KB(benchmark::State& state)
{
    GfxDevice* device = MakeThreadedClient();
    std::vector<uint8_t> data(kBulkBytes, 7);
    for (auto _ : state)
        device->UploadTexture2D(TextureID(1), kTexDim2D, data.data(), kBulkBytes, 128, 128, 4, 1, 0, 0, TextureUsageMode(0), TextureColorSpace(0));
    // Waits for the worker after the timed loop has ended, so the rate describes handing the
    // blocks over and not the drain at the end.
    device->FinishRendering();
    state.SetBytesProcessed(int64_t(state.iterations()) * kBulkBytes);
    DestroyClient(device);
}
BENCHMARK(BM_WriteBufferData_64KB)->UseRealTime();

void BM_Memcpy_64KB(benchmark::State& state)
{
    std::vector<uint8_t> source(kBulkBytes, 7), destination(kBulkBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kBulkBytes);
        // Makes the compiler assume that the destination is read, so it cannot drop the copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBulkBytes);
}
BENCHMARK(BM_Memcpy_64KB)->UseRealTime();
}

BENCHMARK_MAIN();
