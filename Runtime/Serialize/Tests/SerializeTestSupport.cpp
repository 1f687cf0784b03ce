/*
 * Converts between byte vectors and spaced lowercase hex text, so stored bytes can be written and
 * compared as readable strings; parsing stops at the first text that is not hex.
 */
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <cstdio>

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
