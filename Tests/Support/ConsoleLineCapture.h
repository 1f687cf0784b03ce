#pragma once
// Collects the console lines while alive, as they would have been printed
// (logged entries with their file and line, and plain console prints), and
// keeps them off the console. The console has one entry handler: a capture
// replaces whatever handler was set and leaves none when it ends.

#include <string>
#include <vector>

class ConsoleLineCapture
{
public:
    ConsoleLineCapture();
    ~ConsoleLineCapture();
    ConsoleLineCapture(const ConsoleLineCapture&) = delete;
    ConsoleLineCapture& operator=(const ConsoleLineCapture&) = delete;

    // Copies: other threads may still be printing.
    std::vector<std::string> Lines() const;
    size_t Count() const;
    bool Empty() const { return Count() == 0; }
    bool Contains(const std::string& text) const;
    int CountContaining(const std::string& text) const;
    void Clear();
};
