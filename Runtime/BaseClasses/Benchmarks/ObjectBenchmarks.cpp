// Instance-ID lookups against the standard hash map with the same IDs, and the
// class derivation test.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
const int kObjectCount = 1000000;

struct LoadedObjects
{
    std::vector<int> lookupOrder; // every ID once, shuffled
    std::unordered_map<int, Object*> standardMap;

    LoadedObjects()
    {
        BaseObjectManager::StaticInitialize();
        RegisterAvailableModules();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        lookupOrder.reserve(kObjectCount);
        standardMap.reserve(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* obj = Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
            lookupOrder.push_back(obj->GetInstanceID());
            standardMap.emplace(obj->GetInstanceID(), obj);
        }
        std::shuffle(lookupOrder.begin(), lookupOrder.end(), std::mt19937(12345));
    }
};

LoadedObjects& Objects()
{
    static LoadedObjects objects;
    return objects;
}

void BM_InstanceIdLookup_1M(benchmark::State& state)
{
    LoadedObjects& objects = Objects();
    const PinBenchmarkThread pin;
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointer(objects.lookupOrder[next]));
        if (++next == objects.lookupOrder.size())
            next = 0;
    }
}
BENCHMARK(BM_InstanceIdLookup_1M);

// The reference dereference: the look-up and the class check of the declared class.
void BM_PPtrDereference_1M(benchmark::State& state)
{
    LoadedObjects& objects = Objects();
    size_t next = 0;
    for (auto _ : state)
    {
        EditorExtension* object = PPtr<EditorExtension>(objects.lookupOrder[next]).Get();
        benchmark::DoNotOptimize(object->GetHideFlags());
        if (++next == objects.lookupOrder.size())
            next = 0;
    }
}
BENCHMARK(BM_PPtrDereference_1M);

void BM_PPtrToObjectUnchecked_1M(benchmark::State& state)
{
    LoadedObjects& objects = Objects();
    size_t next = 0;
    for (auto _ : state)
    {
        Object* object = PPtrToObject(objects.lookupOrder[next]);
        benchmark::DoNotOptimize(object->GetHideFlags());
        if (++next == objects.lookupOrder.size())
            next = 0;
    }
}
BENCHMARK(BM_PPtrToObjectUnchecked_1M);

void BM_UnorderedMapLookup_1M(benchmark::State& state)
{
    LoadedObjects& objects = Objects();
    const PinBenchmarkThread pin;
    size_t next = 0;
    for (auto _ : state)
    {
        auto it = objects.standardMap.find(objects.lookupOrder[next]);
        benchmark::DoNotOptimize(it == objects.standardMap.end() ? nullptr : it->second);
        if (++next == objects.lookupOrder.size())
            next = 0;
    }
}
BENCHMARK(BM_UnorderedMapLookup_1M);

void BM_IsDerivedFrom(benchmark::State& state)
{
    Objects();
    // Pairs spread over the matrix, including unregistered IDs.
    std::vector<std::pair<int, int>> pairs;
    std::mt19937 random(7);
    for (int i = 0; i < 4096; ++i)
        pairs.emplace_back(int(random() % kMaxClassIDCount), int(random() % kMaxClassIDCount));
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::ClassDerivesFrom(pairs[next].first, pairs[next].second));
        next = (next + 1) & 4095;
    }
}
BENCHMARK(BM_IsDerivedFrom);
} // namespace

BENCHMARK_MAIN();
