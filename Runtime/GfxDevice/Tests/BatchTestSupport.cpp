/*
 * Gathers log conditions in one static list that each new LogCollector empties; list and callback
 * are shared, so collectors must not overlap.
 */
#include "Runtime/GfxDevice/Tests/BatchTestSupport.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::vector<std::string> s_Messages;

void Collect(const std::string& condition, const std::string&, int)
{
    s_Messages.push_back(condition);
}
} // namespace

LogCollector::LogCollector()
{
    s_Messages.clear();
    RegisterLogCallback(Collect, true);
}

LogCollector::~LogCollector()
{
    RegisterLogCallback(nullptr, true);
}

// True when text occurs anywhere within a single collected message.
bool LogCollector::Logged(const char* text) const
{
    for (const std::string& m : s_Messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

bool LogCollector::Empty() const
{
    return s_Messages.empty();
}
