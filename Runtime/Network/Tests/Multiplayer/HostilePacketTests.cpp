// Receivers fed truncated and altered packets: every cut and a spread of
// flipped bytes of well-formed messages, on a server and on a client. They
// must log and go on: no crash, no unbounded allocation (run under the
// address sanitizer in the sanitizer build).
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/LightweightDatabase.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Network/Transport/StringCompressor.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <random>

using namespace net_test;

namespace
{
typedef std::vector<unsigned char> Bytes;

Bytes BytesOf(const RakNet::BitStream& stream)
{
    return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

RakNet::BitStream CallPacket(const char* name, const RakNet::BitStream& parameters)
{
    RakNet::BitStream call;
    call.Write(uint8_t(ID_LAYER_RPC));
    RakNet::StringCompressor::Instance()->EncodeString(name, 256, &call);
    call.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
    call.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
    return call;
}

// Well-formed messages of every kind the receivers read.
std::vector<Bytes> Samples()
{
    std::vector<Bytes> samples;
    {
        RakNet::BitStream init;
        init.Write(uint8_t(kMsgClientInit));
        for (int32_t value : {1, 0, 4})
            init.Write(value);
        for (uint32_t value : {50u, 2u, 7u, 8u})
            init.Write(value);
        samples.push_back(BytesOf(init));
    }
    {
        RakNet::BitStream request;
        request.Write(uint8_t(kMsgRequestInit));
        request.Write(int32_t(1));
        samples.push_back(BytesOf(request));
    }
    {
        RakNet::BitStream state;
        state.Write(uint8_t(ID_TIMESTAMP));
        state.Write(uint64_t(1234));
        state.Write(uint8_t(kMsgInitialState));
        NetworkViewID id;
        id.SetSceneID(1);
        id.Write(state);
        for (int i = 0; i < 10; ++i)
            state.Write(float(i));
        samples.push_back(BytesOf(state));
    }
    {
        RakNet::BitStream remove;
        remove.Write(uint8_t(kMsgRemoveRPCs));
        remove.Write(int32_t(-1));
        NetworkViewID().Write(remove);
        remove.Write(uint32_t(0xFFFFFFFFu));
        samples.push_back(BytesOf(remove));
    }
    {
        RakNet::BitStream parameters;
        BitstreamPacker packer(parameters, false);
        uint32_t group = 0, count = 3;
        packer.Serialize(group);
        for (uint32_t word : {7u, 7u, 7u, 7u})
            packer.Serialize(word);
        uint8_t component = 255;
        packer.Serialize(component);
        float value = 1;
        for (int i = 0; i < 7; ++i)
            packer.Serialize(value);
        packer.Serialize(count);
        for (uint32_t number = 51; number <= 53; ++number)
        {
            NetworkViewID id;
            id.SetAllocatedID(number);
            packer.Serialize(id);
        }
        samples.push_back(BytesOf(CallPacket("__RPCNetworkInstantiate", parameters)));
        RakNet::BitStream destroy;
        NetworkViewID id;
        id.SetAllocatedID(51);
        id.Write(destroy);
        samples.push_back(BytesOf(CallPacket("__RPCNetworkDestroy", destroy)));
        RakNet::BitStream batch;
        batch.Write(uint32_t(9));
        samples.push_back(BytesOf(CallPacket("__RPCReceiveViewIDBatch", batch)));
    }
    {
        RakNet::BitStream wrapper;
        wrapper.Write(uint8_t(kMsgProxyRelayWrapper));
        SystemAddress client(0u, 4000);
        client.SetBinaryAddress("127.0.0.30");
        wrapper.Write(client);
        wrapper.Write(uint8_t(kMsgRequestInit));
        wrapper.Write(int32_t(1));
        wrapper.Write(int32_t(1));
        samples.push_back(BytesOf(wrapper));
    }
    {
        RakNet::BitStream answer;
        answer.Write(uint8_t(kMsgProxyServerInit));
        answer.Write(int32_t(1));
        answer.Write(uint16_t(40000));
        samples.push_back(BytesOf(answer));
    }
    for (unsigned char nat : {ID_NAT_TARGET_NOT_CONNECTED, ID_NAT_PUNCHTHROUGH_FAILED, ID_NAT_PUNCHTHROUGH_SUCCEEDED})
    {
        RakNet::BitStream result;
        result.Write(uint8_t(nat));
        result.Write(uint64_t(42));
        samples.push_back(BytesOf(result));
    }
    return samples;
}

std::vector<Bytes> MasterSamples()
{
    std::vector<Bytes> samples;
    DataStructures::Table table;
    for (int i = 0; i < 13; ++i)
        table.columns.push_back({"c" + std::to_string(i), i == 5 || i == 11 || i == 12 ? 1 : (i == 9 ? 2 : 0)});
    DataStructures::Row row;
    row.id = 1;
    row.cells.resize(13);
    row.cells[5].Set(std::string("name"));
    row.cells[9].SetRaw("127.0.0.1\0\0\0\0\0\0\0", 16);
    row.cells[10].Set(5.0);
    row.cells[12].Set(std::string("77"));
    table.rows.push_back(row);
    RakNet::BitStream list;
    list.Write(uint8_t(ID_DATABASE_QUERY_REPLY));
    DataStructures::SerializeTable(table, list);
    samples.push_back(BytesOf(list));
    RakNet::BitStream message;
    message.Write(uint8_t(202));
    message.Write(int32_t(5));
    message.Write("hello", 5);
    samples.push_back(BytesOf(message));
    RakNet::BitStream redirect;
    redirect.Write(uint8_t(201));
    redirect.Write(SystemAddress(0x0100007Fu, 9));
    redirect.Write(SystemAddress(0x0100007Fu, 10));
    samples.push_back(BytesOf(redirect));
    return samples;
}

// Every cut of every sample, then altered copies.
std::vector<Bytes> Hostile(const std::vector<Bytes>& samples)
{
    std::vector<Bytes> hostile;
    std::mt19937 random(12345);
    for (const Bytes& sample : samples)
    {
        for (size_t length = 1; length <= sample.size(); ++length)
            hostile.push_back(Bytes(sample.begin(), sample.begin() + long(length)));
        for (int copy = 0; copy < 40; ++copy)
        {
            Bytes altered = sample;
            for (int flips = 0; flips < 3; ++flips)
            {
                const size_t at = 1 + random() % (altered.size() > 1 ? altered.size() - 1 : 1);
                if (at < altered.size())
                    altered[at] = (unsigned char)(random() & 0xFF);
            }
            hostile.push_back(altered);
        }
    }
    return hostile;
}

class HostilePackets : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        Tovix::GameObject& go = CreateGameObject("Viewed", "Transform", "NetworkView", nullptr);
        NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
        NetworkViewID id;
        id.SetSceneID(1);
        view.SetViewID(id);
        GetNetworkHostCalls().destroyObject = [](Object&) {};
    }
    void TearDown() override
    {
        GetNetworkHostCalls().destroyObject = nullptr;
        StopNetworkWorld();
    }


    NetworkManager* manager = nullptr;
};
} // namespace

TEST_F(HostilePackets, ServerAndClientReceiversSurvive)
{
    SystemAddress peer(0u, 5000);
    peer.SetBinaryAddress("127.0.0.9");
    const std::vector<Bytes> hostile = Hostile(Samples());
    LogMessageCapture log; // keeps the expected errors off the console
    ASSERT_EQ(0, manager->InitializeServer(8, 0, false));
    for (const Bytes& bytes : hostile)
        DeliverBytes(bytes, peer);
    manager->Disconnect(0, true);
    DeliverBytes({ID_CONNECTION_ACCEPTED}, peer);
    for (const Bytes& bytes : hostile)
        DeliverBytes(bytes, peer);
    SUCCEED() << hostile.size() << " packets";
}

TEST_F(HostilePackets, MasterServerRepliesSurvive)
{
    MasterServerInterface* master = static_cast<MasterServerInterface*>(
        Object::Produce(ClassID(MasterServerInterface), 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    SystemAddress server(0u, 23466);
    server.SetBinaryAddress("127.0.0.9");
    master->GetMasterServerAddress() = server;
    LogMessageCapture log;
    for (const Bytes& bytes : Hostile(MasterSamples()))
        DeliverBytes(bytes, server);
    for (const HostData& host : master->PollHostList())
        EXPECT_LE(host.IP.size(), 1u);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
}
