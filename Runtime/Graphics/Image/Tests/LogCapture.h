/*
 * Gathers logged messages in one function-local static list, because the callback is a static
 * function with no object to write to. Each new capture empties that list, so two captures must
 * not overlap.
 */
#pragma once
// Collects the log entries raised on the main thread while it lives.

#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        int type;
    };

    LogCapture()
    {
        Entries().clear();
        RegisterLogCallback(&Collect, false);
    }
    ~LogCapture() { RegisterLogCallback(nullptr, false); }

    bool Has(const std::string& text, int type = kLogTypeError) const
    {
        for (const Entry& e : Entries())
            if (e.type == type && e.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    size_t Count() const { return Entries().size(); }
    // Needs at least one entry: back() on an empty vector is undefined, so check Count() or Has()
    // first.
    const std::string& Last() const { return Entries().back().message; }

private:
    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> entries;
        return entries;
    }
    static void Collect(const std::string& condition, const std::string&, int type)
    {
        Entries().push_back({condition, type});
    }
};
