#pragma once
// How the network manager reaches the master-server interface without
// depending on it: the interface fills these when it is made.

struct Packet;

struct MasterServerLink
{
    // True when the packet came from the master server and was handled.
    bool (*handlePacket)(Packet& packet) = nullptr;
    // Unregisters this host and disconnects (the manager's Disconnect).
    void (*disconnect)() = nullptr;
};

MasterServerLink& GetMasterServerLink();
