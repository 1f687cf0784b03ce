#pragma once
// Finds out whether this machine can host: the NAT type (measured against the
// connection tester) or, with a public address, whether the tester reaches
// this server's port. Results: -2 error (a new test starts only 60 s after the
// last start), -1 undetermined or running, 2 reachable or no NAT, 3 the tester
// could not reach the port, 4 public address but no server, 5 port-restricted
// NAT, 6 symmetric NAT, 7 full cone, 8 address restricted.

#include "Runtime/Network/Transport/RakNetTypes.h"

class RakPeerInterface;
class NatTypeDetectionClient;

class ConnectionTester
{
public:
    // Tests stand for a machine with (1) or without (0) a public address; -1
    // asks the interfaces.
    static void SetPublicAddressForTests(int hasPublicAddress);

    explicit ConnectionTester(SystemAddress& testerAddress);
    ~ConnectionTester();

    void SetAddress(const SystemAddress& address);
    int RunTest(bool forceNATType);
    // Called by every network manager update; returns the status.
    int Update();
    // The tester reached the game port.
    void ReportTestSucceeded() { FinishTest(2); }
    int GetStatus() const { return m_Status; }
    int GetTestKind() const { return m_TestKind; }

private:
    void StartTest();
    void FinishTest(int status);

    int m_Status;
    int m_TestKind; // 0 none, 1 NAT type, 2 public address
    RakPeerInterface* m_Peer;
    SystemAddress m_Address;
    NatTypeDetectionClient* m_DetectionClient;
    double m_StartTime;
};
