// The clip's stored form: the field order and padding, which rotation list a
// reader keeps, the payload a reader creates and the writer does not, round
// trips through every reader, the conversion of old bindings, and damaged or
// hostile data failing cleanly.
#include "Runtime/Animation/MuscleClipPayload.h"
#include "Runtime/Animation/Tests/AnimationClipFixture.h"
#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/kinemar/animation/Clip.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/generic/stringtable.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>

using namespace AnimationClipTest;

namespace
{
// Copies the four bytes out instead of casting the pointer, since an offset into a byte vector
// need not be aligned for a 32-bit read. The result is in the machine's own byte order, so it fits
// bytes from WriteClip without the swap argument. The offset is not checked: offset + 4 must not
// pass the end.
std::uint32_t Word(const Bytes& bytes, size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, &bytes[offset], 4);
    return v;
}

// Searches depth first, the node itself before its children, and returns the first match or null.
// A field name can occur under several parents, so callers start from the nearest node they know.
// The result points into the given tree, which must outlive it.
const TypeTree* Find(const TypeTree& node, const std::string& name)
{
    if (node.m_Name == name)
        return &node;
    for (const TypeTree& child : node.m_Children)
        if (const TypeTree* found = Find(child, name))
            return found;
    return nullptr;
}

// The stored name "Clip" takes 8 bytes; the clip's own fields follow.
constexpr size_t kAfterName = 8;
// The four-byte animation type lies between the name and this flag, so the flag is byte 12. The
// offset holds only for clips whose stored name takes 8 bytes, which is why the tests that patch
// bytes name their clip "Clip".
constexpr size_t kCompressedByte = kAfterName + 4;

// Everything the stored form carries, payload included.
void Fill(AnimationClip& clip)
{
    clip.AddRotationCurve(RotationCurve(0, 1), "root/arm");
    clip.AddPositionCurve(VectorCurve(0, 2), "root");
    clip.AddScaleCurve(VectorCurve(0.5f, 1), "root/leg");
    // The four numbers within a key all differ, so a reader that mixed up two of them could not
    // give back the same bytes.
    clip.AddFloatCurve(Curve({Key(0, 1, 2, 3), Key(1, 4, 5, 6)}), "root", 23, "m_Value");
    AnimationClip::PPtrCurve pptr;
    pptr.path = "root";
    pptr.attribute = "m_Sprite";
    pptr.classID = 212;
    pptr.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>()});
    clip.GetPPtrCurves().push_back(pptr);
    AnimationEvent event = Event(0.75f, "OnStep");
    event.data = "left";
    event.floatParameter = 1.5f;
    event.intParameter = -3;
    event.messageOptions = 1;
    clip.GetEvents().push_back(event);
    // A rate other than the default of 60, so that a reader which lost the field would change the
    // rewritten bytes.
    clip.SetSampleRate(30);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // This binding and the two added below make three stored ones, the number the tolerant
    // reader's count in RoundTripsThroughEveryReader builds on.
    TovixEngine::Animation::GenericBinding binding;
    binding.path = 0x1234;
    binding.attribute = 2;
    binding.classID = 4;
    binding.customType = 3;
    binding.isPPtrCurve = 1;
    clip.GetBindingConstant().genericBindings.push_back(binding);
    // The payload holds six curves: the rotation above takes four, two floats the rest.
    for (std::uint32_t attribute : {0x55u, 0x56u})
    {
        TovixEngine::Animation::GenericBinding value;
        value.attribute = attribute;
        value.classID = 95;
        clip.GetBindingConstant().genericBindings.push_back(value);
    }
    // The payload is built in the clip's own allocator, whose blocks the clip releases when it
    // drops the payload. It goes in last because a curve edit through SetCurve would drop it
    // again.
    clip.SetMuscleClip(MakeSamplePayload(clip.GetClipAllocator()), 2048);
}

// The layout of an older clip: no payload size, no payload.
struct ClipWithoutPayload
{
    static const char* GetTypeString() { return "AnimationClip"; }
    // Serves for writing only: the values are locals, set up anew in each call and lost at its
    // end, so reading into this struct would keep nothing.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::string name = "Old";
        int type = 1;
        bool compressed = false, quality = true;
        std::vector<AnimationClip::QuaternionCurve> rotations;
        std::vector<CompressedAnimationCurve> packed;
        // One record with an empty path, enough to show that the curves after the two empty
        // rotation lists still arrive.
        std::vector<AnimationClip::Vector3Curve> positions(1);
        positions[0].curve = VectorCurve(0, 3);
        float rate = 60;
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(type, "m_AnimationType");
        transfer.Transfer(compressed, "m_Compressed");
        transfer.Transfer(quality, "m_UseHighQualityCurve");
        // The two flags take two bytes, and this adds two more so that the next count starts on a
        // multiple of four. These are the same two zero bytes that PrefixAfterTheName expects
        // after its flags.
        transfer.Align();
        transfer.Transfer(rotations, "m_RotationCurves");
        transfer.Transfer(packed, "m_CompressedRotationCurves");
        transfer.Transfer(positions, "m_PositionCurves");
        transfer.Transfer(rate, "m_SampleRate");
    }
};

// An older clip whose bindings live only in its payload's value layout.
struct ClipWithOldBindings
{
    static const char* GetTypeString() { return "AnimationClip"; }
    // Holds the memory the payload points into, so the struct has to stay alive until it has been
    // stored.
    kinemar::memory::ChainedAllocator arena;
    kinemar::animation::ClipMuscleConstant* payload = nullptr;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::string name = "Old";
        int type = 2;
        // Stored as 0 although a payload follows, so the reader has to take the payload without
        // relying on this number.
        std::uint32_t size = 0;
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(type, "m_AnimationType");
        transfer.Transfer(size, "m_MuscleClipSize");
        TransferMuscleClipPayload(transfer, arena, size, payload);
    }
};

// Swaps the sample payload's value layout for eight values: three position channels and four
// rotation channels under the id 0xA, then one value of another type under 0x4D.
// OldBindingsComeFromThePayloadsValueLayout expects these eight to shrink to three bindings.
kinemar::animation::ClipMuscleConstant* PayloadWithLayout(kinemar::memory::ChainedAllocator& arena)
{
    using namespace kinemar;
    animation::ClipMuscleConstant* constant = MakeSamplePayload(arena);
    ValueArrayConstant* layout = constant->m_Clip->m_Binding.Get();
    ValueConstant* values = arena.ConstructArray<ValueConstant>(8);
    const std::uint32_t kA = 0xA, kM = 0x4D;
    const std::uint32_t types[8] = {CRCKey(ePositionX), CRCKey(ePositionY), CRCKey(ePositionZ), CRCKey(eQuaternionX),
                                    CRCKey(eQuaternionY), CRCKey(eQuaternionZ), CRCKey(eQuaternionW), 77};
    for (int i = 0; i < 8; ++i)
        values[i] = {i == 7 ? kM : kA, types[i], kValueFloat, std::uint32_t(i)};
    // Array and count change together, as the count has to match the eight values just filled in.
    // The array comes from the same arena as the payload and so lives as long as it does.
    layout->m_ValueArray = values;
    layout->m_Count = 8;
    return constant;
}
} // namespace

class StoredClip : public ClipTest
{
};

// The 20 bytes are the type 1, the flags 0 and 1 with two bytes of padding, a zero count for the
// plain and for the packed rotations, and the position count 2. A failure here means that clips
// already stored would no longer be read in place.
TEST_F(StoredClip, PrefixAfterTheName)
{
    AnimationClip& clip = NewClip("Clip");
    clip.AddPositionCurve(VectorCurve(0, 1), "a");
    clip.AddPositionCurve(VectorCurve(0, 1), "b");
    const Bytes bytes = WriteClip(clip);
    const Bytes prefix(bytes.begin() + kAfterName, bytes.begin() + kAfterName + 20);
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}), prefix);
}

TEST_F(StoredClip, TheFlagChoosesWhichRotationListIsKept)
{
    // Both lists are read; the one the flag does not name is dropped.
    AnimationClip& plain = NewClip("Clip");
    plain.AddRotationCurve(RotationCurve(0, 1), "plain");
    Bytes plainBytes = WriteClip(plain);
    // Only the flag changes: the rotation still sits in the plain list, but the flag now names the
    // packed one, which is empty.
    plainBytes[kCompressedByte] = 1;
    AnimationClip& readPlain = NewClip();
    ReadClip(readPlain, plainBytes);
    EXPECT_TRUE(readPlain.GetRotationCurves().empty());

    AnimationClip& packed = NewClip("Clip");
    packed.SetCompressed(true);
    packed.AddRotationCurve(RotationCurve(0, 1), "packed");
    // With the flag set, the rotation is written in packed form. The reader unpacks it into the
    // ordinary rotation list, where the path and both keys must turn up again.
    Bytes packedBytes = WriteClip(packed);
    AnimationClip& readPacked = NewClip();
    ReadClip(readPacked, packedBytes);
    ASSERT_EQ(1u, readPacked.GetRotationCurves().size());
    EXPECT_EQ("packed", readPacked.GetRotationCurves()[0].path);
    EXPECT_EQ(2, readPacked.GetRotationCurves()[0].curve.GetKeyCount());
    // The reverse case: the flag now names the plain list, which is empty in these bytes, so the
    // packed rotation must not come through.
    packedBytes[kCompressedByte] = 0;
    AnimationClip& readUnpacked = NewClip();
    ReadClip(readUnpacked, packedBytes);
    EXPECT_TRUE(readUnpacked.GetRotationCurves().empty());
}

TEST_F(StoredClip, RoundTripsThroughEveryReader)
{
    AnimationClip& source = NewClip("Clip");
    Fill(source);
    const Bytes native = WriteClip(source);

    AnimationClip& streamed = NewClip();
    ReadClip(streamed, native);
    // Comparing the rewritten bytes covers every stored field at once, with no list of fields to
    // keep up to date here.
    EXPECT_EQ(native, WriteClip(streamed));

    AnimationClip& swapped = NewClip();
    // Written and read with swapped byte order, then written again in native order. A field
    // swapped on one side only would differ from the native bytes.
    ReadClip(swapped, WriteClip(source, true), true);
    EXPECT_EQ(native, WriteClip(swapped));

    // The tolerant reader appends the payload's value layout as old bindings,
    // after the stored ones: an empty layout keeps the clip as it was.
    AnimationClip& tolerant = NewClip();
    SafeReadClip(tolerant, ClipTypeTree(source), native);
    // Three stored bindings plus three made from the sample payload's value layout.
    EXPECT_EQ(6u, tolerant.GetBindingConstant().genericBindings.size());
    // Changes the source's payload in place, so the native bytes above no longer describe it and
    // the clip has to be written again before the comparison.
    source.GetMuscleClip()->m_Clip->m_Binding->m_Count = 0;
    const Bytes withoutLayout = WriteClip(source);
    AnimationClip& tolerantAgain = NewClip();
    SafeReadClip(tolerantAgain, ClipTypeTree(source), withoutLayout);
    EXPECT_EQ(withoutLayout, WriteClip(tolerantAgain));
}

TEST_F(StoredClip, TypeTreeSizesAndVersions)
{
    AnimationClip& clip = NewClip();
    const TypeTree tree = ClipTypeTree(clip);
    EXPECT_EQ(4, tree.m_Version);
    const TypeTree* bindings = Find(tree, "genericBindings");
    ASSERT_NE(nullptr, bindings);
    // Searched from the bindings node, because "data" also names elements of other arrays and a
    // search from the root could stop at one of those.
    const TypeTree* element = Find(*bindings, "data");
    ASSERT_NE(nullptr, element);
    EXPECT_EQ("GenericBinding", std::string(element->m_Type.c_str()));
    EXPECT_EQ(20, element->m_ByteSize);
    // The rotation records have a "curve" too and are stored earlier, so the search starts at the
    // position list.
    const TypeTree* curve = Find(tree, "m_PositionCurves");
    ASSERT_NE(nullptr, Find(*curve, "curve"));
    EXPECT_EQ(2, Find(*curve, "curve")->m_Version);
}

TEST_F(StoredClip, WritingDoesNotGiveTheSourceAPayload)
{
    AnimationClip& source = NewClip("Clip");
    source.SetAnimationType(AnimationClip::kGeneric);
    source.AddPositionCurve(VectorCurve(0, 4), "");
    // Fills the cached range from the curves, which the length check below reads.
    source.AwakeFromLoad(kDefaultAwakeFromLoad);
    const Bytes bytes = WriteClip(source);
    // If writing left a payload behind, this generic clip would take its length from that payload
    // and no longer from its curve, which ends at 4.
    EXPECT_EQ(nullptr, source.GetMuscleClip());
    EXPECT_EQ(0u, source.GetClipAllocator().GetBlockCount());
    EXPECT_EQ(4.0f, source.GetLength());

    AnimationClip& copy = NewClip();
    ReadClip(copy, bytes);
    ASSERT_NE(nullptr, copy.GetMuscleClip());
    // The size stays 0 although a payload now exists, so a size of 0 does not tell that a clip has
    // none. Test the pointer instead.
    EXPECT_EQ(0u, copy.GetMuscleClipSize());
    EXPECT_EQ(1.0f, copy.GetMuscleClip()->m_StopTime); // the defaults
}

TEST_F(StoredClip, OldDataWithoutPayloadStillGetsADefaultOne)
{
    ClipWithoutPayload old;
    const StoredObject stored = Store(old);
    AnimationClip& clip = NewClip();
    ReadTolerantly(clip, stored);
    ASSERT_EQ(1u, clip.GetPositionCurves().size());
    ASSERT_NE(nullptr, clip.GetMuscleClip());
    // Without a stored size to go by, the default payload sits in a single block of the
    // allocator's default capacity.
    ASSERT_EQ(1u, clip.GetClipAllocator().GetBlockCount());
    EXPECT_EQ(size_t(kinemar::memory::ChainedAllocator::kDefaultBlockSize), clip.GetClipAllocator().GetBlockCapacity(0));
}

TEST_F(StoredClip, OldBindingsComeFromThePayloadsValueLayout)
{
    ClipWithOldBindings old;
    old.payload = PayloadWithLayout(old.arena);
    const StoredObject stored = Store(old);
    AnimationClip& clip = NewClip();
    ReadTolerantly(clip, stored);
    const auto& bindings = clip.GetBindingConstant().genericBindings;
    ASSERT_EQ(3u, bindings.size());
    // Rows are path, attribute, class. The three position values become one binding with attribute
    // 1 and the four rotation values one with attribute 2, both on path 0xA. The last value is no
    // transform channel, so its id 0x4D moves to the attribute, with path 0 and class 95.
    const std::uint32_t expected[3][3] = {{0xA, 1, 4}, {0xA, 2, 4}, {0, 0x4D, 95}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i][0], bindings[i].path) << i;
        EXPECT_EQ(expected[i][1], bindings[i].attribute) << i;
        EXPECT_EQ(expected[i][2], bindings[i].classID) << i;
        EXPECT_EQ(0, bindings[i].script);
    }
}

TEST_F(StoredClip, DamagedPackedRotationsGiveAnEmptyCurveAndOneError)
{
    AnimationClip& clip = NewClip("Walk");
    clip.AddRotationCurve(RotationCurve(0, 1), "arm");
    std::vector<CompressedAnimationCurve> packed;
    clip.CompressCurves(packed);
    // The packed times now claim five more items than were packed, so the count and the data no
    // longer agree.
    packed[0].m_Times.m_NumItems += 5;
    LogMessageCapture log;
    clip.DecompressCurves(packed);
    // The list is replaced, not extended, and the damaged record keeps its place and path. Only
    // its keys are gone.
    ASSERT_EQ(1u, clip.GetRotationCurves().size());
    EXPECT_EQ("arm", clip.GetRotationCurves()[0].path);
    EXPECT_EQ(0, clip.GetRotationCurves()[0].curve.GetKeyCount());
    EXPECT_EQ(1, log.CountContaining("Animation Clip Walk"));
}

TEST_F(StoredClip, HostileCountsFailBeforeAllocating)
{
    AnimationClip& source = NewClip("Clip");
    source.AddPositionCurve(VectorCurve(0, 1), "a");
    Bytes bytes = WriteClip(source);
    // Sixteen bytes lie between the name and this count: the type, the flags with padding, and two
    // empty rotation counts. The assertion on the value 1 stops the test if the layout moves,
    // before another field gets overwritten.
    const size_t positionCount = kAfterName + 16;
    ASSERT_EQ(1u, Word(bytes, positionCount));
    // The largest signed 32-bit count and 268,435,456 records, both far more than the few bytes
    // that follow could hold.
    for (std::uint32_t hostile : {0x7fffffffu, 0x10000000u})
    {
        std::memcpy(&bytes[positionCount], &hostile, 4);
        LogMessageCapture log;
        AnimationClip& clip = NewClip();
        ReadClip(clip, bytes);
        EXPECT_TRUE(clip.GetPositionCurves().empty());
        EXPECT_FALSE(log.Empty());
    }
}

TEST_F(StoredClip, TruncatedAndFlippedBytesFailCleanly)
{
    AnimationClip& source = NewClip("Clip");
    Fill(source);
    // Set after Fill so that the bytes carry packed rotations, which brings the unpacking code
    // under the damage as well.
    source.SetCompressed(true);
    const Bytes bytes = WriteClip(source);
    const TypeTree tree = ClipTypeTree(source);
    // Collects the errors the damaged data causes. Nothing is checked about them: the test passes
    // when every read and every destruction returns.
    LogMessageCapture quiet;
    // A step of three still cuts at every position within a four-byte word, as 0, 3, 6 and 9 leave
    // the remainders 0, 3, 2 and 1. Length 0 is the empty input.
    for (size_t length = 0; length < bytes.size(); length += 3)
    {
        const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        AnimationClip& a = NewClip();
        ReadClip(a, cut);
        AnimationClip& b = NewClip();
        // Reads native bytes as if swapped, so a count of 1 turns into 16,777,216.
        ReadClip(b, cut, true);
        AnimationClip& c = NewClip();
        SafeReadClip(c, tree, cut);
        // Destroyed in each pass so that clips do not pile up over the loop, and so that
        // destruction runs on half-read clips too.
        DestroySingleObject(&a);
        DestroySingleObject(&b);
        DestroySingleObject(&c);
    }
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        Bytes flipped = bytes;
        // Changes high and low bits alike: a zero flag becomes 0xA5, which is neither 0 nor 1, and
        // the same change in a count's top byte makes it negative as a signed number.
        flipped[at] ^= 0xA5;
        AnimationClip& a = NewClip();
        ReadClip(a, flipped);
        AnimationClip& c = NewClip();
        SafeReadClip(c, tree, flipped);
        DestroySingleObject(&a);
        DestroySingleObject(&c);
    }
}
