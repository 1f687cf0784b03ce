/*
 * Writes the script to a temporary file, runs it through a pipe with its error output discarded,
 * and returns what it printed once its exit status is known.
 */
#include "Tests/Support/PythonScript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

std::string RunPythonScript(const std::string& script)
{
    char path[] = "/tmp/tovix_oracle_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    close(fd);
    {
        std::ofstream file(path);
        file << script;
    }
    std::string output;
    const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, n);
        // A script that fails halfway loses its partial output too, so a caller never compares
        // against half a result.
        if (pclose(pipe) != 0)
            output.clear();
    }
    std::remove(path);
    return output;
}
