#include "Runtime/Animation/AvatarMemorySnapshot.h"

#include <cstring>
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/human/HumanPose.h"
#include "Runtime/kinemar/memory/InPlaceAllocator.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;

namespace
{
// The running program's own layout: 4-byte offsets with their debug words,
// records at their natural alignment (as the avatar blob copy).
const int kRunningProgramTarget = -2;
const size_t kBlockAlignment = 16;
} // namespace

void WriteAvatarMemoryBlob(const AvatarMemory& source, std::vector<std::uint8_t>& blob)
{
    blob.clear();
    BlobWrite writer(blob, 0, kRunningProgramTarget);
    // The writer only reads the records it walks.
    writer.Transfer(const_cast<AvatarMemory&>(source), "Base");
}

AvatarMemory* CopyBlob(const AvatarMemory& source, memory::Allocator& alloc, size_t& size)
{
    std::vector<std::uint8_t> blob;
    WriteAvatarMemoryBlob(source, blob);
    size = blob.size();
    void* copy = alloc.Allocate(blob.size(), kBlockAlignment);
    if (copy != nullptr)
        std::memcpy(copy, blob.data(), blob.size());
    return static_cast<AvatarMemory*>(copy);
}

bool FlattenAvatarMemory(AvatarMemory*& memory, size_t& size, memory::Allocator& alloc)
{
    if (memory == nullptr || size != 0)
        return true;
    size_t flatSize = 0;
    AvatarMemory* flat = CopyBlob(*memory, alloc, flatSize);
    // Without a block the graph stays: freeing it would leave nothing behind.
    if (flat == nullptr)
        return false;
    DestroyControllerMemory(memory->m_ControllerMemory.Get(), alloc);
    DestroyAvatarMemory(memory, alloc);
    memory = flat;
    size = flatSize;
    return true;
}

bool RestoreAvatarMemorySnapshot(const AvatarMemory& snapshot, size_t snapshotSize, AvatarMemory*& live,
                                 size_t& liveSize, memory::Allocator& alloc)
{
    // A flat block is its own blob: copying its bytes is copying the blob.
    if (live != nullptr && liveSize >= snapshotSize)
    {
        memory::InPlaceAllocator inPlace(live, liveSize);
        void* target = inPlace.Allocate(snapshotSize, kBlockAlignment);
        if (target != nullptr)
        {
            std::memcpy(target, &snapshot, snapshotSize);
            live = static_cast<AvatarMemory*>(target);
            liveSize = snapshotSize;
            return true;
        }
    }
    // A graph or a smaller block: a new block of the snapshot's size. A graph
    // (size 0) is freed as one; a flat block holds its controller memory.
    if (live != nullptr && liveSize == 0)
        DestroyControllerMemory(live->m_ControllerMemory.Get(), alloc);
    DestroyAvatarMemory(live, alloc);
    live = nullptr;
    liveSize = 0;
    void* block = alloc.Allocate(snapshotSize, kBlockAlignment);
    if (block == nullptr)
        return false;
    std::memcpy(block, &snapshot, snapshotSize);
    live = static_cast<AvatarMemory*>(block);
    liveSize = snapshotSize;
    return true;
}
