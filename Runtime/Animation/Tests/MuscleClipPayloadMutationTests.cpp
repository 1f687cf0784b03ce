// Mutated and truncated payloads through the streamed readers (both byte
// orders) and the tolerant reader, from a fixed seed: nothing may crash,
// hang or allocate without bound (the sanitizer build checks the memory side),
// and a payload that passes the clip's checks evaluates as a humanoid clip.

#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/PlayBound.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
Bytes Mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !bytes.empty(); ++e)
    {
        const size_t at = random() % bytes.size();
        switch (random() % 5)
        {
        case 0: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 1: bytes[at] = static_cast<std::uint8_t>(random()); break;
        case 2: // a hostile count
        {
            const std::uint32_t values[] = {0xffffffffu, 0x7fffffffu, 0x80000000u, 135u, 1000u, 0x10000u};
            const std::uint32_t value = values[random() % 6];
            for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
            break;
        }
        case 3: bytes.erase(bytes.begin() + at); break;
        default: bytes.resize(at); break; // truncation
        }
    }
    return bytes;
}
} // namespace

TEST(MuscleClipPayloadMutation, HostileInputsFailCleanly)
{
    kinemar::memory::ChainedAllocator source;
    kinemar::animation::ClipMuscleConstant* original = MakeSamplePayload(source);
    const Bytes seeds[] = {WritePayload(*original), WritePayload(*original, true)};
    const TypeTree tree = PayloadTypeTree();
    const dynamic_array<TovixEngine::Animation::GenericBinding> bindings =
        SampleBindings(kinemar::animation::GetClipCurveCount(*original));
    std::mt19937 random(24122);
    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        const bool swap = iteration % 2 != 0;
        const Bytes input = Mutate(seeds[swap ? 1 : 0], random);
        const PlayBound bound(5.0, 64ll << 20);
        LogMessageCapture log;
        kinemar::memory::ChainedAllocator arena;
        kinemar::animation::ClipMuscleConstant* streamed = ReadPayloadStreamed(input, swap, arena, 4096);
        ASSERT_NE(streamed, nullptr);
        kinemar::animation::ClipMuscleConstant* tolerant = ReadPayloadSafe(input, tree, swap, arena);
        ASSERT_NE(tolerant, nullptr);
        // Whatever was read is consistent: every curve index names a curve.
        for (kinemar::animation::ClipMuscleConstant* read : {streamed, tolerant})
        {
            const std::int64_t curves = kinemar::animation::GetClipCurveCount(*read);
            for (std::int32_t index : read->m_IndexArray)
                ASSERT_TRUE(index >= -1 && index < curves);
            if (CheckLoadedPayload(*read, bindings, arena, "Payload", 0))
            {
                EXPECT_NE(EvaluateAsHumanoid(*read), "no clip memory");
            }
        }
        size_t total = 0;
        for (size_t b = 0; b < arena.GetBlockCount(); ++b)
            total += arena.GetBlockCapacity(b);
        ASSERT_LT(total, 16u * input.size() + 65536u) << "memory in proportion to the data";
        EXPECT_TRUE(bound.Check()) << "case " << iteration;
    }
}
