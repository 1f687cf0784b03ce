#pragma once
// Deleting many objects with one acquisition of the object-creation lock.
// Null entries are allowed and skipped. The batch is reserved for the expected
// count but grows when more objects arrive (components added while a
// hierarchy is being destroyed), so no object is ever written past its end.

#include "Runtime/Allocator/STLAllocator.h"
#include <vector>

class Object;

struct BatchDelete
{
    typedef std::vector<Object*, stl_allocator<Object*, kMemGarbageCollectorId, 16>> Objects;
    Objects objects;
    void Add(Object* obj) { objects.push_back(obj); }
};

BatchDelete CreateBatchDelete(unsigned reservedCount);
// Deletes every non-null entry in order under the creation lock, then empties the batch.
void CommitBatchDelete(BatchDelete& batch);
// Deletes the objects currently loaded under the IDs; nothing is loaded.
void BatchDeleteObjectInternal(const int* instanceIDs, int count);
// Classes whose objects must be freed on the main thread (exact classes only).
bool DoesClassRequireMainThreadDeallocation(int classID);

void InitializeBatchDelete();
void CleanupBatchDelete();
