// The per-instance kinemar records that snapshots copy as blobs: the blob
// writer's layout is the records' own, and a copied graph works in place.

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kinemar;

TEST(KinemarRecordBlob, RecordsAreTheirOwnBlobLayout)
{
    ValueArray values;
    ValueArrayMask mask;
    statemachine::StateMachineMemory memory;
    EXPECT_EQ(GetBlobSize(values, -2), sizeof(values));
    EXPECT_EQ(GetBlobSize(mask, -2), sizeof(mask));
    EXPECT_EQ(GetBlobSize(memory, -2), sizeof(memory));
}

TEST(KinemarRecordBlob, ValueArrayCopiesInPlace)
{
    memory::ChainedAllocator arena;
    const std::uint32_t types[] = {kValueBool, kValueBool, kValueBool, kValueInt, kValueFloat, kValueQuaternion};
    ValueArrayConstant* constant = CreateValueArrayConstant(types, 6, arena);
    ValueArray* values = CreateValueArray(constant, arena);
    values->m_BoolValues[2] = true;
    values->m_IntValues[0] = -7;
    values->m_FloatValues[0] = 2.5f;
    values->m_QuaternionValues[0] = math::float4(0.5f, 0.5f, 0.5f, 0.5f);

    std::vector<std::uint8_t> blob;
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(*values, "Base");
    memory::ChainedAllocator copyArena;
    void* block = copyArena.Allocate(blob.size(), 16);
    std::memcpy(block, blob.data(), blob.size());
    const ValueArray& copy = *static_cast<const ValueArray*>(block);
    ASSERT_EQ(copy.m_BoolCount, 3u);
    EXPECT_TRUE(copy.m_BoolValues[2]);
    EXPECT_EQ(copy.m_IntValues[0], -7);
    EXPECT_EQ(copy.m_FloatValues[0], 2.5f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy.m_QuaternionValues.Get()) % 16, 0u);
    EXPECT_EQ(copy.m_QuaternionValues[0].w, 0.5f);
    EXPECT_TRUE(copy.m_ScaleValues.IsNull());
}
