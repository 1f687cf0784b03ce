#pragma once
// A started object model with the network manager in its slot, a listening
// game object that records the connection messages scripts would get, and
// peers in child processes: the test binary starts itself again with a role
// (NetworkChildRole.Run), which prints what it saw as lines on its output.
// Everything runs on 127.0.0.1 with ports the system picks; every wait is
// bounded.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Network/NetworkManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace net_test
{
struct Event
{
    std::string message;
    int argument;
};

// The connection messages received by the listener, in order.
std::vector<Event>& Events();
// Called as each message arrives, inside the manager's update (as a script
// handler runs); cleared with the world.
std::function<void(const Event&)>& EventHook();
int CountEvents(const std::string& message);
// The argument of the first such message, or -999.
int FirstArgument(const std::string& message);

// An address from its text ("1.2.3.4:5").
SystemAddress Address(const char* text);
// Hands the bytes to the manager as a packet from the address and runs one update.
void Deliver(const RakNet::BitStream& stream, const SystemAddress& from);
void DeliverBytes(const std::vector<unsigned char>& bytes, const SystemAddress& from);

// Starts the object model once per process, makes a fresh network manager
// in slot 13 and the listener game object.
NetworkManager& StartNetworkWorld();
void StopNetworkWorld();

// Runs the manager's update (and the callback) until the condition holds or
// the time runs out; true when it held.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds,
               const std::function<void()>& everyFrame = nullptr);
void PumpFor(int milliseconds);

// A child peer: the test binary again, running one role.
class ChildPeer
{
public:
    // Roles and their settings go in the environment (TOVIX_NET_*).
    ChildPeer(const std::string& role, const std::map<std::string, std::string>& settings);
    ~ChildPeer();
    ChildPeer(const ChildPeer&) = delete;
    ChildPeer& operator=(const ChildPeer&) = delete;

    // The lines printed so far (read without waiting).
    const std::vector<std::string>& Lines();
    bool HasLine(const std::string& line);
    // The first line that starts with the prefix, without it; "" when none.
    std::string LineValue(const std::string& prefix);
    // Waits for the child to end (at most the time given); its exit code or -1.
    int Wait(int milliseconds);

private:
    void ReadAvailable();
    int m_Pid = -1;
    int m_Output = -1;
    std::string m_Partial;
    std::vector<std::string> m_Lines;
};

// Waits, pumping this process's manager, until the child printed the line.
bool PumpUntilChildLine(ChildPeer& child, const std::string& line, int milliseconds);
} // namespace net_test
