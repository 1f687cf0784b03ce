#pragma once
// A player started by a test tool that must not outlive the tool: killed by
// the system when the thread that started it ends, also when the tool itself
// is killed (a player waiting for a quit request that never comes would
// otherwise play on by itself).
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

// Standard output and error go to `outputPath`; the child runs in `folder`
// when one is given. The child's pid, or -1 (errno set) when it could not be
// made. Only async-signal-safe calls run between fork and exec, so a tool
// with threads may call it.
inline pid_t SpawnEndingWithParent(const char* program, char* const argv[], char* const envp[], const char* outputPath,
                                   const char* folder = nullptr)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the request was made.
    if (getppid() != parent)
        _exit(127);
    const int output = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)
        _exit(127);
    close(output);
    if (folder != nullptr && chdir(folder) != 0)
        _exit(127);
    execve(program, argv, envp);
    _exit(127);
}
