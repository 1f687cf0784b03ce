// State messages of network views handed to the manager as if they had
// arrived, and the messages a view packs.
#include "Tests/Support/Instrumented.h"
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/StrictPhysics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace net_test;

namespace
{
// Runs the manager without a remote peer: messages go in through Deliver together with the address
// they are said to come from. Tests about receiving call BecomeClient first; those about Pack and
// Unpack need no connection.
class ViewSync : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        server = Address("127.0.0.9:5000");
    }
    void TearDown() override { StopNetworkWorld(); }


    // This peer becomes player 4, a client of `server`, with batches 7 and 8.
    void BecomeClient()
    {
        // The acceptance has to come before the client-init, since it is what makes `server` the
        // peer this client is connected to.
        RakNet::BitStream accepted;
        accepted.Write(uint8_t(ID_CONNECTION_ACCEPTED));
        Deliver(accepted, server);
        RakNet::BitStream init;
        init.Write(uint8_t(kMsgClientInit));
        init.Write(int32_t(1));
        init.Write(int32_t(0));
        // Player number 4, then 50 IDs to a batch, then the count of batches and the batches
        // themselves. With 7 and 8 this client owns the allocated IDs 350 to 449.
        init.Write(int32_t(4));
        init.Write(uint32_t(50));
        init.Write(uint32_t(2));
        init.Write(uint32_t(7));
        init.Write(uint32_t(8));
        Deliver(init, server);
        // A failed ASSERT leaves this helper only; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(manager->IsClient());
    }

    // The new view observes its object's transform from the start, so the state delivered to it
    // shows up as a position, rotation and scale.
    NetworkView& MakeView(const char* name, const NetworkViewID& id, int synchronization)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", "NetworkView", nullptr);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
        view.SetStateSynchronization(synchronization);
        view.SetViewID(id);
        // The list follows the mode at the next enable.
        view.SetEnabled(false);
        // Only a disabled view can be enabled anew, hence the pair of calls. The mode has to be
        // set before them.
        view.SetEnabled(true);
        return view;
    }

    // A state message for the view, the transform's values packed as a sender would.
    static RakNet::BitStream State(unsigned char id, const NetworkViewID& viewID, const Vector3f& position, bool delta)
    {
        // The header is one byte for the time stamp's ID, eight for the time and one for the
        // message ID, followed by the view ID in its 16-bit or 32-bit form.
        RakNet::BitStream stream;
        stream.Write(uint8_t(ID_TIMESTAMP));
        stream.Write(uint64_t(RakNet::GetTime()));
        stream.Write(uint8_t(id));
        viewID.Write(stream);
        std::vector<char> state;
        // `delta` has to agree with the mode of the receiving view, because a packer with a state
        // to fill writes in the delta form. Callers pass true for kReliableDeltaCompressed and
        // false for kUnreliableBruteForce.
        BitstreamPacker packer(stream, delta ? &state : nullptr, nullptr, 0, false);
        Vector3f p = position;
        Quaternionf q = Quaternionf::identity();
        Vector3f s(1, 1, 1);
        // Nothing in the stream names the values, so their order is part of the format: position,
        // rotation, scale.
        packer.Serialize(p, 0.00001f);
        packer.Serialize(q, 0.0001f);
        packer.Serialize(s, 0.00001f);
        return stream;
    }

    // Leaves the level prefix at 0, which is what the message expected in MissingViewIsReported
    // shows.
    static NetworkViewID Scene(uint32_t number)
    {
        NetworkViewID id;
        id.SetSceneID(number);
        return id;
    }

    NetworkManager* manager = nullptr;
    SystemAddress server;
};
} // namespace

TEST_F(ViewSync, ClientAppliesTheServersStateToItsTransform)
{
    BecomeClient();
    NetworkView& view = MakeView("Moved", Scene(3), NetworkView::kReliableDeltaCompressed);
    LogMessageCapture log;
    // In delta mode an update has meaning only on top of an initial state, so one that comes first
    // is dropped with a message. The same values sent as an initial state are then applied.
    Deliver(State(kMsgStateUpdate, Scene(3), Vector3f(1, 2, 3), true), server);
    EXPECT_TRUE(log.Contains("but no initial state has ever been sent. Ignoring message."));
    EXPECT_TRUE(view.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(0, 0, 0));
    Deliver(State(kMsgInitialState, Scene(3), Vector3f(1, 2, 3), true), server);
    EXPECT_TRUE(view.HasReceivedInitialState());
    EXPECT_TRUE(view.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(1, 2, 3));
}

TEST_F(ViewSync, UnreliableModeAppliesAnUpdateWithoutInitialState)
{
    BecomeClient();
    NetworkView& view = MakeView("Moved", Scene(3), NetworkView::kUnreliableBruteForce);
    // In this mode each message carries the full values, so there is nothing it has to build on.
    Deliver(State(kMsgStateUpdate, Scene(3), Vector3f(4, 5, 6), false), server);
    EXPECT_TRUE(view.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(4, 5, 6));
}

TEST_F(ViewSync, ClientIgnoresStateForItsOwnViewsAndDisabledGroups)
{
    BecomeClient();
    NetworkViewID own;
    // 351, the second ID of batch 7, which BecomeClient was given.
    own.SetAllocatedID(7 * 50 + 1);
    NetworkView& mine = MakeView("Mine", own, NetworkView::kUnreliableBruteForce);
    EXPECT_NE(0u, mine.GetOwnerAddress().binaryAddress) << "a view from this client's batch is its own";
    LogMessageCapture log;
    Deliver(State(kMsgStateUpdate, own, Vector3f(1, 1, 1), false), server);
    EXPECT_TRUE(log.Contains("State update for an object this players owns has been received. Packet was ignored."));
    EXPECT_TRUE(mine.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(0, 0, 0));

    NetworkView& grouped = MakeView("Grouped", Scene(9), NetworkView::kUnreliableBruteForce);
    grouped.SetGroup(3);
    manager->SetDebugLevel(1);
    // Closes group 3 for player 0, the server. The same message is delivered before and after the
    // group is opened again, so the group alone accounts for the difference.
    manager->SetReceivingGroupEnabled(0, 3, false);
    log.Clear();
    Deliver(State(kMsgStateUpdate, Scene(9), Vector3f(2, 2, 2), false), server);
    EXPECT_TRUE(log.Contains("and ignored it because the channel 3 is disabled."));
    EXPECT_TRUE(grouped.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(0, 0, 0));
    manager->SetReceivingGroupEnabled(0, 3, true);
    Deliver(State(kMsgStateUpdate, Scene(9), Vector3f(2, 2, 2), false), server);
    EXPECT_TRUE(grouped.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(2, 2, 2));

    log.Clear();
    // The position differs from the one already applied; with (2, 2, 2) again, a message wrongly
    // accepted from this address would go unnoticed.
    Deliver(State(kMsgStateUpdate, Scene(9), Vector3f(5, 5, 5), false), Address("127.0.0.44:1"));
    EXPECT_TRUE(grouped.GetGameObject().GetTransform().GetLocalPosition() == Vector3f(2, 2, 2))
        << "nobody but the server sends a client state";
}

TEST_F(ViewSync, MissingViewIsReported)
{
    BecomeClient();
    LogMessageCapture log;
    // No view has the number 77. The expected text is matched as the manager writes it, with its
    // uneven quotes.
    Deliver(State(kMsgStateUpdate, Scene(77), Vector3f(1, 1, 1), false), server);
    EXPECT_TRUE(log.Contains("Received state update for view id' SceneID: 77 Level Prefix: 0' but the NetworkView doesn't exist"));
}

TEST_F(ViewSync, PackWritesTheHeaderAndOnlyChangesInDeltaMode)
{
    NetworkView& view = MakeView("Packed", Scene(5), NetworkView::kReliableDeltaCompressed);
    RakNet::BitStream first;
    std::vector<char> state;
    // Without an old state the values are compared with an empty one. Pack also fills `state`,
    // which serves as the old state for both calls below.
    EXPECT_TRUE(view.Pack(first, &state, nullptr, 0, kMsgInitialState)) << "scale 1 differs from the empty state";
    EXPECT_EQ(ID_TIMESTAMP, first.GetData()[0]);
    // Byte 9 follows the time stamp's ID at 0 and the eight bytes of time at 1 to 8.
    EXPECT_EQ(kMsgInitialState, first.GetData()[9]);
    RakNet::BitStream second;
    std::vector<char> next;
    // False means there is nothing to send. The old state is still `state` in the next call, so
    // the move there is measured against the first pack.
    EXPECT_FALSE(view.Pack(second, &next, state.data(), int(state.size()), kMsgStateUpdate)) << "nothing moved";
    view.GetGameObject().GetTransform().SetLocalTRS(Vector3f(0, 1, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    RakNet::BitStream third;
    std::vector<char> moved;
    EXPECT_TRUE(view.Pack(third, &moved, state.data(), int(state.size()), kMsgStateUpdate));

    view.SetObserved(nullptr);
    LogMessageCapture log;
    RakNet::BitStream nothing;
    EXPECT_FALSE(view.Pack(nothing, nullptr, nullptr, 0, kMsgStateUpdate));
    EXPECT_TRUE(log.Empty()) << "an empty observed reference packs nothing, silently";
}

// A server in this process sends the state of a scene view to a child client.
class LiveSync : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        SetIsWorldPlaying(true);
    }
    void TearDown() override { StopNetworkWorld(); }

    NetworkView& ServerView(int synchronization)
    {
        Tovix::GameObject& go = CreateGameObject("Synced", "Transform", "NetworkView", nullptr);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
        view.SetStateSynchronization(synchronization);
        view.SetEnabled(false);
        view.SetEnabled(true);
        // The number is fixed, which is enough because no test makes more than one view through
        // this helper.
        NetworkViewID id;
        id.SetSceneID(1);
        view.SetViewID(id);
        return view;
    }

    NetworkManager* manager = nullptr;
};

TEST_F(LiveSync, SendRateGivesFifteenStatesASecondAfterAReliableInitialOne)
{
    if (kInstrumentedBuild)
        GTEST_SKIP() << "a send rate against the wall clock: instrumented code misses its send times";
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    NetworkView& view = ServerView(NetworkView::kUnreliableBruteForce);
    // The server was started with port 0, which leaves the choice to the system, so the child is
    // told the port actually in use. SYNC has to name the mode of the server's view: 2 here, 1 for
    // delta compression.
    ChildPeer client("state-client", {{"PORT", std::to_string(manager->GetPort())}, {"SYNC", "2"}, {"WINDOW_MS", "2000"}});
    float x = 0;
    ASSERT_TRUE(PumpUntil([&] { return client.HasLine("DONE"); }, 9000, [&] {
        // Runs while waiting, so the view keeps moving to the right and an X above 0 at the client
        // can only come from states it applied.
        x += 0.01f;
        view.GetGameObject().GetTransform().SetLocalTRS(Vector3f(x, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    }));
    std::string lines;
    for (const std::string& line : client.Lines())
        lines += line + "\n";
    EXPECT_TRUE(client.HasLine("INITIAL 1")) << "the first state a player gets is the initial one\n" << lines;
    const int states = std::atoi(client.LineValue("STATES ").c_str());
    // 15 states a second over a window of 2000 ms make 30; two either way are allowed for where
    // the window falls. A missing STATES line would read as 0 and fail here.
    EXPECT_GE(states, 28);
    EXPECT_LE(states, 32);
    EXPECT_GT(std::atoi(client.LineValue("X ").c_str()), 0) << "the client's transform follows";
}

TEST_F(LiveSync, DeltaModeSendsNothingWhileNothingMoves)
{
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    ServerView(NetworkView::kReliableDeltaCompressed);
    ChildPeer client("state-client", {{"PORT", std::to_string(manager->GetPort())}, {"SYNC", "1"}, {"WINDOW_MS", "1000"}});
    ASSERT_TRUE(PumpUntil([&] { return client.HasLine("DONE"); }, 9000));
    EXPECT_TRUE(client.HasLine("INITIAL 1"));
    // Compared as text on purpose: through atoi a missing line would also give 0 and the test
    // would pass without a count.
    EXPECT_EQ("0", client.LineValue("STATES "));
}

namespace
{
// Stands for the animation module's provider: two states, recorded when applied.
class AnimationStatesDouble : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation&) override { return 2; }
    int GetNetworkAnimationState(Animation&, AnimationStateForNetwork* out, int count) override
    {
        // `count` has to stay within the two states of the array. The view gets its number from
        // GetNetworkAnimationStateCount.
        for (int i = 0; i < count; ++i)
            out[i] = states[i];
        return count;
    }
    int SetNetworkAnimationState(Animation&, const AnimationStateForNetwork* in, int count) override
    {
        // Replaces what an earlier call left, so `applied` holds the last call alone. The values
        // are copied, as the array belongs to the caller.
        applied.assign(in, in + count);
        return count;
    }
    // Enabled, weight and time, in that order. The two states differ in each field, so swapped
    // states or fields do not pass.
    AnimationStateForNetwork states[2] = {{true, 0.5f, 1.25f}, {false, 1.0f, 3.0f}};
    std::vector<AnimationStateForNetwork> applied;
};

// A view on a new game object that observes its component of the class.
NetworkView& ObservingView(const char* component, int classID, int synchronization)
{
    // The class is given twice, by name to create the component and by ID to find it again. Both
    // have to mean the same class, as "Animation" and 111 do.
    Tovix::GameObject& go = CreateGameObject(component, "Transform", component, "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    // Takes the place of the transform, which a new view observes by default. The view gets no ID,
    // so messages it packs carry the unset one.
    view.SetObserved(static_cast<Tovix::Component*>(go.QueryComponentExactTypeImplementation(classID)));
    view.SetStateSynchronization(synchronization);
    return view;
}

// Hands the state of a packed message (after its time stamp, ID and view ID) back to the view.
void UnpackPacked(NetworkView& view, RakNet::BitStream& packed, unsigned char messageID)
{
    // The offset is in bits: ten header bytes make 80.
    packed.SetReadOffset((1 + 8 + 1) * 8);
    NetworkViewID skipped;
    // Read only to get past it: a view ID takes 16 or 32 bits, so no fixed offset would do.
    skipped.Read(packed);
    RakNet::BitStream state;
    // Copies the rest into a stream of its own, so Unpack starts at the first bit of the state,
    // without the header in front of it.
    state.Write(packed, packed.GetNumberOfUnreadBits());
    NetworkMessageInfo info;
    view.Unpack(state, info, messageID);
}
} // namespace

TEST_F(ViewSync, AnimationStatesGoThroughTheProvider)
{
    NetworkView& view = ObservingView("Animation", 111, NetworkView::kUnreliableBruteForce);
    IAnimationStateNetworkProvider* previous = GetIAnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(nullptr);
    RakNet::BitStream none;
    EXPECT_FALSE(view.Pack(none, nullptr, nullptr, 0, kMsgStateUpdate)) << "without a provider nothing is packed";

    AnimationStatesDouble provider;
    SetIAnimationStateNetworkProvider(&provider);
    RakNet::BitStream packed;
    EXPECT_TRUE(view.Pack(packed, nullptr, nullptr, 0, kMsgStateUpdate));
    // The same view reads back what it packed, so the provider hands states out and gets them back
    // within one test.
    UnpackPacked(view, packed, kMsgStateUpdate);
    ASSERT_EQ(2u, provider.applied.size());
    EXPECT_TRUE(provider.applied[0].enabled);
    EXPECT_EQ(1.25f, provider.applied[0].time);
    EXPECT_FALSE(provider.applied[1].enabled);
    EXPECT_EQ(1.0f, provider.applied[1].weight);
    // The provider is a local object, so the global pointer must not keep referring to it after
    // the test.
    SetIAnimationStateNetworkProvider(previous);
}

namespace
{
// Stands for the physics module: one body's state, recorded when applied.
class RigidBodyStatesDouble : public StrictPhysics
{
public:
    void GetRigidBodyState(const Rigidbody&, RigidBodyState* out) override { *out = state; }
    void SetRigidBodyState(Rigidbody&, const RigidBodyState& in) override
    {
        applied = in;
        ++sets;
    }
    // The rotation has length 1, as 0.6 * 0.6 + 0.8 * 0.8 = 1, so it is a valid one. Position and
    // both velocities are nonzero, which tells them from the zeros `applied` starts with.
    RigidBodyState state = {Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(0, -9.5f, 0), Vector3f(0.25f, 0, 0)};
    RigidBodyState applied = {};
    // Counts the calls, so the test can tell a state applied once from one applied twice or not at
    // all.
    int sets = 0;
};
} // namespace

TEST_F(ViewSync, RigidBodyStatesGoThroughThePhysicsModule)
{
    NetworkView& view = ObservingView("Rigidbody", 54, NetworkView::kReliableDeltaCompressed);
    IPhysics* previous = GetIPhysics();
    SetIPhysics(nullptr);
    RakNet::BitStream none;
    EXPECT_FALSE(view.Pack(none, nullptr, nullptr, 0, kMsgStateUpdate)) << "without the module nothing is packed";

    RigidBodyStatesDouble physics;
    SetIPhysics(&physics);
    RakNet::BitStream packed;
    std::vector<char> sent;
    EXPECT_TRUE(view.Pack(packed, &sent, nullptr, 0, kMsgInitialState));
    RakNet::BitStream unchanged;
    std::vector<char> next;
    // `sent` remains the old state in this call and the next, while `next` merely receives the new
    // values.
    EXPECT_FALSE(view.Pack(unchanged, &next, sent.data(), int(sent.size()), kMsgStateUpdate)) << "a body at rest sends nothing";
    // Floats near 9.5 lie about 0.00000095 apart, so a step of 0.00002 survives the addition and
    // is a real change of the velocity.
    physics.state.velocity.y += 0.00002f;
    RakNet::BitStream moved;
    EXPECT_TRUE(view.Pack(moved, &next, sent.data(), int(sent.size()), kMsgStateUpdate)) << "beyond the velocity's tolerance";

    // `packed` was written before the velocity changed, so exactly -9.5 is expected back.
    UnpackPacked(view, packed, kMsgInitialState);
    ASSERT_EQ(1, physics.sets);
    EXPECT_TRUE(physics.applied.position == Vector3f(1, 2, 3));
    EXPECT_EQ(0.6f, physics.applied.rotation.y);
    EXPECT_EQ(-9.5f, physics.applied.velocity.y);
    EXPECT_EQ(0.25f, physics.applied.angularVelocity.x);
    SetIPhysics(previous);
}

namespace
{
// Stands for the observing scripts' OnSerializeNetworkView: records whose
// script is told (by game object ID), runs the arranged action once, and
// packs a value that changes every time, so every send has a state.
struct ScriptSerialization
{
    // Function-local statics live as long as the process and are shared by the tests, which is why
    // ScriptSerializationScope clears them.
    static std::vector<int>& Told()
    {
        static std::vector<int> told;
        return told;
    }
    static std::function<void(Tovix::Component& script)>& Action()
    {
        static std::function<void(Tovix::Component&)> action;
        return action;
    }
    static bool Serialize(Tovix::Component& script, BitstreamPacker& packer, NetworkMessageInfo&)
    {
        // Recorded before the action runs, so inside the action Told() already ends with the
        // acting script. StateSendsSurviveWhatTheScriptsDo takes its mark from that.
        Told().push_back(script.GetGameObjectInstanceID());
        static float value = 0;
        value += 1;
        packer.Serialize(value);
        // Comes last because the action may destroy `script` together with its view; after it
        // nothing here touches either.
        if (Action())
            Action()(script);
        return true;
    }
};

// The network host calls with the serialization above, restored at the end.
struct ScriptSerializationScope
{
    // Saves the whole table of host calls but replaces one entry, so the other calls keep working
    // as before.
    ScriptSerializationScope() : saved(GetNetworkHostCalls())
    {
        GetNetworkHostCalls().serializeScript = &ScriptSerialization::Serialize;
        ScriptSerialization::Told().clear();
        ScriptSerialization::Action() = nullptr;
    }
    ~ScriptSerializationScope()
    {
        // The action may hold references to locals of the test, so it is dropped here and not left
        // for a later test to run.
        ScriptSerialization::Action() = nullptr;
        GetNetworkHostCalls() = saved;
    }
    NetworkHostCalls saved;
};

// A scene view whose observed component is a script.
NetworkView& ScriptObservedView(const char* name, uint32_t sceneID, int synchronization)
{
    Tovix::GameObject& go = CreateGameObject(name, "Transform", "DazuRavodorud", "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    // The script is observed in place of the transform, so packing or unpacking this view's state
    // ends up in ScriptSerialization::Serialize.
    view.SetObserved(static_cast<Tovix::Component*>(go.QueryComponentExactTypeImplementation(ClassID(DazuRavodorud))));
    view.SetStateSynchronization(synchronization);
    view.SetEnabled(false);
    view.SetEnabled(true);
    NetworkViewID id;
    id.SetSceneID(sceneID);
    view.SetViewID(id);
    return view;
}

// New views made right after a destruction, so that they take the freed
// blocks: nothing of a destroyed view may be written into them. They send
// and receive nothing themselves.
std::vector<int> MakeViewsAfter()
{
    // Eight objects give several chances for one of them to land in freed memory. IDs are returned
    // instead of pointers, so a later look-up can tell whether the object still exists.
    std::vector<int> made;
    for (int i = 0; i < 8; ++i)
    {
        Tovix::GameObject& go = CreateGameObject("New", "Transform", "NetworkView", nullptr);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
        // With this mode no send or receive has reason to write to these views, so any state found
        // in them later came from a stale pointer.
        view.SetStateSynchronization(NetworkView::kNoStateSynch);
        view.SetEnabled(false);
        view.SetEnabled(true);
        made.push_back(go.GetInstanceID());
    }
    return made;
}

// Looks at what a send leaves behind, the last packed state, and at what a receive sets, the
// initial-state flag. An empty list passes, as happens in the row that only adds a component.
void ExpectUntouched(const std::vector<int>& made)
{
    for (int id : made)
    {
        Tovix::GameObject* go = PPtr<Tovix::GameObject>(id);
        ASSERT_NE(nullptr, go);
        NetworkView& view = *static_cast<NetworkView*>(go->QueryComponentExactTypeImplementation(ClassID(NetworkView)));
        EXPECT_TRUE(view.GetLastPackState().empty());
        EXPECT_FALSE(view.HasReceivedInitialState());
    }
}
} // namespace

// A script that destroys its own view while reading the view's state: the
// rest of the read touches nothing.
TEST_F(ViewSync, AScriptReadingItsStateMayDestroyItsView)
{
    ScriptSerializationScope scope;
    NetworkView& view = ScriptObservedView("Read", 3, NetworkView::kReliableDeltaCompressed);
    RakNet::BitStream packed;
    std::vector<char> state;
    // Packed before the action is arranged, so the script survives the writing and acts during the
    // read.
    ASSERT_TRUE(view.Pack(packed, &state, nullptr, 0, kMsgInitialState));
    // Taken now, since `view` refers to a destroyed object once UnpackPacked returns.
    const int goID = view.GetGameObject().GetInstanceID();
    std::vector<int> made;
    ScriptSerialization::Action() = [&](Tovix::Component& script) {
        ScriptSerialization::Action() = nullptr;
        // Runs while Unpack is still at work on this view, and the new views are made before it
        // gets control back.
        DestroyObjectHighLevel(&script.GetGameObject());
        made = MakeViewsAfter();
    };
    UnpackPacked(view, packed, kMsgInitialState);
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    ExpectUntouched(made);
}

// A server in this process sends the states of three script-observed views
// to a child client. The first script told acts once: it destroys its own
// view, a later or an earlier one, or adds a component. The host goes on,
// every view still there keeps being told, nothing destroyed is told again,
// and nothing is written into the views made right after a destruction.
TEST_F(LiveSync, StateSendsSurviveWhatTheScriptsDo)
{
    struct Row
    {
        const char* what;
        int actor;  // index of the acting view
        int victim; // index of the destroyed view; -1: a component is added
    };
    // Views are numbered in the order they are made. In the third row view 1 acts and destroys
    // view 0, which comes before it; in the second, view 0 destroys one whose turn is still to
    // come.
    const Row rows[] = {
        {"destroys its own view", 0, 0},
        {"destroys a later view", 0, 2},
        {"destroys an earlier view", 1, 0},
        {"adds a component", 0, -1},
    };
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    ChildPeer client("state-client", {{"PORT", std::to_string(manager->GetPort())}, {"SYNC", "1"}, {"WINDOW_MS", "6000"}});
    // States are sent to connected players, so before this no script would be told anything.
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    ScriptSerializationScope scope;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<int> views;
        for (int i = 0; i < 3; ++i)
            views.push_back(ScriptObservedView("Sent", uint32_t(10 + i), NetworkView::kReliableDeltaCompressed)
                                .GetGameObject()
                                .GetInstanceID());
        std::vector<int> made;
        size_t actedAt = 0;
        bool acted = false;
        ScriptSerialization::Told().clear();
        ScriptSerialization::Action() = [&](Tovix::Component& script) {
            // `acted` limits the action to one run per row, and the ID check leaves the other two
            // scripts to serialize as usual.
            if (acted || script.GetGameObjectInstanceID() != views[size_t(row.actor)])
                return;
            acted = true;
            // The acting script is already in the list, so counting starts behind it. If it is the
            // first one told, the mark is 1 and its own entry at 0 is left out.
            actedAt = ScriptSerialization::Told().size();
            if (row.victim < 0)
            {
                std::string error;
                EXPECT_NE(nullptr, AddComponent(script.GetGameObject(), ClassID(MeshFilter), &error)) << error;
                return;
            }
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(views[size_t(row.victim)]));
            made = MakeViewsAfter();
        };
        // Until every view still there was told twice after the action.
        const auto toldAfter = [&](int id) {
            // Counts from the mark on, so what a view was told before the action does not help it
            // reach two.
            return std::count(ScriptSerialization::Told().begin() + std::ptrdiff_t(acted ? actedAt : 0),
                              ScriptSerialization::Told().end(), id);
        };
        EXPECT_TRUE(PumpUntil(
            [&] {
                if (!acted)
                    return false;
                // A destroyed view no longer resolves from its ID and is skipped; otherwise the
                // wait would run out in the rows that have a victim.
                for (int id : views)
                    if (Object::IDToPointer(id) != nullptr && toldAfter(id) < 2)
                        return false;
                return true;
            },
            4000));
        // The action refers to locals of this row, and the views still standing could be told
        // again, so it is removed before the row ends.
        ScriptSerialization::Action() = nullptr;
        EXPECT_TRUE(acted);
        if (row.victim >= 0)
        {
            EXPECT_EQ(nullptr, Object::IDToPointer(views[size_t(row.victim)]));
            EXPECT_EQ(0, toldAfter(views[size_t(row.victim)])) << "a destroyed view is not told again";
        }
        ExpectUntouched(made);
        // Clears the world for the next row. The victim is already gone, hence the null check; the
        // views in `made` were found alive just above.
        for (int id : views)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(id))
                DestroyObjectHighLevel(go);
        for (int id : made)
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(id));
    }
}
