/*
 * Formats console entries into strings and appends them to one list for the whole process, guarded
 * by a mutex. The constructor empties the list before it installs the handler, so a capture starts
 * without the lines of an earlier one.
 */
#include "Tests/Support/ConsoleLineCapture.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace
{
std::mutex gLinesMutex;
std::vector<std::string> gLines;

bool CaptureLine(LogType, const char* format, va_list args)
{
    // Formatting uses up a va_list, so the measuring pass works on a copy and args is still fresh
    // for the second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line(length > 0 ? size_t(length) : 0, '\0');
    // The limit counts the terminator: for "abc" the length is 3 and the limit 4.
    if (length > 0)
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    std::lock_guard<std::mutex> lock(gLinesMutex);
    gLines.push_back(std::move(line));
    return false;
}
} // namespace

ConsoleLineCapture::ConsoleLineCapture()
{
    Clear();
    SetLogEntryHandler(&CaptureLine);
}

ConsoleLineCapture::~ConsoleLineCapture()
{
    SetLogEntryHandler(nullptr);
}

std::vector<std::string> ConsoleLineCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(gLinesMutex);
    return gLines;
}

size_t ConsoleLineCapture::Count() const
{
    std::lock_guard<std::mutex> lock(gLinesMutex);
    return gLines.size();
}

bool ConsoleLineCapture::Contains(const std::string& text) const
{
    return CountContaining(text) > 0;
}

int ConsoleLineCapture::CountContaining(const std::string& text) const
{
    int count = 0;
    // Lines() returns a copy, so the search runs without holding the lock.
    for (const std::string& line : Lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void ConsoleLineCapture::Clear()
{
    std::lock_guard<std::mutex> lock(gLinesMutex);
    gLines.clear();
}
