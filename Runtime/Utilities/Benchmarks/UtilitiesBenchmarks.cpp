#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UserFolders.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <vector>

static void BM_MurmurHash2A_1KB(benchmark::State& state)
{
    std::vector<unsigned char> data(1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 31 + 7);
    uint32_t seed = 0;
    for (auto _ : state)
    {
        seed = MurmurHash2A(data.data(), (int)data.size(), seed);
        benchmark::DoNotOptimize(seed);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_MurmurHash2A_1KB);

// One formatted error line into the console file, flushed, as every entry is.
static void BM_LogLine(benchmark::State& state)
{
    const std::string path = GetTemporaryFolder() + "/tovix-bench-log-" + std::to_string(getpid()) + ".txt";
    // The console file takes standard output and error too: keep the
    // benchmark's own report on the real streams.
    const int savedStderr = dup(STDERR_FILENO);
    LogOutputToSpecificFile(path.c_str());
    ResetStdout();
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);

    int line = 0;
    for (auto _ : state)
        DebugStringToFile("Shader error in 'Hidden/Blit': undeclared identifier 'uv'", 0, "Bench.cpp", ++line,
                          kLogModeError);
    DeleteFile(path);
}
BENCHMARK(BM_LogLine)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
