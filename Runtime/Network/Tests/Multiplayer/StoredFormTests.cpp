// The stored forms of the network manager and the network view.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>

using namespace net_test;

namespace
{
// "name:type" of every node, depth first, one line each, indented by depth.
void Describe(const TypeTree& tree, std::string& out, int depth)
{
    // Two spaces per level: the root stands at the margin, its fields get two, their fields four.
    // The expected texts below depend on this width.
    out += std::string(size_t(depth) * 2, ' ') + tree.m_Name + ":" + tree.m_Type;
    // Marks nodes whose meta flag has bit 16 set, so that a flag lost or gained changes the text
    // as much as a renamed field would.
    if (tree.m_MetaFlag & 16)
        out += " [16]";
    out += "\n";
    for (const TypeTree& child : tree.m_Children)
        Describe(child, out, depth + 1);
}

// The object's own transfer function fills the tree through the proxy. The call is virtual, so an
// Object reference is enough, but `size` has to be the sizeof of the concrete class, which the
// caller alone knows.
std::string TreeOf(Object& object, int size)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, size);
    object.VirtualRedirectTransfer(proxy);
    std::string text;
    Describe(tree, text, 0);
    return text;
}

// Copies the value's memory as it lies, in the byte order of the machine. The argument's type sets
// the width, which is why callers write int32_t(2) and 30.0f. T must be trivially copyable.
template<class T>
void AppendPOD(std::vector<uint8_t>& bytes, T value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Starts a fresh network world for each test, so a debug level or level prefix set in one does not
// reach the next. `manager` points into that world and is not to be used after TearDown.
class StoredForms : public testing::Test
{
protected:
    void SetUp() override { manager = &StartNetworkWorld(); }
    void TearDown() override { StopNetworkWorld(); }
    NetworkManager* manager = nullptr;
};
} // namespace

TEST_F(StoredForms, NetworkManagerFieldsAndTree)
{
    EXPECT_EQ(149, manager->GetClassID());
    EXPECT_EQ(13, int(ManagerContext::kNetworkManager));
    EXPECT_EQ(manager, &GetNetworkManager());
    // The whole text is compared, so adding, renaming, retyping or reordering a field of the
    // manager fails here.
    EXPECT_EQ(
        "Base:NetworkManager\n"
        "  m_DebugLevel:int\n"
        "  m_Sendrate:float\n"
        "  m_AssetToPrefab:map\n"
        "    Array:Array\n"
        "      size:int\n"
        "      data:pair\n"
        "        first:GUID\n"
        "          data[0]:unsigned int\n"
        "          data[1]:unsigned int\n"
        "          data[2]:unsigned int\n"
        "          data[3]:unsigned int\n"
        "        second:PPtr<GameObject>\n"
        "          m_FileID:int\n"
        "          m_PathID:int\n",
        TreeOf(*manager, int(sizeof(NetworkManager))));

    manager->SetDebugLevel(2);
    manager->SetSendRate(30.0f);
    NetworkManager::AssetToPrefab map;
    // The larger key goes in first. The expected bytes list (1, 2, 3, 4) before (5, 0, 0, 1), so
    // insertion order would not pass.
    map[TovixGUID(5, 0, 0, 1)] = PPtr<Tovix::GameObject>();
    map[TovixGUID(1, 2, 3, 4)] = PPtr<Tovix::GameObject>();
    manager->SetAssetToPrefab(map);
    const std::vector<uint8_t> bytes = WriteStreamedObject(*manager);
    std::vector<uint8_t> expected;
    AppendPOD(expected, int32_t(2));
    AppendPOD(expected, 30.0f);
    // The number of pairs precedes them. With two pairs the stream is 4 + 4 + 4 + 2 * (16 + 8) =
    // 60 bytes, with no padding between the values.
    AppendPOD(expected, int32_t(2));
    for (const TovixGUID& key : {TovixGUID(1, 2, 3, 4), TovixGUID(5, 0, 0, 1)})
    {
        for (uint32_t word : key.data)
            AppendPOD(expected, word);
        AppendPOD(expected, int32_t(0)); // m_FileID
        AppendPOD(expected, int32_t(0)); // m_PathID
    }
    EXPECT_EQ(expected, bytes) << "two scalars, then the pairs in key order";

    // Reads into a second manager object, made beside the running one, so values left in the first
    // cannot pass for values read. The test owns the copy and destroys it below.
    NetworkManager* copy = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager), 0, kMemBaseObject, kCreateObjectDefault));
    ReadStreamedObject(*copy, bytes);
    EXPECT_EQ(2, copy->GetDebugLevel());
    EXPECT_EQ(30.0f, copy->GetSendRate());
    EXPECT_EQ(2u, copy->GetAssetToPrefab().size());
    // Writing the copy again also compares the keys and the references, of which the size check
    // above says nothing.
    EXPECT_EQ(bytes, WriteStreamedObject(*copy));
    DestroySingleObject(copy);
}

TEST_F(StoredForms, NetworkViewFieldsTreeAndRoundTrip)
{
    Tovix::GameObject& go = CreateGameObject("Viewed", "Transform", "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    EXPECT_EQ(go.QueryComponentTransform(), view.GetObserved()) << "Reset observes the transform";
    EXPECT_EQ(1, view.GetStateSynchronization());
    const std::string tree = TreeOf(view, int(sizeof(NetworkView)));
    // Looks for one connected block instead of the whole tree: the fields before it are left open,
    // while the order, types and flags inside it are fixed.
    EXPECT_NE(std::string::npos, tree.find("  m_StateSynchronization:int\n"
                                           "  m_Observed:PPtr<Component>\n"
                                           "    m_FileID:int\n"
                                           "    m_PathID:int\n"
                                           "  m_ViewID:NetworkViewID [16]\n"
                                           "    m_ID:unsigned int [16]\n"
                                           "    m_Type:unsigned int [16]\n"))
        << tree;
    NetworkViewID id;
    id.SetSceneID(12);
    id.ReplaceLevelPrefix(3);
    view.SetStateSynchronization(2);
    view.SetViewID(id);
    const std::vector<uint8_t> bytes = WriteStreamedObject(view);
    // The view ID is stored last, as two 32-bit words, m_ID and then m_Type. The final 8 bytes can
    // therefore be checked without knowing the length of what precedes them.
    const size_t tail = bytes.size() - 8;
    uint32_t stored[2];
    std::memcpy(stored, bytes.data() + tail, 8);
    EXPECT_EQ(12u, stored[0]);
    EXPECT_EQ(1u, stored[1]) << "the level prefix is not stored";
    Tovix::GameObject& other = CreateGameObject("Copy", "Transform", "NetworkView", nullptr);
    NetworkView& copy = *static_cast<NetworkView*>(other.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    ReadStreamedObject(copy, bytes);
    EXPECT_EQ(2, copy.GetStateSynchronization());
    EXPECT_EQ(12u, copy.GetViewID().m_ID);
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
}

TEST_F(StoredForms, ViewScopeGroupsAndSceneIDs)
{
    Tovix::GameObject& go = CreateGameObject("Scoped", "Transform", "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    view.SetScope(0, true);
    view.SetScope(1, true);
    view.SetScope(5, true);
    // Setting index 5 right after 1 skips 2 to 4. These read as out of scope, unlike index 9,
    // which lies past the last one set.
    for (unsigned i = 2; i <= 4; ++i)
        EXPECT_FALSE(view.CheckScope(i)) << i;
    EXPECT_TRUE(view.CheckScope(5));
    EXPECT_TRUE(view.CheckScope(9)) << "an index beyond the bits is first set in scope";

    LogMessageCapture log;
    view.SetGroup(7);
    // 32 is one past the last group. It is refused with a message and the group stays 7.
    view.SetGroup(32);
    EXPECT_EQ(7u, view.GetGroup());
    EXPECT_TRUE(log.Contains("Groups must be between 0 and 31."));

    EXPECT_FALSE(view.GetInitStateStatus(3));
    view.SetInitState(3, true);
    EXPECT_TRUE(view.GetInitStateStatus(3));
    view.ClearInitStateAndOwner();
    EXPECT_FALSE(view.GetInitStateStatus(3));
}

TEST_F(StoredForms, LoadedSceneViewsTakeTheLevelPrefix)
{
    Tovix::GameObject& go = CreateGameObject("Loaded", "Transform", "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    NetworkViewID id;
    id.SetSceneID(4);
    view.SetViewID(id);
    // The prefix has to be set before the view awakes, as AwakeFromLoad is where the view takes it
    // over.
    manager->SetLevelPrefix(3);
    view.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(3u, view.GetViewID().m_LevelPrefix);
    EXPECT_EQ(4u, view.GetViewID().m_ID);
    // A different prefix is needed here: with 3 again, a view that wrongly took it could not be
    // told from one that kept its own.
    manager->SetLevelPrefix(5);
    view.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(3u, view.GetViewID().m_LevelPrefix) << "only a load from a file takes the prefix";
}
