#pragma once
// The standard output and error of a shell command run to its end, for the
// tests that start the runtime in a child process.
#include <cstdio>
#include <string>

inline std::string RunAndCollectOutput(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    if (pipe != nullptr)
        pclose(pipe);
    return output;
}
