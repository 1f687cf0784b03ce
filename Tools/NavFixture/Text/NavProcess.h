#pragma once
// Runs a program of the tooling (no shell) and waits for it.
#include <string>
#include <vector>

// The exit code, -1 when it could not start or did not exit; its standard
// output into *output when given.
int RunNavProgram(const std::vector<std::string>& args, std::string* output);

// A file name in $TMPDIR (or /tmp) unique to this process.
std::string NavTempPath(const std::string& name);
