#pragma once
// A web server on 127.0.0.1 for tests of downloads, run as a child process
// (http_test_server.py): files of a folder under "/files/", fault cases, an
// echo of requests, a forward-proxy stub and an access log. It ends with
// this object, and by itself after its lifetime, so a failed test leaves
// nothing running. Uses nothing of the engine.

#include <string>
#include <sys/types.h>
#include <vector>

class LocalHttpServer
{
public:
    struct Options
    {
        std::string root = ".";   // the folder behind "/files/"
        std::string accessLog;    // one "<method> <path>" line per request; empty: none
        std::string certificate;  // with key: HTTPS
        std::string key;
        double lifetimeSeconds = 600;
    };

    explicit LocalHttpServer(const Options& options);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // False when the server did not start (no python3, no port within 20 s).
    bool IsRunning() const { return m_Port != 0; }
    int GetPort() const { return m_Port; }
    // "http://127.0.0.1:<port>" (or https) followed by path.
    std::string Url(const std::string& path) const;
    std::vector<std::string> AccessLog() const;

    // Writes a self-signed certificate and key for "localhost" into folder;
    // false when openssl fails.
    static bool MakeSelfSignedCertificate(const std::string& folder, std::string& certificate, std::string& key);

private:
    Options m_Options;
    pid_t m_Pid = 0;
    int m_Port = 0;
};

// Removes the proxy variables from this process's environment, so that
// requests go straight to the local server.
void ClearProxyEnvironment();
