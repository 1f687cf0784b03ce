/*
 * Destroys a collected list of objects under one hold of the creation lock. IDs are turned into
 * pointers before the lock is taken, and an ID that resolves to null stays in the batch until the
 * commit skips it. Both deletion steps run on one object before the next is touched.
 */
#include "Runtime/Misc/BatchDelete.h"

#include "Runtime/BaseClasses/BaseObject.h"

BatchDelete CreateBatchDelete(unsigned reservedCount)
{
    BatchDelete batch;
    batch.objects.reserve(reservedCount);
    return batch;
}

void CommitBatchDelete(BatchDelete& batch)
{
    LockObjectCreation();
    for (Object* obj : batch.objects)
    {
        if (obj == nullptr)
            continue;
        delete_object_internal_step1(obj);
        delete_object_internal_step2(obj);
    }
    UnlockObjectCreation();
    // Swapping with an empty temporary also gives back the reserved storage, which clear() would
    // keep.
    BatchDelete::Objects().swap(batch.objects);
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    BatchDelete batch = CreateBatchDelete(count > 0 ? unsigned(count) : 0u);
    for (int i = 0; i < count; ++i)
        batch.Add(Object::IDToPointer(instanceIDs[i]));
    CommitBatchDelete(batch);
}

bool DoesClassRequireMainThreadDeallocation(int classID)
{
    switch (classID)
    {
    case ClassID(Texture):
    case ClassID(Texture2D):
    case ClassID(Mesh):
    case ClassID(Shader):
    case ClassID(Cubemap):
    case ClassID(Texture3D):
    case ClassID(PhysicMaterial):
        return true;
    default:
        return false;
    }
}

void InitializeBatchDelete() {}
void CleanupBatchDelete() {}
