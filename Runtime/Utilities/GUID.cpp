#include "Runtime/Utilities/GUID.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <sys/random.h>

void TovixGUID::Init()
{
    unsigned char bytes[16] = {};
    size_t got = 0;
    while (got < sizeof(bytes))
    {
        const ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n <= 0)
        {
            ErrorString("Failed to read random bytes for a GUID");
            break;
        }
        got += (size_t)n;
    }
    // Mark it as a random UUID, like the platform UUIDs it stands in for.
    bytes[6] = (unsigned char)((bytes[6] & 0x0F) | 0x40);
    bytes[8] = (unsigned char)((bytes[8] & 0x3F) | 0x80);
    std::memcpy(data, bytes, sizeof(data));
}

static const char kHexDigits[] = "0123456789abcdef";

void GUIDToString(const TovixGUID& guid, char* output)
{
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k)
            output[i * 8 + k] = kHexDigits[(guid.data[i] >> (4 * k)) & 0xF];
}

std::string GUIDToString(const TovixGUID& guid)
{
    std::string out(kGUIDStringLength, '\0');
    GUIDToString(guid, out.data());
    return out;
}

namespace
{
// Value of each valid character, -1 for the rest; built once on first use.
struct GUIDCharacterTable
{
    signed char value[256];
    GUIDCharacterTable()
    {
        std::memset(value, -1, sizeof(value));
        for (int i = 0; i < 16; ++i)
            value[(unsigned char)kHexDigits[i]] = (signed char)i;
    }
};
} // namespace

TovixGUID StringToGUID(const char* text, size_t length)
{
    static const GUIDCharacterTable table;
    if (length != (size_t)kGUIDStringLength)
        return TovixGUID();
    TovixGUID guid;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t word = 0;
        for (int k = 0; k < 8; ++k)
        {
            const int v = table.value[(unsigned char)text[i * 8 + k]];
            if (v < 0)
                return TovixGUID();
            word |= (uint32_t)v << (4 * k);
        }
        guid.data[i] = word;
    }
    return guid;
}

TovixGUID StringToGUID(const std::string& text)
{
    return StringToGUID(text.data(), text.size());
}

bool CompareGUIDStringLess(const TovixGUID& a, const TovixGUID& b)
{
    char ta[kGUIDStringLength], tb[kGUIDStringLength];
    GUIDToString(a, ta);
    GUIDToString(b, tb);
    return std::memcmp(ta, tb, kGUIDStringLength) < 0;
}
