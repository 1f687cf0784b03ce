/*
 * Builds a connected TCP pair on one thread over a loopback port the kernel picks, and writes one
 * value to a settings file; both report failure only through the return value.
 */
#include "Runtime/Network/Tests/NetworkTestSupport.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool MakeLoopbackPair(int& a, int& b)
{
    a = b = -1;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is still zero, so bind takes a free one and getsockname reads it back for the
    // connect below.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(listener);
        return false;
    }
    a = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(a, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(listener);
        close(a);
        return false;
    }
    b = accept(listener, nullptr, nullptr);
    close(listener);
    return b >= 0;
}

bool WriteSysctl(const char* path, const char* value)
{
    FILE* file = fopen(path, "w");
    if (file == nullptr)
        return false;
    const bool written = fputs(value, file) >= 0;
    // The text is buffered, so a refused value may show only when fclose flushes it.
    return fclose(file) == 0 && written;
}
