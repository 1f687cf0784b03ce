// Type trees built from Transfer routines.

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The smallest type with a field: a root and one child, which makes size, index and offset easy to
// check by hand.
struct OneInt
{
    DECLARE_SERIALIZE_NO_PPTR(OneInt)
    int m_X = 0;
};
template<class TransferFunction>
void OneInt::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
}

struct BoolAligned
{
    DECLARE_SERIALIZE_NO_PPTR(BoolAligned)
    bool m_Enabled = false;
};
template<class TransferFunction>
void BoolAligned::Transfer(TransferFunction& transfer)
{
    // Align acts on the field transferred last, and here there is none yet.
    transfer.Align(); // before any field: no effect
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

// One field for each shape that the tree builder treats in its own way. It holds a reference, so
// it uses the declaring macro without NO_PPTR, unlike the other types here.
struct Containers
{
    DECLARE_SERIALIZE(Containers)
    std::string m_Name;
    std::vector<short> m_Values;
    std::map<int, float> m_Map;
    TestRef m_Ref;
    unsigned m_Size = 0;
};
template<class TransferFunction>
void Containers::Transfer(TransferFunction& transfer)
{
    // DebugPrint does not show the version, so the test reads it from the tree.
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Map, "m_Map");
    transfer.Transfer(m_Ref, "m_Ref", kStrongPPtrMask);
    // The size and the bytes are transferred by two calls, but the tree gets a single node with a
    // size and a data child. The null pointer in the second call goes with a size of 0.
    transfer.TransferTypeless(&m_Size, "image data");
    transfer.TransferTypelessData(m_Size, nullptr);
}

struct Flagged
{
    DECLARE_SERIALIZE_NO_PPTR(Flagged)
    OneInt m_Debug;
    OneInt m_Shown;
};
template<class TransferFunction>
void Flagged::Transfer(TransferFunction& transfer)
{
    // The debug field comes before the shown one, so leaving it out of the numbering shifts the
    // index of everything after it.
    transfer.Transfer(m_Debug, "m_Debug", kDebugPropertyMask | kHideInEditorMask);
    transfer.Transfer(m_Shown, "m_Shown");
}

// Turns the tree into text, so that a test can compare the nesting, types, sizes and flags of a
// whole type at once. Indices and versions are not in the text and need checks of their own.
template<class T>
std::string TreeText(T& value, int flags = 0)
{
    TypeTree tree;
    GenerateTypeTreeOf(value, tree, flags);
    std::string text;
    tree.DebugPrint(text);
    return text;
}
} // namespace

TEST(ProxyTransfer, OneIntField)
{
    OneInt value;
    TypeTree tree;
    GenerateTypeTreeOf(value, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "OneInt");
    EXPECT_EQ(tree.m_ByteSize, 4);
    // Nodes are numbered from 0 at the root, each parent before its children.
    EXPECT_EQ(tree.m_Index, 0);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& field = tree.m_Children.front();
    EXPECT_EQ(field.m_Name, "m_X");
    EXPECT_EQ(field.m_Type, "int");
    EXPECT_EQ(field.m_ByteSize, 4);
    EXPECT_EQ(field.m_Index, 1);
    EXPECT_EQ(field.m_ByteOffset, 0);
}

TEST(ProxyTransfer, AlignMarksTheLastFieldAndItsParent)
{
    BoolAligned value;
    // Align sets 16384 on the field itself and 32768 on the parent that contains it.
    EXPECT_EQ(TreeText(value), "Base Type:BoolAligned ByteSize:1 MetaFlag:32768\n"
                               "\tm_Enabled Type:bool ByteSize:1 MetaFlag:16384\n");
}

TEST(ProxyTransfer, ContainerShapes)
{
    // The containers are empty, yet the tree has nodes for their elements: the shape comes from
    // the type and not from the content. A size of -1 marks anything whose length can vary and
    // passes up to the root, while the pair is a fixed 4 + 4 = 8. Flags given to a field reach its
    // children too, as with the 64 of m_Ref that is part of the 65 below it.
    Containers value;
    EXPECT_EQ(TreeText(value),
              "Base Type:Containers ByteSize:-1 MetaFlag:32768\n"
              "\tm_Name Type:string ByteSize:-1 MetaFlag:32768\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray\n"
              "\t\t\tsize Type:int ByteSize:4 MetaFlag:1\n"
              "\t\t\tdata Type:char ByteSize:1 MetaFlag:1\n"
              "\tm_Values Type:vector ByteSize:-1 MetaFlag:0\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
              "\t\t\tsize Type:int ByteSize:4 MetaFlag:0\n"
              "\t\t\tdata Type:SInt16 ByteSize:2 MetaFlag:0\n"
              "\tm_Map Type:map ByteSize:-1 MetaFlag:0\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
              "\t\t\tsize Type:int ByteSize:4 MetaFlag:0\n"
              "\t\t\tdata Type:pair ByteSize:8 MetaFlag:0\n"
              "\t\t\t\tfirst Type:int ByteSize:4 MetaFlag:0\n"
              "\t\t\t\tsecond Type:float ByteSize:4 MetaFlag:0\n"
              "\tm_Ref Type:TestRef ByteSize:8 MetaFlag:64\n"
              "\t\tm_FileID Type:int ByteSize:4 MetaFlag:65\n"
              "\t\tm_PathID Type:int ByteSize:4 MetaFlag:65\n"
              "\timage data Type:TypelessData ByteSize:-1 MetaFlag:16384 IsArray\n"
              "\t\tsize Type:int ByteSize:4 MetaFlag:0\n"
              "\t\tdata Type:UInt8 ByteSize:1 MetaFlag:0\n");
    TypeTree tree;
    GenerateTypeTreeOf(value, tree, 0);
    EXPECT_EQ(tree.m_Version, 3);
    // Counting depth first: m_Name takes 1 to 4, m_Values 5 to 8, m_Map 9 to 14 and m_Ref 15 to
    // 17, so the last direct child is 18.
    EXPECT_EQ(tree.m_Children.back().m_Index, 18);
}

TEST(ProxyTransfer, DebugPropertiesAreUnnumberedOnlyWhenAsked)
{
    Flagged value;
    TypeTree numbered;
    GenerateTypeTreeOf(value, numbered, 0);
    // Root 0, m_Debug 1, its m_X 2, so m_Shown is 3.
    EXPECT_EQ(numbered.m_Children.back().m_Index, 3);

    TypeTree unnumbered;
    GenerateTypeTreeOf(value, unnumbered, kIgnoreDebugPropertiesForIndex);
    const TypeTree& debug = unnumbered.m_Children.front();
    EXPECT_EQ(debug.m_Index, -1);
    EXPECT_EQ(debug.m_Children.front().m_Index, -1); // inherits 0x1000
    EXPECT_EQ(debug.m_Children.front().m_MetaFlag, std::uint32_t(kDebugPropertyMask | kHideInEditorMask));
    // The skipped nodes use up no numbers: m_Shown follows the root directly as 1, and its own m_X
    // is 2.
    EXPECT_EQ(unnumbered.m_Children.back().m_Index, 1);
    EXPECT_EQ(unnumbered.m_Children.back().m_Children.front().m_Index, 2);
}
