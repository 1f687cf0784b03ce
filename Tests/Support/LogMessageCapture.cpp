/*
 * Keeps the live captures as a chain linked through m_Previous, with the newest at gActiveCapture;
 * Collect adds a message to that one only. A constructor puts its capture in front, a destructor
 * takes it out wherever it stands, and the last one to end removes the callback and the console
 * handler. One mutex covers the chain and the entries, since messages may come from other threads.
 */
#include "Tests/Support/LogMessageCapture.h"

#include <mutex>

namespace
{
// Guards the active capture and every capture's entries.
std::mutex gCaptureMutex;
LogMessageCapture* gActiveCapture = nullptr;

bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}
} // namespace

LogMessageCapture::LogMessageCapture(Threads threads) : m_Threads(threads)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    m_Previous = gActiveCapture;
    gActiveCapture = this;
    // Registered anew for each capture, because the flag follows this capture's own choice of
    // threads and not that of the one before.
    RegisterLogCallback(&Collect, m_Threads == kAllThreads);
    SetLogEntryHandler(&SilenceConsole);
}

LogMessageCapture::~LogMessageCapture()
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    // With A made before B, ending A first sets B's m_Previous to null; B then ends as the last
    // capture and clears the handlers.
    if (gActiveCapture != this)
    {
        // Ended before a later capture: leave the chain without a dangling link.
        for (LogMessageCapture* c = gActiveCapture; c; c = c->m_Previous)
            if (c->m_Previous == this)
                c->m_Previous = m_Previous;
        return;
    }
    gActiveCapture = m_Previous;
    if (m_Previous)
    {
        // Brings back the earlier capture's choice of threads; the console handler stays, as that
        // capture needs it too.
        RegisterLogCallback(&Collect, m_Previous->m_Threads == kAllThreads);
        return;
    }
    RegisterLogCallback(nullptr, m_Threads == kAllThreads);
    SetLogEntryHandler(nullptr);
}

void LogMessageCapture::Collect(const std::string& condition, const std::string&, int type)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    // A message may have waited for the mutex while the last capture ended, and then finds none
    // here.
    if (gActiveCapture)
        gActiveCapture->m_Entries.push_back({condition, LogType(type)});
}

std::vector<LogMessageCapture::Entry> LogMessageCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    return m_Entries;
}

std::vector<std::string> LogMessageCapture::Messages() const
{
    std::vector<std::string> messages;
    // Entries() locks and copies; holding the mutex here as well would lock it twice on one
    // thread.
    for (const Entry& e : Entries())
        messages.push_back(e.message);
    return messages;
}

std::vector<std::string> LogMessageCapture::MessagesOfType(LogType type) const
{
    std::vector<std::string> messages;
    for (const Entry& e : Entries())
        if (e.type == type)
            messages.push_back(e.message);
    return messages;
}

size_t LogMessageCapture::Count() const
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    return m_Entries.size();
}

std::string LogMessageCapture::Last() const
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    return m_Entries.empty() ? std::string() : m_Entries.back().message;
}

bool LogMessageCapture::Contains(const std::string& text) const
{
    return CountContaining(text) > 0;
}

bool LogMessageCapture::Contains(const std::string& text, LogType type) const
{
    for (const Entry& e : Entries())
        if (e.type == type && e.message.find(text) != std::string::npos)
            return true;
    return false;
}

int LogMessageCapture::CountContaining(const std::string& text) const
{
    int count = 0;
    for (const Entry& e : Entries())
        count += e.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void LogMessageCapture::Clear()
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    m_Entries.clear();
}
