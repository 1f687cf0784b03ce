// Loading throughput: a file of large float arrays against a plain read() of
// the same file, and many small objects per second.

#include "Runtime/File/File.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// Eight arrays of 1,048,576 four-byte floats make about 32 MB of data in the file.
const int kArrayObjects = 8;
const int kFloatsPerArray = 1 << 20; // 4 MB per object
const int kSmallObjects = 100000;

// The two fixture files and the instance IDs of their objects. IDs are stored in file order, so
// arrayIDs[0] belongs to file ID 1 and arrayIDs[7] to file ID 8.
struct Fixtures
{
    std::string folder;
    std::string arrays;
    std::string small;
    std::vector<int> arrayIDs;
    std::vector<int> smallIDs;
};

Fixtures& GetFixtures()
{
    static Fixtures fixtures;
    // A set folder name marks the fixtures as built, so later calls return the same files and IDs.
    if (!fixtures.folder.empty())
        return fixtures;
    StartObjectModelWithFixtureClasses();
    new PathNamePersistentManager(0, 2);
    fixtures.folder = GetUniqueTempPath("/tmp/tovix-bench-loading-");
    CreateDirectory(fixtures.folder);

    SerializedFileWriter arrays;
    FixtureArrays* big = static_cast<FixtureArrays*>(Object::Produce(kFixtureArraysClassID, 0, kMemBaseObject, kCreateObjectDefault));
    big->m_Floats.assign(size_t(kFloatsPerArray), 0.5f);
    for (int i = 1; i <= kArrayObjects; ++i)
        arrays.AddObject(*big, i);
    DestroySingleObject(big);
    fixtures.arrays = fixtures.folder + "/arrays";
    arrays.WriteToFile(fixtures.arrays);

    SerializedFileWriter small;
    FixtureSmall* one = static_cast<FixtureSmall*>(Object::Produce(kFixtureSmallClassID, 0, kMemBaseObject, kCreateObjectDefault));
    for (int i = 1; i <= kSmallObjects; ++i)
    {
        one->m_Value = i;
        small.AddObject(*one, i);
    }
    DestroySingleObject(one);
    fixtures.small = fixtures.folder + "/small";
    small.WriteToFile(fixtures.small);

    // The IDs are looked up once, after both files are written, so the timed loops contain only
    // the reads and not this mapping.
    PersistentManager& manager = GetPersistentManager();
    for (int i = 1; i <= kArrayObjects; ++i)
        fixtures.arrayIDs.push_back(manager.GetInstanceIDFromPathAndFileID(fixtures.arrays, i));
    for (int i = 1; i <= kSmallObjects; ++i)
        fixtures.smallIDs.push_back(manager.GetInstanceIDFromPathAndFileID(fixtures.small, i));
    return fixtures;
}

// Loads every object of the file (opening it) and unloads them again untimed.
void LoadAll(benchmark::State& state, const std::string& path, const std::vector<int>& ids)
{
    PersistentManager& manager = GetPersistentManager();
    // Sized once outside the loop, so storing the results does not allocate during timing.
    std::vector<Object*> loaded(ids.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < ids.size(); ++i)
            loaded[i] = manager.ReadObject(ids[i]);
        benchmark::DoNotOptimize(loaded.data());
        state.PauseTiming();
        for (Object* obj : loaded)
            if (obj != nullptr)
                UnloadObject(obj);
        // Closing the stream after its objects are unloaded makes the next iteration open the file
        // again, which keeps the cost of opening inside every timed pass.
        manager.UnloadStream(path);
        state.ResumeTiming();
    }
}
} // namespace

static void BM_ReadFile_Raw(benchmark::State& state)
{
    const Fixtures& fixtures = GetFixtures();
    const int length = GetFileLength(fixtures.arrays);
    // Allocated before the loop, so the raw figure covers open, read and close but no memory
    // allocation.
    std::vector<char> buffer(static_cast<size_t>(length));
    for (auto _ : state)
    {
        const int fd = ::open(fixtures.arrays.c_str(), O_RDONLY);
        size_t got = 0;
        // read() may deliver fewer bytes than asked for, so each call continues at the offset
        // reached so far. End of file or an error gives n <= 0 and ends the loop, which would
        // otherwise never finish.
        while (got < buffer.size())
        {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(BM_ReadFile_Raw)->Unit(benchmark::kMillisecond);

static void BM_LoadFile_LargeArrays(benchmark::State& state)
{
    const Fixtures& fixtures = GetFixtures();
    LoadAll(state, fixtures.arrays, fixtures.arrayIDs);
    // Counts the whole file, headers included, as the raw benchmark does, so the two rates can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * GetFileLength(fixtures.arrays));
}
BENCHMARK(BM_LoadFile_LargeArrays)->Unit(benchmark::kMillisecond);

static void BM_LoadFile_SmallObjects(benchmark::State& state)
{
    const Fixtures& fixtures = GetFixtures();
    LoadAll(state, fixtures.small, fixtures.smallIDs);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallObjects);
}
BENCHMARK(BM_LoadFile_SmallObjects)->Unit(benchmark::kMillisecond);

// Written out instead of using BENCHMARK_MAIN because the temporary folder has to be removed after
// the last benchmark.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Returns the fixtures the benchmarks made, or makes them now if none ran, so the folder name
    // is set in either case.
    const Fixtures& fixtures = GetFixtures();
    DeleteFilesAndDirsRecursive(fixtures.folder);
    benchmark::Shutdown();
    return 0;
}
