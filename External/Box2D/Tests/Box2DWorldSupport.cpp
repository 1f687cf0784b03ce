/*
 * Forks a child that runs the callback with stdout redirected into a pipe, and returns what the
 * parent reads until end of file.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace Box2DTest
{
std::string CaptureStdout(const std::function<void()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "<no pipe>";
    // Text still buffered would be copied by fork and reach the pipe too.
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return "<no child>";
    }
    if (pid == 0)
    {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        body();
        fflush(stdout);
        _exit(0);
    }
    // While the parent holds this end open, read never reports end of file.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "<child failed>";
    return out;
}
}
