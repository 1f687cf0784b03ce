/*
 * Forks, runs the body in the child and carries its string back through a pipe, which the parent
 * drains to the end before it reaps the child.
 */
#include "Runtime/Misc/Tests/ChildProcess.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

ChildResult RunInChildProcess(const std::function<std::string()>& body)
{
    ChildResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        result.report = "pipe failed";
        return result;
    }
    // Output still buffered here would be copied into the child by the fork and could be written
    // twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeEnds[0]);
        const std::string report = body();
        size_t written = 0;
        while (written < report.size())
        {
            const ssize_t n = write(pipeEnds[1], report.data() + written, report.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        close(pipeEnds[1]);
        _exit(0);
    }
    // The read loop ends only once every write end is closed, the parent's own included.
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        result.report.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}
