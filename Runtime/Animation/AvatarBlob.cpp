#include "Runtime/Animation/AvatarBlob.h"

#include <cstring>
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinemar/human/Hand.h"
#include "Runtime/kinemar/human/Human.h"

// The blob layout of every avatar record is its memory layout.
static_assert(sizeof(kinemar::animation::AvatarConstant) == 160, "avatar constant");
static_assert(sizeof(kinemar::skeleton::Skeleton) == 32 && sizeof(kinemar::skeleton::Node) == 8, "skeleton");
static_assert(sizeof(kinemar::skeleton::SkeletonPose) == 16 && sizeof(math::Axes) == 96, "pose and axes");
static_assert(sizeof(kinemar::human::Human) == 432 && sizeof(kinemar::hand::Hand) == 60, "human and hand");
static_assert(sizeof(kinemar::human::Handle) == 64 && sizeof(math::Collider) == 80, "handle and collider");

namespace
{
// The build target of the running program itself: 32-bit offsets with debug words.
const int kRunningProgramTarget = -2;
} // namespace

void WriteAvatarBlob(const kinemar::animation::AvatarConstant& source, std::vector<std::uint8_t>& blob)
{
    blob.clear();
    BlobWrite writer(blob, 0, kRunningProgramTarget);
    // The writer only reads the records it walks.
    writer.Transfer(const_cast<kinemar::animation::AvatarConstant&>(source), "Base");
}

kinemar::animation::AvatarConstant* CopyBlob(const kinemar::animation::AvatarConstant& source,
                                             kinemar::memory::Allocator& alloc, size_t& size)
{
    std::vector<std::uint8_t> blob;
    WriteAvatarBlob(source, blob);
    size = blob.size();
    void* copy = alloc.Allocate(blob.size(), 16);
    if (copy != nullptr)
        std::memcpy(copy, blob.data(), blob.size());
    return static_cast<kinemar::animation::AvatarConstant*>(copy);
}
