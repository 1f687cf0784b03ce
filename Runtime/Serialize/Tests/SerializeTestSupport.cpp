#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace
{
std::mutex gCaptureMutex;
std::vector<std::string> gMessages;

void CaptureCallback(const std::string& condition, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gMessages.push_back(condition);
}

bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}
} // namespace

LogCapture::LogCapture()
{
    gMessages.clear();
    RegisterLogCallback(&CaptureCallback, true);
    SetLogEntryHandler(&SilenceConsole);
}

LogCapture::~LogCapture()
{
    RegisterLogCallback(nullptr, true);
    SetLogEntryHandler(nullptr);
}

const std::vector<std::string>& LogCapture::Messages() const
{
    return gMessages;
}

bool LogCapture::Contains(const std::string& text) const
{
    return std::any_of(gMessages.begin(), gMessages.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

Bytes HexBytes(const char* hex)
{
    Bytes bytes;
    unsigned value;
    int consumed;
    while (std::sscanf(hex, " %2x%n", &value, &consumed) == 1)
    {
        bytes.push_back(static_cast<std::uint8_t>(value));
        hex += consumed;
    }
    return bytes;
}

std::string ToHex(const Bytes& bytes)
{
    std::string text;
    char chunk[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(chunk, sizeof(chunk), i == 0 ? "%02x" : " %02x", bytes[i]);
        text += chunk;
    }
    return text;
}
