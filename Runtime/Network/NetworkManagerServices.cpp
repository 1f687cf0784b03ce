// The network manager's side of the outside services: the NAT facilitator,
// the relay proxy and the connection tester.
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/Transport/NatPunchthroughClient.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Resolves and stores the addresses of the facilitator and the proxy, starts a connection to a
// server by its GUID, and caches the result of the connection test. Connect restarts the peer,
// resolves the facilitator and asks for a connection to it; the target GUID is only stored for
// later. SetConnTesterAddress and TestConnection share one tester, created on first use, and
// m_ConnStatus, where -1 means that no result is held.
static const char* const kCannotResolveFacilitator =
    "Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server with NAT punchthrough enabled";
static const char* const kCannotResolveProxy =
    "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.";

SystemAddress& NetworkManager::GetFacilitatorAddress(bool resolve)
{
    if (resolve)
        ResolveFacilitatorAddress();
    return m_FacilitatorAddress;
}

void NetworkManager::ResolveFacilitatorAddress()
{
    ResolveAddress(m_FacilitatorAddress, GetNetworkServiceHosts().facilitator, kCannotResolveFacilitator);
}

void NetworkManager::ResolveProxyAddress()
{
    ResolveAddress(m_ProxyAddress, GetNetworkServiceHosts().proxy, kCannotResolveProxy);
}

// Returns -2 when the peer cannot start or the connect request to the facilitator fails, and 0
// once that request is on its way; 0 does not mean that the server has answered.
int NetworkManager::Connect(const RakNetGUID& serverGUID, int listenPort, const std::string& password)
{
    if (!m_UseNat)
    {
        m_UseNat = true;
        AttachNatPunchthrough(true);
    }
    const bool secured = m_Peer->IsSecurityRequested(); // kept, as the plain Connect keeps it
    Disconnect(200, true);
    if (secured)
        m_Peer->InitializeSecurity(nullptr, nullptr);
    if (!StartPeer(2, listenPort))
    {
        ErrorString("Failed to initialize network connection before connecting.");
        return -2;
    }
    ResolveFacilitatorAddress();
    if (!ConnectFacilitator())
    {
        ErrorString(Format("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()).c_str());
        return -2;
    }
    NetworkInfo(nullptr, "Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    if (!password.empty())
        m_ServerPassword = password;
    m_TargetGUID = serverGUID;
    return 0;
}

// The old address must still be in m_FacilitatorAddress for the connection check and the close, so
// it is replaced only after both. A new connection is opened only if the old one was up.
void NetworkManager::SwapFacilitatorID(const SystemAddress& newAddress)
{
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, LOW_PRIORITY);
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = newAddress;
    if (wasConnected && !ConnectFacilitator())
        ErrorString("Internal problem connecting to new facilitator address");
}

void NetworkManager::SetConnTesterAddress(const SystemAddress& address)
{
    m_ConnTesterAddress = address;
    if (m_ConnTester == nullptr)
        m_ConnTester = new ConnectionTester(m_ConnTesterAddress);
    m_ConnTester->SetAddress(m_ConnTesterAddress);
    // A result measured through the former address is dropped, so the next TestConnection runs the
    // test again.
    m_ConnStatus = -1;
}

int NetworkManager::TestConnection(bool forceNATType, bool forceTest)
{
    if (m_ConnStatus != -1 && !forceTest)
        return m_ConnStatus;
    if (m_ConnTester == nullptr)
        m_ConnTester = new ConnectionTester(m_ConnTesterAddress);
    m_ConnStatus = m_ConnTester->RunTest(forceNATType);
    return m_ConnStatus;
}
