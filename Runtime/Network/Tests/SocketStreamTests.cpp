#include "Runtime/Network/PlayerCommunicator/BufferedSocketStream.h"
#include "Runtime/Network/PlayerCommunicator/ServerSocket.h"
#include "Runtime/Network/PlayerCommunicator/ThreadedSocketStream.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <poll.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
// Reads from the stream until count bytes came or five seconds passed.
std::string ReadBytes(SocketStream& stream, size_t count)
{
    std::string out;
    char buffer[4096];
    const uint64_t start = NowNS();
    while (out.size() < count && NowNS() - start < 5000000000ull)
    {
        const int n = stream.Recv(buffer, std::min(sizeof(buffer), count - out.size()));
        if (n > 0)
            out.append(buffer, size_t(n));
        else if (n == 0 && !stream.IsConnected())
            break;
        else
            Thread::Sleep(0.001);
    }
    return out;
}

bool WaitUntil(bool (*condition)(void*), void* data)
{
    const uint64_t start = NowNS();
    while (!condition(data))
    {
        if (NowNS() - start > 5000000000ull)
            return false;
        Thread::Sleep(0.001);
    }
    return true;
}
} // namespace

TEST(ThreadedSocketStream, APeerThatClosesLeavesItsLastBytesThenEndOfStream)
{
    int mine, peer;
    ASSERT_TRUE(MakeLoopbackPair(mine, peer));
    ThreadedSocketStream stream(mine, 1 << 16, 1 << 16);
    const char text[] = "last words";
    ASSERT_EQ(ssize_t(sizeof(text)), send(peer, text, sizeof(text), MSG_NOSIGNAL));
    close(peer);
    // The reader sees the close after the bytes: artificially connected.
    ASSERT_TRUE(WaitUntil([](void* s) { return static_cast<ThreadedSocketStream*>(s)->IsArtificiallyConnected(); },
                          &stream));
    Thread::Sleep(0.05); // the reader thread finishes shutting the socket down
    EXPECT_TRUE(stream.IsConnected());
    char buffer[64];
    EXPECT_EQ(int(sizeof(text)), stream.Recv(buffer, sizeof(buffer)));
    EXPECT_STREQ(text, buffer);
    EXPECT_FALSE(stream.IsConnected()); // drained
    EXPECT_EQ(0, stream.Recv(buffer, sizeof(buffer)));
    EXPECT_FALSE(stream.IsArtificiallyConnected());
    EXPECT_EQ(-1, stream.Send("x", 1));
    EXPECT_FALSE(stream.SendAll("x", 1));
}

TEST(ThreadedSocketStream, CarriesBytesBothWaysInOrder)
{
    int mine, theirs;
    ASSERT_TRUE(MakeLoopbackPair(mine, theirs));
    ThreadedSocketStream a(mine, 1 << 20, 1 << 20);
    ThreadedSocketStream b(theirs, 1 << 20, 1 << 20);
    std::string payload(3 * 1000 * 1000, 0);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 31 + 7);
    Thread reader;
    std::string received;
    struct Job { ThreadedSocketStream* stream; std::string* out; size_t count; } job{&b, &received, payload.size()};
    reader.Run([](void* p) -> void* {
        Job& j = *static_cast<Job*>(p);
        *j.out = ReadBytes(*j.stream, j.count);
        return nullptr;
    }, &job);
    // Larger than the send queue: SendAll waits for the writer thread.
    EXPECT_TRUE(a.SendAll(payload.data(), payload.size()));
    reader.WaitForExit(false);
    EXPECT_EQ(payload.size(), received.size());
    EXPECT_TRUE(received == payload);
}

TEST(BufferedSocketStream, SendReturnsZeroAtTheMaximumFill)
{
    int mine, peer;
    ASSERT_TRUE(MakeLoopbackPair(mine, peer));
    BufferedSocketStream stream(mine, 2048, 2048);
    std::vector<char> bytes(4096, 'q');
    EXPECT_EQ(1024, stream.Send(bytes.data(), bytes.size()));
    EXPECT_EQ(1024, stream.Send(bytes.data(), bytes.size()));
    EXPECT_EQ(0, stream.Send(bytes.data(), bytes.size()));
    EXPECT_FALSE(stream.CanSendNonblocking(1));
    EXPECT_TRUE(stream.CanSendNonblocking(0));
    // The poll moves the queue to the socket; the queue takes bytes again.
    EXPECT_TRUE(stream.Poll(50));
    EXPECT_TRUE(stream.CanSendNonblocking(2048));
    EXPECT_GT(stream.Send(bytes.data(), bytes.size()), 0);
    close(peer);
}

TEST(BufferedSocketStream, RecvOnAnEmptyQueueWouldBlock)
{
    int mine, peer;
    ASSERT_TRUE(MakeLoopbackPair(mine, peer));
    BufferedSocketStream stream(mine, 1024, 1024);
    char buffer[8];
    EXPECT_EQ(-1, stream.Recv(buffer, sizeof(buffer)));
    EXPECT_TRUE(stream.WouldBlockError());
    EXPECT_EQ(0, stream.Recv(buffer, 0));
    close(peer);
}

TEST(Socket, ListeningAndConnectingOnLoopback)
{
    ServerSocket unbound;
    EXPECT_EQ(-1, unbound.GetPort());

    ServerSocket server;
    ASSERT_TRUE(server.StartListening("127.0.0.1", 0, false));
    EXPECT_TRUE(server.IsListening());
    EXPECT_FALSE(server.StartListening("127.0.0.1", 0, false)); // "already listening"
    const int port = server.GetPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(-1, server.Accept()); // nothing pending, EAGAIN not reported

    const int client = Socket::Connect("127.0.0.1", uint16_t(port), 2000);
    ASSERT_GE(client, 0);
    int accepted = -1;
    for (int i = 0; i < 500 && accepted < 0; ++i)
    {
        accepted = server.Accept();
        if (accepted < 0)
            Thread::Sleep(0.002);
    }
    EXPECT_GE(accepted, 0);
    Socket::Close(client);
    Socket::Close(accepted);
}

TEST(Socket, AZeroTimeoutWaitReturnsAtOnce)
{
    int mine, peer;
    ASSERT_TRUE(MakeLoopbackPair(mine, peer));
    const uint64_t start = NowNS();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, PollSocket(mine, POLLIN, 0));
    EXPECT_LT(NowNS() - start, 500000000ull);
    Socket socket(mine);
    EXPECT_FALSE(socket.WaitForAvailableRecvData(0));
    EXPECT_TRUE(socket.WaitForAvailableSendBuffer(0));
    send(peer, "x", 1, MSG_NOSIGNAL);
    EXPECT_TRUE(socket.WaitForAvailableRecvData(1000));
    close(peer);
}

TEST(Socket, ConnectToAPortWithoutListenerFailsAtOnce)
{
    int port = 0;
    {
        ServerSocket probe;
        ASSERT_TRUE(probe.StartListening("127.0.0.1", 0, false));
        port = probe.GetPort();
    }
    const uint64_t start = NowNS();
    EXPECT_EQ(-1, Socket::Connect("127.0.0.1", uint16_t(port), 4000, true));
    EXPECT_LT(NowNS() - start, 1000000000ull);
}
