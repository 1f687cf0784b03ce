/*
 * Runs a Python script as a local web server for tests, in a child process that lives as long as
 * the object. The constructor passes the options as arguments and waits for the child to report
 * its port through a pipe; the URLs are built from that port. The destructor ends the child and
 * waits for it. The remaining helpers create a certificate for HTTPS and remove proxy settings
 * from the environment.
 */
#include "Tests/HttpServer/LocalHttpServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Reads "PORT <n>" from the child's output, waiting at most timeoutMs.
int ReadPort(int descriptor, int timeoutMs)
{
    std::string text;
    // A pipe may deliver the line in pieces. Parsing before the newline could turn "PORT 80"
    // followed by "80" into port 80 instead of 8080.
    while (text.find('\n') == std::string::npos)
    {
        pollfd entry = {descriptor, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0)
            return 0;
        char buffer[64];
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        // A count of 0 means that the child closed its output, for example by exiting, before it
        // wrote a full line.
        if (count <= 0)
            return 0;
        text.append(buffer, size_t(count));
    }
    int port = 0;
    return std::sscanf(text.c_str(), "PORT %d", &port) == 1 ? port : 0;
}

// The null-terminated argument vector of a spawn; valid while arguments live.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The loop must bind by reference: pointers into a copy would dangle after each round.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool RunQuietly(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // The exit code is meaningful only after a normal exit, so a child ended by a signal counts as
    // failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

LocalHttpServer::LocalHttpServer(const Options& options) : m_Options(options)
{
    int output[2];
    if (pipe(output) != 0)
        return;
    std::vector<std::string> arguments = {"python3", TOVIX_HTTP_TEST_SERVER_SCRIPT, "--root", options.root,
                                          "--lifetime", std::to_string(options.lifetimeSeconds)};
    if (!options.accessLog.empty())
        arguments.insert(arguments.end(), {"--log", options.accessLog});
    if (!options.certificate.empty())
        arguments.insert(arguments.end(), {"--cert", options.certificate, "--key", options.key});
    std::vector<char*> argv = ArgumentVector(arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const int spawned = posix_spawnp(&m_Pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would not see the end of the output if the child
    // died early.
    close(output[1]);
    if (spawned != 0)
    {
        // posix_spawnp leaves the pid unspecified on failure; 0 keeps the destructor from
        // signalling anything.
        m_Pid = 0;
        close(output[0]);
        return;
    }
    m_Port = ReadPort(output[0], 20000);
    close(output[0]);
}

LocalHttpServer::~LocalHttpServer()
{
    // kill with pid 0 would signal the caller's own process group.
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGTERM);
    int status = 0;
    while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    const char* scheme = m_Options.certificate.empty() ? "http" : "https";
    // The path follows the port directly, so it must begin with a slash.
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

// Reads the file afresh on each call; a log that cannot be opened gives an empty list.
std::vector<std::string> LocalHttpServer::AccessLog() const
{
    std::vector<std::string> lines;
    std::ifstream log(m_Options.accessLog);
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

bool LocalHttpServer::MakeSelfSignedCertificate(const std::string& folder, std::string& certificate, std::string& key)
{
    // Both paths are set even if openssl then fails, so callers must check the result.
    certificate = folder + "/certificate.pem";
    key = folder + "/key.pem";
    return RunQuietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                       certificate, "-days", "1", "-subj", "/CN=localhost"});
}

void ClearProxyEnvironment()
{
    // Variable names are case-sensitive, so both spellings have to go.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "TOVIX_PROXYSERVER"})
        unsetenv(name);
}
