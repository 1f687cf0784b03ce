// The orders the vertex-lit loop and shader replacement draw in, and that
// not-a-number distances keep them strict weak orders.

#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
// Every ordered comparison with this value is false, so a plain less-than would make it equal to
// all numbers: -5 equals it and it equals -1, yet -5 is less than -1. Such an order is not strict
// weak, and std::sort has undefined behaviour with it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class RenderLoopSortTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // All records share one material, so it cannot decide an order that a case means to test.
        material = MakeMaterial(MakeUnlitShader("Test/Unlit", "\"RenderType\" = \"Opaque\""));
    }

    // Fields not set here are zero. Distances are negative as in the real records: -1 is nearer
    // than -9. The queue has to fit into 16 signed bits.
    RenderObjectData Record(float distance, int staticBatch = 0, int queue = 2000)
    {
        RenderObjectData r = {};
        r.material = material;
        r.queueIndex = int16_t(queue);
        r.distance = distance;
        r.staticBatchIndex = staticBatch;
        return r;
    }

    // The record indices in drawing order, one first pass each.
    static std::vector<int> Order(const std::vector<RenderObjectData>& records, bool opaque)
    {
        std::vector<RPDataVLit> passes;
        for (size_t i = 0; i < records.size(); ++i)
            passes.push_back(RPDataVLit{int32_t(i), kVLitFirstPassFlag});
        // The order reads the records through a bare pointer, so the vector must stay alive and
        // unchanged while sorting.
        std::sort(passes.begin(), passes.end(), VertexLitPassOrder{records.data(), opaque});
        std::vector<int> order;
        for (const RPDataVLit& p : passes)
            order.push_back(p.roIndex);
        return order;
    }

    Tovix::Material* material = nullptr;
};

// No two entries each come first, and equivalence is transitive.
template<class T, class Less> void ExpectStrictWeakOrder(const std::vector<T>& items, Less less)
{
    // Tries every triple, an item with itself included, so the cost is cubic: 12 items take 1728
    // rounds. Keep the lists short.
    for (const T& a : items)
    {
        EXPECT_FALSE(less(a, a));
        for (const T& b : items)
        {
            EXPECT_FALSE(less(a, b) && less(b, a));
            for (const T& c : items)
            {
                const bool abEqual = !less(a, b) && !less(b, a);
                const bool bcEqual = !less(b, c) && !less(c, b);
                const bool acEqual = !less(a, c) && !less(c, a);
                // The rule that not-a-number breaks most easily: if a ties with b and b with c,
                // then a has to tie with c.
                if (abEqual && bcEqual)
                {
                    EXPECT_TRUE(acEqual);
                }
                if (less(a, b) && less(b, c))
                {
                    EXPECT_TRUE(less(a, c));
                }
            }
        }
    }
}
} // namespace

TEST_F(RenderLoopSortTest, OpaqueAndTransparentListsKeepTheirOrders)
{
    struct Case
    {
        const char* what;
        bool opaque;
        std::vector<RenderObjectData> records;
        std::vector<int> order;
    };
    // In the mixed opaque case the numbers come near to far, index 3 (-1) then 1 (-5), followed by
    // 0 and 2. std::sort promises nothing about ties, so a fixed 0 before 2 relies on the pass
    // order settling them. In the queue case 3000 wins although -9 is farther away.
    const Case cases[] = {
        {"statically batched 2 and 1 draw 1 first", true, {Record(-1, 2), Record(-1, 1)}, {1, 0}},
        {"opaque draws near to far", true, {Record(-9), Record(-1), Record(-4)}, {1, 2, 0}},
        {"transparent draws far to near", false, {Record(-1), Record(-9), Record(-4)}, {1, 2, 0}},
        {"the queue comes before the distance", false, {Record(-9, 0, 3001), Record(-1, 0, 3000)}, {1, 0}},
        {"not-a-number draws last in opaque lists", true, {Record(kNaN), Record(-5), Record(kNaN), Record(-1)}, {3, 1, 0, 2}},
        {"not-a-number draws last in transparent lists", false, {Record(kNaN), Record(-1), Record(-5)}, {2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.order, Order(c.records, c.opaque));
    }
}

TEST_F(RenderLoopSortTest, PassOrdersStayStrictWeakOrdersWithNotANumber)
{
    std::vector<RenderObjectData> records = {Record(kNaN), Record(-1), Record(kNaN, 3), Record(-1, 3), Record(-2), Record(kNaN)};
    // Records 0 and 5 are both not-a-number in the same batch; the priority gives the order
    // something to tell them apart by.
    records[5].distanceSortPriority = 4;
    std::vector<RPDataVLit> passes;
    // Two passes for each of six records give 12 entries. Only pass 0 carries the first-pass flag,
    // so entries of one record differ as well.
    for (size_t i = 0; i < records.size(); ++i)
        for (uint32_t pass = 0; pass < 2; ++pass)
            passes.push_back(RPDataVLit{int32_t(i), pass | (pass == 0 ? uint32_t(kVLitFirstPassFlag) : 0u) | uint32_t(kVLitMultiPassFlag)});
    for (bool opaque : {true, false})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        ExpectStrictWeakOrder(passes, VertexLitPassOrder{records.data(), opaque});
    }
}

TEST_F(RenderLoopSortTest, ReplacementEntriesDrawBySubShaderThenNearerThenPriority)
{
    auto entry = [](float distance, int subShader, int16_t priority = 0) {
        RODataReplacement e = {};
        e.distance = distance;
        e.subShaderIndex = subShader;
        e.distanceSortPriority = priority;
        return e;
    };
    struct Case
    {
        const char* what;
        RODataReplacement a, b;
        bool aFirst;
    };
    // Priorities compare as unsigned 16-bit values, the higher first: -1 becomes 65535 and beats
    // 1, and among two not-a-numbers 3 beats 1.
    const Case cases[] = {
        {"sub-shader 0 before 1 whatever the distance", entry(-10, 1), entry(-2, 0), false},
        {"the one at view z -2 before the one at -10", entry(-10, 0), entry(-2, 0), false},
        {"priority -1 counts as 65535", entry(-2, 0, -1), entry(-2, 0, 1), true},
        {"a number before not-a-number", entry(-10, 0), entry(kNaN, 0), true},
        {"two not-a-numbers fall to the priority", entry(kNaN, 0, 1), entry(kNaN, 0, 3), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.aFirst, ROSorterReplacement()(c.a, c.b));
        // The swapped call has to give the opposite answer, so a pair that ties does not belong in
        // the table.
        EXPECT_EQ(!c.aFirst, ROSorterReplacement()(c.b, c.a));
    }
    std::vector<RODataReplacement> entries = {entry(kNaN, 0), entry(-1, 0), entry(kNaN, 0, 2), entry(-3, 1), entry(kNaN, 1), entry(-1, 0, 5)};
    ExpectStrictWeakOrder(entries, ROSorterReplacement());
}

TEST_F(RenderLoopSortTest, SortingManyNotANumberDistancesKeepsEveryPass)
{
    // A fixed seed gives the same distances on every run.
    std::mt19937 random(7);
    std::vector<RenderObjectData> records;
    // Every third record, 167 of 500, is not-a-number; the other 333 share 50 values, so there are
    // many ties too.
    for (int i = 0; i < 500; ++i)
        records.push_back(Record(i % 3 == 0 ? kNaN : -float(random() % 50)));
    const std::vector<int> order = Order(records, false);
    ASSERT_EQ(records.size(), order.size());
    std::vector<int> seen = order;
    // Sorted, the indices have to read 0 to 499: none lost and none doubled.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < int(seen.size()); ++i)
        ASSERT_EQ(i, seen[i]);
    // Numbers far to near, then every not-a-number.
    size_t firstNaN = 0;
    while (firstNaN < order.size() && !std::isnan(records[order[firstNaN]].distance))
        ++firstNaN;
    for (size_t i = firstNaN; i < order.size(); ++i)
        EXPECT_TRUE(std::isnan(records[order[i]].distance));
    // Far to near means rising values, from -49 towards 0, with equal neighbours allowed. The
    // range stops before firstNaN because a comparison with not-a-number would fail.
    for (size_t i = 1; i < firstNaN; ++i)
        EXPECT_LE(records[order[i - 1]].distance, records[order[i]].distance);
}
