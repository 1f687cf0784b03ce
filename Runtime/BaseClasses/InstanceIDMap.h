#pragma once
// The instance-ID map: open addressing, no allocation on lookup.

#include "Runtime/Interfaces/ObjectCoreServices.h"
#include <sparsehash/dense_hash_map>

class Object;

// Robert Jenkins' 32-bit integer hash.
struct InstanceIDHashFunctor
{
    size_t operator()(SInt32 key) const
    {
        UInt32 a = UInt32(key);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

class InstanceIdToObjectPtrHashMap
    : public google::dense_hash_map<SInt32, Object*, InstanceIDHashFunctor, std::equal_to<SInt32>>
{
public:
    enum { kEmptyKey = -1, kDeletedKey = -2 };
    explicit InstanceIdToObjectPtrHashMap(size_t expectedItems)
        : google::dense_hash_map<SInt32, Object*, InstanceIDHashFunctor, std::equal_to<SInt32>>(expectedItems)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
    }
};
