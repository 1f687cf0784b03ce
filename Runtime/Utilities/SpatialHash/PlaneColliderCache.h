#pragma once
// Remembers, per small cell of space and coarse travel direction, the plane of
// the collider surface a particle ray last hit there, with two identifiers of
// that collider. The particle collision module asks it before casting rays
// (Find) and stores what the rays hit (Replace); a miss is always acceptable,
// the caller then casts a ray. Entries are never removed.
//
// Keys: the cell (x / s, y / (4 s), z / s, each floored; cells are four times
// as tall as wide) hashed with MurmurHash64A, with the direction class
// (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) folded into the low 32 bits. The table
// buckets by the high 32 bits, so all six classes of a cell share a home.
// A position whose cell is not a number or lies outside the 32-bit range, and
// a key equal to one of the table's two reserved markers, is never stored and
// always misses.
//
// Threads: no mutable static state. One cache is used by one thread at a
// time; concurrent Find calls on a cache that nobody changes are safe. The
// table's storage comes from the engine allocator under "STL", charged to the
// allocation root current when the cache is made.

#include "Runtime/Allocator/HashTableAllocator.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <functional>
#include <utility>

struct PlaneData
{
    Plane m_Plane;
    int32_t m_ColliderInstanceID = 0;
    int32_t m_RigidbodyOrColliderInstanceID = 0;
};

// Buckets by the high 32 bits of the key (the cell's hash only).
struct UInt64HashFunctor
{
    size_t operator()(uint64_t key) const { return size_t(key >> 32); }
};

class PlaneColliderCache_dense_hashmap
{
public:
    typedef google::dense_hash_map<uint64_t, PlaneData, UInt64HashFunctor, std::equal_to<uint64_t>,
                                   hash_table_allocator<std::pair<const uint64_t, PlaneData>>>
        Table;

    PlaneColliderCache_dense_hashmap();

    // True when a plane is stored for the cell and direction class; the outputs
    // are then set, else left unchanged.
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int& colliderInstanceID,
              int& rigidbodyOrColliderInstanceID, float cellSize) const;
    // Stores (overwrites) the plane for the cell and direction class. False
    // only when the key cannot be held (see above): nothing is stored then.
    bool Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane, int colliderInstanceID,
                 int rigidbodyOrColliderInstanceID, float cellSize);

    size_t GetEntryCount() const { return m_Table.size(); }
    size_t GetBucketCount() const { return m_Table.bucket_count(); }

    // The pieces of a key, for tests and the benchmark. False when the
    // position has no cacheable key.
    static bool CalculateKey(const Vector3f& position, const Vector3f& direction, float cellSize, uint64_t& key);
    static uint64_t HashCell(int32_t x, int32_t y, int32_t z);
    static int DirectionClass(const Vector3f& direction);
    static uint64_t EmptyKey();
    static uint64_t DeletedKey();

private:
    Table m_Table;
};
