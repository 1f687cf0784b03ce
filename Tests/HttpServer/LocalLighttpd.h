#pragma once
// lighttpd serving a folder on 127.0.0.1, for benchmarks of downloads: a
// child process with a configuration of its own in a fresh folder, ended
// with this object. Uses nothing of the engine.

#include <string>
#include <sys/types.h>

class LocalLighttpd
{
public:
    // Serves root; the configuration and logs go into workFolder.
    LocalLighttpd(const std::string& root, const std::string& workFolder);
    ~LocalLighttpd();
    LocalLighttpd(const LocalLighttpd&) = delete;
    LocalLighttpd& operator=(const LocalLighttpd&) = delete;

    bool IsRunning() const { return m_Port != 0; }
    std::string Url(const std::string& path) const;

private:
    pid_t m_Pid = 0;
    int m_Port = 0;
};
