#include "Runtime/Utilities/SpatialHash/PlaneColliderCache.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "External/MurmurHash/MurmurHash2.h"

#include <emmintrin.h>

#include <climits>
#include <cmath>

namespace
{
const uint64_t kCellHashSeed = (uint64_t(0xDEADBEEFu) << 32) | 0x186726FEu;

// The floored cell of a position, x / s, y / (4 s), z / s, as x | y << 32
// and z; false when a coordinate is not a number or does not fit 32 bits
// (converting such a value is undefined and once produced the empty
// marker's cell). All three lanes at once, as one coordinate at a time they
// were most of a look-up; packed division rounds each lane as scalar does.
bool CellOf(const Vector3f& p, float cellSize, uint64_t& xy, uint32_t& z)
{
    const __m128 scaled = _mm_div_ps(_mm_set_ps(0.0f, p.z, p.y, p.x), _mm_set_ps(1.0f, cellSize, 4.0f * cellSize, cellSize));
    // floor(v) fits exactly when v does, as both bounds are integers.
    const __m128 inRange = _mm_and_ps(_mm_cmpge_ps(scaled, _mm_set1_ps(-2147483648.0f)),
                                      _mm_cmplt_ps(scaled, _mm_set1_ps(2147483648.0f)));
    if ((_mm_movemask_ps(inRange) & 7) != 7)
        return false;
    // Truncate, then step down (add -1) where that rounded up.
    const __m128i truncated = _mm_cvttps_epi32(scaled);
    const __m128i roundedUp = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(truncated), scaled));
    const __m128i floored = _mm_add_epi32(truncated, roundedUp);
    xy = uint64_t(_mm_cvtsi128_si64(floored));
    z = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(floored, 2)));
    return true;
}

// The cell's three little-endian words hashed: x | y << 32, then z.
constexpr uint64_t MurmurHashOfCell(uint64_t xy, uint32_t z)
{
    return MurmurHash64A_12Bytes(xy, z, kCellHashSeed);
}

hash_table_allocator<std::pair<const uint64_t, PlaneData>> TableAllocator()
{
    hash_table_allocator<std::pair<const uint64_t, PlaneData>> allocator;
    allocator.m_Label = MemLabelId(kMemSTLId, get_current_allocation_root_header_internal());
    return allocator;
}

constexpr uint64_t WithDirectionClass(uint64_t hash, int directionClass)
{
    const uint32_t low = uint32_t(hash) ^ uint32_t(directionClass);
    return (hash & 0xFFFFFFFF00000000ull) | low;
}

// Here, so the key computation inlines it.
int DirectionClassOf(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

constexpr uint64_t CellWords(int32_t x, int32_t y)
{
    return uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32);
}

constexpr uint64_t kEmptyKey =
    WithDirectionClass(MurmurHashOfCell(CellWords(INT32_MIN, INT32_MIN), uint32_t(INT32_MIN)), 0);
constexpr uint64_t kDeletedKey = WithDirectionClass(MurmurHashOfCell(0, 0), 0);

// Inlined into the look-up: the key is the whole of its work but the probe.
[[gnu::always_inline]] inline bool KeyOf(const Vector3f& p, const Vector3f& direction, float cellSize, uint64_t& key)
{
    uint64_t xy;
    uint32_t z;
    if (!CellOf(p, cellSize, xy, z))
        return false;
    key = WithDirectionClass(MurmurHashOfCell(xy, z), DirectionClassOf(direction));
    return key != kEmptyKey && key != kDeletedKey;
}
} // namespace

uint64_t PlaneColliderCache_dense_hashmap::HashCell(int32_t x, int32_t y, int32_t z)
{
    return MurmurHashOfCell(CellWords(x, y), uint32_t(z));
}

int PlaneColliderCache_dense_hashmap::DirectionClass(const Vector3f& d)
{
    return DirectionClassOf(d);
}

uint64_t PlaneColliderCache_dense_hashmap::EmptyKey()
{
    return kEmptyKey;
}

uint64_t PlaneColliderCache_dense_hashmap::DeletedKey()
{
    return kDeletedKey;
}

bool PlaneColliderCache_dense_hashmap::CalculateKey(const Vector3f& p, const Vector3f& direction, float cellSize,
                                                   uint64_t& key)
{
    return KeyOf(p, direction, cellSize, key);
}

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap()
    : m_Table(0, UInt64HashFunctor(), std::equal_to<uint64_t>(), TableAllocator())
{
    m_Table.set_empty_key(EmptyKey());
    m_Table.set_deleted_key(DeletedKey());
}

bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& direction, Plane& plane,
                                            int& colliderInstanceID, int& rigidbodyOrColliderInstanceID,
                                            float cellSize) const
{
    uint64_t key;
    if (!KeyOf(position, direction, cellSize, key))
        return false;
    const Table::const_iterator found = m_Table.find(key);
    if (found == m_Table.end())
        return false;
    plane = found->second.m_Plane;
    colliderInstanceID = found->second.m_ColliderInstanceID;
    rigidbodyOrColliderInstanceID = found->second.m_RigidbodyOrColliderInstanceID;
    return true;
}

bool PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& direction,
                                               const Plane& plane, int colliderInstanceID,
                                               int rigidbodyOrColliderInstanceID, float cellSize)
{
    uint64_t key;
    if (!CalculateKey(position, direction, cellSize, key))
        return false;
    PlaneData& data = m_Table[key];
    data.m_Plane = plane;
    data.m_ColliderInstanceID = colliderInstanceID;
    data.m_RigidbodyOrColliderInstanceID = rigidbodyOrColliderInstanceID;
    return true;
}
