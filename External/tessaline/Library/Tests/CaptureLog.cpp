/*
 * Points a forked child's standard output at a pipe, then drains that pipe in the parent before
 * reaping the child.
 */
#include "External/tessaline/Library/Tests/CaptureLog.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

std::string CaptureStdoutInChild(const std::function<void()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "<pipe failed>";
    // Text still buffered here would be copied by the fork and flushed again by the child into the
    // captured output.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    // While the parent holds its own write end open, read cannot report end of file.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}
