// Property look-up in a material's sheet against a hashed map of the same names.

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/Tessaline.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// A material sheet of typical size: a few dozen floats.
const int kPropertyCount = 24;

// Registers the names and returns them in order, so names[i] goes with the value i in both
// benchmarks.
std::vector<Tessaline::FastPropertyName> MakeNames()
{
    std::vector<Tessaline::FastPropertyName> names;
    for (int i = 0; i < kPropertyCount; ++i)
    {
        Tessaline::FastPropertyName name;
        name.Init(("_BenchProperty" + std::to_string(i)).c_str());
        names.push_back(name);
    }
    return names;
}

void BM_PropertySheetLookup_Local(benchmark::State& state)
{
    // Everything before the state loop is set-up and stays out of the measured time.
    Tessaline::InitTessaline();
    const std::vector<Tessaline::FastPropertyName> names = MakeNames();
    Tessaline::PropertySheet sheet;
    for (int i = 0; i < kPropertyCount; ++i)
        sheet.SetFloat(names[i], float(i));

    Tessaline::shaderprops::PropertyLocation location;
    for (auto _ : state)
    {
        // Each pass looks up all 24 names once; the values 0 to 23 add up to 276.
        float sum = 0.0f;
        for (const Tessaline::FastPropertyName& name : names)
            sum += *Tessaline::shaderprops::GetFloat(&sheet, name, location);
        // Keeps the sum observable; otherwise the compiler could drop the look-ups.
        benchmark::DoNotOptimize(sum);
    }
    // Counts look-ups, not passes: 1000 iterations report 24000 items, which makes the two
    // benchmarks' rates comparable.
    state.SetItemsProcessed(state.iterations() * kPropertyCount);
    Tessaline::CleanupTessaline();
}
BENCHMARK(BM_PropertySheetLookup_Local);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    Tessaline::InitTessaline();
    const std::vector<Tessaline::FastPropertyName> names = MakeNames();
    std::unordered_map<int, float> map;
    // Keyed by the registered index, so the timed loop hashes an int and never the name's text.
    for (int i = 0; i < kPropertyCount; ++i)
        map[names[i].index] = float(i);

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Tessaline::FastPropertyName& name : names)
        {
            // find leaves the map unchanged, where operator[] would insert an entry for a missing
            // key.
            std::unordered_map<int, float>::const_iterator it = map.find(name.index);
            sum += it != map.end() ? it->second : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPropertyCount);
    Tessaline::CleanupTessaline();
}
BENCHMARK(BM_UnorderedMapLookup);
}

BENCHMARK_MAIN();
