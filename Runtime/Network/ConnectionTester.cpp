/*
 * Drives one asynchronous test at a time against a remote tester, over a peer of its own. RunTest
 * picks the kind of test, connects and returns -1; Update must then be called repeatedly to drain
 * the peer's packets. An accepted connection leads to StartTest, which sends the request that
 * m_TestKind selects, and an answer or a connection failure leads to FinishTest, which stores the
 * result and shuts the peer down. Success of the port test arrives through ReportTestSucceeded
 * instead, since no packet handled in Update carries it.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Network/Transport/NatPunchthroughProtocol.h"
#include "Runtime/Network/NetworkClock.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

// The NAT-type detection client: asks the tester over the tester's connection.
class NatTypeDetectionClient : public PluginInterface
{
public:
    // Sends the message id alone; the answer is read in ConnectionTester::Update as
    // ID_NAT_TYPE_DETECTION_RESULT. m_Peer belongs to the plugin base, so the client must be
    // attached to a peer before this is called.
    void DetectNATType(const SystemAddress& tester)
    {
        RakNet::BitStream request;
        request.Write(uint8_t(kTesterMsgDetectNatType));
        m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, tester, false);
    }
};

static int sPublicAddressForTests = -1;

void ConnectionTester::SetPublicAddressForTests(int hasPublicAddress)
{
    sPublicAddressForTests = hasPublicAddress;
}

static bool HasPublicAddress()
{
    return sPublicAddressForTests >= 0 ? sPublicAddressForTests != 0 : CheckForPublicAddress();
}

ConnectionTester::ConnectionTester(SystemAddress& testerAddress)
    : m_Status(-1)
    , m_TestKind(0)
    , m_Peer(RakNetworkFactory::GetRakPeerInterface())
    , m_DetectionClient(new NatTypeDetectionClient())
    , m_StartTime(0.0)
{
    // A zero address means none was given. The default host is resolved into the caller's own
    // variable, so the caller sees the result too.
    if (testerAddress.binaryAddress == 0)
        ResolveAddress(testerAddress, GetNetworkServiceHosts().connectionTester,
                       "Cannot resolve connection tester address, you must be connected to the internet before performing this or set the address to something accessible to you.");
    m_Address = testerAddress;
    m_Peer->AttachPlugin(m_DetectionClient);
}

ConnectionTester::~ConnectionTester()
{
    // The peer must let go of the plugin before it is deleted, or it would keep a dangling pointer
    // until its own destruction.
    m_Peer->DetachPlugin(m_DetectionClient);
    delete m_DetectionClient;
    RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

// Abandons a running test and also lifts the wait after an error, because the status goes back to
// -1. The shutdown drops the connection to the former tester; RunTest starts the peer again when
// needed.
void ConnectionTester::SetAddress(const SystemAddress& address)
{
    m_Address = address;
    m_Status = -1;
    m_TestKind = 0;
    m_Peer->Shutdown(200, 0, LOW_PRIORITY);
}

// Compares whole elapsed seconds: with a limit of 61, 60.9 s floors to 60 and is not past, while
// 61.0 s is.
static bool WholeSecondsPast(double start, double seconds)
{
    return std::floor(NetworkWallClockSeconds() - start) >= seconds;
}

int ConnectionTester::RunTest(bool forceNATType)
{
    // A stored error holds until the wait, counted from the start of the failed test and not from
    // its failure, is over. The same call then goes on to start a new test.
    if (m_Status == -2)
    {
        if (!WholeSecondsPast(m_StartTime, 61.0))
            return -2;
        m_StartTime = NetworkWallClockSeconds();
        m_Status = -1;
    }
    if (m_Status < -1)
        return m_Status;
    // A test is still running; a second call must not restart its clock or connect again.
    if (m_TestKind != 0)
        return -1;
    if (!m_Peer->IsActive())
    {
        SocketDescriptor socket(0, nullptr);
        if (!m_Peer->Startup(2, 1, &socket, 1))
        {
            ErrorString("Failed to initialize network connection before NAT test.");
            return -2;
        }
    }
    m_StartTime = NetworkWallClockSeconds();
    const std::string ip = m_Address.ToString(false);
    if (!HasPublicAddress() || forceNATType)
    {
        if (!m_Peer->IsConnected(m_Address))
        {
            NetworkInfo(nullptr, "Connecting to connection tester at %s", m_Address.ToString().c_str());
            if (!m_Peer->Connect(ip.c_str(), m_Address.port, nullptr, 0, 0, 12, 500))
            {
                ErrorString("Failed to connect to connection tester during NAT test.");
                return -2;
            }
        }
        // The kind must be set before StartTest runs, here or from Update, because StartTest
        // chooses the request by it and sends nothing for 0.
        m_TestKind = 1;
        m_Status = -1;
        if (m_Peer->IsConnected(m_Address))
            StartTest(); // no connection notice will come to start it
        return -1;
    }
    NetworkInfo(nullptr, "Starting public address connection test.");
    NetworkManager* manager = GetNetworkManagerPtr();
    // The tester can only probe a port that a running server listens on, so without one the result
    // is known at once and no connection is made.
    if (manager == nullptr || !manager->IsServer())
    {
        m_Status = 4;
        m_TestKind = 0;
        m_Peer->Shutdown(200, 0, LOW_PRIORITY);
        return 4;
    }
    if (!m_Peer->Connect(ip.c_str(), m_Address.port, nullptr, 0, 0, 12, 500))
    {
        ErrorString("Failed to connect the connection tester.");
        return -2;
    }
    m_TestKind = 2;
    m_Status = -1;
    return -1;
}

void ConnectionTester::StartTest()
{
    if (m_TestKind == 1)
    {
        NetworkInfo(nullptr, "Starting NAT connection test.");
        m_DetectionClient->DetectNATType(m_Address);
    }
    else if (m_TestKind == 2)
    {
        // The tester needs the game server's port, not the port of this peer, which is a separate
        // socket.
        NetworkManager* manager = GetNetworkManagerPtr();
        const uint16_t port = manager ? uint16_t(manager->GetPort()) : 0;
        RakNet::BitStream request;
        request.Write(uint8_t(kTesterMsgPublicAddressTest));
        request.Write(port);
        m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE, 0, m_Address, false);
        NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", int(port));
    }
}

// Clearing the kind lets RunTest start again, and the inactive peer makes the loop in Update stop.
// m_StartTime stays, as the wait after -2 is measured from it.
void ConnectionTester::FinishTest(int status)
{
    m_Status = status;
    m_TestKind = 0;
    m_Peer->Shutdown(200, 0, LOW_PRIORITY);
}

// The tester's NAT types in the order it reports them, as test results.
static int NatTypeToStatus(int type)
{
    // Indexed by the reported type: 0 gives 2 (no NAT), 1 gives 7 (full cone), 4 gives 6
    // (symmetric). A type of 5 or more gives -3, an internal mark that Update turns into -2.
    static const int kStatus[] = {2, 7, 8, 5, 6};
    return type >= 0 && type < 5 ? kStatus[type] : -3;
}

int ConnectionTester::Update()
{
    if (m_TestKind != 0 && WholeSecondsPast(m_StartTime, 61.0))
    {
        LogString("Timeout during connection test");
        m_TestKind = 0;
        return -2;
    }
    // Packets are read only while a test runs; otherwise the last result is repeated.
    if (!m_Peer->IsActive() || m_TestKind == 0)
        return m_Status;
    while (Packet* packet = m_Peer->Receive())
    {
        const unsigned char id = packet->data[0];
        const std::string sender = packet->systemAddress.ToString();
        switch (id)
        {
        case ID_CONNECTION_ACCEPTED:
            StartTest();
            break;
        case ID_ALREADY_CONNECTED:
            NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            break;
        case ID_CONNECTION_ATTEMPT_FAILED:
            NetworkInfo(nullptr, "Failed to connect to connection tester at %s", sender.c_str());
            FinishTest(-2);
            break;
        case ID_NO_FREE_INCOMING_CONNECTIONS:
            NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
            FinishTest(-2);
            break;
        case ID_DISCONNECTION_NOTICE:
            NetworkInfo(nullptr, "Disconnected from connection tester.");
            FinishTest(-2);
            break;
        case ID_CONNECTION_LOST:
            NetworkError(nullptr, "Lost connection to connection tester.");
            FinishTest(-2);
            break;
        case ID_CONNECTION_BANNED:
            NetworkInfo(nullptr, "The connection tester has banned this connection.");
            FinishTest(-2);
            break;
        case ID_NAT_TYPE_DETECTION_RESULT:
        {
            // The type is the second byte, so a packet holding just the id must not be read
            // further.
            const int status = packet->length >= 2 ? NatTypeToStatus(packet->data[1]) : -3;
            if (status == -3)
            {
                NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
                FinishTest(-2);
            }
            else
                FinishTest(status);
            break;
        }
        case kTesterMsgPublicAddressFailed:
            FinishTest(3);
            break;
        // An unknown message does not end the test; a later answer or the timeout does.
        default:
            NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", int(id), sender.c_str());
            break;
        }
        // FinishTest has shut the peer down, so no more packets are taken from it, but the current
        // one still has to be given back.
        if (!m_Peer->IsActive())
        {
            m_Peer->DeallocatePacket(packet);
            break;
        }
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}
