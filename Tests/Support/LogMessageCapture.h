#pragma once
// Collects the messages the log reports while alive, for tests of failure
// paths, and keeps them off the console. The log has one callback: a capture
// made while another is alive takes over until it ends, then the earlier one
// collects again.

#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

class LogMessageCapture
{
public:
    enum Threads
    {
        kAllThreads,
        kMainThreadOnly // entries raised on other threads pass by
    };

    struct Entry
    {
        std::string message;
        LogType type;
    };

    explicit LogMessageCapture(Threads threads = kAllThreads);
    ~LogMessageCapture();
    LogMessageCapture(const LogMessageCapture&) = delete;
    LogMessageCapture& operator=(const LogMessageCapture&) = delete;

    // Copies: other threads may still be logging.
    std::vector<Entry> Entries() const;
    std::vector<std::string> Messages() const;
    std::vector<std::string> MessagesOfType(LogType type) const;

    size_t Count() const;
    bool Empty() const { return Count() == 0; }
    // The latest message; empty when there is none.
    std::string Last() const;
    // True when a message (of that type) contains text.
    bool Contains(const std::string& text) const;
    bool Contains(const std::string& text, LogType type) const;
    int CountContaining(const std::string& text) const;
    void Clear();

private:
    static void Collect(const std::string& condition, const std::string& stackTrace, int type);

    Threads m_Threads;
    LogMessageCapture* m_Previous;
    std::vector<Entry> m_Entries;
};
