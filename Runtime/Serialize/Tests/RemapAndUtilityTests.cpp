// Reference remapping, reference collection and field lookup.

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Mixes plain fields with references held directly, in a vector and as map values, some strong and
// some not. The order in Transfer is the order in which a remap visits them.
struct Node
{
    DECLARE_SERIALIZE(Node)
    int m_Value = 0;
    std::string m_Name;
    TestRef m_Strong;
    TestRef m_Weak;
    std::vector<TestRef> m_Children;
    std::map<int, TestRef> m_Named;
};
template<class TransferFunction>
void Node::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Strong, "m_Strong", kStrongPPtrMask);
    transfer.Transfer(m_Weak, "m_Weak");
    transfer.Transfer(m_Children, "m_Children", kStrongPPtrMask);
    transfer.Transfer(m_Named, "m_Named");
}

// Logs each reference it is asked about and answers with the ID plus 1000, so a written-back ID is
// easy to recognise. Null stays null, as 0 must not turn into a valid-looking 1000.
class RecordingRemap : public ReferenceRemapFunction
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID == 0 ? 0 : instanceID + 1000;
    }
    std::vector<std::pair<int, int>> seen;
};

// A world of nodes by instance ID, for collection.
class NodeWorld : public PPtrCollectionSource
{
public:
    // False tells the collector that no object has this ID. The lookup uses find because
    // operator[] would add an empty node and make every ID exist.
    bool TransferReferences(int instanceID, RemapPPtrTransfer& transfer) override
    {
        auto found = nodes.find(instanceID);
        if (found == nodes.end())
            return false;
        transfer.Transfer(found->second, "Base");
        return true;
    }
    std::map<int, Node> nodes;
};
} // namespace

// The first pass only reports: the function's answers are dropped and the node keeps its IDs. The
// second pass stores them, so 1 becomes 1001.
TEST(RemapPPtrTransfer, VisitsEveryReferenceWithItsFlags)
{
    Node node;
    node.m_Strong.m_InstanceID = 1;
    node.m_Weak.m_InstanceID = 2;
    node.m_Children.resize(2);
    node.m_Children[0].m_InstanceID = 3;
    node.m_Children[1].m_InstanceID = 4;
    node.m_Named[9].m_InstanceID = 5;

    RecordingRemap remap;
    RemapPPtrTransfer reportOnly(0, false);
    reportOnly.SetGenerateIDFunctor(&remap);
    reportOnly.Transfer(node, "Base");
    // Flags given to a container apply to each element, so 3 and 4 are strong like the field
    // m_Children. The map's key 9 is a plain int and does not show up.
    const std::vector<std::pair<int, int>> expected = {{1, kStrongPPtrMask}, {2, 0}, {3, kStrongPPtrMask}, {4, kStrongPPtrMask}, {5, 0}};
    EXPECT_EQ(remap.seen, expected);
    EXPECT_EQ(node.m_Strong.m_InstanceID, 1);

    RemapPPtrTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&remap);
    // A pushed flag is added to every reference until it is popped. The last one visited, in
    // m_Named, has no flags of its own, so the pushed ones are all that it reports.
    writeBack.PushMetaFlag(kHierarchyLinkMetaFlags);
    writeBack.Transfer(node, "Base");
    writeBack.PopMetaFlag();
    EXPECT_EQ(node.m_Strong.m_InstanceID, 1001);
    EXPECT_EQ(node.m_Weak.m_InstanceID, 1002);
    EXPECT_EQ(node.m_Children[1].m_InstanceID, 1004);
    EXPECT_EQ(node.m_Named[9].m_InstanceID, 1005);
    EXPECT_EQ(remap.seen.back().second, kHierarchyLinkMetaFlags);
    EXPECT_EQ(writeBack.GetMetaFlags(), 0);
}

// Starting from 1, the walk meets 1, 2 and 77. The first is already known, 2 is added and leads
// back to 1, and 77 is dropped because the world has no such node.
TEST(CollectPPtrs, FollowsStrongReferencesOnce)
{
    NodeWorld world;
    world.nodes[1].m_Strong.m_InstanceID = 1; // itself
    world.nodes[1].m_Children.resize(2);
    world.nodes[1].m_Children[0].m_InstanceID = 2;
    world.nodes[1].m_Children[1].m_InstanceID = 77; // no such object
    world.nodes[1].m_Weak.m_InstanceID = 3;        // weak: not collected
    world.nodes[2].m_Strong.m_InstanceID = 1;       // cycle
    // Makes node 3 exist, so that only the weak reference can be the reason why it is not
    // collected.
    world.nodes[3].m_Value = 1;

    std::set<int> collected;
    CollectPPtrs(1, collected, world);
    EXPECT_EQ(collected, (std::set<int>{1, 2}));
}

// Each node refers only to the next one, so a collector that called itself for each link would be
// 200000 levels deep and could run out of stack. The last node refers to 0, and the exact size
// shows that null is not collected.
TEST(CollectPPtrs, LongChainsNeedNoDeepRecursion)
{
    NodeWorld world;
    const int length = 200000;
    for (int id = 1; id <= length; ++id)
        world.nodes[id].m_Strong.m_InstanceID = id < length ? id + 1 : 0;
    std::set<int> collected;
    CollectPPtrs(1, collected, world);
    EXPECT_EQ(collected.size(), static_cast<size_t>(length));
}

// Each part of the path names a child of the node found before it, and a part that is missing at
// any depth gives null. The results point into tree, so it has to outlive them.
TEST(TransferUtility, FindAttributeFollowsDottedPaths)
{
    Node node;
    TypeTree tree;
    GenerateTypeTreeOf(node, tree, 0);
    const TypeTree* fileID = FindAttributeInTypeTreeNoArrays(tree, "m_Strong.m_FileID");
    ASSERT_NE(fileID, nullptr);
    EXPECT_EQ(fileID->m_Name, "m_FileID");
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_Value")->m_Type, "int");
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_Strong.m_Missing"), nullptr);
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_Nothing"), nullptr);
    // The path goes through an array only because it spells out the Array and data nodes. They are
    // in the tree although m_Children is empty.
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_Children.Array.data.m_PathID")->m_Name, "m_PathID");
}

TEST(TransferUtility, CopySerializedValueCopiesStoredState)
{
    Node source;
    source.m_Value = 12;
    source.m_Name = "copied";
    source.m_Children.resize(3);
    // Only the last of three elements is set, so the check covers both the resizing of the empty
    // destination and the position of the element.
    source.m_Children[2].m_InstanceID = 42;
    Node destination;
    ASSERT_TRUE(CopySerializedValue(source, destination));
    EXPECT_EQ(destination.m_Value, 12);
    EXPECT_EQ(destination.m_Name, "copied");
    ASSERT_EQ(destination.m_Children.size(), 3u);
    EXPECT_EQ(destination.m_Children[2].m_InstanceID, 42);
}
