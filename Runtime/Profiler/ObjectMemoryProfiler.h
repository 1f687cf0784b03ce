#pragma once
// The object memory snapshot a development tool asks for: every live engine
// object with its size, why it is loaded and what it references, every named
// allocation root, and three totals, as a stream of 32-bit words:
//   1, 2, R, R references, N, N entry records, 0xAFAFAFAF
// Entry record: instance ID, memory size, reference count, reason, name,
// class name (strings as in the frame stream).
//
// The profiler sits below the object model: the objects, the reference walk
// and the runtime totals come through a source the player installs. Without
// one the snapshot lists only the allocation roots and the totals.

#include "Runtime/Profiler/ProfilerWords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// GetLoadedObjectReason codes.
enum LoadedObjectReason
{
    kReasonSceneObject = 0,
    kReasonBuiltinResource = 1,
    kReasonHideFlagsDontSave = 2,
    kReasonNotPersistentNoWrapper = 5,
    kReasonNotPersistentWithWrapper = 6,
    kReasonPersistentNoWrapper = 8,
    kReasonPersistentWithWrapper = 9,
    kReasonNotAnObject = 10
};

struct ObjectMemorySnapshotObject
{
    int32_t instanceID = 0;
    int32_t memorySize = 0;
    int32_t reason = 0;
    std::string name;
    std::string className;
};

// The reference walk's result: objects first, then the roots that are not
// objects; referenceCounts holds one count per object and per root name, in
// that order, and references the concatenated entry indices.
struct ObjectMemoryReferences
{
    std::vector<ObjectMemorySnapshotObject> objects;
    std::vector<std::string> rootNames;
    std::vector<int32_t> referenceCounts;
    std::vector<int32_t> references;
};

struct ObjectMemorySnapshotSource
{
    void (*collect)(ObjectMemoryReferences& out) = nullptr;
    uint64_t (*executableSizeMB)() = nullptr;
    uint64_t (*managedHeapUsed)() = nullptr;
    uint64_t (*managedHeapSize)() = nullptr;
};

namespace ObjectMemoryProfiler
{
// Null removes the source. Main thread.
void SetSnapshotSource(const ObjectMemorySnapshotSource* source);
// Appends the snapshot stream.
void TakeMemorySnapshot(ProfilerWordArray& words);
// Writes a snapshot of the given parts (the stream above).
void WriteSnapshot(const ObjectMemoryReferences& references, uint64_t executableBytes, uint64_t managedUsed,
                   uint64_t managedSize, ProfilerWordArray& words);
} // namespace ObjectMemoryProfiler
