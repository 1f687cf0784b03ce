#pragma once
// The thin BSD-socket layer under the development-tool link. IPv4 only.
// Nothing here raises: operations return a handle, a byte count or a flag and
// log through the engine's log channel. Errors are read from errno after each
// call.
//
// Linux: MSG_NOSIGNAL on every send stands in for a per-socket no-SIGPIPE
// option, and poll() stands in for select() (select aborts under fortify for
// a descriptor above 1023); the time-outs are the same.

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

struct SendUserData
{
    int flags = 0;
    const sockaddr* dstAddr = nullptr;
    socklen_t dstLen = 0;
};

struct RecvUserData
{
    int flags = 0;
    sockaddr* srcAddr = nullptr;
    socklen_t srcLen = 0; // in: buffer size; out: address length
};

class Socket
{
public:
    Socket(int family, int type, int protocol);
    explicit Socket(int handle);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A new connected (non-blocking) TCP handle, or -1. timeoutMS -1 returns
    // at once with the connect in progress.
    static int Connect(const char* ip, uint16_t port, int timeoutMS, bool quiet = false, bool reportFailure = true);
    static int Connect(const sockaddr* address, socklen_t length, int timeoutMS, bool quiet = false, bool reportFailure = true);
    // 0 when a pending connect has completed, else -1 (errno EINPROGRESS on a time-out).
    static int PollAsyncConnection(int handle, int timeoutMS);

    static bool SetBlocking(int handle, bool blocking);
    bool SetBlocking(bool blocking);
    bool SetIgnoreSIGPIPE(bool ignore);
    bool SetSocketOption(int level, int option, const void* value, size_t length);
    bool SetSocketOption(int level, int option, bool value);
    bool SetReuseAddress(bool reuse);

    int Send(const void* data, size_t length, const SendUserData* userData = nullptr);
    int Recv(void* buffer, size_t size, RecvUserData* userData = nullptr);

    bool WaitForAvailableSendBuffer(int timeoutMS);
    bool WaitForAvailableRecvData(int timeoutMS);

    // True for an error: a negative result whose errno is not the allowed
    // error. With a message it logs "Socket: %s, error: %s(%d)".
    static bool CheckError(long result, const char* message = nullptr, int allowedError = 0, int identifier = 0);
    static void SetError(int error);
    static int GetError();
    static bool WouldBlockError();
    static const char* GetSocketErrorMsg(int error);
    static bool Close(int handle);

    int GetHandle() const { return m_SocketHandle; }
    bool IsValid() const { return m_SocketHandle >= 0; }

protected:
    int m_SocketHandle;
    int m_SendRecvFlags;
};

// Waits with poll() for the events on one handle, at most timeoutMS
// milliseconds (0: 10 microseconds, never indefinitely). Returns poll's result.
int PollSocket(int handle, short events, int timeoutMS, short* revents = nullptr);
