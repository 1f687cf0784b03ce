/*
 * Gets the peer's figures by running its executable as a child process with standard output sent
 * into a pipe. RunPeer spawns it, reads the pipe to its end, collects the exit status and parses
 * the one result line. Failures come back as text in PeerFigures, with ok left false.
 */
#include "External/Box2D/Benchmarks/PeerProgram.h"

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Box2DBench
{
namespace
{
// Keeps this executable's path up to the last slash: /opt/x/bench_box2d leads to
// /opt/x/bench_box2d_peer.
std::string PeerExecutable()
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return "bench_box2d_peer";
    // readlink writes no terminator, so the returned length has to bound the string.
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "bench_box2d_peer";
}
}

std::string ScenePath(const std::string& file)
{
    return std::string(TOVIX_BOX2D_SCENE_DIR) + "/" + file;
}

PeerFigures RunPeer(const std::string& workload, int batches)
{
    PeerFigures figures;
    std::string program = PeerExecutable();
    std::string batchText = std::to_string(batches);
    const char* args[] = {program.c_str(), "--run", workload.c_str(), "--batches", batchText.c_str(), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
        figures.error = "no pipe";
        return figures;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or the read loop below would never see
    // end of file.
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        figures.error = "cannot start " + program;
        return figures;
    }

    std::string output;
    char buffer[256];
    ssize_t n;
    // Drained before waitpid, because a child blocked on a full pipe would never exit.
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    char name[32];
    long long nanoseconds = 0, found = 0;
    // The echoed name must match as well: "pyramid40 5000000 75" is accepted only when pyramid40
    // was asked for.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        sscanf(output.c_str(), "%31s %lld %lld", name, &nanoseconds, &found) != 3 || workload != name)
    {
        figures.error = program + " failed: " + output;
        return figures;
    }
    figures.ok = true;
    figures.result = {nanoseconds, found};
    return figures;
}
}
