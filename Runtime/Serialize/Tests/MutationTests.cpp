// Thousands of mutated and truncated inputs through the streamed and the
// tolerant readers, from a fixed seed: nothing may crash, hang or allocate
// without bound (the sanitizer build checks the memory side).

#include "Runtime/Serialize/Tests/MutationFixture.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StdConverters.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
Bytes Mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e)
    {
        const size_t at = random() % bytes.size();
        switch (random() % 6)
        {
        case 0: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 1: bytes[at] = static_cast<std::uint8_t>(random()); break;
        case 2: // a hostile count or size
        {
            const std::uint32_t values[] = {0xffffffffu, 0x7fffffffu, 0x80000000u, 0x10000u, 5000u, 5001u};
            const std::uint32_t value = values[random() % 6];
            for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
            break;
        }
        case 3: bytes.erase(bytes.begin() + at); break;
        case 4: bytes.insert(bytes.begin() + at, static_cast<std::uint8_t>(random())); break;
        default: bytes.resize(at); break; // truncation
        }
    }
    return bytes;
}
} // namespace

TEST(Mutation, HostileInputsFailCleanly)
{
    InitializeStdConverters();
    std::mt19937 random(20261215);
    const Bytes seeds[] = {MakeMutationSeed(false), MakeMutationSeed(true)};
    // The seeds themselves read without a single message.
    for (const Bytes& seed : seeds)
    {
        LogMessageCapture log;
        ReadMutatedInput(seed.data(), seed.size());
        EXPECT_EQ(log.Count(), 0u);
    }
    for (int iteration = 0; iteration < 6000; ++iteration)
    {
        LogMessageCapture log;
        const Bytes input = Mutate(seeds[iteration % 2], random);
        ReadMutatedInput(input.data(), input.size());
    }
    CleanupStdConverters();
}
