// Value arrays: layouts from constants, masks, copies, blending, layering,
// reference subtraction and loop correction.

#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/math/quaternion.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kinemar;

namespace
{
// One value of each part but bool twice (a bool and a trigger).
const std::uint32_t kTypes[] = {kValueFloat, kValueBool, kValueInt, kValuePosition, kValueQuaternion,
                                kValueScale, kValueTrigger, 2, kValueFloat};

// Fixture around one layout, kTypes, and a mask with every flag set. Each test builds its value
// arrays with Make or MakeFilled and leaves them to TearDown, but must destroy the extra masks and
// constants it creates itself.
class ValueArrays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The count is worked out from kTypes, 9 entries here, so a type added to the table
        // reaches the layout by itself. LayoutFromConstant lists one expected index per entry and
        // has to grow with it.
        constant = CreateValueArrayConstant(kTypes, sizeof(kTypes) / sizeof(kTypes[0]), alloc);
        mask = CreateValueArrayMask(constant, alloc);
        // A mask comes out of CreateValueArrayMask with its flags off, which BlendEdges and
        // LayerRows rely on. The shared one is switched on so that a call given this mask covers
        // each float, int, position, rotation and scale.
        SetValueMask(mask, true);
    }
    void TearDown() override
    {
        for (ValueArray* values : made)
            DestroyValueArray(values, alloc);
        DestroyValueArrayMask(mask, alloc);
        DestroyValueArrayConstant(constant, alloc);
    }
    // Registers the new array in made, which owns it until TearDown; a test must not destroy it
    // itself, or it would be freed twice.
    ValueArray* Make()
    {
        made.push_back(CreateValueArray(constant, alloc));
        return made.back();
    }
    // A value array with every value of its parts set from one number.
    ValueArray* MakeFilled(float v, const math::float4& q = math::quatIdentity())
    {
        ValueArray* values = Make();
        for (std::uint32_t i = 0; i < values->m_FloatCount; ++i)
            values->m_FloatValues[i] = v;
        // The cast truncates, so v = 0.5 gives 5 and v = 3 gives 30. The expected ints in the
        // tests are these tenfold numbers.
        values->m_IntValues[0] = std::int32_t(v * 10);
        values->m_PositionValues[0] = math::float4(v, 2 * v, 3 * v, 0);
        values->m_QuaternionValues[0] = q;
        values->m_ScaleValues[0] = math::float4(v, v, v, 1);
        // Both entries of the bool array are set: index 0 is the bool and index 1 the trigger.
        // Being true, they reveal any call that copies them into a fresh array, where they start
        // false.
        values->m_BoolValues[0] = values->m_BoolValues[1] = true;
        return values;
    }

    memory::KinemarAllocator alloc{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    ValueArrayMask* mask = nullptr;
    std::vector<ValueArray*> made;
};

// Rotation by angle radians about (x, y, z), built from the half angle. The axis is used as given,
// so callers with an axis that is not of unit length normalise the result to get a unit
// quaternion.
math::float4 Quat(float angle, float x, float y, float z)
{
    const float s = std::sin(angle * 0.5f);
    return math::float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. The expected quaternion must carry the sign that the tested function produces.
void ExpectNear(const math::float4& a, const math::float4& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// Exact comparison for results that must be written or left as they are, without arithmetic on
// them. It is stricter than ==, since 0.0 and -0.0 have different bytes.
bool BitEqual(const math::float4& a, const math::float4& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

TEST_F(ValueArrays, LayoutFromConstant)
{
    // An index counts earlier entries of the same array, not of the whole layout. The trigger at
    // entry 6 gets 1 because it shares the bool array with entry 1, the float at entry 8 gets 1
    // after entry 0, and entry 7, whose type has no array, gets 0.
    const std::uint32_t expectedIndex[] = {0, 0, 0, 0, 0, 0, 1, 0, 1};
    for (std::uint32_t i = 0; i < constant->m_Count; ++i)
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, expectedIndex[i]) << i;
    ValueArray* values = Make();
    EXPECT_EQ(values->m_BoolCount, 2u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_PositionCount, 1u);
    EXPECT_TRUE(BitEqual(values->m_QuaternionValues[0], math::quatIdentity()));
    EXPECT_TRUE(BitEqual(values->m_ScaleValues[0], math::float4(1.0f)));
    // The position values must start on a 16-byte boundary, whatever the sizes of the parts beside
    // them.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values->m_PositionValues.Get()) % 16, 0u);
    EXPECT_EQ(mask->m_BoolCount, 0u) << "a mask made from a constant has no bool part";
    EXPECT_EQ(mask->m_FloatCount, 2u);

    // None of these types has an array, so the layout has three entries while every part of its
    // value array is empty. An empty part has a null pointer as well as a zero count.
    const std::uint32_t noParts[] = {2, 5, 2};
    ValueArrayConstant* empty = CreateValueArrayConstant(noParts, 3, alloc);
    ValueArray* none = CreateValueArray(empty, alloc);
    EXPECT_EQ(none->m_BoolCount + none->m_IntCount + none->m_FloatCount + none->m_PositionCount +
                  none->m_QuaternionCount + none->m_ScaleCount,
              0u);
    EXPECT_TRUE(none->m_FloatValues.IsNull());
    DestroyValueArray(none, alloc);
    DestroyValueArrayConstant(empty, alloc);
}

TEST_F(ValueArrays, FindValueIndex)
{
    // The same key goes on an int entry and a scale entry, so the lookup goes by key alone and the
    // lower entry wins. A missing key and a null constant both give -1.
    constant->m_ValueArray[2].m_ID = 77;
    constant->m_ValueArray[5].m_ID = 77;
    EXPECT_EQ(FindValueIndex(constant, 77), 2) << "the first of duplicate keys";
    EXPECT_EQ(FindValueIndex(constant, 78), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 77), -1);
}

// Rows of the blending rules: each names the sources' weights and the value
// expected at the float, int and quaternion of the output.
TEST_F(ValueArrays, BlendRows)
{
    const math::float4 q = math::normalize(Quat(0.7f, 0.3f, 0.9f, 0.1f));
    ValueArray* a = MakeFilled(2.0f, q);
    // Holds the negated quaternion, the same rotation as in a. Floats are 2 and 4, ints 20 and 40,
    // and the defaults hold 10 and 100, so each expected number shows which inputs took part.
    ValueArray* b = MakeFilled(4.0f, -q);
    ValueArray* defaults = MakeFilled(10.0f);
    const ValueArray* sources[] = {a, b};
    struct Row
    {
        const char* name;
        float w0, w1;
        bool withDefaults;
        float expectedFloat;
        std::int32_t expectedInt;
    };
    // In the second row the sources give 0.125 * 2 + 0.125 * 4 = 0.75 and the defaults fill the
    // missing weight with 0.75 * 10 = 7.5. The int is still 20 there: one source is picked whole,
    // and the defaults' 100 does not compete even with the larger share.
    const Row rows[] = {
        {"weights summing to 1 ignore the defaults", 0.5f, 0.5f, true, 3.0f, 20},
        {"weights summing to 0.25 let the defaults take 0.75", 0.125f, 0.125f, true, 0.75f + 7.5f, 20},
        {"equal int weights take the first", 0.5f, 0.5f, false, 3.0f, 20},
        {"the heavier int weight wins", 0.2f, 0.8f, false, 0.4f + 3.2f, 40},
    };
    for (const Row& row : rows)
    {
        // A fresh output for each row keeps results of the row before from leaking in, and its
        // bools start false while both sources hold true.
        ValueArray* out = Make();
        const float weights[] = {row.w0, row.w1};
        ValueArrayBlend(row.withDefaults ? defaults : nullptr, out, sources, weights, 2, mask);
        EXPECT_FLOAT_EQ(out->m_FloatValues[0], row.expectedFloat) << row.name;
        EXPECT_EQ(out->m_IntValues[0], row.expectedInt) << row.name;
        EXPECT_FALSE(out->m_BoolValues[0]) << "bools are never blended: " << row.name;
    }
    // q and -q at 0.5 each: the second is taken in the first's hemisphere.
    ValueArray* out = Make();
    // Added as they stand, 0.5 * q and 0.5 * -q would cancel to zero and leave nothing to
    // normalise. With the second one flipped the sum is q again.
    const float halves[] = {0.5f, 0.5f};
    ValueArrayBlend(nullptr, out, sources, halves, 2, mask);
    ExpectNear(out->m_QuaternionValues[0], q);
    ExpectNear(out->m_PositionValues[0], math::float4(3, 6, 9, 0), 1e-5f);
}

TEST_F(ValueArrays, BlendEdges)
{
    // No weight at all and no defaults: identity, not NaN.
    ValueArray* a = MakeFilled(2.0f, math::normalize(Quat(1.0f, 1, 0, 0)));
    const ValueArray* sources[] = {a};
    const float zero[] = {0.0f};
    // Filled with 5 and a real rotation beforehand, so the 0 and the identity checked below must
    // have been written by the call rather than left over.
    ValueArray* out = MakeFilled(5.0f, math::normalize(Quat(0.3f, 0, 1, 0)));
    ValueArrayBlend(nullptr, out, sources, zero, 1, mask);
    EXPECT_TRUE(BitEqual(out->m_QuaternionValues[0], math::quatIdentity()));
    EXPECT_EQ(out->m_FloatValues[0], 0.0f);

    // No sources with defaults copies the defaults; the ints stay.
    ValueArray* defaults = MakeFilled(7.0f);
    ValueArray* kept = MakeFilled(1.0f);
    // Null source and weight pointers go with a count of 0. The defaults' int would be 70, so the
    // 10 checked below shows that ints do not follow the defaults.
    ValueArrayBlend(defaults, kept, nullptr, nullptr, 0, mask);
    EXPECT_EQ(kept->m_FloatValues[1], 7.0f);
    EXPECT_EQ(kept->m_IntValues[0], 10);

    // Unmasked values are left alone.
    ValueArray* masked = MakeFilled(1.0f);
    ValueArrayMask* part = CreateValueArrayMask(constant, alloc);
    // Only the second float is enabled. It takes the source's 2, while the first float and the
    // int, whose source value is 20, keep what MakeFilled wrote.
    part->m_FloatValues[1] = true;
    const float one[] = {1.0f};
    ValueArrayBlend(nullptr, masked, sources, one, 1, part);
    EXPECT_EQ(masked->m_FloatValues[0], 1.0f);
    EXPECT_EQ(masked->m_FloatValues[1], 2.0f);
    EXPECT_EQ(masked->m_IntValues[0], 10);
    DestroyValueArrayMask(part, alloc);
}

TEST_F(ValueArrays, LayerRows)
{
    const math::float4 q = math::normalize(Quat(0.9f, 0.2f, 0.4f, 0.8f));
    ValueArray* layer = MakeFilled(4.0f, q);
    ValueArray* defaults = MakeFilled(1.0f);
    struct Row
    {
        float weight;
        bool additive;
        std::int32_t expectedInt;
        float expectedFloat;
    };
    // An int switches to the layer only above weight 0.5: at exactly 0.5 it keeps the default 10,
    // at 0.51 it becomes 40. An override float mixes, 1 * 0.5 + 4 * 0.5 = 2.5, while an additive
    // one adds the weighted layer to the full base, 4 * 0.5 + 1 = 3.
    const Row rows[] = {
        {0.5f, false, 10, 2.5f},
        {0.51f, false, 40, 1.0f * 0.49f + 4.0f * 0.51f},
        {1.0f, false, 40, 4.0f},
        {0.5f, true, 10, 4.0f * 0.5f + 1.0f},
    };
    for (const Row& row : rows)
    {
        // No row expects anything derived from 99, so a result based on the old output instead of
        // the defaults fails.
        ValueArray* out = MakeFilled(99.0f);
        ValueArrayMask* stillDefault = CreateValueArrayMask(constant, alloc);
        // A set flag means the output value has not been written yet and the layer starts from the
        // defaults. The call clears the flag for each value it writes, which is checked below.
        SetValueMask(stillDefault, true);
        ValueArrayAdd(defaults, layer, mask, row.weight, row.additive, out, stillDefault);
        EXPECT_EQ(out->m_IntValues[0], row.expectedInt) << row.weight;
        EXPECT_FLOAT_EQ(out->m_FloatValues[0], row.expectedFloat) << row.weight;
        EXPECT_FALSE(stillDefault->m_FloatValues[0]);
        if (row.weight == 1.0f && !row.additive)
        {
            EXPECT_TRUE(BitEqual(out->m_QuaternionValues[0], q)) << "weight 1 writes the rotation as it is";
        }
        DestroyValueArrayMask(stillDefault, alloc);
    }

    // Once written, the next layer starts from the output, not the defaults.
    ValueArray* out = MakeFilled(99.0f);
    ValueArrayMask* stillDefault = CreateValueArrayMask(constant, alloc);
    SetValueMask(stillDefault, true);
    ValueArrayAdd(defaults, layer, mask, 0.5f, false, out, stillDefault);
    // The first call leaves 2.5 and clears the flags, so this one mixes 2.5 with 4 and gives 3.25.
    // Starting from the defaults again would give 2.5 a second time.
    ValueArrayAdd(defaults, layer, mask, 0.5f, false, out, stillDefault);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 2.5f * 0.5f + 4.0f * 0.5f);
    DestroyValueArrayMask(stillDefault, alloc);

    // Override at 0.999 renormalises; the result is a unit quaternion near q.
    ValueArray* near = MakeFilled(0.0f);
    // The flags stay off here, so the layer goes over the array's own values, whose rotation is
    // the identity. The remaining 0.001 of identity explains the wider tolerance against q.
    ValueArrayMask* fresh = CreateValueArrayMask(constant, alloc);
    ValueArrayAdd(defaults, layer, mask, 0.999f, false, near, fresh);
    EXPECT_NEAR(math::dot(near->m_QuaternionValues[0], near->m_QuaternionValues[0]), 1.0f, 1e-6f);
    ExpectNear(near->m_QuaternionValues[0], q, 2e-3f);
    DestroyValueArrayMask(fresh, alloc);
}

TEST_F(ValueArrays, SubAndLoop)
{
    // Both rotations turn about y, so their angles simply subtract: 1.0 - 0.4 leaves 0.6. The
    // floats give 3 - 1 = 2 and the position (3, 6, 9) - (1, 2, 3) = (2, 4, 6).
    const math::float4 r = math::normalize(Quat(0.4f, 0, 1, 0));
    const math::float4 v = math::normalize(Quat(1.0f, 0, 1, 0));
    ValueArray* reference = MakeFilled(1.0f, r);
    ValueArray* values = MakeFilled(3.0f, v);
    ValueArraySub(reference, values, mask);
    EXPECT_EQ(values->m_FloatValues[0], 2.0f);
    ExpectNear(values->m_PositionValues[0], math::float4(2, 4, 6, 0));
    ExpectNear(values->m_QuaternionValues[0], math::normalize(Quat(0.6f, 0, 1, 0)));
    EXPECT_EQ(values->m_IntValues[0], 30) << "ints are not subtracted";

    // Loop correction at t = 1 moves a value by start - stop.
    ValueArray* start = MakeFilled(1.0f, math::normalize(Quat(0.2f, 0, 1, 0)));
    ValueArray* stop = MakeFilled(2.0f, math::normalize(Quat(0.5f, 0, 1, 0)));
    ValueArray* looped = MakeFilled(5.0f, math::normalize(Quat(0.5f, 0, 1, 0)));
    // At t = 1 the full difference applies: the float becomes 5 + (1 - 2) = 4 and the angle 0.5 +
    // (0.2 - 0.5) = 0.2. The scale's w stays 1 because start and stop both hold 1 there.
    ValueArrayLoop(start, stop, looped, 1.0f, mask);
    EXPECT_EQ(looped->m_FloatValues[0], 4.0f);
    ExpectNear(looped->m_QuaternionValues[0], math::normalize(Quat(0.2f, 0, 1, 0)));
    ExpectNear(looped->m_ScaleValues[0], math::float4(4, 4, 4, 1));
}

TEST_F(ValueArrays, CopiesAndMasks)
{
    ValueArray* source = MakeFilled(3.0f);
    ValueArray* destination = Make();
    ValueArrayCopy(source, destination);
    EXPECT_EQ(destination->m_FloatValues[1], 3.0f);
    EXPECT_TRUE(destination->m_BoolValues[1]) << "the plain copy takes bools too";

    // The masked copy never touches bools or triggers.
    ValueArray* masked = Make();
    ValueArrayCopy(source, masked, mask);
    EXPECT_EQ(masked->m_IntValues[0], 30);
    EXPECT_FALSE(masked->m_BoolValues[0]);
    EXPECT_FALSE(masked->m_BoolValues[1]);

    // Map copy: -1 and a type mismatch leave the destination.
    const std::int32_t map[] = {8, 6, -1, 0, 4, 5, 1, -1, 0};
    ValueArray* mapped = MakeFilled(0.5f);
    // Makes the source's two floats differ, 3 and 42; otherwise the swap of entries 0 and 8 could
    // not be seen.
    source->m_FloatValues[1] = 42.0f;
    ValueArrayCopy(constant, source, constant, mapped, map);
    EXPECT_EQ(mapped->m_FloatValues[0], 42.0f) << "entry 0 takes entry 8";
    EXPECT_EQ(mapped->m_IntValues[0], 5) << "-1 leaves the value";
    EXPECT_TRUE(BitEqual(mapped->m_PositionValues[0], math::float4(0.5f, 1.0f, 1.5f, 0))) << "float into position";
    EXPECT_EQ(mapped->m_FloatValues[1], 3.0f) << "entry 8 takes float entry 0";
    // Here the index is the source entry and the value is the destination entry. Read the other
    // way round, this map would put source entry 0, a 3, into the second float.
    const std::int32_t reverse[] = {-1, -1, -1, -1, -1, -1, -1, -1, 0};
    ValueArray* reversed = MakeFilled(0.5f);
    ValueArrayReverseCopy(constant, source, constant, reversed, reverse);
    EXPECT_EQ(reversed->m_FloatValues[0], 42.0f) << "source entry 8 goes to entry 0";

    ValueArrayMask* other = CreateValueArrayMask(constant, alloc);
    other->m_FloatValues[0] = true;
    ValueArrayMask* result = CreateValueArrayMask(constant, alloc);
    // The two float flags go from (on, off) in the copy to (off, on) inverted, (off, off) after
    // the and, and (on, off) after the or.
    CopyValueMask(result, other);
    InvertValueMask(result);
    EXPECT_FALSE(result->m_FloatValues[0]);
    EXPECT_TRUE(result->m_FloatValues[1]);
    AndValueMask(result, other);
    EXPECT_FALSE(result->m_FloatValues[1]);
    OrValueMask(result, other);
    EXPECT_TRUE(result->m_FloatValues[0]);
    DestroyValueArrayMask(other, alloc);
    DestroyValueArrayMask(result, alloc);

    ValueArrayConstant* copy = CreateValueArrayConstantCopy(constant, 3, alloc);
    // Stops the test on a wrong count, because the comparison below reads three entries from the
    // copy.
    ASSERT_EQ(copy->m_Count, 3u);
    EXPECT_EQ(std::memcmp(copy->m_ValueArray.Get(), constant->m_ValueArray.Get(), 3 * sizeof(ValueConstant)), 0);
    DestroyValueArrayConstant(copy, alloc);
}
