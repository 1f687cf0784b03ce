// The plane-collider cache: cells and direction classes, overwriting, growth,
// the keys that cannot be held, and the keys against an independent hash.

#include "Runtime/Utilities/SpatialHash/PlaneColliderCache.h"

#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace
{
// The normal is fixed, so the distance alone acts as a tag: a look-up that returns 2.0 must have
// met the plane stored with MakePlane(2.0f).
Plane MakePlane(float d)
{
    return Plane(Vector3f(0, 1, 0), d);
}

// Fills the outputs with values that no test stores before calling Find. After a miss the caller
// therefore reads -999 back, which shows that Find wrote nothing. The two identifiers are dropped
// here; tests that need them call Find themselves.
bool Finds(const PlaneColliderCache_dense_hashmap& cache, const Vector3f& p, const Vector3f& d, float& distance,
           float cell = 1.0f)
{
    Plane plane(Vector3f(9, 9, 9), -999.0f);
    int collider = -1, body = -1;
    const bool found = cache.Find(p, d, plane, collider, body, cell);
    distance = plane.distance;
    return found;
}
} // namespace

TEST(PlaneColliderCache, CellsAreFourTimesAsTallAsWide)
{
    PlaneColliderCache_dense_hashmap cache;
    const Vector3f up(0, 1, 0);
    EXPECT_TRUE(cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), up, MakePlane(1.0f), 11, 12, 1.0f));
    float d = 0;
    // With size 1 a cell is 4 units tall: 3.9 / 4 = 0.975 floors to 0, the same row as 0.1, while
    // 4.1 / 4 = 1.025 floors to 1 and misses below.
    EXPECT_TRUE(Finds(cache, Vector3f(0.9f, 3.9f, 0.9f), up, d));
    EXPECT_EQ(1.0f, d);
    EXPECT_FALSE(Finds(cache, Vector3f(0.1f, 4.1f, 0.1f), up, d));
    EXPECT_EQ(-999.0f, d) << "a miss leaves the outputs alone";
    EXPECT_FALSE(Finds(cache, Vector3f(1.1f, 0.1f, 0.1f), up, d));

    // -0.5 is in cell -1, not 0.
    cache.Replace(Vector3f(-0.5f, 5.0f, 0.5f), up, MakePlane(2.0f), 1, 2, 1.0f);
    // The stored point lies in cell (-1, 1, 0), and 7.9 / 4 = 1.975 floors to row 1 as 5.0 / 4
    // does. Cutting off the fraction instead of flooring would put x = -0.5 and x = 0.01 in one
    // cell, and the miss checked below would become a hit.
    EXPECT_TRUE(Finds(cache, Vector3f(-0.01f, 7.9f, 0.99f), up, d));
    EXPECT_EQ(2.0f, d);
    EXPECT_FALSE(Finds(cache, Vector3f(0.01f, 5.0f, 0.5f), up, d));

    // The cell size scales the cells.
    cache.Replace(Vector3f(2.5f, 0.0f, 2.5f), up, MakePlane(3.0f), 1, 2, 0.5f);
    // Size 0.5 gives 2.99 / 0.5 = 5.98 and 1.99 / 2 = 0.995, so cell (5, 0, 5), as for the stored
    // point. Size 1 turns the same position into cell (2, 0, 2), which is empty. The key holds
    // only these cell numbers, not the size, so a look-up must pass the size used when storing.
    EXPECT_TRUE(Finds(cache, Vector3f(2.99f, 1.99f, 2.99f), up, d, 0.5f));
    EXPECT_FALSE(Finds(cache, Vector3f(2.99f, 1.99f, 2.99f), up, d, 1.0f));
}

TEST(PlaneColliderCache, DirectionClassesAndTheirTies)
{
    struct Row { Vector3f direction; int expected; };
    // The largest absolute component picks the axis; on a tie x wins over y and z, and y wins over
    // z. The sign test is "greater than 0", so a zero vector falls to x and then to its negative
    // class, 1, and a negative zero does the same.
    const Row rows[] = {
        {{1, 1, 0}, 0}, {{2, 1, 0}, 0}, {{-1, 1, 0}, 1}, {{0, 0, 0}, 1}, {{0, 2, 1}, 2},
        {{0, -2, 2}, 3}, {{0, 1, 2}, 4}, {{1, 0, -3}, 5}, {{0, 0, -0.0f}, 1}, {{-0.0f, 3, 3}, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, PlaneColliderCache_dense_hashmap::DirectionClass(row.direction))
            << row.direction.x << ", " << row.direction.y << ", " << row.direction.z;

    // Each class of one cell keeps its own plane.
    PlaneColliderCache_dense_hashmap cache;
    const Vector3f p(3.5f, 3.5f, 3.5f);
    // Listed in the order of the class numbers, so index i is also the expected class.
    const Vector3f directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
        cache.Replace(p, directions[i], MakePlane(float(i)), i, 100 + i, 1.0f);
    EXPECT_EQ(6u, cache.GetEntryCount());
    for (int i = 0; i < 6; ++i)
    {
        Plane plane;
        int collider = 0, body = 0;
        // The length of the direction must not matter, and for odd i neither must a small tilt: i
        // = 1 asks with (-4.9, 0.1, 0.1), which is still class 1.
        ASSERT_TRUE(cache.Find(p, directions[i] * 5.0f + Vector3f(0.1f, 0.1f, 0.1f) * float(i % 2), plane, collider, body, 1.0f));
        // The six keys differ only in their low 32 bits and so start at the same bucket. Getting
        // the right plane back shows that the table compares whole keys while it probes.
        EXPECT_EQ(float(i), plane.distance);
        EXPECT_EQ(i, collider);
        EXPECT_EQ(100 + i, body);
    }
}

TEST(PlaneColliderCache, ASecondReplaceOverwrites)
{
    PlaneColliderCache_dense_hashmap cache;
    cache.Replace(Vector3f(1, 1, 1), Vector3f(1, 0, 0), MakePlane(1.0f), 1, 2, 1.0f);
    // Another point and another direction, but the same key: both positions floor to cell (1, 0,
    // 1), and x still dominates (1, 0.5, 0).
    cache.Replace(Vector3f(1.5f, 1.5f, 1.5f), Vector3f(1, 0.5f, 0), Plane(Vector3f(1, 0, 0), 7.0f), 3, 4, 1.0f);
    Plane plane;
    int collider = 0, body = 0;
    ASSERT_TRUE(cache.Find(Vector3f(1, 1, 1), Vector3f(1, 0, 0), plane, collider, body, 1.0f));
    EXPECT_EQ(Vector3f(1, 0, 0), plane.normal);
    EXPECT_EQ(7.0f, plane.distance);
    EXPECT_EQ(3, collider);
    EXPECT_EQ(4, body);
    EXPECT_EQ(1u, cache.GetEntryCount());
}

TEST(PlaneColliderCache, ThousandsOfCellsStayRetrievable)
{
    PlaneColliderCache_dense_hashmap cache;
    EXPECT_EQ(32u, cache.GetBucketCount());
    const int side = 40;
    // Rows vary with x: 4 * (x % 3) - 3 gives y = -3, 1 or 5, so rows -1, 0 and 1. The tag x * 40
    // + z is different for each of the 1600 cells and small enough to be exact in a float.
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            ASSERT_TRUE(cache.Replace(Vector3f(x - 20.0f, 4.0f * (x % 3) - 3.0f, z - 20.0f), Vector3f(0, -1, 0),
                                      MakePlane(float(x * side + z)), x, z, 1.0f));
    EXPECT_EQ(size_t(side * side), cache.GetEntryCount());
    EXPECT_GT(cache.GetBucketCount(), 2u * cache.GetEntryCount()) << "grows before it is half full";
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
        {
            float d = 0;
            // Asks half a unit further along x and z and 2 units higher, which stays in the stored
            // cell: y = -1, 3 or 7 gives rows -1, 0 and 1 again. The tilted direction is still
            // class 3.
            ASSERT_TRUE(Finds(cache, Vector3f(x - 19.5f, 4.0f * (x % 3) - 1.0f, z - 19.5f), Vector3f(0.2f, -1, 0), d));
            ASSERT_EQ(float(x * side + z), d);
        }
}

// Cells that are not numbers or outside 32 bits, and the cells whose keys
// the table reserves, are never stored and always miss.
TEST(PlaneColliderCache, KeysThatCannotBeHeldMiss)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row { Vector3f position; float cell; const char* what; };
    // The first five rows fail the range test in CellOf: comparisons with a NaN are false, and
    // dividing by a size of 0 gives infinity. The last two have valid cells, as the lower bound
    // itself is in range, and are turned away only because their finished keys equal a marker.
    const Row rows[] = {
        {{nan, 0, 0}, 1.0f, "not a number"},
        {{0, inf, 0}, 1.0f, "infinite"},
        {{3e9f, 0, 0}, 1.0f, "above 32 bits"},
        {{0, 0, -3e9f}, 1.0f, "below 32 bits"},
        {{1, 1, 1}, 0.0f, "a cell size of 0"},
        {{0.5f, 0.5f, 0.5f}, 1.0f, "cell (0, 0, 0) in class 0: the deleted marker"},
        {{-2147483648.0f, -8589934592.0f, -2147483648.0f}, 1.0f, "the empty marker's cell in class 0"},
    };
    PlaneColliderCache_dense_hashmap cache;
    for (const Row& row : rows)
    {
        // The direction has to be class 0 here, since both markers are built with that class.
        EXPECT_FALSE(cache.Replace(row.position, Vector3f(1, 0, 0), MakePlane(1.0f), 1, 2, row.cell)) << row.what;
        float d = 0;
        EXPECT_FALSE(Finds(cache, row.position, Vector3f(1, 0, 0), d, row.cell)) << row.what;
    }
    EXPECT_EQ(0u, cache.GetEntryCount());

    // The same cells in another class are ordinary keys.
    EXPECT_TRUE(cache.Replace(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-1, 0, 0), MakePlane(4.0f), 1, 2, 1.0f));
    float d = 0;
    EXPECT_TRUE(Finds(cache, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-1, 0, 0), d));
    EXPECT_EQ(4.0f, d);
}

// The cell hash is the published 64-bit MurmurHash2 (variant A) of the three
// little-endian coordinates, recomputed here in Python.
TEST(PlaneColliderCache, KeysMatchAnIndependentHash)
{
    // The 12 packed bytes make one 8-byte word and a 4-byte tail. Python integers do not overflow,
    // so each product is masked to 64 bits by hand. The seed must stay equal to kCellHashSeed, and
    // every printed line holds x, y, z, the class and the key, in the order read back below.
    const char* const script = R"(
import struct
M = (1 << 64) - 1
def murmur64a(data, seed):
    m = 0xc6a4a7935bd1e995
    r = 47
    h = (seed ^ ((len(data) * m) & M)) & M
    n = len(data) // 8
    for i in range(n):
        k = struct.unpack_from('<Q', data, i * 8)[0]
        k = (k * m) & M
        k ^= k >> r
        k = (k * m) & M
        h ^= k
        h = (h * m) & M
    tail = data[n * 8:]
    for i in reversed(range(len(tail))):
        h ^= tail[i] << (8 * i)
    if tail:
        h = (h * m) & M
    h ^= h >> r
    h = (h * m) & M
    h ^= h >> r
    return h
seed = (0xDEADBEEF << 32) | 0x186726FE
for cell, c in (((0, 0, 0), 3), ((-1, 2, -3), 0), ((123456, -7, 2147483647), 5), ((-2147483648, 0, 1), 1)):
    h = murmur64a(struct.pack('<iii', *cell), seed)
    key = (h & 0xFFFFFFFF00000000) | ((h & 0xFFFFFFFF) ^ c)
    print(*cell, c, key)
)";
    const std::string output = RunPythonScript(script);
    ASSERT_FALSE(output.empty()) << "python3 could not compute the reference";
    std::istringstream lines(output);
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows)
    {
        std::istringstream in(line);
        int32_t x, y, z;
        int directionClass;
        uint64_t expected;
        in >> x >> y >> z >> directionClass >> expected;
        const Vector3f directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        uint64_t key = 0;
        // A point inside the cell: x + 0.5, 4 (y + 0.5), z + 0.5, in doubles first.
        const Vector3f p(float(double(x) + 0.5), float(4.0 * (double(y) + 0.5)), float(double(z) + 0.5));
        const bool representable = std::floor(p.x) == float(x) && std::floor(p.z) == float(z);
        const uint64_t hashed = PlaneColliderCache_dense_hashmap::HashCell(x, y, z);
        // Folds the class in by hand, so the hash is checked for every row, even where no float
        // position can reach the cell.
        const uint64_t built = (hashed & 0xFFFFFFFF00000000ull) | (uint32_t(hashed) ^ uint32_t(directionClass));
        EXPECT_EQ(expected, built) << line;
        // For z = 2147483647 the point rounds to 2147483648.0f and so does float(z), so the row
        // counts as representable; CalculateKey then rejects it as out of range, and only the hash
        // check above covers it.
        if (representable && PlaneColliderCache_dense_hashmap::CalculateKey(p, directions[directionClass], 1.0f, key))
        {
            EXPECT_EQ(expected, key) << line;
        }
    }
    // Guards against output that is cut short, which would otherwise skip checks silently.
    EXPECT_EQ(4, rows);
}
