/*
 * Wraps a socket handle and uses errno as the shared error channel: CheckError clears it on
 * success, logs it on failure, and WouldBlockError classifies what is left there. The object owns
 * m_SocketHandle and closes it on destruction. Connect instead opens a separate handle, starts a
 * non-blocking connect, lets PollAsyncConnection wait for the outcome and returns the handle for
 * the caller to own.
 */
#include "Runtime/Network/PlayerCommunicator/Socket.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Verification.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

static void LogSocketError(const char* message, int identifier)
{
    // Saved first, because the calls below may change errno.
    const int error = errno;
    char line[512];
    snprintf(line, sizeof(line), "Socket: %s, error: %s(%d)", message, strerror(error), error);
    DebugStringToFile(line, 0, __FILE__, __LINE__, kLogModeError, 0, identifier);
}

// Returns 1 when ready, 0 on timeout and -1 on error. Any negative timeout waits without limit.
int PollSocket(int handle, short events, int timeoutMS, short* revents)
{
    pollfd entry{handle, events, 0};
    int result;
    if (timeoutMS == 0)
    {
        // A zero wait still gives the socket 10 microseconds.
        timespec wait{0, 10000};
        result = ppoll(&entry, 1, &wait, nullptr);
    }
    else
        result = poll(&entry, 1, timeoutMS < 0 ? -1 : timeoutMS);
    if (revents != nullptr)
        *revents = entry.revents;
    return result;
}

Socket::Socket(int family, int type, int protocol) : m_SocketHandle(socket(family, type, protocol)), m_SendRecvFlags(0)
{
    // A failed creation leaves the handle at -1 and the constructor returns normally; Close
    // accepts that value later.
    if (CheckError(m_SocketHandle, "unable to create socket"))
        return;
    SetIgnoreSIGPIPE(true);
}

Socket::Socket(int handle) : m_SocketHandle(handle), m_SendRecvFlags(0)
{
    // The object takes over the passed handle, so the caller must not close it as well.
    SetIgnoreSIGPIPE(true);
}

Socket::~Socket()
{
    Close(m_SocketHandle);
}

int Socket::Connect(const char* ip, uint16_t port, int timeoutMS, bool quiet, bool reportFailure)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (ip == nullptr || inet_pton(AF_INET, ip, &address.sin_addr) != 1)
    {
        if (!quiet && reportFailure)
            ErrorString("connect failed");
        return -1;
    }
    return Connect(reinterpret_cast<sockaddr*>(&address), sizeof(address), timeoutMS, quiet, reportFailure);
}

// With a timeout of -1 this returns without waiting, and the connect may still be pending;
// PollAsyncConnection can then tell the outcome. The returned handle is left in non-blocking mode.
int Socket::Connect(const sockaddr* address, socklen_t length, int timeoutMS, bool quiet, bool reportFailure)
{
    // The address and port bytes name this attempt's log lines.
    int identifier = 0;
    if (address != nullptr && address->sa_family == AF_INET)
    {
        // The same address and port give the same identifier on each attempt, which lets a later
        // success remove the errors that earlier tries logged. Other address families keep 0.
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(address);
        uint8_t bytes[6];
        memcpy(bytes, &in->sin_addr.s_addr, 4);
        memcpy(bytes + 4, &in->sin_port, 2);
        identifier = int(CRCDone(CRCFeed(CRCBegin(), bytes, sizeof(bytes))));
    }
    const int handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (CheckError(handle, quiet ? nullptr : "failed to create socket", 0, identifier))
        return -1;
    // Must come before connect, which would otherwise block regardless of timeoutMS.
    if (!SetBlocking(handle, false) && !quiet)
        ErrorString("unable to set blocking mode");

    const char* failMessage = (!quiet && reportFailure) ? "connect failed" : nullptr;
    // EINPROGRESS is the normal answer of a non-blocking connect, so it isn't a failure here. A
    // null message only silences the log; the error still counts.
    bool failed = address == nullptr || CheckError(connect(handle, address, length), failMessage, EINPROGRESS, identifier);
    if (!failed && timeoutMS != -1)
        failed = CheckError(PollAsyncConnection(handle, timeoutMS), failMessage, 0, identifier);
    if (!failed)
    {
        RemoveErrorWithIdentifierFromConsole(identifier);
        return handle;
    }
    if (failMessage != nullptr)
        DebugStringToFile("connect failed", 0, __FILE__, __LINE__, kLogModeError, 0, identifier);
    Close(handle);
    return -1;
}

// Returns 0 once connected. On -1, errno tells the cases apart: EINPROGRESS means still pending,
// another value means the attempt failed.
int Socket::PollAsyncConnection(int handle, int timeoutMS)
{
    short revents = 0;
    const int result = PollSocket(handle, POLLOUT, timeoutMS, &revents);
    if (result == 0)
    {
        SetError(EINPROGRESS);
        return -1;
    }
    if (result != 1)
        return -1;
    int pending = 0;
    socklen_t length = sizeof(pending);
    // A refused connection also wakes the poll, so readiness alone proves nothing. For example, a
    // refusal gives pending = ECONNREFUSED and the result -1. Reading SO_ERROR also clears it, so
    // the same failure can't be fetched twice.
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        return -1;
    SetError(pending);
    return pending == 0 ? 0 : -1;
}

bool Socket::SetBlocking(int handle, bool blocking)
{
    // The current flags are read first so that only O_NONBLOCK changes.
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(handle, F_SETFL, wanted) == 0;
}

bool Socket::SetBlocking(bool blocking)
{
    if (!SetBlocking(m_SocketHandle, blocking))
    {
        ErrorString("failed to set blocking mode");
        return false;
    }
    return true;
}

bool Socket::SetIgnoreSIGPIPE(bool ignore)
{
    // No per-socket option here: every send passes MSG_NOSIGNAL instead.
    (void)ignore;
    return true;
}

bool Socket::SetSocketOption(int level, int option, const void* value, size_t length)
{
    return setsockopt(m_SocketHandle, level, option, value, socklen_t(length)) == 0;
}

bool Socket::SetSocketOption(int level, int option, bool value)
{
    // These options expect an int-sized value, not a one-byte bool.
    const int32_t word = value ? 1 : 0;
    return SetSocketOption(level, option, &word, sizeof(word));
}

bool Socket::SetReuseAddress(bool reuse)
{
    // Has to be called before bind, which is when the system checks both options.
    if (!SetSocketOption(SOL_SOCKET, SO_REUSEADDR, reuse))
    {
        // The constant -1 forces the failure path, which logs the errno left by setsockopt.
        CheckError(-1, "set reusable addr failed");
        return false;
    }
    if (!SetSocketOption(SOL_SOCKET, SO_REUSEPORT, reuse))
    {
        CheckError(-1, "set reusable port failed");
        return false;
    }
    return true;
}

int Socket::Send(const void* data, size_t length, const SendUserData* userData)
{
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which
    // ends the process by default.
    const int flags = m_SendRecvFlags | MSG_NOSIGNAL | (userData ? userData->flags : 0);
    // Without user data this acts as a plain send on a connected socket. The result can be less
    // than length, so the caller must send the rest.
    const ssize_t result = sendto(m_SocketHandle, data, length, flags, userData ? userData->dstAddr : nullptr,
                                  userData ? userData->dstLen : 0);
    if (result >= 0)
        SetError(0);
    return int(result);
}

int Socket::Recv(void* buffer, size_t size, RecvUserData* userData)
{
    const int flags = m_SendRecvFlags | (userData ? userData->flags : 0);
    // On a stream socket, 0 means the peer has closed its side. srcLen must hold the address
    // buffer's size on entry and is overwritten with the actual length.
    const ssize_t result = recvfrom(m_SocketHandle, buffer, size, flags, userData ? userData->srcAddr : nullptr,
                                    userData ? &userData->srcLen : nullptr);
    if (result >= 0)
        SetError(0);
    return int(result);
}

bool Socket::WaitForAvailableSendBuffer(int timeoutMS)
{
    short revents = 0;
    // Demands the POLLOUT bit itself, so a socket that reports only an error or hang-up isn't
    // writable.
    return PollSocket(m_SocketHandle, POLLOUT, timeoutMS, &revents) == 1 && (revents & POLLOUT) != 0;
}

bool Socket::WaitForAvailableRecvData(int timeoutMS)
{
    // A closed or failed peer also counts as ready: the next read reports it.
    short revents = 0;
    return PollSocket(m_SocketHandle, POLLIN, timeoutMS, &revents) == 1 && revents != 0;
}

// Returns true for an error. For example, accept on an idle non-blocking listener gives -1 with
// EAGAIN; as the allowed error it returns false, logs nothing and leaves errno for the caller to
// inspect.
bool Socket::CheckError(long result, const char* message, int allowedError, int identifier)
{
    if (result >= 0)
    {
        SetError(0);
        return false;
    }
    if (allowedError != 0 && GetError() == allowedError)
        return false;
    if (message != nullptr)
        LogSocketError(message, identifier);
    return true;
}

void Socket::SetError(int error) { errno = error; }
int Socket::GetError() { return errno; }
// EINPROGRESS is included, so a connect that is still pending counts as would-block too.
bool Socket::WouldBlockError() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }
const char* Socket::GetSocketErrorMsg(int error) { return strerror(error); }

bool Socket::Close(int handle)
{
    // A negative handle counts as closed, which covers sockets whose creation failed.
    return handle < 0 || close(handle) == 0;
}
