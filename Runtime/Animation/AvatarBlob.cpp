#include "Runtime/Animation/AvatarBlob.h"

#include <cstring>
#include "Runtime/Serialize/Blobification/BlobWrite.h"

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
