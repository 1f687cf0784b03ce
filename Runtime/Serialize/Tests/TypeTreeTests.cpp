// Stored form, limits, compatibility and editing of type trees.

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";

// Writes the host's byte order, so input built with it is read with swap off.
void AppendInt(Bytes& bytes, std::int32_t value)
{
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
}

void AppendText(Bytes& bytes, const char* text)
{
    // The added 1 keeps the zero byte, which ends a string in the stored form.
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
}

// One node in the form of versions 4 and up.
void AppendNode(Bytes& bytes, const char* type, const char* name, int byteSize, int childCount)
{
    // The type is stored before the name, the reverse of the TypeTree constructor's argument
    // order.
    AppendText(bytes, type);
    AppendText(bytes, name);
    AppendInt(bytes, byteSize);
    AppendInt(bytes, 0); // index
    AppendInt(bytes, 0); // is array
    AppendInt(bytes, 1); // version
    AppendInt(bytes, 0); // meta flags
    // The count comes last, and that many child nodes must follow, each with its own subtree
    // before the next.
    AppendInt(bytes, childCount);
}

bool ReadBytes(const Bytes& bytes, TypeTree& tree, int version = 9, bool swap = false)
{
    const std::uint8_t* cursor = bytes.data();
    return ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
}

TypeTree MakeSample()
{
    TypeTree root("Base", "Sample", -1);
    TypeTree a("m_A", "int", 4);
    TypeTree text("m_Text", "string", -1);
    TypeTree array("Array", "Array", -1);
    array.m_IsArray = 1;
    // 0x4001 is kAlignBytesFlag (0x4000) plus kHideInEditorMask (1).
    array.m_MetaFlag = 0x4001;
    AppendTypeTree(array, TypeTree("size", "int", 4));
    AppendTypeTree(array, TypeTree("data", "char", 1));
    AppendTypeTree(text, array);
    // 0x8000 is kAnyChildUsesAlignBytesFlag, which the aligning array inside calls for.
    text.m_MetaFlag = 0x8000;
    AppendTypeTree(root, a);
    AppendTypeTree(root, text);
    root.m_Version = 3;
    return root;
}
} // namespace

TEST(TypeTree, StoredFormRoundTripsInBothByteOrders)
{
    const TypeTree sample = MakeSample();
    for (bool swap : {false, true})
    {
        Bytes bytes;
        WriteTypeTree(sample, bytes, swap);
        TypeTree read;
        ASSERT_TRUE(ReadBytes(bytes, read, 9, swap));
        EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(sample, read));
        std::string a, b;
        sample.DebugPrint(a);
        read.DebugPrint(b);
        // The text also carries the array flag and the full meta flags, which the plain layout
        // comparison lets differ.
        EXPECT_EQ(a, b);
        // Father pointers are not stored; the reader has to set them to the nodes' final
        // addresses.
        EXPECT_EQ(&read, read.m_Children.front().m_Father);
    }
    Bytes big;
    WriteTypeTree(TypeTree("x", "int", 4), big, true);
    // On a little-endian host, swapping puts the high byte first, so size 4 becomes 00 00 00 04.
    // Index -1 and version 1 are what a newly constructed tree holds.
    EXPECT_EQ(ToHex(big), "69 6e 74 00 78 00 00 00 00 04 ff ff ff ff 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00");
}

TEST(TypeTree, OlderNodeForms)
{
    // Version 3 has neither index nor meta flags; version 2 skips 4 bytes
    // after the byte size.
    Bytes v3;
    AppendText(v3, "SInt32");
    // The name repeats the type's text to show that reading translates SInt32 to int in the type
    // alone.
    AppendText(v3, "SInt32");
    AppendInt(v3, 4);
    AppendInt(v3, 0);
    AppendInt(v3, 2);
    AppendInt(v3, 0);
    TypeTree tree3;
    ASSERT_TRUE(ReadBytes(v3, tree3, 3));
    EXPECT_EQ(tree3.m_Type, "int");
    EXPECT_EQ(tree3.m_Name, "SInt32");
    EXPECT_EQ(tree3.m_Index, -1);
    EXPECT_EQ(tree3.m_MetaFlag, 0u);
    EXPECT_EQ(tree3.m_Version, 2);

    Bytes v2;
    AppendText(v2, "UInt32");
    AppendText(v2, "n");
    AppendInt(v2, 4);
    AppendInt(v2, 12345); // skipped
    // Index, array flag, version, meta flags and child count. If the skip were missed, the index
    // would come out as 12345 instead of 7.
    AppendInt(v2, 7);
    AppendInt(v2, 0);
    AppendInt(v2, 1);
    AppendInt(v2, 0x4000);
    AppendInt(v2, 0);
    TypeTree tree2;
    ASSERT_TRUE(ReadBytes(v2, tree2, 2));
    EXPECT_EQ(tree2.m_Type, "unsigned int");
    EXPECT_EQ(tree2.m_Index, 7);
    EXPECT_EQ(tree2.m_MetaFlag, 0x4000u);
}

TEST(TypeTree, ChildAndDepthLimits)
{
    // A case with children builds a root and that many leaves and ignores depth; a case with 0
    // children builds a chain of depth nodes, the root being level 1.
    struct LimitCase
    {
        const char* name;
        int children;
        int depth;
        bool accepted;
    };
    const LimitCase cases[] = {
        {"5000 children", 5000, 1, true},
        {"5001 children", 5001, 1, false},
        {"50 levels", 0, 50, true},
        {"51 levels", 0, 51, false},
    };
    for (const LimitCase& limit : cases)
    {
        Bytes bytes;
        if (limit.children > 0)
        {
            // All announced children are really written, so 5001 fails by the limit and not
            // because the bytes run out.
            AppendNode(bytes, "Base", "Base", -1, limit.children);
            for (int i = 0; i < limit.children; ++i)
                AppendNode(bytes, "int", "x", 4, 0);
        }
        else
        {
            for (int level = 1; level <= limit.depth; ++level)
                AppendNode(bytes, "S", "s", -1, level < limit.depth ? 1 : 0);
        }
        LogMessageCapture log;
        TypeTree tree;
        EXPECT_EQ(ReadBytes(bytes, tree), limit.accepted) << limit.name;
        EXPECT_EQ(log.Contains(kHeaderInvalid), !limit.accepted) << limit.name;
    }
}

TEST(TypeTree, HostileHeadersAreRefused)
{
    Bytes negative;
    AppendNode(negative, "Base", "Base", -1, -1);
    Bytes truncated;
    AppendNode(truncated, "Base", "Base", -1, 2);
    AppendNode(truncated, "int", "a", 4, 0);
    // Leaves 1 byte of the 4 in the last child count.
    truncated.resize(truncated.size() - 3);
    // The second string has no terminator and no integers follow, so the fixed fields are missing.
    const Bytes onlyStrings = HexBytes("41 00 42");
    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&negative, &truncated, &onlyStrings})
    {
        LogMessageCapture log;
        TypeTree tree;
        EXPECT_FALSE(ReadBytes(*bytes, tree));
        EXPECT_TRUE(log.Contains(kHeaderInvalid));
    }
}

TEST(TypeTree, StringWithoutTerminatorEndsAtTheBuffer)
{
    // No zero byte follows the three characters; the read must still succeed and leave the cursor
    // at the end, not past it.
    const Bytes bytes = HexBytes("61 62 63");
    const std::uint8_t* cursor = bytes.data();
    TypeTreeString text;
    EXPECT_TRUE(ReadString(text, cursor, bytes.data() + bytes.size()));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
}

TEST(TypeTree, VersionedReadAtTheEndResetsTheTree)
{
    // Starts from a filled tree, so a failed read that left old children behind would show.
    TypeTree tree = MakeSample();
    const Bytes empty;
    const std::uint8_t* cursor = empty.data();
    EXPECT_FALSE(ReadVersionedTypeTreeFromVector(tree, cursor, cursor, false));
    EXPECT_TRUE(tree.m_Children.empty());
    EXPECT_EQ(tree.m_ByteSize, -1);

    Bytes versioned;
    AppendInt(versioned, 9);
    WriteTypeTree(MakeSample(), versioned, false);
    cursor = versioned.data();
    EXPECT_TRUE(ReadVersionedTypeTreeFromVector(tree, cursor, versioned.data() + versioned.size(), false));
    EXPECT_TRUE(IsStreamedBinaryCompatbile(tree, MakeSample()));
}

TEST(TypeTree, CompatibilityComparesLayoutOnly)
{
    struct Change
    {
        const char* name;
        void (*apply)(TypeTree&);
        bool compatible;
    };
    // Each row changes one thing in a sample. Of the meta bits tried, the align bit 0x4000 breaks
    // compatibility, since it changes the padding of the stream, while the three bits of 0x8041 do
    // not.
    const Change changes[] = {
        {"index", [](TypeTree& t) { t.m_Children.front().m_Index = 42; }, true},
        {"array flag", [](TypeTree& t) { t.m_Children.front().m_IsArray = 1; }, true},
        {"other meta bits", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= 0x8041; }, true},
        {"align bit", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= 0x4000; }, false},
        {"field name", [](TypeTree& t) { t.m_Children.front().m_Name = "m_B"; }, false},
        {"type name", [](TypeTree& t) { t.m_Children.front().m_Type = "float"; }, false},
        {"byte size", [](TypeTree& t) { t.m_Children.front().m_ByteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.m_Children.front().m_Version = 2; }, false},
        {"child count", [](TypeTree& t) { AppendTypeTree(t, TypeTree("m_C", "int", 4)); }, false},
        {"child order", [](TypeTree& t) { t.m_Children.reverse(); }, false},
    };
    for (const Change& change : changes)
    {
        TypeTree changed = MakeSample();
        change.apply(changed);
        EXPECT_EQ(IsStreamedBinaryCompatbile(MakeSample(), changed), change.compatible) << change.name;
    }
}

TEST(TypeTree, TypePairIsCompatibleOnlyWithBothTrees)
{
    Type type;
    // The test does not delete the trees it hands over; it relies on Type to own them.
    type.SetOldType(new TypeTree(MakeSample()));
    EXPECT_FALSE(type.IsStreamedBinaryCompatible());
    type.SetNewType(new TypeTree(MakeSample()));
    EXPECT_TRUE(type.IsStreamedBinaryCompatible());
    TypeTree* different = new TypeTree(MakeSample());
    different->m_Children.front().m_Name = "other";
    type.SetNewType(different);
    EXPECT_FALSE(type.IsStreamedBinaryCompatible());
    type.SetOldType(nullptr);
    EXPECT_FALSE(type.IsStreamedBinaryCompatible());
}

TEST(TypeTree, EditingRecomputesSizesAndIndices)
{
    // The size starts at 0 and grows to 4 + 8 = 12. Indices run on from the node itself: 0 for the
    // node, 1 for a, 2 for b.
    TypeTree node("Base", "S", 0);
    AppendTypeTree(node, TypeTree("a", "int", 4));
    AppendTypeTree(node, TypeTree("b", "double", 8));
    EXPECT_EQ(node.m_ByteSize, 12);
    EXPECT_EQ(node.m_Index, 0);
    EXPECT_EQ(node.m_Children.back().m_Index, 2);

    AppendTypeTree(node, TypeTree("c", "vector", -1));
    EXPECT_EQ(node.m_ByteSize, -1);
    // The sum must be rebuilt from the remaining children, as 12 cannot be derived from -1.
    RemoveFromTypeTree(node, std::prev(node.m_Children.end()), node.m_Children.end());
    EXPECT_EQ(node.m_ByteSize, 12);

    TypeTree copy("x", "y", 0);
    // The range 1 to 2 excludes its end, so it takes b alone; with true the copy also takes over
    // the source node's name, and x becomes Base.
    copy.AppendChildrenRange(TypeTreeIterator(&node), 1, 2, true);
    EXPECT_EQ(copy.m_Name, "Base");
    ASSERT_EQ(copy.m_Children.size(), 1u);
    EXPECT_EQ(copy.m_Children.front().m_Name, "b");
    EXPECT_EQ(copy.m_ByteSize, 8);
    copy.AppendChildrenRange(TypeTreeIterator(&node), 2, 1, false);
    EXPECT_EQ(copy.m_Children.size(), 1u);

    // Copies re-point their children at themselves.
    TypeTree assigned;
    assigned = node;
    EXPECT_EQ(assigned.m_Children.front().m_Father, &assigned);
}

TEST(TypeTree, IteratorNavigation)
{
    TypeTree sample = MakeSample();
    TypeTreeIterator root(&sample);
    TypeTreeIterator first = root.Children();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first.Name(), "m_A");
    EXPECT_TRUE(first.IsBasicDataType());
    EXPECT_TRUE(first.Children().IsNull());
    TypeTreeIterator second = first.Next();
    EXPECT_EQ(second.Name(), "m_Text");
    EXPECT_TRUE(second.Next().IsNull());
    EXPECT_EQ(first.Last().Name(), "m_Text");
    EXPECT_EQ(second.Father().GetNode(), &sample);
    EXPECT_EQ(GetTypeChildrenCount(root), 2);
    EXPECT_EQ(TypeTreeIterator(&sample.m_Children.back()).Name(), "m_Text");

    // Goes from the string through its Array node to data, passing over size.
    const TypeTree* element = GetElementTypeFromContainer(sample.m_Children.back());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Name, "data");

    std::string path;
    // Only the element is passed in, so the path is found by climbing the father pointers, yet it
    // is written from the root down.
    GetTypePath(element, path);
    EXPECT_EQ(path, "Base(Sample)  -> m_Text(string)  -> Array(Array)  -> data(char) ");
}

TEST(TypeTree, DebugPrintFormat)
{
    std::string text;
    MakeSample().DebugPrint(text);
    // One tab per level; the meta flags are decimal, so 0x8000 prints as 32768 and 0x4001 as
    // 16385. IsArray appears on the array node alone.
    EXPECT_EQ(text,
              "Base Type:Sample ByteSize:-1 MetaFlag:0\n"
              "\tm_A Type:int ByteSize:4 MetaFlag:0\n"
              "\tm_Text Type:string ByteSize:-1 MetaFlag:32768\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray\n"
              "\t\t\tsize Type:int ByteSize:4 MetaFlag:0\n"
              "\t\t\tdata Type:char ByteSize:1 MetaFlag:0\n");
}
