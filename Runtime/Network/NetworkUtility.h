#pragma once
// Address and ping services that multiplayer and the development-tool link
// share: this machine's IPv4 addresses and name, the private-range test, and
// Ping, an ICMP echo measured on a thread while scripts poll it. Everything
// but Ping is stateless.

#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <string>

struct sockaddr;

enum
{
    kMaxIPs = 10,
    kIPLength = 16 // dotted text and its zero
};

// Nothing to do on this platform; the development-tool link calls them.
void NetworkInitialize();
void NetworkCleanup();

// This machine's outgoing IPv4 address ("0.0.0.0" when none): a UDP socket is
// connected to the probe address (nothing is sent) and its local name read.
std::string GetLocalIP();
// The probe address GetLocalIP connects to; a documentation address by default.
void SetLocalIPProbeAddress(const char* dottedAddress);
const char* GetLocalIPProbeAddress();

// Fills ips with the dotted IPv4 address of every interface that is up, in
// the system's order, 127.0.0.1 left out, at most kMaxIPs; unused entries are
// zero. Returns the number of entries.
int GetIPs(char ips[kMaxIPs][kIPLength]);
// The host name, or GetLocalIP when the system gives none.
std::string GetHostName();
// The IPv4 address of a socket address as dotted text.
std::string InAddrToIP(const sockaddr* address);
// True when the address (network byte order) is outside every private range
// and is not 127.0.0.1.
bool CompareToPrivateRange(uint32_t networkOrderAddress);
// True when any address of GetIPs is public.
bool CheckForPublicAddress();
// The dotted IPv4 address of a host name, or "" when it does not resolve.
std::string DNSLookup(const char* hostName);
// RFC 1071 checksum over count bytes (an odd last byte counts as a high byte
// on the wire).
uint16_t makeChecksum(const uint16_t* words, int count);
// The 64-byte ICMP echo request, checksum included.
void BuildEchoRequest(uint8_t request[64]);

// One asynchronous echo measurement. Every field is guarded by the mutex;
// references keep it alive until the script and the thread have both let go.
class Ping
{
public:
    explicit Ping(const std::string& ip);

    void Retain();
    // The last release destroys the ping.
    void Release();

    int GetTime();
    bool GetIsDone();
    std::string GetIP();
    void SetTime(int time);
    void SetIsDone(bool done);
    int GetRefCount();

    // Only through Release (the allocation is kMemNetwork: TOVIX_NEW(Ping, kMemNetwork)).
    ~Ping() {}

private:
    int m_Time;
    bool m_IsDone;
    std::string m_IP;
    int m_RefCount;
    Mutex m_Mutex;
};

// Thread body: measures one echo of the ping (1 s receive time-out) and drops
// the thread's reference.
void PingImpl(Ping* ping);
