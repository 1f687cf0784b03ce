/*
 * Builds a memory snapshot as a flat run of 32-bit words from two inputs: object data delivered by
 * the installed callbacks, and the named roots read from the MemoryProfiler. TakeMemorySnapshot
 * runs the callbacks and converts units, then passes plain values to WriteSnapshot, which fixes
 * the order of the stream. The callbacks sit in one file-wide struct that is read without a lock,
 * so a source must not be installed while a snapshot runs.
 */
#include "Runtime/Profiler/ObjectMemoryProfiler.h"

#include "Runtime/Profiler/MemoryProfiler.h"

namespace
{
ObjectMemorySnapshotSource s_Source;
const uint32_t kSnapshotEnd = 0xAFAFAFAFu;

void WriteEntry(ProfilerWordArray& words, int32_t instanceID, uint64_t size, int32_t referenceCount, int32_t reason,
                const char* name, const char* className)
{
    words.push_back(uint32_t(instanceID));
    words.push_back(uint32_t(size));
    words.push_back(uint32_t(referenceCount));
    words.push_back(uint32_t(reason));
    WriteString(words, name);
    WriteString(words, className);
}
} // namespace

void ObjectMemoryProfiler::SetSnapshotSource(const ObjectMemorySnapshotSource* source)
{
    // The struct is copied, so the caller's may go away afterwards; null puts back a source whose
    // callbacks are all null.
    s_Source = source != nullptr ? *source : ObjectMemorySnapshotSource();
}

void ObjectMemoryProfiler::WriteSnapshot(const ObjectMemoryReferences& refs, uint64_t executableBytes,
                                         uint64_t managedUsed, uint64_t managedSize, ProfilerWordArray& words)
{
    std::vector<MemoryProfiler::RootAllocationInfo> roots;
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->GetRootAllocationInfos(roots);

    words.push_back(1);
    words.push_back(2);
    words.push_back(uint32_t(refs.references.size()));
    for (int32_t reference : refs.references)
        words.push_back(uint32_t(reference));

    // The count precedes the records, so it must equal the number of WriteEntry calls below; the 3
    // stands for the totals at the end. With 2 objects, 1 root name and 4 named roots it is 10.
    const size_t entryCount = refs.objects.size() + refs.rootNames.size() + roots.size() + 3;
    words.push_back(uint32_t(entryCount));
    // One index runs on from the objects into the root names. A missing count reads as 0: with 2
    // objects, 1 root name and only 2 counts, the root name gets 0.
    auto countOf = [&refs](size_t entry) {
        return entry < refs.referenceCounts.size() ? refs.referenceCounts[entry] : 0;
    };
    size_t entry = 0;
    for (const ObjectMemorySnapshotObject& object : refs.objects)
        WriteEntry(words, object.instanceID, uint64_t(object.memorySize), countOf(entry++), object.reason,
                   object.name.c_str(), object.className.c_str());
    for (const std::string& root : refs.rootNames)
        WriteEntry(words, 0, 0, countOf(entry++), kReasonNotAnObject, root.c_str(), "");
    for (const MemoryProfiler::RootAllocationInfo& root : roots)
        WriteEntry(words, 0, root.memorySize, 0, kReasonNotAnObject, root.objectName ? root.objectName : "",
                   root.areaName ? root.areaName : "");
    WriteEntry(words, 0, executableBytes, 0, kReasonNotAnObject, "", "System.ExecutableAndDlls");
    WriteEntry(words, 0, managedUsed, 0, kReasonNotAnObject, "", "ManagedHeap.UsedSize");
    // The sizes are unsigned, so a used size above the total would wrap to a huge value; it yields
    // 0 instead.
    WriteEntry(words, 0, managedSize > managedUsed ? managedSize - managedUsed : 0, 0, kReasonNotAnObject, "",
               "ManagedHeap.ReservedUnusedSize");
    words.push_back(kSnapshotEnd);
}

void ObjectMemoryProfiler::TakeMemorySnapshot(ProfilerWordArray& words)
{
    ObjectMemoryReferences refs;
    if (s_Source.collect != nullptr)
        s_Source.collect(refs);
    // Each callback may be null on its own and then counts as 0. The executable size comes in
    // megabytes: 3 becomes 3145728 bytes.
    const uint64_t executableMB = s_Source.executableSizeMB ? s_Source.executableSizeMB() : 0;
    const uint64_t used = s_Source.managedHeapUsed ? s_Source.managedHeapUsed() : 0;
    const uint64_t size = s_Source.managedHeapSize ? s_Source.managedHeapSize() : 0;
    WriteSnapshot(refs, executableMB * 1048576ull, used, size, words);
}
