/*
 * Runs lighttpd as a child process on a loopback port and stops it with the object. The
 * constructor picks a port, writes the configuration, spawns the process and then polls until a
 * connection succeeds. Only then is m_Port set, so IsRunning() means that the server has answered.
 * m_Pid is set from the spawn on, so the destructor also ends a child that never began to accept.
 */
#include "Tests/HttpServer/LocalLighttpd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// A port the system just handed out on 127.0.0.1 (free unless taken since).
int FreeLoopbackPort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // The port is still 0 from the zero initialisation, which asks the system to choose one;
    // getsockname then reads the choice back.
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(sock);
    return port;
}

bool Accepts(int port)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    const bool connected = connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(sock);
    return connected;
}
} // namespace

LocalLighttpd::LocalLighttpd(const std::string& root, const std::string& workFolder)
{
    const int port = FreeLoopbackPort();
    if (port == 0)
        return;
    const std::string config = workFolder + "/lighttpd.conf";
    {
        // The inner scope closes the stream, so the whole configuration is written before lighttpd
        // is started on it.
        std::ofstream out(config);
        out << "server.document-root = \"" << root << "\"\n"
            << "server.bind = \"127.0.0.1\"\n"
            << "server.port = " << port << "\n"
            << "server.errorlog = \"" << workFolder << "/error.log\"\n"
            << "server.modules = (\"mod_accesslog\")\n"
            << "accesslog.filename = \"" << workFolder << "/access.log\"\n";
    }
    // With -D lighttpd stays in the foreground, so m_Pid remains the server itself and not a
    // parent that forked and left.
    std::vector<std::string> arguments = {"lighttpd", "-D", "-f", config};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&m_Pid, "lighttpd", nullptr, nullptr, argv.data(), environ) != 0)
    {
        m_Pid = 0;
        return;
    }
    // 200 attempts with 25 ms between them wait about 5 s; after that m_Port stays 0.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (Accepts(port))
        {
            m_Port = port;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

LocalLighttpd::~LocalLighttpd()
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGTERM);
    int status = 0;
    // Waiting reaps the child, which would otherwise stay a zombie; a wait interrupted by a signal
    // is taken up again.
    while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

std::string LocalLighttpd::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}
