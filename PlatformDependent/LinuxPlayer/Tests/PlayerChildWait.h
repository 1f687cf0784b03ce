#pragma once
// Waiting for a player started in a child process by a test.
#include "Tests/Support/Instrumented.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>

// Waits for the child to end: its exit status, or -1 when it did not end
// within the time (it is then killed, after its threads' stacks are printed).
inline int WaitForPlayerExit(pid_t pid, int seconds)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds * kInstrumentedSlowdown);
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            // Say where it hangs before it goes.
            const std::string where = "gdb -batch -p " + std::to_string(pid) +
                                      " -ex 'thread apply all bt' >&2 2>/dev/null";
            if (std::system(where.c_str()) != 0)
                std::fprintf(stderr, "(no backtrace of the hung player)\n");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
