// Stored forms of the scene settings and the three components, written and
// read back byte-exact, laid out field by field as a file holds them, and
// read by name through their type trees.
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <cstring>

using namespace NavigationTest;

namespace
{
// Bytes in the order a file holds them (little-endian, as written here).
struct StoredBytes
{
    Bytes bytes;
    // Shifts the value as unsigned, so negative numbers keep their bit pattern: 0x0000FF0F gives
    // 0F FF 00 00. Returning the builder lets a test list the fields in one chain.
    StoredBytes& Int(std::int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(std::uint32_t(value) >> (8 * i)));
        return *this;
    }
    // Copies the bits instead of converting the number, so 1.5 is stored as its float pattern and
    // not as 1.
    StoredBytes& Real(float value)
    {
        std::int32_t bits;
        std::memcpy(&bits, &value, 4);
        return Int(bits);
    }
    // Adds no padding, so consecutive bools stay packed until a test asks for Align.
    StoredBytes& Byte(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Counts from the first byte in the builder, so the chain has to begin where the object's
    // stored form begins.
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // The Behaviour part of a detached component: no game object, enabled.
    StoredBytes& Behaviour(bool enabled = true) { return Int(0).Int(0).Byte(enabled ? 1 : 0).Align(); }
};

TypeTree TreeOf(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// Lists only the direct children in stored order, so the inner fields of a reference do not
// appear.
std::vector<std::string> FieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    return names;
}

// Reads through the layout given by the tree with no flags set, so the bytes have to be in native
// order.
void SafeRead(Object& object, const TypeTree& tree, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

typedef SceneTest StoredFormTest;

TEST_F(StoredFormTest, AgentListWithItsAlignmentAfterTheBools)
{
    NavMeshAgent* agent = Produce<NavMeshAgent>();
    // Neighbouring fields get different values, so two of them stored in the wrong order change
    // the bytes.
    agent->SetRadius(0.75f);
    agent->SetSpeed(5.0f);
    agent->SetAcceleration(12.0f);
    agent->SetAvoidancePriority(7);
    agent->SetAngularSpeed(200.0f);
    agent->SetStoppingDistance(1.25f);
    // Of the three bools only this one is false, so the pattern 1, 0, 1 shows that it is stored in
    // the middle.
    agent->SetAutoBraking(false);
    agent->SetHeight(1.5f);
    agent->SetBaseOffset(0.25f);
    agent->SetWalkableMask(0x0000FF0Fu);
    agent->SetObstacleAvoidanceType(2);

    // 12 bytes of Behaviour, six 4-byte fields, three bools with one byte of padding and four more
    // fields make 56 bytes.
    const Bytes expected = StoredBytes()
                               .Behaviour()
                               .Real(0.75f).Real(5.0f).Real(12.0f).Int(7).Real(200.0f).Real(1.25f)
                               .Byte(1).Byte(0).Byte(1).Align()
                               .Real(1.5f).Real(0.25f).Int(0x0000FF0F).Int(2)
                               .bytes;
    const Bytes written = WriteStreamedObject(*agent);
    EXPECT_EQ(expected, written);

    NavMeshAgent* copy = Produce<NavMeshAgent>();
    ReadStreamedObject(*copy, written);
    // Writing the copy again compares all the fields at once, and the getters after it show that
    // two of them arrived under the right names.
    EXPECT_EQ(written, WriteStreamedObject(*copy));
    EXPECT_EQ(0x0000FF0Fu, copy->GetWalkableMask());
    EXPECT_FALSE(copy->GetAutoBraking());

    const TypeTree tree = TreeOf(*agent);
    EXPECT_EQ(1, tree.m_Version);
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Radius", "m_Speed", "m_Acceleration",
                                        "avoidancePriority", "m_AngularSpeed", "m_StoppingDistance",
                                        "m_AutoTraverseOffMeshLink", "m_AutoBraking", "m_AutoRepath", "m_Height",
                                        "m_BaseOffset", "m_WalkableMask", "m_ObstacleAvoidanceType"}),
              FieldNames(tree));
    // Starts from a fresh agent, so values matching the original can only come from the read
    // through the tree.
    NavMeshAgent* safe = Produce<NavMeshAgent>();
    SafeRead(*safe, tree, written);
    EXPECT_EQ(written, WriteStreamedObject(*safe));
}

TEST_F(StoredFormTest, ObstacleCarveByteHasNoAlignmentAfterIt)
{
    NavMeshObstacle* obstacle = Produce<NavMeshObstacle>();
    obstacle->SetRadius(1.5f);
    obstacle->SetHeight(3.0f);
    obstacle->SetMoveThreshold(0.2f);
    obstacle->SetCarving(true);
    // 12 bytes of Behaviour, three floats and the carve byte make 25.
    const Bytes expected = StoredBytes().Behaviour().Real(1.5f).Real(3.0f).Real(0.2f).Byte(1).bytes;
    const Bytes written = WriteStreamedObject(*obstacle);
    EXPECT_EQ(expected, written);
    // 25 leaves a remainder of 1, where an alignment after the byte would have stretched the form
    // to 28.
    EXPECT_NE(0u, written.size() % 4) << "ends on the carve byte";

    NavMeshObstacle* copy = Produce<NavMeshObstacle>();
    ReadStreamedObject(*copy, written);
    EXPECT_EQ(written, WriteStreamedObject(*copy));
    EXPECT_TRUE(copy->GetCarving());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Radius", "m_Height", "m_MoveThreshold",
                                        "m_Carve"}),
              FieldNames(TreeOf(*obstacle)));
}

TEST_F(StoredFormTest, OffMeshLinkVersionTwoList)
{
    // The two game objects exist only to supply transforms the link can refer to. The link itself
    // belongs to neither, so its Behaviour part still begins with a null reference.
    Tovix::GameObject& a = Make("A", Vector3f(0, 0, 0));
    Tovix::GameObject& b = Make("B", Vector3f(1, 0, 0));
    OffMeshLink* link = Produce<OffMeshLink>();
    link->SetStartTransform(&a.GetTransform());
    link->SetEndTransform(&b.GetTransform());
    link->SetStaticPolyRef(0x00012345u);
    link->SetBiDirectional(false);
    link->SetAutoUpdatePositions(true);
    link->SetCostOverride(2.5f);
    link->SetNavMeshLayer(3); // stores; nothing else without a game object
    // The fields before Align come to 40 bytes, so it adds nothing here, and the three bools after
    // it end the form unpadded at 43. They are the bidirectional, activated and auto-update flags,
    // and the middle one keeps the value the link was produced with.
    const Bytes expected = StoredBytes()
                               .Behaviour()
                               .Int(3)
                               .Int(a.GetTransform().GetInstanceID()).Int(0)
                               .Int(b.GetTransform().GetInstanceID()).Int(0)
                               .Int(0x00012345).Real(2.5f).Align()
                               .Byte(0).Byte(1).Byte(1)
                               .bytes;
    const Bytes written = WriteStreamedObject(*link);
    EXPECT_EQ(expected, written);

    OffMeshLink* copy = Produce<OffMeshLink>();
    ReadStreamedObject(*copy, written);
    EXPECT_EQ(written, WriteStreamedObject(*copy));
    // The stored ID is the live instance ID, so the copy's reference leads back to the very same
    // transform.
    EXPECT_EQ(&b.GetTransform(), static_cast<Transform*>(copy->GetEndTransform()));

    const TypeTree tree = TreeOf(*link);
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_NavMeshLayer", "m_Start", "m_End",
                                        "m_DtPolyRef", "m_CostOverride", "m_BiDirectional", "m_Activated",
                                        "m_AutoUpdatePositions"}),
              FieldNames(tree));
    OffMeshLink* safe = Produce<OffMeshLink>();
    // The tree carries version 2 with it, so this read also covers data whose version matches the
    // current one.
    SafeRead(*safe, tree, written);
    EXPECT_EQ(written, WriteStreamedObject(*safe));
}

TEST_F(StoredFormTest, SettingsNameTheirMesh)
{
    NavMesh* asset = Produce<NavMesh>();
    settings->SetNavMesh(asset);
    const Bytes written = WriteStreamedObject(*settings);
    // The whole form is one reference of 8 bytes, with no Behaviour part before it as the
    // components have.
    EXPECT_EQ(StoredBytes().Int(asset->GetInstanceID()).Int(0).bytes, written);
    NavMeshSettings* copy = Produce<NavMeshSettings>();
    ReadStreamedObject(*copy, written);
    // Compares the resolved pointer and not just the ID, which shows that the reference still
    // finds the asset after the round trip.
    EXPECT_EQ(asset, static_cast<NavMesh*>(copy->GetNavMesh()));
}
} // namespace
