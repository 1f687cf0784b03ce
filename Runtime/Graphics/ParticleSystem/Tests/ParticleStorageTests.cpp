// Particle storage, the script record and the run-time state.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{
// Gives the float fields consecutive offsets from base, so a misplaced value tells where it came
// from: Record(10) has position (10, 11, 12), rotationalSpeed 23, lifetime 25 and accumulators 27
// and 28. The highest offset is 18, so bases 20 apart share no float value. The base must not be
// negative, as it is converted to an unsigned seed.
ParticleSystemParticle Record(float base)
{
    ParticleSystemParticle p;
    p.position = Vector3f(base, base + 1, base + 2);
    p.velocity = Vector3f(base + 3, base + 4, base + 5);
    p.animatedVelocity = Vector3f(base + 6, base + 7, base + 8);
    p.axisOfRotation = Vector3f(base + 9, base + 10, base + 11);
    p.rotation = base + 12;
    p.rotationalSpeed = base + 13;
    p.size = base + 14;
    p.color = ColorRGBA32(1, 2, 3, uint8_t(int(base) & 0xFF));
    p.randomSeed = uint32_t(base) * 1000u;
    p.lifetime = base + 15;
    p.startLifetime = base + 16;
    p.emitAccumulator[0] = base + 17;
    p.emitAccumulator[1] = base + 18;
    return p;
}

// The sizes of every array of a storage, present or not.
std::vector<size_t> Sizes(const ParticleSystemParticles& p)
{
    // The order must match the flags in ExpectPresentArraysHave, which pairs the two lists by
    // index.
    return {p.position.size(), p.velocity.size(), p.animatedVelocity.size(), p.axisOfRotation.size(), p.rotation.size(),
            p.rotationalSpeed.size(), p.size.size(), p.color.size(), p.randomSeed.size(), p.lifetime.size(),
            p.startLifetime.size(), p.emitAccumulator[0].size(), p.emitAccumulator[1].size()};
}

// Skips the arrays that are switched off, because these may keep an older size than the current
// count. A new array needs an entry both here and in Sizes, at the same position.
void ExpectPresentArraysHave(const ParticleSystemParticles& p, size_t n)
{
    const std::vector<size_t> sizes = Sizes(p);
    const bool present[] = {true, true, true, p.usesAxisOfRotation, true, p.usesRotationalSpeed, true, true, true, true, true,
                            p.numEmitAccumulators > 0, p.numEmitAccumulators > 1};
    for (size_t i = 0; i < sizes.size(); ++i)
        if (present[i])
        {
            EXPECT_EQ(sizes[i], n) << "array " << i;
        }
}
} // namespace

TEST(ParticleStorage, RecordLayout)
{
    // Four vectors take 48 bytes, the seven single values from rotation to startLifetime 28 and
    // the two accumulators 8, which makes 84. The optional fields count even when their arrays are
    // off, so the flags below change nothing.
    EXPECT_EQ(ParticleSystemParticles::GetParticleSize(), 84u);
    ParticleSystemParticles p;
    p.SetUsesAxisOfRotation();
    p.SetUsesRotationalSpeed();
    EXPECT_EQ(p.GetParticleSize(), 84u);
}

// Every present array follows the count; growth is exact, shrinking keeps
// the memory and a regrowth reuses it.
TEST(ParticleStorage, GrowthIsExact)
{
    ParticleSystemParticles p;
    // The flags come before the resize, so that it sizes these arrays along with the others.
    p.SetUsesRotationalSpeed();
    p.SetUsesEmitAccumulator(1);
    p.array_resize(5);
    ExpectPresentArraysHave(p, 5);
    EXPECT_EQ(p.axisOfRotation.size(), 0u); // not present, not touched
    EXPECT_EQ(p.position.capacity(), 5u);
    EXPECT_EQ(p.emitAccumulator[0].capacity(), 5u);
    for (int i = 0; i < 3; ++i)
        p.AddParticle(Record(float(i)));
    EXPECT_EQ(p.array_size(), 8u);
    // Three single adds take 5 to exactly 8; growth by doubling would have left 10.
    EXPECT_EQ(p.position.capacity(), 8u);
    // Kept to show that going to 0 and back to 8 neither frees nor moves the array.
    const Vector3f* memory = p.position.data();
    p.array_resize(0);
    ExpectPresentArraysHave(p, 0);
    EXPECT_EQ(p.position.capacity(), 8u);
    p.array_resize(8);
    EXPECT_EQ(p.position.data(), memory);
}

TEST(ParticleStorage, AddParticleZeroesAnimatedVelocityAndAccumulators)
{
    ParticleSystemParticles p;
    p.SetUsesEmitAccumulator(2);
    // Record(1) carries animatedVelocity (7, 8, 9) and accumulators 18 and 19, so the zeros below
    // can only come from AddParticle itself.
    p.AddParticle(Record(1));
    EXPECT_EQ(p.animatedVelocity[0], Vector3f::zero);
    EXPECT_EQ(p.emitAccumulator[0][0], 0.0f);
    EXPECT_EQ(p.emitAccumulator[1][0], 0.0f);
    EXPECT_EQ(p.position[0], Vector3f(1, 2, 3));
    EXPECT_EQ(p.velocity[0], Vector3f(4, 5, 6));
    EXPECT_EQ(p.rotation[0], 13.0f);
    EXPECT_EQ(p.size[0], 15.0f);
    EXPECT_EQ(p.color[0], ColorRGBA32(1, 2, 3, 1));
    EXPECT_EQ(p.randomSeed[0], 1000u);
    EXPECT_EQ(p.lifetime[0], 16.0f);
    EXPECT_EQ(p.startLifetime[0], 17.0f);
    // With their flags off, the record's speed and axis are dropped.
    EXPECT_EQ(p.rotationalSpeed.size(), 0u);
    EXPECT_EQ(p.axisOfRotation.size(), 0u);

    // Switched on with one particle already stored: slot 0 gets the default axis (0, 1, 0), since
    // the (10, 11, 12) of its record was not kept. The particle added next keeps its own values, 2
    // + 9 = 11 for axis x and 2 + 13 = 15 for the speed.
    p.SetUsesAxisOfRotation();
    p.SetUsesRotationalSpeed();
    p.AddParticle(Record(2));
    EXPECT_EQ(p.axisOfRotation[1], Vector3f(11, 12, 13));
    EXPECT_EQ(p.rotationalSpeed[1], 15.0f);
    EXPECT_EQ(p.axisOfRotation[0], Vector3f(0, 1, 0));
}

// Records go four at a time where they can: every record of a count that
// leaves a partial group comes back whole, its speed its own without
// usesRotationalSpeed.
TEST(ParticleStorage, RecordCopiesOfManyParticlesComeBackWhole)
{
    for (bool speed : {false, true})
        for (size_t n : {size_t(5), size_t(9)})
        {
            ParticleSystemParticles p;
            // The axis and both accumulators are on in each run, so the speed is the only field
            // that may differ from the input.
            p.SetUsesAxisOfRotation();
            p.SetUsesEmitAccumulator(2);
            if (speed)
                p.SetUsesRotationalSpeed();
            p.array_resize(n);
            std::vector<ParticleSystemParticle> in(n), out(n);
            for (size_t i = 0; i < n; ++i)
                in[i] = Record(float(20 * i));
            p.CopyFromArrayAOS(in.data(), n);
            // Gives the output a known content, so a field that the copy leaves out shows as zero
            // in the comparison.
            std::memset(static_cast<void*>(out.data()), 0, n * sizeof(ParticleSystemParticle));
            // Marks the speeds: with the flag off the mark must survive, with it on it must be
            // overwritten. For record 0 the mark is -0.0f, whose bits differ from 0.0f, so the
            // expected record below uses the same expression.
            for (size_t i = 0; i < n; ++i)
                out[i].rotationalSpeed = -float(i);
            p.CopyToArrayAOS(out.data(), n);
            for (size_t i = 0; i < n; ++i)
            {
                ParticleSystemParticle expected = in[i];
                if (!speed)
                    expected.rotationalSpeed = -float(i);
                // Compares bits, not values, over the whole record.
                EXPECT_EQ(std::memcmp(&out[i], &expected, sizeof(expected)), 0) << "record " << i << " of " << n << (speed ? " with speed" : "");
            }
        }
}

// Without usesRotationalSpeed the record's speed is neither read nor written.
TEST(ParticleStorage, RecordCopiesLeaveTheRotationalSpeedAlone)
{
    ParticleSystemParticles p;
    p.SetUsesAxisOfRotation();
    p.SetUsesEmitAccumulator(2);
    p.array_resize(2);
    const ParticleSystemParticle in[2] = {Record(10), Record(20)};
    p.CopyFromArrayAOS(in, 2);
    // Unlike AddParticle, the array copy keeps animatedVelocity and the accumulators: 20 + 6 = 26
    // for the second record.
    EXPECT_EQ(p.animatedVelocity[1], Vector3f(26, 27, 28)); // copied as it is
    // The first index picks the accumulator, the second the particle, so this is Record(10) with
    // 10 + 18.
    EXPECT_EQ(p.emitAccumulator[1][0], 28.0f);

    ParticleSystemParticle out[2];
    std::memset(static_cast<void*>(out), 0, sizeof(out));
    out[0].rotationalSpeed = -7.0f;
    out[1].rotationalSpeed = -8.0f;
    p.CopyToArrayAOS(out, 2);
    EXPECT_EQ(out[0].rotationalSpeed, -7.0f);
    EXPECT_EQ(out[1].rotationalSpeed, -8.0f);
    ParticleSystemParticle expected = in[1];
    expected.rotationalSpeed = -8.0f;
    EXPECT_EQ(std::memcmp(&out[1], &expected, sizeof(expected)), 0);

    // The first copy dropped the speeds, so the records have to be copied in again before 20 + 13
    // = 33 can come out.
    p.SetUsesRotationalSpeed();
    p.CopyFromArrayAOS(in, 2);
    p.CopyToArrayAOS(out, 2);
    EXPECT_EQ(out[1].rotationalSpeed, 33.0f);
    EXPECT_EQ(std::memcmp(&out[1], &in[1], sizeof(expected)), 0);
}

TEST(ParticleStorage, OptionalArraysSwitchOn)
{
    ParticleSystemParticles p;
    // Sized before any flag is set, so each switch below has to size its array to the current
    // count and fill in the default.
    p.array_resize(3);
    p.SetUsesAxisOfRotation();
    // Without the three elements the loop below would check nothing.
    ASSERT_EQ(p.axisOfRotation.size(), 3u);
    for (const Vector3f& axis : p.axisOfRotation)
        EXPECT_EQ(axis, Vector3f(0, 1, 0));
    p.SetUsesRotationalSpeed();
    for (float speed : p.rotationalSpeed)
        EXPECT_EQ(speed, 0.0f);

    // Accumulators: 2, then 1, then 2 again zeroes the second afresh.
    p.SetUsesEmitAccumulator(2);
    EXPECT_EQ(p.numEmitAccumulators, 2);
    // A stale value to look for: it lies in a slot that still exists when the second accumulator
    // returns.
    p.emitAccumulator[1][2] = 5.0f;
    p.SetUsesEmitAccumulator(1);
    EXPECT_EQ(p.numEmitAccumulators, 1);
    p.array_resize(4); // the second is not present: untouched
    EXPECT_EQ(p.emitAccumulator[1].size(), 3u);
    p.SetUsesEmitAccumulator(2);
    // The array was left at 3 while the count went to 4, so switching it on again must both grow
    // it and clear the 5.0f.
    ASSERT_EQ(p.emitAccumulator[1].size(), 4u);
    for (float v : p.emitAccumulator[1])
        EXPECT_EQ(v, 0.0f);
    p.SetUsesEmitAccumulator(7); // only two exist
    EXPECT_EQ(p.numEmitAccumulators, 2);

    p.SetUsesCollisionEvents(true);
    p.collisionEvents.AddEvent(ParticleCollisionEvent(Vector3f::zero, Vector3f::yAxis, Vector3f::one, 3, 4));
    EXPECT_EQ(p.collisionEvents.GetCollisionEventThreadArray().size(), 1u);
    // Switching off gives the event memory back, where array_resize(0) keeps the capacity of the
    // particle arrays.
    p.SetUsesCollisionEvents(false);
    EXPECT_FALSE(p.GetUsesCollisionEvents());
    EXPECT_EQ(p.collisionEvents.GetCollisionEventThreadArray().size(), 0u);
    EXPECT_EQ(p.collisionEvents.GetCollisionEventThreadArray().capacity(), 0u);
}

TEST(ParticleStorage, BorrowedBlockLayout)
{
    const size_t n = 3;
    // 21 floats for each particle, 63 in all, which is the 84 bytes of GetParticleSize. The block
    // is declared before the storages that point into it, so it is destroyed after them.
    std::vector<float> block(21 * n, -1.0f);
    ParticleSystemParticles p;
    p.SetUsesRotationalSpeed();
    p.SetUsesAxisOfRotation();
    p.SetUsesEmitAccumulator(2);
    p.array_resize(n);
    // The flags set above decide which arrays get a part of the block, so they must be final
    // before this call.
    p.array_assign_external(block.data(), n);
    float* base = block.data();
    // Each array lies in one piece, a vector array taking 3n floats and the others n. With n = 3,
    // velocity starts at float 9 and rotation at float 27.
    EXPECT_EQ(static_cast<void*>(p.position.data()), base);
    EXPECT_EQ(static_cast<void*>(p.velocity.data()), base + 3 * n);
    EXPECT_EQ(static_cast<void*>(p.animatedVelocity.data()), base + 6 * n);
    EXPECT_EQ(static_cast<void*>(p.rotation.data()), base + 9 * n);
    EXPECT_EQ(static_cast<void*>(p.rotationalSpeed.data()), base + 10 * n);
    EXPECT_EQ(static_cast<void*>(p.size.data()), base + 11 * n);
    EXPECT_EQ(static_cast<void*>(p.color.data()), base + 12 * n);
    EXPECT_EQ(static_cast<void*>(p.randomSeed.data()), base + 13 * n);
    EXPECT_EQ(static_cast<void*>(p.lifetime.data()), base + 14 * n);
    EXPECT_EQ(static_cast<void*>(p.startLifetime.data()), base + 15 * n);
    // The axis follows startLifetime here although the record lists it among the vectors; its 3n
    // floats put the accumulators at 19n and 20n.
    EXPECT_EQ(static_cast<void*>(p.axisOfRotation.data()), base + 16 * n);
    EXPECT_EQ(static_cast<void*>(p.emitAccumulator[0].data()), base + 19 * n);
    EXPECT_EQ(static_cast<void*>(p.emitAccumulator[1].data()), base + 20 * n);
    EXPECT_EQ(21 * n * sizeof(float), n * ParticleSystemParticles::GetParticleSize());
    ExpectPresentArraysHave(p, n);

    // Without the optional arrays the blocks close up.
    ParticleSystemParticles plain;
    plain.array_resize(n);
    plain.array_assign_external(block.data(), n);
    // With no rotationalSpeed, size moves from 11n to 10n and startLifetime from 15n to 14n. This
    // storage shares the block with p, which does no harm as only addresses are compared.
    EXPECT_EQ(static_cast<void*>(plain.size.data()), base + 10 * n);
    EXPECT_EQ(static_cast<void*>(plain.startLifetime.data()), base + 14 * n);

    // A borrowed array is copied before it grows and never freed.
    p.lifetime[0] = 42.0f;
    p.array_resize(n + 1);
    EXPECT_TRUE(p.lifetime.owns_data());
    EXPECT_EQ(p.lifetime[0], 42.0f);
    // Written after the copy, so the block must still hold the 42.
    p.lifetime[0] = 1.0f;
    EXPECT_EQ(block[14 * n], 42.0f);
}

TEST(ParticleStorage, SwapAssignMergeAndLerp)
{
    ParticleSystemParticles a;
    a.SetUsesRotationalSpeed();
    for (int i = 0; i < 4; ++i)
        a.AddParticle(Record(float(i * 100)));
    // The bases are 0, 100, 200 and 300, so slot 0 now holds 300 and the speed 300 + 13, which
    // shows that optional arrays are swapped too.
    a.element_swap(0, 3);
    EXPECT_EQ(a.position[0].x, 300.0f);
    EXPECT_EQ(a.rotationalSpeed[0], 313.0f);
    // The destination comes first: slot 1 receives the seed 300 * 1000 that the swap put into slot
    // 0.
    a.element_assign(1, 0);
    EXPECT_EQ(a.randomSeed[1], 300000u);

    // Merging: the staging particles follow the live ones; an optional array
    // the source lacks gets its default.
    ParticleSystemParticles staging;
    staging.AddParticle(Record(7));
    const size_t first = a.array_size();
    // The merge writes into existing slots and does not grow the target, so room for the one
    // staged particle is made first, at index 4.
    a.array_resize(first + 1);
    a.array_merge_preallocated(staging, first, false, false);
    EXPECT_EQ(a.position[first], Vector3f(7, 8, 9));
    // Record(7) had a speed of 20, but staging has no array for it, so the default 0 arrives.
    EXPECT_EQ(a.rotationalSpeed[first], 0.0f);
    a.array_merge_preallocated(ParticleSystemParticles(), 0, true, true); // empty: nothing
    EXPECT_EQ(a.position[0].x, 300.0f);

    ParticleSystemParticles copy;
    copy.array_assign(a);
    EXPECT_EQ(copy.array_size(), a.array_size());
    EXPECT_EQ(copy.lifetime[first], a.lifetime[first]);

    ParticleSystemParticles b;
    b.array_assign(a);
    for (float& l : b.lifetime)
        l += 10.0f;
    ParticleSystemParticles out;
    // The lifetimes differ by 10, so a quarter of the way adds 2.5: slot 2 goes from 215 to 217.5.
    // The empty output is sized by the call.
    ParticleSystemParticles::array_lerp(out, a, b, 0.25f);
    EXPECT_EQ(out.array_size(), a.array_size());
    EXPECT_FLOAT_EQ(out.lifetime[2], a.lifetime[2] + 2.5f);

    ParticleSystemParticlesTempData temp;
    EXPECT_EQ(temp.color, nullptr);
    EXPECT_EQ(temp.particleCount, 0u);
    ColorRGBA32 colors[2] = {ColorRGBA32(1, 1, 1, 1), ColorRGBA32(2, 2, 2, 2)};
    float sizes[2] = {1, 2};
    // The struct works on the caller's arrays through pointers, so the swap shows in colors and
    // sizes themselves.
    temp.color = colors;
    temp.size = sizes;
    temp.element_swap(0, 1);
    EXPECT_EQ(colors[0], ColorRGBA32(2, 2, 2, 2));
    EXPECT_EQ(sizes[0], 2.0f);
}

TEST(ParticleSystemState, TickRows)
{
    ParticleSystemReadOnlyState settings;
    settings.lengthInSec = 1.0f;
    struct Case
    {
        bool looping;
        float t, dt, expected;
        int loops;
    };
    // 0.99 + 0.03 passes the length of 1: a looping system wraps to 0.02 and counts a loop, the
    // other stops at 1.0 and counts none.
    const Case cases[] = {
        {true, 0.99f, 0.03f, 0.02f, 1},
        {false, 0.99f, 0.03f, 1.0f, 0},
        {true, 0.5f, 0.25f, 0.75f, 0},
        {true, 0.5f, 0.5f, 1.0f, 0}, // equal to the length: not past it
    };
    for (const Case& c : cases)
    {
        // A new state for each row, so numLoops starts afresh. The settings are shared and only
        // looping changes.
        ParticleSystemState state;
        settings.looping = c.looping;
        state.t = c.t;
        state.Tick(settings, c.dt);
        EXPECT_NEAR(state.t, c.expected, 1e-6f) << c.looping << " " << c.t;
        EXPECT_EQ(state.numLoops, c.loops);
    }

    // Pending commands age with every sub-step.
    ParticleSystemState state;
    state.AllocateSubEmitterCommandBuffer(4);
    EXPECT_EQ(state.maxSubEmitterCommandCount, 4);
    state.subEmitterCommands[0] = SubEmitterEmitCommand();
    state.subEmitterCommands[1] = SubEmitterEmitCommand();
    // Set by hand because the two slots are filled directly; the other two of the four stay
    // unused.
    state.subEmitterCommandCount = 2;
    state.Tick(settings, 0.02f);
    state.Tick(settings, 0.02f);
    EXPECT_FLOAT_EQ(state.subEmitterCommands[0].timeAlive, 0.04f);
    EXPECT_FLOAT_EQ(state.subEmitterCommands[1].timeAlive, 0.04f);
    state.ClearSubEmitterCommandBuffer();
    EXPECT_EQ(state.subEmitterCommands, nullptr);
    EXPECT_EQ(state.maxSubEmitterCommandCount, 0);
    // A request above 1024 is cut down to it, so callers must go by maxSubEmitterCommandCount and
    // not by what they asked for.
    state.AllocateSubEmitterCommandBuffer(5000);
    EXPECT_EQ(state.maxSubEmitterCommandCount, 1024);
}

TEST(ParticleSystemState, InitialValuesAndRelease)
{
    // A new state asks for a restart and is not playing; the scale starts at one, where zero would
    // collapse the emitter.
    ParticleSystemState state;
    EXPECT_TRUE(state.needRestart);
    EXPECT_FALSE(state.playing);
    EXPECT_TRUE(state.supportsProcedural);
    EXPECT_EQ(state.emitterScale, Vector3f::one);
    EXPECT_EQ(state.minMaxAABB.GetMin(), Vector3f::zero);
    EXPECT_EQ(state.birthSubEmitterData, nullptr);
    EXPECT_EQ(state.emissionState.toEmitAccumulator, 0.0f);

    // The per-frame sub-emitter copies own curves: releasing them runs their
    // destructors before their memory goes back (the address sanitizer build
    // reports the keys otherwise).
    void* block = TOVIX_MALLOC(kMemTempAlloc, 2 * sizeof(ParticleSystemSubEmitterData));
    // Raw memory first, then a constructor call in each slot, so that the release has two real
    // objects to destroy. The count set below must equal the number constructed.
    state.deathSubEmitterData = static_cast<ParticleSystemSubEmitterData*>(block);
    for (int i = 0; i < 2; ++i)
        new (&state.deathSubEmitterData[i]) ParticleSystemSubEmitterData();
    state.numDeathSubEmitters = 2;
    // Despite its name this call also releases the sub-emitter copies, here on a state for which
    // no command buffer was allocated.
    state.ClearSubEmitterCommandBuffer();
    EXPECT_EQ(state.deathSubEmitterData, nullptr);
    EXPECT_EQ(state.numDeathSubEmitters, 0);
}
