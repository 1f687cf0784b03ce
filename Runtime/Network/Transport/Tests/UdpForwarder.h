#pragma once
// A man in the middle for one client on 127.0.0.1: the client sends to
// Port(), the forwarder passes every datagram on to the server and back,
// keeps a copy of each, and may alter one on its way to the server. It stands
// for whoever can read or change the traffic on the path.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peer_test
{
class UdpForwarder
{
public:
    explicit UdpForwarder(unsigned short serverPort)
    {
        m_Front = Bind();
        m_Back = Bind();
        m_Server = Loopback(serverPort);
        m_Thread = std::thread([this] { Run(); });
    }
    ~UdpForwarder()
    {
        m_Stop.store(true);
        m_Thread.join();
        close(m_Front);
        close(m_Back);
    }
    UdpForwarder(const UdpForwarder&) = delete;
    UdpForwarder& operator=(const UdpForwarder&) = delete;

    // The port the client connects to.
    unsigned short Port() const { return PortOf(m_Front); }

    // Whether any datagram either way held the bytes.
    bool Saw(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const std::vector<unsigned char>& datagram : m_Seen)
            if (std::search(datagram.begin(), datagram.end(), bytes.begin(), bytes.end()) != datagram.end())
                return true;
        return false;
    }
    size_t SeenCount()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Seen.size();
    }

    // The next client datagram for which the function returns true is
    // passed on as it altered it; then the forwarder is faithful again.
    void AlterNextToServer(std::function<bool(std::vector<unsigned char>&)> alter)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Alter = std::move(alter);
    }
    bool Altered() const { return m_Altered.load(); }

private:
    static sockaddr_in Loopback(unsigned short port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static int Bind()
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = Loopback(0);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        return fd;
    }
    static unsigned short PortOf(int fd)
    {
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    void Run()
    {
        unsigned char buffer[65536];
        while (!m_Stop.load())
        {
            pollfd fds[2] = {{m_Front, POLLIN, 0}, {m_Back, POLLIN, 0}};
            if (poll(fds, 2, 10) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
            {
                sockaddr_in from{};
                socklen_t length = sizeof(from);
                const ssize_t got = recvfrom(m_Front, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (got > 0)
                {
                    m_Client = from;
                    m_HaveClient = true;
                    std::vector<unsigned char> datagram(buffer, buffer + got);
                    {
                        std::lock_guard<std::mutex> lock(m_Lock);
                        m_Seen.push_back(datagram);
                        if (m_Alter && m_Alter(datagram))
                        {
                            m_Alter = nullptr;
                            m_Altered.store(true);
                        }
                    }
                    sendto(m_Back, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&m_Server), sizeof(m_Server));
                }
            }
            if (fds[1].revents & POLLIN)
            {
                const ssize_t got = recv(m_Back, buffer, sizeof(buffer), 0);
                if (got > 0 && m_HaveClient)
                {
                    {
                        std::lock_guard<std::mutex> lock(m_Lock);
                        m_Seen.emplace_back(buffer, buffer + got);
                    }
                    sendto(m_Front, buffer, size_t(got), 0, reinterpret_cast<sockaddr*>(&m_Client), sizeof(m_Client));
                }
            }
        }
    }

    int m_Front = -1;
    int m_Back = -1;
    sockaddr_in m_Server{};
    sockaddr_in m_Client{};
    bool m_HaveClient = false; // forwarder thread only
    std::mutex m_Lock;
    std::vector<std::vector<unsigned char>> m_Seen;
    std::function<bool(std::vector<unsigned char>&)> m_Alter;
    std::atomic<bool> m_Altered{false};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};
} // namespace peer_test
