#pragma once
// Runs code in a child process and returns what it wrote to standard output
// (where the log channel writes), so tests can check logged messages without
// redirecting the test's own output.

#include <functional>
#include <string>

std::string CaptureStdoutInChild(const std::function<void()>& body);
