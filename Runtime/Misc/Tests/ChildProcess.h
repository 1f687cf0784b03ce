#pragma once
// Runs a test body in a forked child, for code that redirects standard output
// and error or ends the process. The body returns a report: empty when all is
// well, else what went wrong; the child's exit status is returned alongside.
#include <functional>
#include <string>

struct ChildResult
{
    int exitStatus = -1; // -1 when the child did not exit normally
    std::string report;
};

ChildResult RunInChildProcess(const std::function<std::string()>& body);
