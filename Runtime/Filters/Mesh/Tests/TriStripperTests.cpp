/*
 * Tests turning triangle lists into strips with Stripify and back with Destripify. Most cases make
 * the round trip and compare both lists through Canonical, because a strip may reorder triangles
 * and start them at another vertex but must keep their winding. Destripify is also checked on its
 * own, against hand-written lists and against meshoptimizer, so that an error in one direction is
 * not hidden by the same error in the other.
 */
#include "Runtime/Graphics/TriStripper.h"

#include <gtest/gtest.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
{
typedef std::array<uint32_t, 3> Triangle;

// Each triangle rotated so that its smallest index comes first (winding kept).
std::vector<Triangle> Canonical(const std::vector<uint32_t>& indices)
{
    std::vector<Triangle> out;
    // Sorting drops the order of the triangles but keeps duplicates, so a triangle lost or emitted
    // twice still shows. For example 0, 1, 2, 2, 1, 3 becomes (0, 1, 2) and (1, 3, 2).
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        Triangle t = {indices[i], indices[i + 1], indices[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A consistently wound grid with each quad split along a random diagonal,
// some triangles left out, triangles shuffled and their starts rotated.
std::vector<uint32_t> RandomManifoldMesh(std::mt19937& random, uint32_t size)
{
    std::vector<Triangle> triangles;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            // With size 1 the corners are a = 0, b = 1, c = 2 and d = 3. Either split runs the
            // shared diagonal in opposite directions, as in (0, 1, 3) and (0, 3, 2), which is what
            // makes the winding consistent.
            const uint32_t a = y * (size + 1) + x, b = a + 1, c = a + size + 1, d = c + 1;
            const bool diagonal = random() & 1;
            const Triangle first = diagonal ? Triangle{a, b, d} : Triangle{a, b, c};
            const Triangle second = diagonal ? Triangle{a, d, c} : Triangle{b, d, c};
            // About one triangle in eight is dropped, which leaves holes and ragged borders where
            // strips have to end.
            for (const Triangle& t : {first, second})
                if (random() % 8 != 0)
                    triangles.push_back(t);
        }
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint32_t> indices;
    for (Triangle t : triangles)
    {
        std::rotate(t.begin(), t.begin() + random() % 3, t.end());
        indices.insert(indices.end(), t.begin(), t.end());
    }
    return indices;
}
} // namespace

TEST(TriangleStrips, DestripifyWindows)
{
    // Every second window has its first two indices swapped: 0, 1, 2, 3 gives (0, 1, 2) and then
    // (2, 1, 3). Windows with a repeated index yield nothing but still count for the parity, so in
    // 0, 1, 2, 2, 3, 4 the last window is the fourth and comes out as (3, 2, 4).
    struct Case
    {
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 1, 2}, {}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{0, 1}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> out = {7, 8, 9, 7, 9, 8}; // kept, appended after
        Destripify(c.strip.data(), int(c.strip.size()), out);
        std::vector<uint32_t> expected = {7, 8, 9, 7, 9, 8};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(expected, out);
        EXPECT_EQ(int(c.triangles.size() / 3), CountTrianglesInStrip(c.strip.data(), int(c.strip.size())));
        std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end()), narrowOut;
        Destripify(narrow.data(), int(narrow.size()), narrowOut);
        EXPECT_EQ(std::vector<uint16_t>(c.triangles.begin(), c.triangles.end()), narrowOut);
    }
}

TEST(TriangleStrips, SmallInputsKeepTheirWindings)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {"one triangle", {4, 5, 6}},
        {"shared edge", {0, 1, 2, 2, 1, 3}},
        {"separate triangles", {0, 1, 2, 3, 4, 5}},
        {"shared edge wound against each other", {0, 1, 2, 1, 2, 3}},
        {"a fan", {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> strip;
        ASSERT_TRUE(Stripify(c.triangles.data(), int(c.triangles.size()), strip)) << c.name;
        std::vector<uint32_t> back;
        Destripify(strip.data(), int(strip.size()), back);
        EXPECT_EQ(Canonical(c.triangles), Canonical(back)) << c.name;
    }
    std::vector<uint32_t> strip;
    const uint32_t shared[] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(Stripify(shared, 6, strip));
    // Two faces sharing an edge need only 4 indices. The next call reuses the vector and must
    // leave 3, so old contents are replaced and not appended to.
    EXPECT_EQ(4u, strip.size());
    const uint32_t single[] = {4, 5, 6};
    ASSERT_TRUE(Stripify(single, 3, strip));
    EXPECT_EQ(3u, strip.size());
}

TEST(TriangleStrips, EmptyPartialAndNonManifoldInputs)
{
    std::vector<uint32_t> strip = {1, 2, 3};
    // No indices at all is a failure, while two indices succeed with an empty strip; a leftover
    // index after whole triangles is ignored.
    EXPECT_FALSE(Stripify(nullptr, 0, strip));
    EXPECT_TRUE(strip.empty());
    const uint32_t two[] = {0, 1};
    EXPECT_TRUE(Stripify(two, 2, strip));
    EXPECT_TRUE(strip.empty());
    const uint32_t extra[] = {0, 1, 2, 9};
    EXPECT_TRUE(Stripify(extra, 4, strip));
    EXPECT_EQ(3u, strip.size());
    // Edge 0-1 belongs to three faces. Stripify must refuse this and also clear what the vector
    // held before.
    const uint32_t threeOnAnEdge[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    strip = {1};
    EXPECT_FALSE(Stripify(threeOnAnEdge, 9, strip));
    EXPECT_TRUE(strip.empty());
}

TEST(TriangleStrips, RoundTripOnRandomManifoldMeshes)
{
    // A fixed seed lets a failing round be repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        const std::vector<uint32_t> triangles = RandomManifoldMesh(random, 1 + random() % 12);
        std::vector<uint32_t> strip;
        ASSERT_TRUE(Stripify(triangles.data(), int(triangles.size()), strip));
        std::vector<uint32_t> back;
        Destripify(strip.data(), int(strip.size()), back);
        EXPECT_EQ(Canonical(triangles), Canonical(back));

        // The bound is a worst case, so the vector is cut to the count actually written. No vertex
        // has the number ~0u, so the restart index never matches. This comparison skips Canonical:
        // order and starting vertices must agree too.
        std::vector<uint32_t> reference(meshopt_unstripifyBound(strip.size()));
        reference.resize(meshopt_unstripify(reference.data(), strip.data(), strip.size(), ~0u));
        EXPECT_EQ(reference, back);
    }
}

// Vertex numbers far above the face count take the sorting path; it must
// build the same strip as the same mesh numbered densely.
TEST(TriangleStrips, SparseVertexNumbersStripAsDenseOnes)
{
    std::mt19937 random(7);
    const std::vector<uint32_t> dense = RandomManifoldMesh(random, 6);
    std::vector<uint32_t> sparse = dense;
    for (uint32_t& index : sparse)
        index = index * 50000000u + 3u;
    std::vector<uint32_t> denseStrip, sparseStrip;
    ASSERT_TRUE(Stripify(dense.data(), int(dense.size()), denseStrip));
    ASSERT_TRUE(Stripify(sparse.data(), int(sparse.size()), sparseStrip));
    for (uint32_t& index : sparseStrip)
        index = (index - 3u) / 50000000u;
    EXPECT_EQ(denseStrip, sparseStrip);

    // The refusal of an edge with three faces must hold for sparse numbers as well.
    const uint32_t threeOnAnEdge[] = {3, 4000000000u, 5, 4000000000u, 3, 6, 3, 4000000000u, 7};
    EXPECT_FALSE(Stripify(threeOnAnEdge, 9, sparseStrip));
}

TEST(TriangleStrips, DegenerateFacesDoNotBreakTheirNeighbours)
{
    // A quad and a face with a repeated vertex, which holds one edge twice.
    const std::vector<uint32_t> faces = {0, 1, 2, 2, 1, 3, 5, 5, 6};
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify(faces.data(), int(faces.size()), strip));
    std::vector<uint32_t> back;
    Destripify(strip.data(), int(strip.size()), back);
    EXPECT_EQ(Canonical({0, 1, 2, 2, 1, 3}), Canonical(back)) << "the degenerate face yields no triangle";
}
