#pragma once
// Reports of the sanitizers in a program's output (a player run by a test
// tool): the address and leak checkers', the thread checker's (which lets
// the program go on and only changes its exit status at the end) and UBSan's.
#include <algorithm>
#include <string>

// The first report's first line, or empty when there is none.
inline std::string SanitizerReportIn(const std::string& output)
{
    size_t first = std::string::npos;
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer", "runtime error:"})
        first = std::min(first, output.find(mark));
    if (first == std::string::npos)
        return std::string();
    const size_t begin = output.rfind('\n', first);
    const size_t start = begin == std::string::npos ? 0 : begin + 1;
    return output.substr(start, output.find('\n', first) - start);
}
