#pragma once
// What reading a stored avatar adds to the records' own transfers: the
// upgrades of older constants, the bound on the reservation, and the repair
// of stored indices that the evaluation jobs would otherwise use unchecked.
#include <cstddef>
#include <cstdint>
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/memory/Allocator.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"

// The reservation for a stored block of `size` bytes when `bytesLeft` bytes of
// the object remain: 0, with a warning naming `what`, when it claims more.
size_t StoredBlockReservation(const char* what, std::uint32_t size, size_t bytesLeft);

// The avatar constant as stored ("AvatarConstant"): its own fields, then, for
// the type-tree reader, the upgrades of versions 1 (the root-motion chain)
// and 2 (the human reverse index), with records from `alloc`.
struct StoredAvatarConstant
{
    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;

    kinemar::animation::AvatarConstant& constant;
    kinemar::memory::Allocator* alloc;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        constant.Transfer(transfer);
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            if (alloc == nullptr)
                return;
            if (transfer.IsVersionSmallerOrEqual(1))
                BuildRootMotionChain(constant, *alloc);
            if (transfer.IsVersionSmallerOrEqual(2))
                RebuildHumanSkeletonReverseIndex(constant, *alloc);
        }
    }

    // Version 1: the root-motion bone and its ancestors in rig order as a
    // chain (node k's parent k - 1, node 0 the topmost), with its pose and
    // its map to the avatar's nodes. Nothing without a root-motion bone.
    static void BuildRootMotionChain(kinemar::animation::AvatarConstant& constant, kinemar::memory::Allocator& alloc);
    // Version 2: per avatar node the human node that maps to it (-1 none).
    static void RebuildHumanSkeletonReverseIndex(kinemar::animation::AvatarConstant& constant,
                                                 kinemar::memory::Allocator& alloc);
};

// Per human node the first avatar node with its identifier, in new storage.
void RebuildHumanSkeletonIndex(kinemar::animation::AvatarConstant& constant, kinemar::memory::Allocator& alloc);

// Replaces every stored index that lies outside its array (and every parent
// that is not a lower node) by -1, rebuilds index maps and poses whose length
// does not match their skeleton, and warns once naming the fields.
void ValidateLoadedAvatar(kinemar::animation::AvatarConstant& constant, kinemar::memory::Allocator& alloc,
                          const char* avatarName);
