// Throughput of the threaded socket stream against plain blocking sockets,
// both over 127.0.0.1 in the same run: 8 MiB per iteration, sender on the
// benchmark thread, receiver on a thread of its own.
#include <benchmark/benchmark.h>

#include "Runtime/Network/PlayerCommunicator/ThreadedSocketStream.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"

#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// One iteration moves 128 chunks of 64 KiB.
const size_t kBytes = 8u * 1024u * 1024u;
const size_t kChunk = 64u * 1024u;

void BM_RawTcpLoopback_8MiB(benchmark::State& state)
{
    int a, b;
    if (!MakeLoopbackPair(a, b))
    {
        state.SkipWithError("no loopback pair");
        return;
    }
    std::vector<char> data(kChunk, 'r');
    for (auto _ : state)
    {
        // Both benchmarks start and join a reader in every iteration, so that cost weighs on both
        // results alike.
        std::thread reader([b] {
            std::vector<char> buffer(kChunk);
            size_t got = 0;
            while (got < kBytes)
            {
                const ssize_t n = recv(b, buffer.data(), buffer.size(), 0);
                // Zero means the peer closed and a negative value means an error; either ends the
                // reader.
                if (n <= 0)
                    return;
                got += size_t(n);
            }
        });
        for (size_t sent = 0; sent < kBytes;)
        {
            // A blocking send may still accept less than asked, so the loop counts what was taken.
            // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE.
            const ssize_t n = send(a, data.data(), std::min(kChunk, kBytes - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        // Joining inside the iteration makes the measured time run until the reader has finished,
        // not just until the last send.
        reader.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    close(a);
    close(b);
}
// Wall time is used because much of the work happens outside the benchmark thread.
BENCHMARK(BM_RawTcpLoopback_8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreadedSocketStream_8MiB(benchmark::State& state)
{
    int a, b;
    if (!MakeLoopbackPair(a, b))
    {
        state.SkipWithError("no loopback pair");
        return;
    }
    {
        ThreadedSocketStream sender(a, 0x800000, 0x800000);
        ThreadedSocketStream receiver(b, 0x800000, 0x800000);
        std::vector<char> data(kChunk, 't');
        for (auto _ : state)
        {
            std::thread reader([&receiver] {
                std::vector<char> buffer(kChunk);
                size_t got = 0;
                // The connection check keeps the polling loop from spinning forever once the
                // stream is down.
                while (got < kBytes && receiver.IsConnected())
                {
                    // Without data the reader yields and asks again, so an empty result is not
                    // treated as the end.
                    const int n = receiver.Recv(buffer.data(), buffer.size());
                    if (n > 0)
                        got += size_t(n);
                    else
                        std::this_thread::yield();
                }
            });
            // The fixed step works because SendAll reports a whole chunk as one success or
            // failure, and kBytes is an exact multiple of kChunk.
            for (size_t sent = 0; sent < kBytes; sent += kChunk)
                if (!sender.SendAll(data.data(), std::min(kChunk, kBytes - sent)))
                    break;
            reader.join();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_ThreadedSocketStream_8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
