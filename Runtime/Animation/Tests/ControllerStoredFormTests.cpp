// The controller's stored form: the byte layout of its records, round trips
// through every reader, older stored trees, the arena that holds a read
// blob, and the check that refuses a damaged blob.

#include "Runtime/Animation/ControllerValidation.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/memory/LinkedArray.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

using namespace ControllerTest;
using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace
{
// ControllerFixture starts a scene before each test and destroys all objects after it, so the
// tests hold controllers by plain reference and don't free them.
class ControllerStoredForm : public ControllerFixture
{
};

// Searches depth first, the node itself before its children, and returns the first match. A name
// that occurs in several records therefore has to be looked up from a nearer enclosing node. The
// pointer leads into the given tree, so writing through it edits that tree; callers that
// dereference it at once rely on the name being there.
TypeTree* Find(TypeTree& tree, const char* name)
{
    if (tree.m_Name == name)
        return &tree;
    for (TypeTree& child : tree.m_Children)
        if (TypeTree* found = Find(child, name))
            return found;
    return nullptr;
}

// Visits a match before walking its children. A visitor that stores the node's address ends up
// with the last match.
void ForEachOfType(TypeTree& tree, const char* type, const std::function<void(TypeTree&)>& visit)
{
    if (tree.m_Type == type)
        visit(tree);
    for (TypeTree& child : tree.m_Children)
        ForEachOfType(child, type, visit);
}

// memcpy allows any offset, aligned or not, and gives the value in the machine's own byte order.
// The caller must keep at + 4 within the array.
std::uint32_t Word(const Bytes& bytes, size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t count)
{
    return Bytes(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + count));
}

// Each call makes a fresh controller, so damage done to one sample doesn't reach the next. The
// one-letter name matters: kAfterName is worked out from it, and the refusal test looks for it in
// the error text.
AnimatorController& Sample()
{
    AnimatorController& controller = NewController("C");
    BuildSampleController(controller);
    return controller;
}

// The name "C" takes 8 bytes: length, one byte, padding.
const size_t kAfterName = 8;
} // namespace

TEST_F(ControllerStoredForm, EmptyControllerIsZeroCountsWithoutPadding)
{
    AnimatorController& empty = NewController("C");
    // The twelve words are 1 + 2 + 1 + 6 + 1 + 1. The write has to come before the GetAsset check,
    // because it is what gives the controller its constant.
    const Bytes bytes = WriteObject(empty);
    // Size, two array counts, the parameter count, six default-value counts,
    // then the table and the clip list.
    EXPECT_EQ(Slice(bytes, kAfterName, bytes.size() - kAfterName), Bytes(4 * 12, 0));
    EXPECT_NE(empty.GetAsset(), nullptr) << "the writer stores an empty constant it made for the purpose";
}

// Each record is written without a controller, and its expected size is spelled out as a sum in
// field order. WriteRecord gets the arena where the writer may have to make a linked record that
// is null.
TEST_F(ControllerStoredForm, RecordLayouts)
{
    memory::KinemarAllocator alloc(kMemTempAlloc);

    // Three default bools: count, three bytes, one byte of padding before the ints.
    const std::uint32_t types[] = {kValueBool, kValueBool, kValueBool};
    ValueArrayConstant* constant = CreateValueArrayConstant(types, 3, alloc);
    ValueArray* defaults = CreateValueArray(constant, alloc);
    defaults->m_BoolValues[0] = true;
    defaults->m_BoolValues[2] = true;
    Bytes bytes = WriteRecord(*defaults);
    // Four bytes of count, three bools padded to four, then five empty counts for the other value
    // kinds: 28 bytes. The middle bool isn't set above, so the zero at byte 5 also shows that it
    // starts as false.
    ASSERT_EQ(bytes.size(), 4u + 4 + 5 * 4);
    EXPECT_EQ(Slice(bytes, 0, 8), Bytes({3, 0, 0, 0, 1, 0, 1, 0}));

    // A transition without conditions: count, five words, two bools, padding.
    TransitionConstant* transition = CreateTransitionConstant(nullptr, 0, 2, 0.5f, 0.25f, true, true, 7, 8, alloc);
    bytes = WriteRecord(*transition);
    // 4 + 5 * 4 + 2 = 26, rounded up to 28: the record is padded to a whole word even though
    // nothing follows it.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(Word(bytes, 0), 0u);
    EXPECT_EQ(Word(bytes, 4), 2u);
    EXPECT_EQ(Slice(bytes, 24, 4), Bytes({1, 1, 0, 0}));
    ConditionConstant* condition = CreateConditionConstant(kConditionLess, 5, 1.5f, 0, alloc);
    EXPECT_EQ(WriteRecord(*condition).size(), 16u);

    // A layer keeps its (empty) transform mask record between body mask and name key,
    // also when the writer has to make it.
    for (bool withMask : {true, false})
    {
        // The fields before the mask take 4 + 4 + 8 = 16 bytes, so its count stands at 16 and,
        // with no elements, the name key at 20. In the second round m_SkeletonMask stays null and
        // the layout must not change.
        LayerConstant* layer = CreateLayerConstant(3, 1, alloc);
        layer->m_Binding = 0xABCDu;
        if (withMask)
            layer->m_SkeletonMask = skeleton::CreateSkeletonMask(0, nullptr, alloc);
        bytes = WriteRecord(*layer, &alloc);
        ASSERT_EQ(bytes.size(), 4u + 4 + 8 + 4 + 4 + 4 + 4 + 4) << withMask;
        EXPECT_EQ(Word(bytes, 16), 0u) << "mask count";
        EXPECT_EQ(Word(bytes, 20), 0xABCDu) << "name key after the mask";
    }

    // Every blend node stores both data records, the unused one empty.
    const std::uint32_t children[] = {1, 2};
    const float thresholds[] = {-1, 2};
    BlendTreeNodeConstant* blend = CreateBlendTreeNodeConstant(9, 2, children, thresholds, alloc);
    // Three words, then the child array (4 + 2 * 4) up to byte 24, the thresholds (4 + 2 * 4) up
    // to 36, the 2D record up to 56, and 20 bytes more: 76 in all.
    bytes = WriteRecord(*blend, &alloc);
    ASSERT_EQ(bytes.size(), 12u + 12 + 12 + 20 + 16 + 4);
    EXPECT_EQ(Word(bytes, 24), 2u) << "threshold count";
    EXPECT_EQ(Slice(bytes, 36, 20), Bytes(20, 0)) << "the empty 2D record";
    BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(4, 1, false, 0, alloc);
    bytes = WriteRecord(*leaf, &alloc);
    ASSERT_EQ(bytes.size(), 12u + 4 + 4 + 20 + 16 + 4);
    EXPECT_EQ(Slice(bytes, 12, 28), Bytes(28, 0)) << "no children, empty 1D and 2D records";
}

// SafeBinaryRead matches stored data to the current records by this description, so a change that
// breaks one of these checks also affects how older data is read.
TEST_F(ControllerStoredForm, TypeTreeNamesTypesAndVersions)
{
    AnimatorController& controller = Sample();
    TypeTree tree = ObjectTypeTree(controller);
    EXPECT_EQ(tree.m_Type, "AnimatorController");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_NE(Find(tree, "m_Controller"), nullptr);
    EXPECT_EQ(Find(tree, "m_Controller")->m_Type, "ControllerConstant");
    EXPECT_NE(Find(tree, "(int&)m_LayerBlendingMode"), nullptr);
    EXPECT_EQ(Find(tree, "m_BodyMask")->m_Type, "HumanPoseMask");
    TypeTree* node = nullptr;
    ForEachOfType(tree, "BlendTreeNodeConstant", [&](TypeTree& found) { node = &found; });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Version, 2);
    // "data" is looked up below each record, since a search from the node would stop at the first
    // one. Both data nodes carry the same type name, the 1D one too.
    EXPECT_EQ(Find(*Find(*node, "m_Blend1dData"), "data")->m_Type, "Blend2dDataConstant");
    EXPECT_EQ(Find(*Find(*node, "m_Blend2dData"), "data")->m_Type, "Blend2dDataConstant");
    int others = 0;
    ForEachOfType(tree, "StateConstant", [&](TypeTree& state) { others += state.m_Version != 1; });
    EXPECT_EQ(others, 0);
}

// Blobs are compared by writing them again: a reader that loses or misplaces a stored field gives
// other bytes than the source did.
TEST_F(ControllerStoredForm, EveryReaderGivesTheSameBlob)
{
    AnimatorController& source = Sample();
    const Bytes bytes = WriteObject(source);

    AnimatorController& native = NewController("C");
    ReadObject(native, bytes);
    ASSERT_NE(native.GetAsset(), nullptr);
    EXPECT_EQ(WriteObject(native), bytes);
    EXPECT_EQ(native.GetAsset()->m_LayerCount, 2u);
    EXPECT_EQ(native.StringFromID(processCRC32("Base.Move")), "Base.Move");
    EXPECT_EQ(native.StringFromID(12345u), "");

    const Bytes swapped = WriteObject(source, true);
    EXPECT_NE(swapped, bytes);
    AnimatorController& fromSwapped = NewController("C");
    ReadObject(fromSwapped, swapped, true);
    EXPECT_EQ(WriteObject(fromSwapped), bytes);

    AnimatorController& safe = NewController("C");
    SafeReadObject(safe, ObjectTypeTree(source), bytes);
    EXPECT_EQ(WriteObject(safe), bytes);
}

// Only the tree is edited; the bytes keep the current layout. The reader must therefore map
// m_HumanLayerArray to m_LayerArray and m_ID to m_PathID by name.
TEST_F(ControllerStoredForm, OldFieldNamesAreRead)
{
    AnimatorController& source = Sample();
    const Bytes bytes = WriteObject(source);
    TypeTree tree = ObjectTypeTree(source);
    Find(*Find(tree, "m_Controller"), "m_LayerArray")->m_Name = "m_HumanLayerArray";
    int renamed = 0;
    ForEachOfType(tree, "StateConstant", [&](TypeTree& state) {
        Find(state, "m_PathID")->m_Name = "m_ID";
        ++renamed;
    });
    // Without this check the test could pass while never trying m_ID.
    EXPECT_GT(renamed, 0);
    AnimatorController& read = NewController("C");
    SafeReadObject(read, tree, bytes);
    EXPECT_EQ(WriteObject(read), bytes);
}

TEST_F(ControllerStoredForm, VersionOneBlendNodeMovesItsThresholds)
{
    memory::KinemarAllocator alloc(kMemTempAlloc);
    const std::uint32_t children[] = {1, 2, 3};
    const float thresholds[] = {0, 0.5f, 3};
    BlendTreeNodeConstant* source = CreateBlendTreeNodeConstant(9, 3, children, thresholds, alloc);
    // The current node has 12 bytes of words, the child array (4 + 3 * 4), the 1D record (4 + 3 *
    // 4) and the 2D record, so the 20 bytes from offset 44 are cut. The 1D record holds nothing
    // but its threshold array, so its 16 bytes already look like the bare array of the old node.
    Bytes bytes = WriteRecord(*source, &alloc);
    // The old node: the thresholds in place of the 1D record, no 2D record.
    bytes.erase(bytes.begin() + 12 + 16 + 16, bytes.begin() + 12 + 16 + 16 + 20);

    BlendTreeNodeConstant probe;
    TypeTree tree;
    {
        ProxyTransfer proxy(tree, 0, &probe, 0);
        proxy.BeginTransfer("Base", "BlendTreeNodeConstant", &probe, 0);
        probe.Transfer(proxy);
        proxy.EndTransfer();
    }
    tree.m_Version = 1;
    TypeTree* oneD = Find(tree, "m_Blend1dData");
    // Taken as a copy because the array sits inside the node that is about to be overwritten.
    TypeTree thresholdArray = *Find(*oneD, "m_ChildThresholdArray");
    *oneD = thresholdArray;
    oneD->m_Name = "m_ChildThresholdArray";
    // Matches the cut in the bytes; otherwise the reader would look for later fields at the wrong
    // offset.
    tree.m_Children.remove_if([](const TypeTree& child) { return child.m_Name == "m_Blend2dData"; });
    TypeTree stored(tree);

    BlendTreeNodeConstant& read = *alloc.Construct<BlendTreeNodeConstant>(); // beside what it links to
    MemoryCacheReader sourceBytes(bytes);
    SafeBinaryRead reader;
    reader.Init(stored, 0, bytes.size(), 0).InitRead(sourceBytes, 0, bytes.size());
    // A single record is read here, not a controller, so the test itself hands over the arena for
    // what the record links to.
    reader.SetUserData(&alloc);
    ConversionFunction* converter = nullptr;
    ASSERT_EQ(reader.BeginTransfer("Base", "BlendTreeNodeConstant", &converter, true), 1);
    read.Transfer(reader);
    reader.EndTransfer();
    reader.GetCachedReader().End();

    ASSERT_FALSE(read.m_Blend1dData.IsNull());
    ASSERT_EQ(read.m_Blend1dData->m_ChildCount, 3u);
    EXPECT_EQ(read.m_Blend1dData->m_ChildThresholdArray[2], 3.0f);
    EXPECT_TRUE(read.m_Blend2dData.IsNull());
    EXPECT_EQ(read.m_ChildCount, 3u);
    EXPECT_EQ(read.m_ClipID, source->m_ClipID);
}

TEST_F(ControllerStoredForm, DuplicateTableKeysKeepTheFirst)
{
    AnimatorController& source = NewController("C");
    source.GetTOS() = {{1u, "first"}, {2u, "other"}};
    Bytes bytes = WriteObject(source);
    // The table ends with key 2, "other" (4 + 8), then the empty clip list.
    const size_t secondKey = bytes.size() - 4 - (4 + 4 + 8);
    // Confirms the offset sum before patching. Changing the bytes puts the duplicate into the
    // stored form itself, whatever the table does with equal keys on insertion.
    ASSERT_EQ(Word(bytes, secondKey), 2u);
    const std::uint32_t one = 1;
    std::memcpy(bytes.data() + secondKey, &one, 4);
    AnimatorController& read = NewController("C");
    ReadObject(read, bytes);
    EXPECT_EQ(read.StringFromID(1), "first");
    EXPECT_EQ(read.GetTOS().size(), 1u);
}

TEST_F(ControllerStoredForm, StoredSizeSizesTheFirstBlock)
{
    AnimatorController& source = Sample();
    Bytes bytes = WriteObject(source);
    // The stored size is a hint for the first arena block. 0 falls back to 4096; 64 is honoured
    // and the blob runs on into further blocks; 16384 is taken as it is. The huge value is capped
    // at eight times the bytes left after name and size word (8 + 4 = 12), so a stored number
    // can't claim memory far beyond the data.
    struct Row
    {
        std::uint32_t size;
        size_t firstCapacity;
        bool chained;
    } rows[] = {{0, 4096, false}, {64, 64, true}, {16384, 16384, false}, {0xFFFFFFF0u, 8 * (bytes.size() - 12), false}};
    for (const Row& row : rows)
    {
        std::memcpy(bytes.data() + kAfterName, &row.size, 4);
        AnimatorController& read = NewController("C");
        ReadObject(read, bytes);
        ASSERT_NE(read.GetAsset(), nullptr) << row.size;
        const memory::ChainedAllocator& arena = read.GetAllocator();
        EXPECT_EQ(arena.GetBlockCapacity(0), row.firstCapacity) << row.size;
        EXPECT_EQ(arena.GetBlockCount() > 1, row.chained) << row.size;
        EXPECT_EQ(read.GetControllerSize(), row.size);
    }
}

TEST_F(ControllerStoredForm, RemappingVisitsOnlyTheClipList)
{
    struct Counter : ReferenceRemapFunction
    {
        std::vector<int> seen;
        int GenerateInstanceID(int id, int) override
        {
            seen.push_back(id);
            return id + 100;
        }
    } counter;
    AnimatorController& controller = Sample();
    RuntimeAnimatorController::AnimationClipVector clips = {PPtr<AnimationClip>(4), PPtr<AnimationClip>(6)};
    controller.SetAnimationClips(clips);
    const ControllerConstant* blob = controller.GetAsset();
    const size_t tableSize = controller.GetTOS().size();
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&counter);
    // Remapping goes through the same transfer entry point as reading, so the blob and the table
    // have to come through it untouched.
    controller.VirtualRedirectTransfer(remap);
    EXPECT_EQ(counter.seen, std::vector<int>({4, 6}));
    EXPECT_EQ(controller.GetAnimationClips()[1].GetInstanceID(), 106);
    EXPECT_EQ(controller.GetAsset(), blob);
    EXPECT_EQ(controller.GetTOS().size(), tableSize);
}

// Damaged blobs: each row breaks one index of the sample; the read refuses
// the blob with one error naming the asset.
TEST_F(ControllerStoredForm, InvalidIndicesAreRefused)
{
    typedef std::function<void(AnimatorController&, ControllerConstant&)> Damage;
    // The sample's states are Idle 0, Move 1 and Strafe 2, in its one state machine.
    auto state = [](ControllerConstant& c, int s) -> StateConstant& {
        return *c.m_StateMachineArray[0]->m_StateConstantArray[s];
    };
    auto node = [&](ControllerConstant& c, int s, int n) -> BlendTreeNodeConstant& {
        return *state(c, s).m_BlendTreeConstantArray[0]->m_NodeArray[n];
    };
    // The limits come from BuildSampleController: two floats, one state machine, two motion sets,
    // three states, twelve clips. So state 3 is the first that doesn't exist, offset 10 plus
    // Strafe's three leaves reaches 13, eleven clips are one short, and thresholds {0, 1} become
    // {2, 1}. "child before parent" points the root at itself, which would make a walk down the
    // tree endless.
    const std::pair<const char*, Damage> rows[] = {
        {"parameter index", [](AnimatorController&, ControllerConstant& c) { c.m_Values->m_ValueArray[1].m_Index = 2; }},
        {"default counts", [](AnimatorController&, ControllerConstant& c) { c.m_DefaultValues->m_FloatCount = 1; }},
        // Three stored float defaults, but an Animator's array holds one float per float parameter (two).
        {"parameter past its type's count", [](AnimatorController& a, ControllerConstant& c) {
             ASSERT_TRUE(memory::AllocateLinkedArray(c.m_DefaultValues->m_FloatValues, c.m_DefaultValues->m_FloatCount,
                                                     3, a.GetAllocator()));
             for (std::uint32_t i = 0; i < 3; ++i)
                 c.m_DefaultValues->m_FloatValues[i] = 0;
             c.m_Values->m_ValueArray[1].m_Index = 2;
         }},
        // Two layers play the state machine.
        {"motion sets beyond its layers", [](AnimatorController&, ControllerConstant& c) { c.m_StateMachineArray[0]->m_MotionSetCount = 3; }},
        {"layer state machine", [](AnimatorController&, ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineIndex = 1; }},
        {"layer motion set", [](AnimatorController&, ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; }},
        {"default state", [](AnimatorController&, ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 3; }},
        {"destination", [&](AnimatorController&, ControllerConstant& c) { state(c, 1).m_TransitionConstantArray[0]->m_DestinationState = 3; }},
        {"any-state destination", [](AnimatorController&, ControllerConstant& c) { c.m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 9; }},
        {"child before parent", [&](AnimatorController&, ControllerConstant& c) { node(c, 1, 0).m_ChildIndices[1] = 0; }},
        {"child past the nodes", [&](AnimatorController&, ControllerConstant& c) { node(c, 1, 0).m_ChildIndices[1] = 3; }},
        {"blend tree index", [&](AnimatorController&, ControllerConstant& c) { state(c, 0).m_BlendTreeConstantIndexArray[1] = 5; }},
        {"leaves past the clips", [&](AnimatorController&, ControllerConstant& c) { state(c, 2).m_LeafInfoArray[1].m_IndexOffset = 10; }},
        {"short clip list", [](AnimatorController& a, ControllerConstant&) { a.SetAnimationClips(RuntimeAnimatorController::AnimationClipVector(11)); }},
        {"descending thresholds", [&](AnimatorController&, ControllerConstant& c) { node(c, 1, 0).m_Blend1dData->m_ChildThresholdArray[0] = 2; }},
        {"neighbour", [&](AnimatorController&, ControllerConstant& c) {
             node(c, 2, 0).m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 3; }},
    };
    for (const auto& row : rows)
    {
        AnimatorController& source = Sample();
        // The blob is damaged in place, behind the read-only access GetAsset gives, and then
        // written: the refusal is expected from the reader, not the writer.
        row.second(source, const_cast<ControllerConstant&>(*source.GetAsset()));
        const Bytes bytes = WriteObject(source);
        // Named "R" so that the 'C' in the error can only come from the stored name.
        AnimatorController& read = NewController("R");
        LogMessageCapture log;
        ReadObject(read, bytes);
        EXPECT_EQ(read.GetAsset(), nullptr) << row.first;
        const std::vector<std::string> errors = log.MessagesOfType(kLogTypeError);
        ASSERT_EQ(errors.size(), 1u) << row.first;
        EXPECT_NE(errors[0].find("'C'"), std::string::npos) << errors[0];
        // A controller left without a blob must still get through AwakeFromLoad.
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(read.GetAnimationSetBindings(), nullptr);
    }
    // The undamaged sample loads, which ties the refusals above to the damage.
    AnimatorController& intact = NewController("C");
    ReadObject(intact, WriteObject(Sample()));
    EXPECT_NE(intact.GetAsset(), nullptr);
}

TEST_F(ControllerStoredForm, UnequalMotionSetArraysAreRefused)
{
    AnimatorController& source = Sample();
    Bytes bytes = WriteObject(source);
    // The Strafe state's leaf array: found through its stored count 2 after the
    // index array {0, 1}; the third state is the last, so search from the end.
    const Bytes pattern = {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    size_t at = std::string::npos;
    // Runs on without a break, so a later match replaces an earlier one and the last remains.
    for (size_t i = 0; i + pattern.size() <= bytes.size(); ++i)
        if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + std::ptrdiff_t(i)))
            at = i;
    ASSERT_NE(at, std::string::npos);
    const std::uint32_t one = 1;
    // The words 2, 0, 1, 2 become 1, 0, 1, 2: the reader takes one index, then reads the stray 1
    // as the next count, and all that follows shifts.
    std::memcpy(bytes.data() + at, &one, 4); // the index array now holds one entry, then a stray word
    AnimatorController& read = NewController("C");
    LogMessageCapture log;
    ReadObject(read, bytes);
    EXPECT_EQ(read.GetAsset(), nullptr);
    EXPECT_FALSE(log.MessagesOfType(kLogTypeError).empty());
}

// A fixed-seed mutation run: every damaged copy reads valid or is refused.
TEST_F(ControllerStoredForm, MutatedBytesLoadValidOrAreRefused)
{
    const Bytes bytes = WriteObject(Sample());
    const TypeTree tree = ObjectTypeTree(Sample());
    // Draws are taken modulo the sample's size, so changing the sample changes the damage even
    // with the same seed.
    std::mt19937 random(20261216u);
    int kept = 0, refused = 0;
    for (int run = 0; run < 600; ++run)
    {
        Bytes damaged = bytes;
        switch (run % 4)
        {
        // Leaves 0 to size - 1 bytes, so the copy is shorter each time and can be empty.
        case 0: damaged.resize(random() % bytes.size()); break;
        case 1:
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                damaged[random() % damaged.size()] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 2:
        {
            const std::uint32_t huge = (random() % 2) ? 0x7FFFFFFFu : 0x10000u + random() % 0x10000u;
            // Offsets are multiples of 4, where counts and indices lie, and size / 4 rounds down,
            // so the four bytes stay inside.
            std::memcpy(damaged.data() + (random() % (damaged.size() / 4)) * 4, &huge, 4);
            break;
        }
        default:
        {
            // 0 to 15 can pass for a real count or index, so this damage can get past size checks
            // and reach the checks between fields.
            const std::uint32_t small = random() % 16;
            std::memcpy(damaged.data() + (random() % (damaged.size() / 4)) * 4, &small, 4);
            break;
        }
        }
        LogMessageCapture log;
        AnimatorController& read = NewController("M");
        // Damage turns on run % 4, the reader on run % 3 and run % 5, so the pairings repeat after
        // 60 runs, each time with new draws. Swapped reads get native bytes: run 10 has a huge
        // word and is read in the wrong byte order as well.
        if (run % 3 == 2)
            SafeReadObject(read, tree, damaged);
        else
            ReadObject(read, damaged, run % 5 == 0);
        if (const ControllerConstant* blob = read.GetAsset())
        {
            std::string fault;
            EXPECT_TRUE(ValidateControllerConstant(*blob, std::uint32_t(read.GetAnimationClips().size()), fault)) << fault;
            read.AwakeFromLoad(kDefaultAwakeFromLoad);
            ++kept;
        }
        else
            ++refused;
        // Frees each controller at once instead of keeping 600 until TearDown; read and blob are
        // dead from here on.
        DestroySingleObject(&read);
    }
    // Both outcomes have to occur, or the run would show nothing about one of them.
    EXPECT_GT(kept, 0);
    EXPECT_GT(refused, 0);
}
