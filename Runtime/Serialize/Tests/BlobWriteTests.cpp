// Relocatable blobs: layout, pointers and byte order.

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct IntPointer
{
    DECLARE_SERIALIZE_NO_PPTR(IntPointer)
    OffsetPtr<int> m_Value;
};
template<class TransferFunction>
void IntPointer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
}

struct Element
{
    DECLARE_SERIALIZE_NO_PPTR(Element)
    float m_X = 0;
    std::uint8_t m_Flag = 0;
};
template<class TransferFunction>
void Element::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_Flag, "m_Flag");
}

struct Constant
{
    DECLARE_SERIALIZE_NO_PPTR(Constant)
    std::uint32_t m_Count = 0;
    OffsetPtr<Element> m_Elements;
    std::uint16_t m_Small[3] = {1, 2, 3};
    OffsetPtr<IntPointer> m_Child;
};
template<class TransferFunction>
void Constant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Count, "m_Count");
    OffsetPtrArrayTransfer<Element> elements{m_Elements, m_Count};
    transfer.Transfer(elements, "m_Elements");
    StaticArrayTransfer<std::uint16_t, 3> small{m_Small};
    transfer.Transfer(small, "m_Small");
    transfer.Transfer(m_Child, "m_Child");
}

template<class T>
Bytes WriteBlob(T& root, int flags = 0, int platform = -2)
{
    Bytes blob;
    BlobWrite writer(blob, flags, platform);
    writer.Transfer(root, "Base");
    return blob;
}

std::int64_t ReadOffset(const Bytes& blob, size_t position)
{
    std::int64_t value;
    std::memcpy(&value, blob.data() + position, 8);
    return value;
}
} // namespace

TEST(BlobWrite, RecordWithAPointerToAnInt)
{
    int target = 0x11223344;
    IntPointer root;
    root.m_Value = &target;
    const Bytes blob = WriteBlob(root);
    // Record: 8-byte offset, 8-byte zero debug word, at 0; the int at 16.
    ASSERT_EQ(blob.size(), 20u);
    EXPECT_EQ(ReadOffset(blob, 0), 16);
    EXPECT_EQ(ReadOffset(blob, 8), 0);
    EXPECT_EQ(ToHex(Bytes(blob.begin() + 16, blob.end())), "44 33 22 11");

    // The blob is usable in place.
    alignas(16) std::uint8_t copy[32];
    std::memcpy(copy, blob.data(), blob.size());
    EXPECT_EQ(*reinterpret_cast<IntPointer*>(copy)->m_Value, 0x11223344);

    IntPointer empty;
    const Bytes nullBlob = WriteBlob(empty);
    EXPECT_EQ(nullBlob.size(), 16u);
    EXPECT_EQ(ReadOffset(nullBlob, 0), 0);
}

TEST(BlobWrite, ArraysStaticArraysAndNestedRecords)
{
    Element elements[2] = {{1.5f, 7}, {2.5f, 9}};
    int leaf = 5;
    IntPointer child;
    child.m_Value = &leaf;
    Constant root;
    root.m_Count = 2;
    root.m_Elements = elements;
    root.m_Child = &child;
    const Bytes blob = WriteBlob(root);

    // Constant: count at 0, elements pointer at 8, m_Small at 24, child at 32;
    // 48 bytes. Elements at 48 (16 each), the child record at 80, its int at 96.
    ASSERT_EQ(blob.size(), 100u);
    EXPECT_EQ(ReadOffset(blob, 8), 48 - 8);
    EXPECT_EQ(ToHex(Bytes(blob.begin() + 24, blob.begin() + 30)), "01 00 02 00 03 00");
    EXPECT_EQ(ReadOffset(blob, 32), 80 - 32);
    EXPECT_EQ(ReadOffset(blob, 80), 16);
    float x;
    std::memcpy(&x, blob.data() + 64, 4);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(blob[68], 9);

    // Zero count: a null pointer and no elements, whatever the pointer held.
    root.m_Count = 0;
    root.m_Child = nullptr;
    const Bytes empty = WriteBlob(root);
    EXPECT_EQ(empty.size(), 48u);
    EXPECT_EQ(ReadOffset(empty, 8), 0);
}

TEST(BlobWrite, SwapReversesValuesAndOffsets)
{
    int target = 0x11223344;
    IntPointer root;
    root.m_Value = &target;
    const Bytes blob = WriteBlob(root, kSwapEndianess);
    EXPECT_EQ(ToHex(Bytes(blob.begin(), blob.begin() + 8)), "00 00 00 00 00 00 00 10");
    EXPECT_EQ(ToHex(Bytes(blob.begin() + 16, blob.end())), "11 22 33 44");
}

TEST(BlobWrite, PointerSizesByTarget)
{
    int target = 1;
    IntPointer root;
    root.m_Value = &target;
    // 32-bit target: 4-byte offset; 64-bit target: 8 bytes; no debug word.
    const Bytes small = WriteBlob(root, 0, 5);
    ASSERT_EQ(small.size(), 20u);
    EXPECT_EQ(ToHex(Bytes(small.begin(), small.begin() + 4)), "10 00 00 00");
    const Bytes wide = WriteBlob(root, 0, 19);
    ASSERT_EQ(wide.size(), 20u);
    EXPECT_EQ(ReadOffset(wide, 0), 16);
    EXPECT_TRUE(IsBuildTarget64BitBlob(24));
    EXPECT_FALSE(IsBuildTarget64BitBlob(-2));
}

TEST(BlobWrite, ReduceCopySharesEqualPointees)
{
    int a = 7, b = 7;
    IntPointer first, second;
    first.m_Value = &a;
    second.m_Value = &b;
    Bytes blob;
    BlobWrite writer(blob, 0, -2);
    writer.SetReduceCopy(true);
    writer.Push(32, nullptr, 16);
    writer.Transfer(first.m_Value, "x");
    writer.Transfer(second.m_Value, "y");
    writer.Pop();
    // The second int is found equal to the first and shares its bytes.
    EXPECT_EQ(blob.size(), 36u);
    EXPECT_EQ(ReadOffset(blob, 0), 32);
    EXPECT_EQ(ReadOffset(blob, 16), 16);
}
