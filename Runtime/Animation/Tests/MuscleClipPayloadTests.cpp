// The stored muscle-clip payload: its type tree, the three readers and the
// writer, the arena order, the version conversion and malformed data.

#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinemar::animation;
using kinemar::memory::ChainedAllocator;

namespace
{
// Looks at direct children only and returns the first match, or null. Callers that dereference the
// result at once rely on the name being there.
const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Stops right after the erase, which invalidates the iterator. A name that is not found leaves the
// tree as it was, and the parent's m_ByteSize is not adjusted.
void RemoveChild(TypeTree& node, const char* name)
{
    for (auto it = node.m_Children.begin(); it != node.m_Children.end(); ++it)
        if (it->m_Name == name)
        {
            node.m_Children.erase(it);
            return;
        }
}

void PutInt(Bytes& bytes, size_t at, std::int32_t value)
{
    // Copied bytewise because `at` need not be aligned. The value goes in host order, and the
    // caller makes sure four bytes exist from `at`.
    std::memcpy(&bytes[at], &value, 4);
}

// Where the stored m_IndexArray count lies: before its 134 ints, the deltas
// and the ten flags (with their padding to 4).
size_t IndexArrayCountPosition(const Bytes& bytes, std::uint32_t deltaCount)
{
    // Counted back from the end, since what lies before varies in size. The flags take 10 bytes
    // plus 2 of padding, and the deltas a 4-byte count plus 8 bytes each. With 6 deltas that is 12
    // + 52 + 536 + 4, so the count starts 604 bytes from the end.
    return bytes.size() - 12 - (4 + 8 * deltaCount) - 4 * 134 - 4;
}

std::uint32_t DeltaCount(const ClipMuscleConstant& c) { return c.m_ValueArrayDeltaCount; }
} // namespace

TEST(MuscleClipPayload, TypeTree)
{
    const TypeTree tree = PayloadTypeTree();
    EXPECT_EQ(tree.m_Type, "ClipMuscleConstant");
    EXPECT_EQ(tree.m_Version, 2);
    const char* const order[] = {"m_DeltaPose", "m_StartX", "m_LeftFootStartX", "m_RightFootStartX", "m_MotionStartX",
                                 "m_MotionStopX", "m_AverageSpeed", "m_Clip", "m_StartTime", "m_StopTime",
                                 "m_OrientationOffsetY", "m_Level", "m_CycleOffset", "m_AverageAngularSpeed",
                                 "m_IndexArray", "m_ValueArrayDelta", "m_Mirror", "m_LoopTime", "m_LoopBlend",
                                 "m_LoopBlendOrientation", "m_LoopBlendPositionY", "m_LoopBlendPositionXZ",
                                 "m_KeepOriginalOrientation", "m_KeepOriginalPositionY", "m_KeepOriginalPositionXZ",
                                 "m_HeightFromFeet"};
    // Has to be an ASSERT: with more than 26 children the loop below would run past the end of
    // `order`.
    ASSERT_EQ(tree.m_Children.size(), 26u);
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
        EXPECT_EQ(child.m_Name, order[i++]);
    // Only the flag run's end is padded. Ten single bytes are stored back to back and then filled
    // up to 12, so an align flag on an earlier one such as m_LoopBlend would shift everything
    // after it.
    EXPECT_NE(Child(tree, "m_HeightFromFeet")->m_MetaFlag & kAlignBytesFlag, 0);
    EXPECT_EQ(Child(tree, "m_LoopBlend")->m_MetaFlag & kAlignBytesFlag, 0);

    const TypeTree* indices = Child(tree, "m_IndexArray");
    EXPECT_EQ(indices->m_Type, "staticvector");
    ASSERT_EQ(indices->m_Children.size(), 1u);
    EXPECT_TRUE(indices->m_Children.front().m_IsArray);
    // An array node holds its size first and its element type last, hence back().
    EXPECT_EQ(indices->m_Children.front().m_Children.back().m_Type, "int");
    EXPECT_EQ(Child(tree, "m_ValueArrayDelta")->m_Type, "vector");
    EXPECT_EQ(Child(tree, "m_StartX")->m_Type, "xform");
    EXPECT_EQ(Child(*Child(tree, "m_StartX"), "q")->m_Type, "float4");

    const TypeTree* clip = Child(tree, "m_Clip");
    EXPECT_EQ(clip->m_Type, "OffsetPtr");
    // An OffsetPtr node wraps its target in a child called "data", so each pointer adds one level
    // to walk through.
    const TypeTree* data = Child(*clip, "data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "Clip");
    EXPECT_EQ(Child(*Child(*data, "m_StreamedClip"), "data")->m_Type, "vector");
    EXPECT_EQ(Child(*Child(*data, "m_StreamedClip"), "curveCount")->m_Type, "unsigned int");
    const TypeTree* binding = Child(*data, "m_Binding");
    EXPECT_EQ(binding->m_Type, "OffsetPtr");
    EXPECT_EQ(Child(*binding, "data")->m_Type, "ValueArrayConstant");

    const TypeTree* pose = Child(tree, "m_DeltaPose");
    EXPECT_EQ(Child(*pose, "m_GoalArray")->m_Type, "staticvector");
    EXPECT_EQ(Child(*Child(*pose, "m_LeftHandPose"), "m_DoFArray")->m_Type, "staticvector");
    // Fixed arrays hold an "Array" node: the records are variable-sized.
    EXPECT_EQ(pose->m_ByteSize, -1);
}

TEST(MuscleClipPayload, EveryReaderGivesWhatWasWritten)
{
    // The larger payload's samples span several pieces of the swapped block
    // read and end in a part piece.
    for (size_t samples : {size_t(6), size_t(3 * 2048 + 7)})
    {
        ChainedAllocator source;
        ClipMuscleConstant* original = MakeSamplePayload(source, samples);
        const Bytes native = WritePayload(*original);
        const Bytes swapped = WritePayload(*original, true);
        // Swapping reorders bytes inside values but adds none, so the lengths match. The
        // inequality after it shows that the swap really happened; otherwise the swapped readers
        // would be tested on native data.
        ASSERT_EQ(native.size(), swapped.size());
        EXPECT_NE(native, swapped);
        const TypeTree tree = PayloadTypeTree();

        struct Reader
        {
            const char* name;
            bool safe;
            bool swap;
        };
        for (Reader reader : {Reader{"streamed", false, false}, Reader{"streamed swapped", false, true},
                              Reader{"tolerant", true, false}, Reader{"tolerant swapped", true, true}})
        {
            SCOPED_TRACE(testing::Message() << reader.name << ", " << samples << " samples");
            // A fresh capture and arena for each reader, so messages or records from one can't
            // hide a fault in the next.
            LogMessageCapture log;
            ChainedAllocator arena;
            const Bytes& input = reader.swap ? swapped : native;
            ClipMuscleConstant* read = reader.safe ? ReadPayloadSafe(input, tree, reader.swap, arena)
                                                   : ReadPayloadStreamed(input, reader.swap, arena);
            ASSERT_NE(read, nullptr);
            // A well-formed payload must read in silence, without even a warning.
            EXPECT_TRUE(log.Empty()) << log.Last();
            // Written back, the payload is byte-identical.
            EXPECT_EQ(WritePayload(*read), native);
            const Clip* clip = read->m_Clip.Get();
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->m_DenseClip.m_SampleArray[5], 5.5f);
            // Sample i was written as i + 0.5, so the last of 6 is 5.5 and the last of 6151 is
            // 6150.5. That last one sits in the part piece at the end.
            EXPECT_EQ(clip->m_DenseClip.m_SampleArray[samples - 1], float(samples) - 0.5f);
            EXPECT_EQ(clip->m_Binding->m_ValueArray[2].m_ID, 0xabc00002u);
            EXPECT_EQ(read->m_IndexArray[133], 3);
            EXPECT_TRUE(read->m_HeightFromFeet);
            EXPECT_FALSE(read->m_KeepOriginalPositionY);
        }
    }
}

// Checks that a record is placed before the records it points to, and that siblings follow the
// order of their stored fields.
TEST(MuscleClipPayload, ReadingTakesArenaMemoryInStoredOrder)
{
    ChainedAllocator source;
    const Bytes bytes = WritePayload(*MakeSamplePayload(source));
    ChainedAllocator arena;
    // Records in memory can take more room than their stored bytes, through alignment and
    // pointers, so twice the stored size is reserved.
    ClipMuscleConstant* read = ReadPayloadStreamed(bytes, false, arena, std::uint32_t(bytes.size()) * 2);
    ASSERT_NE(read, nullptr);
    // The address comparisons below depend on this: order between separate blocks would say
    // nothing about the order of allocation.
    EXPECT_EQ(arena.GetBlockCount(), 1u) << "the reservation holds the whole payload";
    const Clip* clip = read->m_Clip.Get();
    const void* order[] = {read,
                           clip,
                           clip->m_StreamedClip.data.Get(),
                           clip->m_DenseClip.m_SampleArray.Get(),
                           clip->m_ConstantClip.data.Get(),
                           clip->m_Binding.Get(),
                           clip->m_Binding->m_ValueArray.Get(),
                           read->m_ValueArrayDelta.Get()};
    // Starts at 1 because each record is compared with the one before it.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_LT(order[i - 1], order[i]) << "record " << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read) % 16, 0u);
    // Exactly what the records take: each at its alignment, nothing else.
    EXPECT_EQ(static_cast<const char*>(order[1]) - static_cast<const char*>(order[0]),
              std::ptrdiff_t(sizeof(ClipMuscleConstant)));
}

TEST(MuscleClipPayload, ReservationFromTheStoredSize)
{
    ChainedAllocator source;
    const Bytes bytes = WritePayload(*MakeSamplePayload(source, 3000));
    // Size 0: the first allocation (the constant) makes a default block and
    // the larger records chain blocks of their own size.
    {
        ChainedAllocator arena;
        ASSERT_NE(ReadPayloadStreamed(bytes, false, arena, 0), nullptr);
        // With nothing reserved, the small constant opens a block of the default 4096 bytes.
        EXPECT_EQ(arena.GetBlockCapacity(0), 4096u);
        EXPECT_GE(arena.GetBlockCount(), 2u);
        // 3000 floats of 4 bytes are 12000 bytes, more than the default block holds, so the
        // samples get a block of exactly that size.
        EXPECT_EQ(arena.GetBlockCapacity(1), 12000u) << "the dense samples did not fit";
    }
    // A size beyond the object's data is malformed: warned, nothing reserved.
    {
        LogMessageCapture log;
        ChainedAllocator arena;
        // The reservation is only a hint: an impossible one is ignored and the payload still
        // reads.
        ASSERT_NE(ReadPayloadStreamed(bytes, false, arena, 0x7fffffffu), nullptr);
        EXPECT_TRUE(log.Contains("nothing is reserved", kLogTypeWarning));
        EXPECT_EQ(arena.GetBlockCapacity(0), 4096u);
    }
}

TEST(MuscleClipPayload, EmptyEncodingsStillGiveAClipAndALayout)
{
    ChainedAllocator source;
    ClipMuscleConstant* empty = source.Construct<ClipMuscleConstant>();
    // The writer gives a constant without a clip an empty clip and layout,
    // from the stream's allocator.
    const Bytes bytes = WritePayload(*empty, false, &source);
    // Checked on the source constant, because the writer attaches the empty clip and layout to the
    // object it was given.
    ASSERT_NE(empty->m_Clip.Get(), nullptr);
    EXPECT_NE(empty->m_Clip->m_Binding.Get(), nullptr);
    for (bool safe : {false, true})
    {
        ChainedAllocator arena;
        ClipMuscleConstant* read = safe ? ReadPayloadSafe(bytes, PayloadTypeTree(), false, arena)
                                        : ReadPayloadStreamed(bytes, false, arena);
        ASSERT_NE(read, nullptr);
        const Clip* clip = read->m_Clip.Get();
        ASSERT_NE(clip, nullptr);
        // A stored count of 0 leaves the pointer null rather than pointing at an empty allocation,
        // so code using these arrays has to go by the count. The clip and its layout are single
        // records and exist even when they hold nothing.
        EXPECT_TRUE(clip->m_StreamedClip.data.IsNull());
        EXPECT_TRUE(clip->m_DenseClip.m_SampleArray.IsNull());
        EXPECT_TRUE(clip->m_ConstantClip.data.IsNull());
        ASSERT_NE(clip->m_Binding.Get(), nullptr);
        EXPECT_EQ(clip->m_Binding->m_Count, 0u);
        EXPECT_TRUE(clip->m_Binding->m_ValueArray.IsNull());
        EXPECT_TRUE(read->m_ValueArrayDelta.IsNull());
    }
}

TEST(MuscleClipPayload, VersionOneLoopBlendMeansLoopTime)
{
    ChainedAllocator source;
    ClipMuscleConstant* original = MakeSamplePayload(source);
    // The two flags are set to opposite values, so that taking one from the other is visible in
    // the result.
    original->m_LoopBlend = true;
    original->m_LoopTime = false;
    const Bytes bytes = WritePayload(*original);
    TypeTree tree = PayloadTypeTree();
    {
        ChainedAllocator arena;
        // The control case: with the current version in the tree, the same bytes keep m_LoopTime
        // false.
        EXPECT_FALSE(ReadPayloadSafe(bytes, tree, false, arena)->m_LoopTime);
    }
    // Only the tree's version changes, not the bytes. The tolerant reader learns the version from
    // the tree, so this alone turns on the conversion, which sets m_LoopTime from the stored
    // m_LoopBlend and leaves m_LoopBlend as it was.
    tree.m_Version = 1;
    ChainedAllocator arena;
    ClipMuscleConstant* read = ReadPayloadSafe(bytes, tree, false, arena);
    EXPECT_TRUE(read->m_LoopTime);
    EXPECT_TRUE(read->m_LoopBlend);
}

TEST(MuscleClipPayload, ValueConstantWithoutStoredTypeKeepsTen)
{
    // A layout of two values stored without m_Type: {id, type id, index} each.
    kinemar::ValueArrayConstant probe;
    TypeTree tree;
    GenerateTypeTreeOf(probe, tree, 0);
    // Walks from the layout to its first field, the value array, then to the array node, then to
    // that node's last child, the element type. The type check below catches a wrong turn before
    // the tree is edited.
    TypeTree& element = tree.m_Children.front().m_Children.front().m_Children.back();
    ASSERT_EQ(element.m_Type, "ValueConstant");
    RemoveChild(element, "m_Type");
    // RemoveChild doesn't update sizes, so the element's size is set by hand to three 4-byte
    // fields. A stale size would no longer match the 12-byte spacing of the data.
    element.m_ByteSize = 12;
    // A 4-byte count and two records of 12 bytes, 28 in all.
    Bytes bytes(4 + 2 * 12);
    PutInt(bytes, 0, 2);
    for (int i = 0; i < 2; ++i)
    {
        // Record i starts at 4 + 12 * i, so record 1 lies at byte 16 and holds 101, 201 and 1.
        PutInt(bytes, 4 + 12 * i, 100 + i);
        PutInt(bytes, 8 + 12 * i, 200 + i);
        PutInt(bytes, 12 + 12 * i, i);
    }
    ChainedAllocator arena;
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    // This test drives the reader itself instead of going through ReadPayloadSafe, so it has to
    // hand over the allocator for the value array.
    reader.SetUserData(&arena);
    // In the arena: a record on the stack could not reach the arena's blocks.
    kinemar::ValueArrayConstant& read = *arena.Construct<kinemar::ValueArrayConstant>();
    reader.Transfer(read, "Base");
    reader.GetCachedReader().End();
    ASSERT_EQ(read.m_Count, 2u);
    EXPECT_EQ(read.m_ValueArray[1].m_ID, 101u);
    EXPECT_EQ(read.m_ValueArray[1].m_TypeID, 201u);
    EXPECT_EQ(read.m_ValueArray[1].m_Index, 1u);
    // None of the stored values is 10, so it can't have come from the data; the field keeps it
    // when the stored type has no such member.
    EXPECT_EQ(read.m_ValueArray[0].m_Type, 10u);
    EXPECT_EQ(read.m_ValueArray[1].m_Type, 10u);
}

TEST(MuscleClipPayload, OverlongFixedArrayKeepsItsCapacityAndStaysInStep)
{
    ChainedAllocator source;
    ClipMuscleConstant* original = MakeSamplePayload(source);
    const Bytes bytes = WritePayload(*original);
    const size_t at = IndexArrayCountPosition(bytes, DeltaCount(*original));
    // 136 stored indices: two extra (-5, -6) after the 134.
    Bytes longer(bytes.begin(), bytes.begin() + at);
    longer.resize(at + 4);
    PutInt(longer, at, 136);
    // The 134 original indices take 536 bytes. They are copied unchanged, the two extra ones
    // follow, and then comes the rest of the payload, so `longer` has 8 bytes more than `bytes`.
    longer.insert(longer.end(), bytes.begin() + at + 4, bytes.begin() + at + 4 + 536);
    const std::int32_t extra[2] = {-5, -6};
    longer.insert(longer.end(), reinterpret_cast<const std::uint8_t*>(extra), reinterpret_cast<const std::uint8_t*>(extra) + 8);
    longer.insert(longer.end(), bytes.begin() + at + 4 + 536, bytes.end());

    TypeTree tree = PayloadTypeTree();
    for (bool safe : {false, true})
    {
        ChainedAllocator arena;
        ClipMuscleConstant* read = safe ? ReadPayloadSafe(longer, tree, false, arena)
                                        : ReadPayloadStreamed(longer, false, arena);
        ASSERT_NE(read, nullptr);
        // The last slot still has its own value: the surplus is dropped, not written past the
        // array or over earlier entries.
        EXPECT_EQ(read->m_IndexArray[133], 3) << safe;
        // The fields after it read as written.
        EXPECT_EQ(WritePayload(*read), bytes) << safe;
    }
}

TEST(MuscleClipPayload, StrayCurveIndicesAreClearedWithOneWarning)
{
    ChainedAllocator source;
    ClipMuscleConstant* original = MakeSamplePayload(source);
    // The clip has 1 + 3 + 2 curves.
    original->m_IndexArray[20] = 6;
    original->m_IndexArray[21] = 1000;
    original->m_IndexArray[22] = -9;
    original->m_IndexArray[23] = 5;
    const Bytes bytes = WritePayload(*original);
    LogMessageCapture log;
    ChainedAllocator arena;
    ClipMuscleConstant* read = ReadPayloadStreamed(bytes, false, arena);
    // Six curves make 0 to 5 valid. 6 is one past the end, 1000 far past it and -9 negative, and
    // all three become -1, the value for no curve; 5 is the last valid index and stays.
    EXPECT_EQ(read->m_IndexArray[20], -1);
    EXPECT_EQ(read->m_IndexArray[21], -1);
    EXPECT_EQ(read->m_IndexArray[22], -1);
    EXPECT_EQ(read->m_IndexArray[23], 5);
    // Three indices were cleared, yet the payload warns once, so badly damaged data can't flood
    // the log.
    EXPECT_EQ(log.MessagesOfType(kLogTypeWarning).size(), 1u);
}

TEST(MuscleClipPayload, HostileCountsFailWithoutAllocating)
{
    ChainedAllocator source;
    ClipMuscleConstant* original = MakeSamplePayload(source);
    const Bytes bytes = WritePayload(*original);
    // The dense sample count follows the clip's streamed part and the four dense fields.
    const size_t sampleCount = 1072 + 4 + 11 * 4 + 4 + 16;
    std::int32_t stored;
    std::memcpy(&stored, &bytes[sampleCount], 4);
    // Guards the offset worked out above, 1140 bytes in: the sample payload has 6 dense samples.
    // If the stored layout moves, the test stops here instead of overwriting some other field.
    ASSERT_EQ(stored, 6);
    // A huge count, a negative one that is 0xffffffff when unsigned, and one whose byte size,
    // 0x40000000 * 4, wraps to 0 in 32 bits and would slip past a size check done in that width.
    for (std::int32_t hostile : {0x7fffffff, -1, 0x40000000})
    {
        Bytes bad = bytes;
        PutInt(bad, sampleCount, hostile);
        for (bool safe : {false, true})
        {
            LogMessageCapture log;
            ChainedAllocator arena;
            ClipMuscleConstant* read = safe ? ReadPayloadSafe(bad, PayloadTypeTree(), false, arena)
                                            : ReadPayloadStreamed(bad, false, arena);
            ASSERT_NE(read, nullptr);
            // Count and pointer are cleared together; a count left without its array would send
            // later code through a null pointer.
            EXPECT_EQ(read->m_Clip->m_DenseClip.m_SampleArraySize, 0u);
            EXPECT_TRUE(read->m_Clip->m_DenseClip.m_SampleArray.IsNull());
            size_t total = 0;
            for (size_t b = 0; b < arena.GetBlockCount(); ++b)
                total += arena.GetBlockCapacity(b);
            // Bounds the arena's whole capacity, since a block made for the claimed count would
            // show here even if the pointer was dropped afterwards.
            EXPECT_LT(total, 64u * 1024u);
        }
    }
}

TEST(MuscleClipPayload, AStreamWithoutAnAllocatorIsWalkedButNotKept)
{
    ChainedAllocator source;
    const Bytes bytes = WritePayload(*MakeSamplePayload(source));
    MemoryCacheReader input(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(input, 0, bytes.size());
    // May live on the stack because no arena records get attached to it.
    ClipMuscleConstant constant;
    LogMessageCapture log;
    // Goes straight to the transfer, without an arena or SetUserData, so the reader has nowhere to
    // create the clip and the deltas.
    SerializeTraits<ClipMuscleConstant>::Transfer(constant, reader);
    // End gives the position reached. Being equal to the size, it shows that the bytes of the
    // records that were not kept were still consumed.
    EXPECT_EQ(reader.GetCachedReader().End(), bytes.size());
    EXPECT_TRUE(constant.m_Clip.IsNull());
    EXPECT_TRUE(constant.m_ValueArrayDelta.IsNull());
    EXPECT_EQ(constant.m_IndexArray[133], 3) << "the fields after them are still in step";
    EXPECT_TRUE(log.Contains("without an allocator", kLogTypeError));
}

TEST(MuscleClipPayload, RecordsAreTheirOwnBlobLayout)
{
    // The blob writer's sizes are the records' sizes: a blob is usable in place.
    ClipMuscleConstant constant;
    Clip clip;
    kinemar::ValueArrayConstant layout;
    kinemar::ValueConstant value;
    ValueDelta delta;
    kinemar::human::HumanPose pose;
    kinemar::human::HumanGoal goal;
    kinemar::hand::HandPose hand;
    // A field left out of a record's transfer, or padded differently from the struct, would make
    // its two sizes differ. Each nested record has its own check, so a failure points to the one
    // at fault.
    EXPECT_EQ(GetBlobSize(constant, -2), sizeof(constant));
    EXPECT_EQ(GetBlobSize(clip, -2), sizeof(clip));
    EXPECT_EQ(GetBlobSize(layout, -2), sizeof(layout));
    EXPECT_EQ(GetBlobSize(value, -2), sizeof(value));
    EXPECT_EQ(GetBlobSize(delta, -2), sizeof(delta));
    EXPECT_EQ(GetBlobSize(pose, -2), sizeof(pose));
    EXPECT_EQ(GetBlobSize(goal, -2), sizeof(goal));
    EXPECT_EQ(GetBlobSize(hand, -2), sizeof(hand));

    // A whole payload as one blob reads like the original.
    ChainedAllocator source;
    ClipMuscleConstant* original = MakeSamplePayload(source);
    std::vector<std::uint8_t> blob;
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(*original, "Base");
    ChainedAllocator copyArena;
    // The same 16-byte alignment that a constant read into an arena has.
    void* copy = copyArena.Allocate(blob.size(), 16);
    // A plain byte copy works because the pointers are offsets within the blob and so stay right
    // at the new address.
    std::memcpy(copy, blob.data(), blob.size());
    // Compares what both write out, not raw memory, so the placement of records and padding bytes
    // play no part.
    EXPECT_EQ(WritePayload(*static_cast<ClipMuscleConstant*>(copy)), WritePayload(*original));
}
