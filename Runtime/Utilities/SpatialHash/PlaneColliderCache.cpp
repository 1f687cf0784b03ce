#include "Runtime/Utilities/SpatialHash/PlaneColliderCache.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
const uint64_t kCellHashSeed = (uint64_t(0xDEADBEEFu) << 32) | 0x186726FEu;

// The floored cell coordinate; false when it is not a number or does not fit
// 32 bits (converting such a value is undefined and once produced the
// empty marker's cell).
bool CellCoordinate(float value, int32_t& cell)
{
    const float floored = std::floor(value);
    if (!(floored >= -2147483648.0f && floored < 2147483648.0f))
        return false;
    cell = int32_t(floored);
    return true;
}

hash_table_allocator<std::pair<const uint64_t, PlaneData>> TableAllocator()
{
    hash_table_allocator<std::pair<const uint64_t, PlaneData>> allocator;
    allocator.m_Label = MemLabelId(kMemSTLId, get_current_allocation_root_header_internal());
    return allocator;
}

uint64_t WithDirectionClass(uint64_t hash, int directionClass)
{
    const uint32_t low = uint32_t(hash) ^ uint32_t(directionClass);
    return (hash & 0xFFFFFFFF00000000ull) | low;
}
} // namespace

uint64_t PlaneColliderCache_dense_hashmap::HashCell(int32_t x, int32_t y, int32_t z)
{
    // Little-endian words, as the host stores them on x86-64.
    uint8_t bytes[12];
    std::memcpy(bytes, &x, 4);
    std::memcpy(bytes + 4, &y, 4);
    std::memcpy(bytes + 8, &z, 4);
    return MurmurHash64A(bytes, 12, kCellHashSeed);
}

int PlaneColliderCache_dense_hashmap::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

// Computed once (thread-safe static initialisation) and never changed.
uint64_t PlaneColliderCache_dense_hashmap::EmptyKey()
{
    static const uint64_t key = WithDirectionClass(HashCell(INT32_MIN, INT32_MIN, INT32_MIN), 0);
    return key;
}

uint64_t PlaneColliderCache_dense_hashmap::DeletedKey()
{
    static const uint64_t key = WithDirectionClass(HashCell(0, 0, 0), 0);
    return key;
}

bool PlaneColliderCache_dense_hashmap::CalculateKey(const Vector3f& p, const Vector3f& direction, float cellSize,
                                                   uint64_t& key)
{
    int32_t x, y, z;
    if (!CellCoordinate(p.x / cellSize, x) || !CellCoordinate(p.y / (4.0f * cellSize), y) ||
        !CellCoordinate(p.z / cellSize, z))
        return false;
    key = WithDirectionClass(HashCell(x, y, z), DirectionClass(direction));
    return key != EmptyKey() && key != DeletedKey();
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
    if (!CalculateKey(position, direction, cellSize, key))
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
