// Network instantiation and destruction, view-ID batches and scene view IDs,
// driven in this process: calls from other players are handed to the peer's
// call handling as they would arrive.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Network/Transport/StringCompressor.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <functional>
#include <map>

using namespace net_test;

namespace
{
// Names in the order the manager asked for destruction. Strings rather than object references, so
// an entry can still be compared after its object is gone; SetUp empties the list for each test.
std::vector<std::string> gDestroyed;
// Takes the place of the destroyObject host call and only notes the name. The object stays alive
// in the world, so tests using it check who was picked and in which order, not the effect of a
// destruction.
void RecordDestroy(Object& object)
{
    gDestroyed.push_back(object.GetName());
}

// The lookup result is dereferenced without a check, so pass only game objects made with a
// "NetworkView" component.
NetworkView& ViewOf(Tovix::GameObject& go)
{
    return *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
}

// Each test gets a fresh network world. The destroyObject host call and the playing flag outlive a
// test, so both are saved before being overwritten and put back afterwards.
class Instantiation : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        gDestroyed.clear();
        previousDestroy = GetNetworkHostCalls().destroyObject;
        GetNetworkHostCalls().destroyObject = &RecordDestroy;
        wasPlaying = IsWorldPlaying();
        // New views get scene IDs while the world is not playing, so the tests run as playing by
        // default; the scene ID test switches this off for itself.
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        // Put back before the world is stopped, so nothing that goes through this host call during
        // the shutdown ends up in the recorder.
        GetNetworkHostCalls().destroyObject = previousDestroy;
        SetIsWorldPlaying(wasPlaying);
        StopNetworkWorld();
    }

    // Parent, child and grandchild, each with a view.
    Tovix::GameObject& MakePrefab()
    {
        // The three objects form a single chain, so depth-first order is simply Prefab, Child,
        // Grand, and following GetChild(0) from the root reaches every part.
        Tovix::GameObject& parent = CreateGameObject("Prefab", "Transform", "NetworkView", nullptr);
        Tovix::GameObject& child = CreateGameObject("Child", "Transform", "NetworkView", nullptr);
        Tovix::GameObject& grand = CreateGameObject("Grand", "Transform", "NetworkView", nullptr);
        child.GetTransform().SetParent(&parent.GetTransform(), kLocalPositionStays);
        grand.GetTransform().SetParent(&child.GetTransform(), kLocalPositionStays);
        return parent;
    }

    void Register(const TovixGUID& guid, Tovix::GameObject* prefab)
    {
        // The manager takes the whole table at once, so the current one is copied, extended and
        // set again; setting a map with just the new entry would drop earlier registrations. One
        // prefab may stand under several GUIDs, while a GUID registered twice keeps the later
        // prefab.
        NetworkManager::AssetToPrefab map = manager->GetAssetToPrefab();
        map[guid] = PPtr<Tovix::GameObject>(prefab);
        manager->SetAssetToPrefab(map);
    }

    // A client row for the address (its request initialisation, delivered).
    void AddClient(const SystemAddress& client)
    {
        RakNet::BitStream request;
        request.Write(uint8_t(kMsgRequestInit));
        request.Write(int32_t(1));
        Deliver(request, client);
    }

    // A call by name, as it would arrive from the sender.
    const char* Arrive(const char* name, const RakNet::BitStream& parameters, const SystemAddress& sender)
    {
        // Layout: identifier byte, compressed name, payload length, payload. The return value is
        // the peer's own and is null even for calls the manager refuses, so a refusal has to be
        // read from the log or from the state left behind.
        RakNet::BitStream call;
        call.Write(uint8_t(ID_LAYER_RPC));
        RakNet::StringCompressor::Instance()->EncodeString(name, 256, &call);
        // The length is counted in bits because a packed payload need not end on a byte boundary.
        call.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
        // With false the bits are taken as a BitStream stores them, the leftover bits of the last
        // byte at its high end. The default, right-aligned, would shift that last byte and garble
        // the end of the payload.
        call.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
        return manager->GetPeer()->HandleRPCPacket(reinterpret_cast<const char*>(call.GetData()),
                                                   int(call.GetNumberOfBytesUsed()), sender);
    }

    // Builds the payload of an instantiate call. The count is passed apart from the list of IDs so
    // that a test can make the two disagree, and the fields must be written in exactly the order
    // the receiver reads them.
    static RakNet::BitStream InstantiateCall(const TovixGUID& guid, uint8_t component, uint32_t count,
                                             std::vector<NetworkViewID> ids, uint32_t group = 0)
    {
        RakNet::BitStream stream;
        BitstreamPacker packer(stream, false);
        packer.Serialize(group);
        // Serialize works on modifiable references, so the constant GUID is copied first; the IDs
        // come in by value for the same reason.
        TovixGUID copy = guid;
        for (uint32_t& word : copy.data)
            packer.Serialize(word);
        packer.Serialize(component);
        Vector3f position(1, 2, 3);
        Quaternionf rotation = Quaternionf::identity();
        packer.Serialize(position, 0.0f);
        packer.Serialize(rotation, 0.0f);
        packer.Serialize(count);
        for (NetworkViewID& id : ids)
            packer.Serialize(id);
        return stream;
    }

    static NetworkViewID Allocated(uint32_t number)
    {
        NetworkViewID id;
        id.SetAllocatedID(number);
        return id;
    }

    NetworkManager* manager = nullptr;
    void (*previousDestroy)(Object&) = nullptr;
    bool wasPlaying = false;
};
} // namespace

TEST_F(Instantiation, ServerInstantiatesWithIDsInDepthFirstOrderAndBuffersTheCall)
{
    Tovix::GameObject& prefab = MakePrefab();
    const TovixGUID smaller(1, 0, 0, 0), larger(2, 0, 0, 0);
    // The larger GUID goes in first, so finding the smaller one in the sent call cannot be the
    // result of registration order.
    Register(larger, &prefab);
    Register(smaller, &prefab);
    LogMessageCapture log;
    // No server has been started yet, so the call must log and return null; the same call succeeds
    // further down, once InitializeServer has run.
    EXPECT_EQ(nullptr, manager->Instantiate(prefab, Vector3f(), Quaternionf::identity(), 0));
    EXPECT_TRUE(log.Contains("Failed Network.Instantiate because we are not connected."));
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));

    Object* clone = manager->Instantiate(prefab, Vector3f(5, 0, 0), Quaternionf::identity(), 0);
    ASSERT_NE(nullptr, clone);
    Tovix::GameObject& root = *static_cast<Tovix::GameObject*>(clone);
    Transform& child = root.GetTransform().GetChild(0);
    Transform& grand = child.GetChild(0);
    EXPECT_EQ(Allocated(1), ViewOf(root).GetViewID());
    EXPECT_EQ(Allocated(2), ViewOf(child.GetGameObject()).GetViewID());
    EXPECT_EQ(Allocated(3), ViewOf(grand.GetGameObject()).GetViewID());
    EXPECT_TRUE(root.GetTransform().GetPosition() == Vector3f(5, 0, 0));

    ASSERT_EQ(1u, manager->GetRPCBuffer().size());
    const BufferedRPC& call = manager->GetRPCBuffer().front();
    EXPECT_EQ("__RPCNetworkInstantiate", call.name);
    EXPECT_EQ(0, call.sender);
    EXPECT_EQ(Allocated(1), call.viewID);
    // Read through a stream of its own, which leaves the read position of the buffered call
    // untouched.
    RakNet::BitStream sent(call.stream->GetData(), call.stream->GetNumberOfBytesUsed());
    // Both start at 9, so a read that fails cannot pass for the expected 1. The group comes first
    // in the payload and has to be read to reach the GUID's first word.
    uint32_t group = 9, word0 = 9;
    sent.Read(group);
    sent.Read(word0);
    EXPECT_EQ(1u, word0) << "a prefab under two GUIDs goes under the smaller";

    Object* component = manager->Instantiate(prefab.GetTransform(), Vector3f(), Quaternionf::identity(), 0);
    ASSERT_NE(nullptr, component);
    EXPECT_TRUE(component->IsDerivedFrom(ClassID(Transform))) << "a component's clone is returned";
}

TEST_F(Instantiation, ReceiverChecksTheCallBeforeMakingAnything)
{
    Tovix::GameObject& prefab = MakePrefab();
    const TovixGUID known(7, 7, 7, 7);
    Register(known, &prefab);
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    const SystemAddress client = Address("127.0.0.9:5000");
    AddClient(client);
    // Taken after the prefab and the client row exist, so any object a refused call leaves behind
    // shows up as a difference.
    const size_t objects = Object::GetLoadedObjectCount();

    struct Case
    {
        const char* what;
        RakNet::BitStream call;
        const char* error;
    };
    // Each call is wrong in one respect only, so the logged error points to the check that caught
    // it. The third claims 4294967295 IDs but carries one. In the last, only the middle ID, 10, is
    // not player 1's, so checking just the first ID would miss it.
    Case cases[] = {
        {"component index out of range", InstantiateCall(known, 9, 3, {Allocated(51), Allocated(52), Allocated(53)}),
         "Network.Instantiate component index is out of bounds."},
        {"unknown asset", InstantiateCall(TovixGUID(1, 1, 1, 1), 255, 3, {Allocated(51), Allocated(52), Allocated(53)}),
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
        {"a count beyond the data", InstantiateCall(known, 255, 0xFFFFFFFFu, {Allocated(51)}),
         "Network.Instantiate received a malformed call"},
        {"another player's view IDs", InstantiateCall(known, 255, 3, {Allocated(51), Allocated(10), Allocated(53)}),
         "Network.Instantiate from player 1 was refused: view ID"},
    };
    for (Case& c : cases)
    {
        // A new capture for each case, so a message from an earlier case cannot satisfy a later
        // one.
        LogMessageCapture log;
        EXPECT_EQ(nullptr, Arrive("__RPCNetworkInstantiate", c.call, client)) << c.what;
        EXPECT_TRUE(log.Contains(c.error)) << c.what;
        EXPECT_EQ(objects, Object::GetLoadedObjectCount()) << c.what << ": nothing made";
        EXPECT_TRUE(manager->GetRPCBuffer().empty()) << c.what << ": a failed call is not kept for later joiners";
    }

    LogMessageCapture log;
    // The prefab has three views but the call brings two IDs. Only the message is checked here,
    // not what was made or buffered.
    Arrive("__RPCNetworkInstantiate", InstantiateCall(known, 255, 2, {Allocated(51), Allocated(52)}), client);
    EXPECT_TRUE(log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"));

    manager->SetDebugLevel(1);
    // Switched off for player 1 and group 4 only; the call below comes from that player and
    // carries that group.
    manager->SetReceivingGroupEnabled(1, 4, false);
    // Measured afresh instead of assumed empty, since the mismatched call above may have left an
    // entry.
    const size_t before = manager->GetRPCBuffer().size();
    log.Clear();
    Arrive("__RPCNetworkInstantiate", InstantiateCall(known, 255, 3, {Allocated(51), Allocated(52), Allocated(53)}, 4), client);
    EXPECT_TRUE(log.Contains("Network.Instantiate was ignored since the group of the network view is disabled."));
    EXPECT_EQ(before, manager->GetRPCBuffer().size()) << "neither relayed nor buffered";
}

TEST_F(Instantiation, ServerRefusesAClientsDestroyOfAViewItDoesNotOwn)
{
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    const SystemAddress client = Address("127.0.0.9:5000");
    AddClient(client); // player 1, batches 1 and 2
    Tovix::GameObject& serverObject = CreateGameObject("ServerOwned", "Transform", "NetworkView", nullptr);
    ViewOf(serverObject).SetViewID(Allocated(10));
    Tovix::GameObject& clientObject = CreateGameObject("ClientOwned", "Transform", "NetworkView", nullptr);
    // 60 lies in the client's batches and 10 does not; that alone decides which of the two destroy
    // calls is carried out.
    ViewOf(clientObject).SetViewID(Allocated(60));

    LogMessageCapture log;
    RakNet::BitStream foreign;
    Allocated(10).Write(foreign);
    Arrive("__RPCNetworkDestroy", foreign, client);
    EXPECT_TRUE(gDestroyed.empty());
    EXPECT_TRUE(log.Contains("Player 1 tried to destroy the network view 'AllocatedID: 10' it does not own"));

    RakNet::BitStream own;
    Allocated(60).Write(own);
    Arrive("__RPCNetworkDestroy", own, client);
    ASSERT_EQ(1u, gDestroyed.size());
    EXPECT_EQ("ClientOwned", gDestroyed[0]);
}

TEST_F(Instantiation, DestroyPlayerObjectsTakesSynchronizedViewsFirst)
{
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    AddClient(Address("127.0.0.9:5000"));
    Tovix::GameObject& quiet = CreateGameObject("Quiet", "Transform", "NetworkView", nullptr);
    // Synchronization is turned off before the view is disabled and enabled again, so the view
    // comes back with the setting already at 0.
    ViewOf(quiet).SetStateSynchronization(0);
    ViewOf(quiet).SetEnabled(false);
    ViewOf(quiet).SetEnabled(true);
    // Quiet is created first and has the lower ID, so neither creation order nor ID order could
    // give the expected "Synced", "Quiet".
    ViewOf(quiet).SetViewID(Allocated(61));
    Tovix::GameObject& synced = CreateGameObject("Synced", "Transform", "NetworkView", nullptr);
    ViewOf(synced).SetViewID(Allocated(62));
    Tovix::GameObject& mine = CreateGameObject("Mine", "Transform", "NetworkView", nullptr);
    // 5 is outside player 1's batches, so Mine must not appear among the destroyed names.
    ViewOf(mine).SetViewID(Allocated(5));
    manager->DestroyPlayerObjects(1);
    const std::vector<std::string> expected = {"Synced", "Quiet"};
    EXPECT_EQ(expected, gDestroyed);
    gDestroyed.clear();
    LogMessageCapture log;
    manager->DestroyPlayerObjects(3);
    EXPECT_TRUE(gDestroyed.empty());
    EXPECT_TRUE(log.Contains("No objects for the given player ID were deleted 3"));
}

TEST_F(Instantiation, ClientRequestsBatchesWhenTheReserveRunsLow)
{
    const SystemAddress server = Address("127.0.0.9:5000");
    // The connection has to be accepted before the init message is delivered.
    DeliverBytes({ID_CONNECTION_ACCEPTED}, server);
    RakNet::BitStream init;
    init.Write(uint8_t(kMsgClientInit));
    for (int32_t value : {1, 0, 4})
        init.Write(value);
    // 50 IDs to a batch and two batches, 7 and 8. The reserve is therefore 350 to 399 and 400 to
    // 449, 100 IDs in all, and the first one handed out is 7 * 50 = 350.
    for (uint32_t value : {50u, 2u, 7u, 8u})
        init.Write(value);
    Deliver(init, server);
    ASSERT_TRUE(manager->IsClient());

    LogMessageCapture log;
    EXPECT_EQ(Allocated(350), manager->AllocateViewID());
    EXPECT_EQ(0, manager->GetViewIDAllocator().GetRequestedBatches()) << "100 were free";
    // Now 99 are free, one short of 100, and that single missing ID is rounded up to a whole
    // batch. The request counts as made even though sending it fails.
    EXPECT_EQ(Allocated(351), manager->AllocateViewID());
    EXPECT_EQ(1, manager->GetViewIDAllocator().GetRequestedBatches()) << "one batch per 50 missing";
    EXPECT_TRUE(log.Contains("Failed to request view id batch")) << "there is no real server to ask";

    LogMessageCapture destroyLog;
    manager->DestroyPlayerObjects(2);
    EXPECT_TRUE(destroyLog.Contains("A client can only destroy his own player objects, 2 is a remote player"));
}

TEST_F(Instantiation, SceneViewsGetFreeSceneIDsWhileTheWorldIsNotPlaying)
{
    // Must come before the objects are created, because the views receive their scene IDs on
    // creation.
    SetIsWorldPlaying(false);
    NetworkView& first = ViewOf(CreateGameObject("First", "Transform", "NetworkView", nullptr));
    NetworkView& second = ViewOf(CreateGameObject("Second", "Transform", "NetworkView", nullptr));
    EXPECT_TRUE(first.GetViewID().IsSceneID());
    EXPECT_EQ(1u, first.GetViewID().m_ID);
    EXPECT_EQ(2u, second.GetViewID().m_ID);
    NetworkViewID duplicate;
    duplicate.SetSceneID(1);
    LogMessageCapture log;
    // 1 belongs to the first view and 2 to the second, so the next free ID is 3. It is only
    // returned, not assigned: the second view still has 2 in the last check.
    EXPECT_EQ(3u, manager->ValidateSceneViewID(&second, duplicate).m_ID);
    EXPECT_TRUE(log.Contains("Fixing invalid scene view ID SceneID: 1 Level Prefix: 0"));
    EXPECT_EQ(2u, manager->ValidateSceneViewID(&second, second.GetViewID()).m_ID) << "its own ID is valid";
}

namespace
{
// The host call is a plain function pointer and cannot capture anything, so TellInstantiated
// forwards to this function object, which can hold a lambda over the test's locals. While it is
// empty, calls do nothing.
std::function<void(Tovix::GameObject&)> gInstantiatedHook;
void TellInstantiated(Tovix::GameObject& go, RakNetTime, const SystemAddress&)
{
    if (gInstantiatedHook)
        gInstantiatedHook(go);
}
} // namespace

// OnNetworkInstantiate (the host call the scripts' answers go through) may
// destroy any part of the clone at once, here followed by new objects that
// may take the freed blocks: every part still there is told once, nothing
// already destroyed is told, and the call returns the clone only while it
// exists.
TEST_F(Instantiation, OnNetworkInstantiateMayDestroyAnyPartOfTheClone)
{
    struct Row
    {
        const char* actor; // the part whose call acts
        const char* victim;
    };
    // Covers the root destroying itself, a part destroying one below it, a part destroying itself
    // and the last part destroying the root.
    const Row rows[] = {{"Prefab", "Prefab"}, {"Prefab", "Child"}, {"Child", "Child"}, {"Grand", "Prefab"}, {"Child", "Grand"}};
    auto previous = GetNetworkHostCalls().networkInstantiate;
    GetNetworkHostCalls().networkInstantiate = &TellInstantiated;
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    uint32_t guidWord = 10;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.actor) + "'s call destroys " + row.victim);
        Tovix::GameObject& prefab = MakePrefab();
        // Incremented before use, so the rows register under 11 to 15 and no row replaces the
        // entry of an earlier one.
        Register(TovixGUID(++guidWord, 0, 0, 0), &prefab);
        // IDs, not pointers: a new object may sit at the address of a destroyed one, and a pointer
        // comparison would then take it for the old part.
        std::map<std::string, int> clone; // part name -> game object ID
        std::map<std::string, int> told;
        std::vector<int> made;
        bool dead = false, acted = false;
        gInstantiatedHook = [&](Tovix::GameObject& go) {
            const int id = go.GetInstanceID();
            if (Object::IDToPointer(id) != &go)
            {
                dead = true;
                return;
            }
            // The first call records the whole chain while it is still complete. The walk only
            // goes down, so it relies on the root being told first; otherwise "Prefab" would have
            // no entry.
            if (clone.empty())
                for (Transform* t = &go.GetTransform();; t = &t->GetChild(0))
                {
                    const std::string name = t->GetGameObject().GetName();
                    // Cuts off a suffix such as the one in "Prefab(Clone)". Without a parenthesis
                    // find returns npos and the whole name is kept.
                    clone[name.substr(0, name.find('('))] = t->GetGameObject().GetInstanceID();
                    if (t->GetChildrenCount() == 0)
                        break;
                }
            std::string name = go.GetName();
            name = name.substr(0, name.find('('));
            // Counted before the test for the actor, so the acting call is included in its own
            // part's total.
            ++told[name];
            if (acted || name != row.actor)
                return;
            // Set before destroying, so a further call arriving during the destruction cannot act
            // a second time.
            acted = true;
            DestroyObjectHighLevel(Object::IDToPointer(clone[row.victim]));
            for (int i = 0; i < 8; ++i)
                made.push_back(CreateGameObject("Made", "Transform", nullptr).GetInstanceID());
        };
        Object* result = manager->Instantiate(prefab, Vector3f(), Quaternionf::identity(), 0);
        // The lambda refers to locals of this row, so it must not outlive the row.
        gInstantiatedHook = nullptr;
        EXPECT_TRUE(acted);
        EXPECT_FALSE(dead) << "a destroyed part was told";
        for (const auto& [name, id] : clone)
        {
            if (Object::IDToPointer(id) != nullptr)
            {
                // Looking up a part that was never told inserts 0, so a forgotten survivor fails
                // here.
                EXPECT_EQ(1, told[name]) << name;
            }
            else
            {
                // A destroyed part may have been told before it went or not at all, so both 0 and
                // 1 are right; twice is not.
                EXPECT_LE(told[name], 1) << name;
            }
        }
        // The lookup gives null once the root is destroyed, so one comparison covers both
        // outcomes: the living clone or null.
        EXPECT_EQ(Object::IDToPointer(clone["Prefab"]), result);
        for (int id : made)
            DestroyObjectHighLevel(Object::IDToPointer(id));
        // In some rows the root is already gone, so it is looked up again before being destroyed.
        if (Object* left = Object::IDToPointer(clone["Prefab"]))
            DestroyObjectHighLevel(left);
        DestroyObjectHighLevel(&prefab);
    }
    // TearDown restores only destroyObject, so this host call is put back here.
    GetNetworkHostCalls().networkInstantiate = previous;
}
