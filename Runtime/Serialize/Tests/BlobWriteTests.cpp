// Relocatable blobs: layout, pointers and byte order.

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/kinemar/math/xform.h"

#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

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

// Five bytes of data padded to eight, so an array of these shows whether the blob keeps the stride
// the compiler uses.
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
// The tests below hard-code blob offsets and read blobs back through these types, so a layout
// change must fail here first. Constant is 4 (count) + 8 (pointer) + 6 (m_Small) + 2 (padding) + 8
// (pointer) = 28.
static_assert(sizeof(IntPointer) == 8 && sizeof(Element) == 8 && sizeof(Constant) == 28, "fixture layouts");
template<class TransferFunction>
void Constant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Count, "m_Count");
    // A pointer alone does not say how many elements follow it, so it is paired with m_Count for
    // the transfer.
    OffsetPtrArrayTransfer<Element> elements{m_Elements, m_Count};
    transfer.Transfer(elements, "m_Elements");
    StaticArrayTransfer<std::uint16_t, 3> small{m_Small};
    transfer.Transfer(small, "m_Small");
    transfer.Transfer(m_Child, "m_Child");
}

// A counted array between two plain fields: the field after the pointer is
// written only once the array is.
struct CountedInts
{
    DECLARE_SERIALIZE_NO_PPTR(CountedInts)
    std::uint32_t m_Count = 0;
    OffsetPtr<int> m_Values;
    int m_Later = 0;
};
// 4 (count) + 8 (pointer) + 4 (m_Later), with no padding. The pointer is therefore at 4 and
// m_Later at 12, which the reduce-copy test relies on.
static_assert(sizeof(CountedInts) == 16, "fixture layout");
template<class TransferFunction>
void CountedInts::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Count, "m_Count");
    OffsetPtrArrayTransfer<int> values{m_Values, m_Count};
    transfer.Transfer(values, "m_Values");
    transfer.Transfer(m_Later, "m_Later");
}

// A record that holds vectors is 16-aligned, in memory and in the blob.
struct WithVector
{
    DECLARE_SERIALIZE_NO_PPTR(WithVector)
    int m_A = 7;
    math::float4 m_V;
    OffsetPtr<math::xform> m_X;
};
// The int takes 4 bytes and 12 of padding, the vector 16, the pointer 8, and 8 bytes of tail
// padding round the size up to a multiple of 16.
static_assert(sizeof(WithVector) == 48 && alignof(WithVector) == 16, "fixture layout");
template<class TransferFunction>
void WithVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_A, "m_A");
    transfer.Transfer(m_V, "m_V");
    transfer.Transfer(m_X, "m_X");
}

// The default platform gives pointers the same 8-byte form the fixtures have in memory, which is
// why the tests can read such a blob in place. Reduce-copy stays untouched here; tests that want
// it build their own BlobWrite.
template<class T>
Bytes WriteBlob(T& root, int flags = 0, int platform = -2)
{
    Bytes blob;
    BlobWrite writer(blob, flags, platform);
    writer.Transfer(root, "Base");
    return blob;
}

// Returns the raw offset, which counts from the pointer field itself: the pointee is at position +
// result. The memcpy avoids any demand on the alignment of position.
std::int32_t ReadOffset(const Bytes& blob, size_t position)
{
    std::int32_t value;
    std::memcpy(&value, blob.data() + position, 4);
    return value;
}

std::int64_t ReadOffset64(const Bytes& blob, size_t position)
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
    // Record: 4-byte offset, 4-byte zero debug word, at 0; the int at 8.
    ASSERT_EQ(blob.size(), 12u);
    // The field is at 0, so offset and absolute position agree here; the nested records below tell
    // the two apart.
    EXPECT_EQ(ReadOffset(blob, 0), 8);
    EXPECT_EQ(ReadOffset(blob, 4), 0);
    EXPECT_EQ(ToHex(Bytes(blob.begin() + 8, blob.end())), "44 33 22 11");

    // The blob is usable in place.
    alignas(16) std::uint8_t copy[32];
    // Moving the blob to another address keeps its pointers valid because they are relative. The
    // buffer is 16-aligned so that it can stand in for the record.
    std::memcpy(copy, blob.data(), blob.size());
    EXPECT_EQ(*reinterpret_cast<IntPointer*>(copy)->m_Value, 0x11223344);

    IntPointer empty;
    // A null pointer is written as offset 0 and adds no pointee, leaving just the 8-byte record.
    const Bytes nullBlob = WriteBlob(empty);
    EXPECT_EQ(nullBlob.size(), 8u);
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

    // Constant: count at 0, elements pointer at 4, m_Small at 12, child at 20;
    // 28 bytes. Elements at 28 (8 each), the child record at 44, its int at 52.
    ASSERT_EQ(blob.size(), 56u);
    // The elements start at 28 and the pointer field is at 4, so the stored offset is 24.
    EXPECT_EQ(ReadOffset(blob, 4), 28 - 4);
    EXPECT_EQ(ToHex(Bytes(blob.begin() + 12, blob.begin() + 18)), "01 00 02 00 03 00");
    EXPECT_EQ(ReadOffset(blob, 20), 44 - 20);
    EXPECT_EQ(ReadOffset(blob, 44), 8);
    float x;
    // Element 1 starts at 28 + 8 = 36, with its flag four bytes on at 40.
    std::memcpy(&x, blob.data() + 36, 4);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(blob[40], 9);

    // In place: the layout is the records' own.
    alignas(16) std::uint8_t copy[64];
    std::memcpy(copy, blob.data(), blob.size());
    const Constant& placed = *reinterpret_cast<const Constant*>(copy);
    EXPECT_EQ(placed.m_Elements[1].m_X, 2.5f);
    EXPECT_EQ(*placed.m_Child->m_Value, 5);

    // Zero count: a null pointer and no elements, whatever the pointer held.
    root.m_Count = 0;
    // m_Elements still points at the array; clearing the child as well leaves nothing but the
    // 28-byte record to be written.
    root.m_Child = nullptr;
    const Bytes empty = WriteBlob(root);
    EXPECT_EQ(empty.size(), 28u);
    EXPECT_EQ(ReadOffset(empty, 4), 0);
}

TEST(BlobWrite, VectorRecordsAreSixteenAligned)
{
    math::xform target;
    target.t = math::float4(1, 2, 3, 4);
    WithVector root;
    root.m_V = math::float4(5, 6, 7, 8);
    root.m_X = &target;
    // The size covers the root record alone: the xform it points to is not counted, though the
    // written blob holds it.
    EXPECT_EQ(GetBlobSize(root, -2), sizeof(WithVector));
    const Bytes blob = WriteBlob(root);
    // The int at 0, padding, the vector at 16, the pointer at 32; the xform at 48.
    ASSERT_EQ(blob.size(), 96u);
    // The pointer at 32 reaches the xform at 48, hence 16.
    EXPECT_EQ(ReadOffset(blob, 32), 16);
    alignas(16) std::uint8_t copy[96];
    std::memcpy(copy, blob.data(), blob.size());
    const WithVector& placed = *reinterpret_cast<const WithVector*>(copy);
    EXPECT_EQ(placed.m_V.z, 7.0f);
    EXPECT_EQ(placed.m_X->t.w, 4.0f);
    // The test sets only the translation, so this w is the one a default xform starts with.
    EXPECT_EQ(placed.m_X->q.w, 1.0f);
}

TEST(BlobWrite, SwapReversesValuesAndOffsets)
{
    int target = 0x11223344;
    IntPointer root;
    root.m_Value = &target;
    const Bytes blob = WriteBlob(root, kSwapEndianess);
    // The offset 8 is stored with its high byte first. The pointee below is reversed in the same
    // way.
    EXPECT_EQ(ToHex(Bytes(blob.begin(), blob.begin() + 8)), "00 00 00 08 00 00 00 00");
    EXPECT_EQ(ToHex(Bytes(blob.begin() + 8, blob.end())), "11 22 33 44");
}

TEST(BlobWrite, PointerSizesByTarget)
{
    int target = 1;
    IntPointer root;
    root.m_Value = &target;
    // 32-bit target: 4-byte offset; 64-bit target: 8 bytes; no debug word.
    const Bytes small = WriteBlob(root, 0, 5);
    ASSERT_EQ(small.size(), 8u);
    EXPECT_EQ(ToHex(Bytes(small.begin(), small.begin() + 4)), "04 00 00 00");
    // Here the int follows an 8-byte offset: 8 + 4 = 12 bytes.
    const Bytes wide = WriteBlob(root, 0, 19);
    ASSERT_EQ(wide.size(), 12u);
    EXPECT_EQ(ReadOffset64(wide, 0), 8);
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
    // Reserves 32 bytes by hand for the two pointers, which land at 0 and 8; the pointees go after
    // the reserved space. Pop closes what Push opened.
    writer.Push(32, nullptr, 16);
    writer.Transfer(first.m_Value, "x");
    writer.Transfer(second.m_Value, "y");
    writer.Pop();
    // The second int is found equal to the first and shares its bytes.
    EXPECT_EQ(blob.size(), 36u);
    // Both fields lead to the same int at 32: 0 + 32 and 8 + 24. A second copy would have made the
    // blob 40 bytes.
    EXPECT_EQ(ReadOffset(blob, 0), 32);
    EXPECT_EQ(ReadOffset(blob, 8), 24);
}

// Shared pointees are only ever bytes that are final and inside the blob.
TEST(BlobWrite, ReduceCopySharesOnlyFinishedBytes)
{
    struct Case
    {
        std::vector<int> values;
        int later;
    };
    // Zeros are what a record still being written can hold by chance. In the first case two zero
    // ints would match bytes 8 to 16, the debug word and m_Later, as long as m_Later still reads
    // zero; writing 5 there afterwards would change the second element. In the second case four
    // zeros matched from 8 would run to 24, past the 16-byte record.
    const Case cases[] = {{{0, 0}, 5}, {{0, 0, 0, 0}, 0}, {{0}, 7}, {{5, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        const std::vector<int>& values = c.values;
        // Relative pointers reach only nearby memory: the values sit beside the record.
        struct
        {
            CountedInts root;
            // Has room for the longest case, four values.
            int storage[4];
        } source;
        std::copy(values.begin(), values.end(), source.storage);
        CountedInts& root = source.root;
        root.m_Count = std::uint32_t(values.size());
        root.m_Values = source.storage;
        root.m_Later = c.later;
        Bytes blob;
        BlobWrite writer(blob, 0, -2);
        writer.SetReduceCopy(true);
        writer.Transfer(root, "Base");

        const std::int32_t offset = ReadOffset(blob, 4);
        // The pointer field is at 4, so the values start at 4 + offset; their last byte must still
        // lie inside the blob.
        EXPECT_LE(size_t(4 + offset) + values.size() * sizeof(int), blob.size()) << values.size() << " values";
        alignas(16) std::uint8_t copy[64] = {};
        // Stops the test before the memcpy could overrun the buffer.
        ASSERT_LE(blob.size(), sizeof(copy));
        std::memcpy(copy, blob.data(), blob.size());
        const CountedInts& inPlace = *reinterpret_cast<const CountedInts*>(copy);
        EXPECT_EQ(c.later, inPlace.m_Later);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], inPlace.m_Values.Get()[i]) << values.size() << " values, element " << i;
    }
}

TEST(BlobWrite, ACountWithoutElementsWritesZeroElements)
{
    CountedInts root;
    // m_Values stays null while the count says 3. The blob keeps the count and gets three zero
    // ints, 16 + 12 = 28 bytes, so code that trusts the count still finds elements to read.
    root.m_Count = 3;
    root.m_Later = 9;
    LogMessageCapture log;
    const Bytes blob = WriteBlob(root);
    EXPECT_TRUE(log.Contains("has no data"));
    ASSERT_EQ(28u, blob.size());
    alignas(16) std::uint8_t copy[32] = {};
    std::memcpy(copy, blob.data(), blob.size());
    const CountedInts& inPlace = *reinterpret_cast<const CountedInts*>(copy);
    EXPECT_EQ(3u, inPlace.m_Count);
    EXPECT_EQ(9, inPlace.m_Later);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, inPlace.m_Values.Get()[i]);
}
