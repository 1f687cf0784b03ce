// A server in this process and two clients of its own peer layer, over ENet
// on 127.0.0.1: a well-behaved one and a hostile one that sends what a
// modified game could. After each attack the server's players, view-ID
// allocator and objects are as they were, its memory has not grown without
// bound, and the well-behaved client is still served.
//
// The fuzz stage sends cut and altered copies of well-formed messages for a
// time budget: TOVIX_FUZZ_SECONDS (default 8; CI keeps it under 30). A longer
// run:
//   TOVIX_FUZZ_SECONDS=600 build/tests/test_multiplayer --gtest_filter='HostilePeer.Fuzz*'
#include "Tests/Support/Instrumented.h"
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ScriptRPC.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Network/Transport/StringCompressor.h"
#include "Tests/Support/LogMessageCapture.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

using namespace net_test;

namespace
{
typedef std::vector<unsigned char> Bytes;

// Growth of the memory the process holds that an attack may cause: the
// unbounded buffers this guards against took hundreds of megabytes for a few
// thousand messages. Under a sanitizer the live heap blocks are measured, so
// the bound is the same there: the quarantine filling up during the fuzz
// stage once took the resident size past a bound that allowed for it.
const long long kMaxGrowthBytes = 64LL * 1024 * 1024;

Bytes PeerBytesOf(const RakNet::BitStream& stream)
{
    return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

NetworkViewID Allocated(uint32_t number)
{
    NetworkViewID id;
    id.SetAllocatedID(number);
    return id;
}

// A state message for a view that observes its transform, unreliable mode.
Bytes State(const NetworkViewID& viewID, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
{
    RakNet::BitStream stream;
    stream.Write(uint8_t(ID_TIMESTAMP));
    stream.Write(uint64_t(RakNet::GetTime()));
    stream.Write(uint8_t(kMsgStateUpdate));
    viewID.Write(stream);
    BitstreamPacker packer(stream, false);
    Vector3f p = position;
    Quaternionf q = rotation;
    Vector3f s(1, 1, 1);
    packer.Serialize(p, 0.0f);
    packer.Serialize(q, 0.0f);
    packer.Serialize(s, 0.0f);
    return PeerBytesOf(stream);
}

// A call by name as the layer sends it.
Bytes Call(const char* name, const RakNet::BitStream& parameters)
{
    RakNet::BitStream call;
    call.Write(uint8_t(ID_LAYER_RPC));
    RakNet::StringCompressor::Instance()->EncodeString(name, 256, &call);
    call.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
    call.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
    return PeerBytesOf(call);
}

// A script call's header: view ID and the 3 mode bits.
RakNet::BitStream ScriptCallHeader(const NetworkViewID& viewID, uint32_t mode)
{
    RakNet::BitStream parameters;
    viewID.Write(parameters);
    parameters.WriteBits(reinterpret_cast<const unsigned char*>(&mode), 3, true);
    return parameters;
}

Bytes Wrapped(const SystemAddress& client, const Bytes& inner)
{
    RakNet::BitStream wrapper;
    wrapper.Write(uint8_t(kMsgProxyRelayWrapper));
    wrapper.Write(client);
    wrapper.Write(reinterpret_cast<const char*>(inner.data()), unsigned(inner.size()));
    return PeerBytesOf(wrapper);
}

// A client of the server made of the peer layer alone: it registers as the
// engine's clients do and then sends whatever it is given.
class RawClient
{
public:
    explicit RawClient(unsigned short serverPort) : m_Peer(RakNetworkFactory::GetRakPeerInterface())
    {
        SocketDescriptor socket(0, "127.0.0.1");
        m_Peer->Startup(2, 1, &socket, 1);
        m_Server = Address(("127.0.0.1:" + std::to_string(serverPort)).c_str());
    }
    ~RawClient()
    {
        m_Peer->Shutdown(0);
        RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Join()
    {
        const std::string ip = m_Server.ToString(false);
        if (!m_Peer->Connect(ip.c_str(), m_Server.port, nullptr, 0))
            return false;
        if (!PumpUntil([&] { Take(); return m_Connected; }, 5000))
            return false;
        RakNet::BitStream request;
        request.Write(uint8_t(kMsgRequestInit));
        request.Write(int32_t(1));
        Send(PeerBytesOf(request));
        return PumpUntil([&] { Take(); return m_Player >= 0; }, 5000);
    }
    void Send(const Bytes& bytes)
    {
        // Reliable and ordered on one channel: a later marker proves that
        // everything before it was handled.
        m_Peer->Send(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                     m_Server, false);
    }
    // Takes what arrived (calls by name run and are dropped: none is registered).
    void Take()
    {
        while (Packet* packet = m_Peer->Receive())
        {
            const unsigned char id = packet->data[0];
            m_Received.push_back(id);
            if (id == ID_CONNECTION_ACCEPTED)
                m_Connected = true;
            else if (id == kMsgClientInit)
                ReadInit(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }
    int Player() const { return m_Player; }
    uint32_t FirstBatch() const { return m_Batches.empty() ? 0 : m_Batches.front(); }
    SystemAddress AddressAtServer() const { return Address(("127.0.0.1:" + std::to_string(m_Peer->GetBoundPort())).c_str()); }
    std::vector<unsigned char>& Received() { return m_Received; }

private:
    void ReadInit(const Packet& packet)
    {
        RakNet::BitStream in(packet.data, packet.length);
        in.IgnoreBytes(1);
        int32_t version = 0, server = 0, own = -1;
        uint32_t size = 0, count = 0;
        in.Read(version);
        in.Read(server);
        in.Read(own);
        in.Read(size);
        in.Read(count);
        for (uint32_t i = 0; i < count && i < 64; ++i)
        {
            uint32_t batch = 0;
            in.Read(batch);
            m_Batches.push_back(batch);
        }
        m_Player = own;
    }

    RakPeerInterface* m_Peer;
    SystemAddress m_Server;
    bool m_Connected = false;
    int m_Player = -1;
    std::vector<uint32_t> m_Batches;
    std::vector<unsigned char> m_Received;
};

int gPeerDestroyed = 0;
void CountDestroy(Object&)
{
    ++gPeerDestroyed;
}

// The server side of a call that passes every check: it relays and buffers
// as a script call of mode 5 does.
void BufferedCall(RPCParameters* parameters)
{
    RakNet::BitStream in(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    in.SetWriteOffset(parameters->numberOfBitsOfData);
    GetNetworkManager().PeformRPCRelayAll("BufferedCall", 5, NetworkViewID(), 0, parameters->remoteTimestamp,
                                          parameters->sender, in);
}

// What an attack must leave alone.
struct Snapshot
{
    std::vector<std::pair<int, SystemAddress>> players;
    size_t batches = 0;
    size_t objects = 0;
    size_t events = 0;
    std::vector<float> positions;

    bool operator==(const Snapshot& other) const
    {
        return players == other.players && batches == other.batches && objects == other.objects &&
               events == other.events && positions == other.positions;
    }
};

class HostilePeer : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        gPeerDestroyed = 0;
        previousDestroy = GetNetworkHostCalls().destroyObject;
        GetNetworkHostCalls().destroyObject = &CountDestroy;
        RegisterScriptRPC("JunkCall");
        manager->RegisterRPC("BufferedCall", &BufferedCall);
        ASSERT_EQ(0, manager->InitializeServer(8, 0, false));
        good.reset(new RawClient((unsigned short)manager->GetPort()));
        hostile.reset(new RawClient((unsigned short)manager->GetPort()));
        ASSERT_TRUE(good->Join());
        ASSERT_TRUE(hostile->Join());
        NetworkViewID scene;
        scene.SetSceneID(1);
        sceneView = &MakeView("Scene", scene);
        hostView = &MakeView("Host", manager->AllocateViewID());
        goodView = &MakeView("Good", Allocated(good->FirstBatch() * 50));
        hostileView = &MakeView("Hostile", Allocated(hostile->FirstBatch() * 50));
        markerView = &MakeView("Marker", Allocated(hostile->FirstBatch() * 50 + 1));
        startHeld = HeldBytes();
    }
    void TearDown() override
    {
        good.reset();
        hostile.reset();
        GetNetworkHostCalls().destroyObject = previousDestroy;
        StopNetworkWorld();
    }

    NetworkView& MakeView(const char* name, const NetworkViewID& id)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", "NetworkView", nullptr);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
        view.SetStateSynchronization(NetworkView::kUnreliableBruteForce);
        view.SetViewID(id);
        view.SetEnabled(false);
        view.SetEnabled(true);
        return view;
    }
    static float X(NetworkView& view) { return view.GetGameObject().GetTransform().GetLocalPosition().x; }

    Snapshot Take()
    {
        Snapshot snapshot;
        for (const PlayerTable& row : manager->GetPlayerAddresses())
            snapshot.players.push_back({row.playerIndex, row.playerAddress});
        snapshot.batches = manager->GetViewIDAllocator().GetBatchCount();
        snapshot.objects = Object::GetLoadedObjectCount() + size_t(gPeerDestroyed);
        snapshot.events = Events().size();
        for (NetworkView* view : {sceneView, hostView, goodView, hostileView})
            snapshot.positions.push_back(X(*view));
        return snapshot;
    }

    // Everything the hostile client sent before it has been handled once its
    // own marker view moves.
    bool HostileDrained()
    {
        const float marker = ++markerValue;
        hostile->Send(State(markerView->GetViewID(), Vector3f(marker, 0, 0)));
        return PumpUntil([&] { hostile->Take(); good->Take(); return X(*markerView) == marker; }, 20000);
    }

    // The well-behaved client's own state still moves its view.
    bool GoodServed()
    {
        const float marker = ++goodValue;
        good->Send(State(goodView->GetViewID(), Vector3f(marker, 0, 0)));
        const bool moved = PumpUntil([&] { hostile->Take(); good->Take(); return X(*goodView) == marker; }, 5000);
        good->Send(State(goodView->GetViewID(), Vector3f(0, 0, 0))); // back where the snapshot has it
        PumpUntil([&] { good->Take(); return X(*goodView) == 0.0f; }, 5000);
        return moved;
    }

    NetworkManager* manager = nullptr;
    void (*previousDestroy)(Object&) = nullptr;
    std::unique_ptr<RawClient> good, hostile;
    NetworkView* sceneView = nullptr;
    NetworkView* hostView = nullptr;
    NetworkView* goodView = nullptr;
    NetworkView* hostileView = nullptr;
    NetworkView* markerView = nullptr;
    float markerValue = 0;
    float goodValue = 0;
    long long startHeld = 0;
};
} // namespace

TEST_F(HostilePeer, AttacksLeaveTheServerAsItWas)
{
    const SystemAddress goodAddress = good->AddressAtServer();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        std::function<void()> send;
        size_t bufferAfter;  // calls the buffer holds afterwards
        size_t batchesAdded; // batches the server may hand out
        const char* logged = nullptr; // a refusal logged once for the row
    };
    const std::vector<Row> rows = {
        {"every notice of the layer, plain and behind a time stamp",
         [&] {
             for (int id = 0; id < 256; ++id)
             {
                 if (!IsLayerNotice((unsigned char)id))
                     continue;
                 RakNet::BitStream plain, stamped;
                 plain.Write(uint8_t(id));
                 plain.Write(uint64_t(42));
                 stamped.Write(uint8_t(ID_TIMESTAMP));
                 stamped.Write(uint64_t(RakNet::GetTime()));
                 stamped.Write(uint8_t(id));
                 stamped.Write(uint64_t(42));
                 hostile->Send(PeerBytesOf(plain));
                 hostile->Send(PeerBytesOf(stamped));
             }
         },
         0, 0},
        {"relay wrappers speaking for the other client",
         [&] {
             RakNet::BitStream destroy;
             goodView->GetViewID().Write(destroy);
             hostile->Send(Wrapped(goodAddress, Call("__RPCNetworkDestroy", destroy)));
             hostile->Send(Wrapped(goodAddress, Bytes{ID_DISCONNECTION_NOTICE}));
             hostile->Send(Wrapped(goodAddress, State(goodView->GetViewID(), Vector3f(66, 0, 0))));
             for (int i = 0; i < 300; ++i)
             {
                 SystemAddress invented(0x0100007Fu + uint32_t(i << 24), uint16_t(20000 + i));
                 RakNet::BitStream request;
                 request.Write(uint8_t(kMsgRequestInit));
                 request.Write(int32_t(1));
                 request.Write(int32_t(1));
                 hostile->Send(Wrapped(invented, PeerBytesOf(request)));
             }
         },
         0, 0},
        {"a proxy's answer nobody asked for",
         [&] {
             RakNet::BitStream answer;
             answer.Write(uint8_t(kMsgProxyServerInit));
             answer.Write(int32_t(1));
             answer.Write(uint16_t(40000));
             hostile->Send(PeerBytesOf(answer));
         },
         0, 0},
        {"state for another player's view, the host's and a scene view",
         [&] {
             for (NetworkView* view : {goodView, hostView, sceneView})
                 hostile->Send(State(view->GetViewID(), Vector3f(77, 0, 0)));
         },
         0, 0},
        {"NaN, infinite and huge state for its own view",
         [&] {
             for (float bad : {nan, inf, -inf, 1e38f})
             {
                 hostile->Send(State(hostileView->GetViewID(), Vector3f(bad, 0, 0)));
                 hostile->Send(State(hostileView->GetViewID(), Vector3f(0, 0, 0), Quaternionf(bad, 0, 0, 1)));
             }
             hostile->Send(State(hostileView->GetViewID(), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 0)));
         },
         0, 0},
        {"5,000 buffered junk calls",
         [&] {
             for (int i = 0; i < 2500; ++i)
             {
                 RakNet::BitStream junk = ScriptCallHeader(sceneView->GetViewID(), 5);
                 junk.Write(uint32_t(i));
                 hostile->Send(Call("JunkCall", junk));
                 RakNet::BitStream instantiate;
                 BitstreamPacker packer(instantiate, false);
                 uint32_t group = 0, word = 0xBAD, count = 1;
                 uint8_t component = 255;
                 packer.Serialize(group);
                 for (int w = 0; w < 4; ++w)
                     packer.Serialize(word);
                 packer.Serialize(component);
                 for (int f = 0; f < 7; ++f)
                 {
                     float zero = 0;
                     packer.Serialize(zero, 0.0f);
                 }
                 packer.Serialize(count);
                 NetworkViewID own = hostileView->GetViewID();
                 packer.Serialize(own);
                 hostile->Send(Call("__RPCNetworkInstantiate", instantiate));
             }
         },
         0, 0},
        {"5,000 buffered calls that pass: the player's share is capped",
         [&] {
             RakNet::BitStream parameters;
             parameters.Write(uint32_t(1));
             const Bytes call = Call("BufferedCall", parameters);
             for (int i = 0; i < 5000; ++i)
                 hostile->Send(call);
         },
         4096, 0, "was not buffered: the player's buffered calls reached the limit"},
        {"100,000 view-ID batch requests",
         [&] {
             const Bytes request = Call("__RPCRequestViewIDBatch", RakNet::BitStream());
             for (int i = 0; i < 100000; ++i)
             {
                 hostile->Send(request);
                 if (i % 5000 == 4999) // keeps the queues of this one process short
                     PumpFor(5);
             }
         },
         4096, 1024, "view ID batches; its further requests are refused."},
    };

    LogMessageCapture log; // the refusals are logged
    for (const Row& row : rows)
    {
        const Snapshot before = Take();
        log.Clear();
        row.send();
        ASSERT_TRUE(HostileDrained()) << row.what << ": the server stopped taking the hostile client's messages";
        Snapshot after = Take();
        EXPECT_LE(after.batches, before.batches + row.batchesAdded) << row.what;
        after.batches = std::min(after.batches, before.batches);
        EXPECT_TRUE(before == after) << row.what << ": players, allocator, objects or views changed";
        EXPECT_EQ(row.bufferAfter, manager->GetRPCBuffer().size()) << row.what;
        EXPECT_LT(HeldBytes() - startHeld, kMaxGrowthBytes) << row.what;
        for (unsigned char id : hostile->Received())
            EXPECT_NE(kMsgRequestInit, id) << row.what << ": the server took the client for its server";
        hostile->Received().clear();
        if (row.logged)
        {
            EXPECT_EQ(1, log.CountContaining(row.logged)) << row.what;
        }
        EXPECT_TRUE(GoodServed()) << row.what;
    }
}

TEST_F(HostilePeer, RefusedStateIsLoggedOncePerView)
{
    LogMessageCapture log;
    for (int i = 0; i < 5; ++i)
        hostile->Send(State(hostileView->GetViewID(), Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0)));
    ASSERT_TRUE(HostileDrained());
    EXPECT_EQ(0.0f, X(*hostileView));
    EXPECT_EQ(1, log.CountContaining("holds a value that is not finite or beyond 1e7"));
    hostile->Send(State(hostileView->GetViewID(), Vector3f(9.5f, 0, 0)));
    ASSERT_TRUE(HostileDrained());
    EXPECT_EQ(9.5f, X(*hostileView)) << "a sound state after refused ones is applied";
}

TEST_F(HostilePeer, FuzzedMessagesNeitherCrashNorHangNorGrowTheServer)
{
    const char* seconds = std::getenv("TOVIX_FUZZ_SECONDS");
    const double budget = seconds ? std::atof(seconds) : 8.0;
    const SystemAddress goodAddress = good->AddressAtServer();
    std::vector<Bytes> samples;
    for (NetworkView* view : {goodView, hostView, sceneView, hostileView})
        samples.push_back(State(view->GetViewID(), Vector3f(1, 2, 3)));
    {
        RakNet::BitStream request, remove, answer;
        request.Write(uint8_t(kMsgRequestInit));
        request.Write(int32_t(1));
        samples.push_back(PeerBytesOf(request));
        remove.Write(uint8_t(kMsgRemoveRPCs));
        remove.Write(int32_t(-1));
        NetworkViewID().Write(remove);
        remove.Write(uint32_t(0xFFFFFFFFu));
        samples.push_back(PeerBytesOf(remove));
        answer.Write(uint8_t(kMsgProxyServerInit));
        answer.Write(int32_t(1));
        answer.Write(uint16_t(40000));
        samples.push_back(PeerBytesOf(answer));
    }
    {
        RakNet::BitStream destroy, batch, junk = ScriptCallHeader(sceneView->GetViewID(), 6), buffered;
        hostileView->GetViewID().Write(destroy);
        batch.Write(uint32_t(3));
        junk.Write(uint32_t(5));
        buffered.Write(uint32_t(1));
        samples.push_back(Call("__RPCNetworkDestroy", destroy));
        samples.push_back(Call("__RPCReceiveViewIDBatch", batch));
        samples.push_back(Call("__RPCRequestViewIDBatch", RakNet::BitStream()));
        samples.push_back(Call("JunkCall", junk));
        samples.push_back(Call("BufferedCall", buffered));
        samples.push_back(Wrapped(goodAddress, Call("__RPCNetworkDestroy", destroy)));
        samples.push_back(Wrapped(goodAddress, State(goodView->GetViewID(), Vector3f(5, 5, 5))));
    }
    const Snapshot before = Take();
    std::mt19937 random(20261217);
    LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
    const auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budget)
    {
        for (const Bytes& sample : samples)
        {
            Bytes message = sample;
            if (random() % 2 == 0)
                message.resize(1 + random() % message.size()); // cut short
            const int flips = 1 + int(random() % 4);
            for (int i = 0; i < flips; ++i)
                message[random() % message.size()] = (unsigned char)random();
            hostile->Send(message);
            ++sent;
        }
        if (sent % 2000 < samples.size())
        {
            ASSERT_TRUE(HostileDrained()) << "the server hung after " << sent << " messages";
            log.Clear(); // the capture's own memory is not the server's
            hostile->Received().clear();
            ASSERT_LT(HeldBytes() - startHeld, kMaxGrowthBytes) << sent << " messages";
        }
    }
    ASSERT_TRUE(HostileDrained());
    const Snapshot after = Take();
    EXPECT_EQ(before.players, after.players) << sent << " messages";
    EXPECT_LT(HeldBytes() - startHeld, kMaxGrowthBytes);
    EXPECT_TRUE(GoodServed());
}

// Hands the server's manager what the transport would never pass on from a
// peer today: the manager must not rely on that.
class NetworkManagerTestAccess
{
public:
    static void Deliver(NetworkManager& manager, const SystemAddress& from, unsigned char id)
    {
        unsigned char data[1] = {id};
        Packet packet;
        packet.systemAddress = from;
        packet.data = data;
        packet.length = 1;
        packet.bitSize = 8;
        Packet* const saved = manager.m_Packet;
        manager.m_Packet = &packet;
        manager.ProcessPacket(id);
        manager.m_Packet = saved;
    }
    static void ReceiveBatch(NetworkManager& manager, const SystemAddress& from, uint32_t batch)
    {
        RakNet::BitStream stream;
        stream.Write(batch);
        RPCParameters parameters;
        parameters.input = stream.GetData();
        parameters.numberOfBitsOfData = unsigned(stream.GetNumberOfBitsUsed());
        parameters.sender = from;
        NetworkManager::RPCReceiveViewIDBatch(&parameters);
    }
    static SystemAddress& ServerAddress(NetworkManager& manager) { return manager.m_ServerAddress; }
};

TEST_F(HostilePeer, AConnectionAcceptedNoticeOrABatchAnswerOnAServerChangesNothing)
{
    const SystemAddress goodAddress = good->AddressAtServer();
    const SystemAddress serverAddressBefore = NetworkManagerTestAccess::ServerAddress(*manager);
    const Snapshot before = Take();
    LogMessageCapture log;
    NetworkManagerTestAccess::Deliver(*manager, goodAddress, ID_CONNECTION_ACCEPTED);
    EXPECT_EQ(serverAddressBefore, NetworkManagerTestAccess::ServerAddress(*manager)) << "the client became the server's server";
    EXPECT_EQ(1, log.CountContaining("Unhandled message 14 from " + std::string(goodAddress.ToString())));

    // Even with the address taken, a server hands batches out and takes none.
    const NetworkViewIDAllocator& allocator = manager->GetViewIDAllocator();
    const size_t available = allocator.GetAvailableBatches().size();
    const int requested = allocator.GetRequestedBatches();
    NetworkManagerTestAccess::ServerAddress(*manager) = goodAddress;
    NetworkManagerTestAccess::ReceiveBatch(*manager, goodAddress, 7);
    NetworkManagerTestAccess::ServerAddress(*manager) = serverAddressBefore;
    EXPECT_EQ(available, allocator.GetAvailableBatches().size()) << "the forged batch was taken";
    EXPECT_EQ(requested, allocator.GetRequestedBatches());
    for (const NetworkViewIDAllocator::AvailableBatch& batch : allocator.GetAvailableBatches())
        EXPECT_NE(7u * 50u, batch.first - (batch.first % 50u)) << "an ID from the forged batch";
    ASSERT_TRUE(HostileDrained());
    for (unsigned char id : good->Received())
        EXPECT_NE(kMsgRequestInit, id) << "the server asked the client to initialise it";
    Snapshot after = Take();
    after.batches = before.batches;
    EXPECT_TRUE(before == after);
}
