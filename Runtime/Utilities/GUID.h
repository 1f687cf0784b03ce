#pragma once
// 128-bit identifier of assets and cache entries: four 32-bit words. Its text
// form is 32 lowercase hex digits, each word least significant nibble first.

#include <cstddef>
#include <cstdint>
#include <string>

struct TovixGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    TovixGUID() = default;
    TovixGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // Fills the GUID from a new random (version 4) UUID.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    bool operator==(const TovixGUID& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const TovixGUID& o) const { return !(*this == o); }
};

const int kGUIDStringLength = 32;

// Writes exactly 32 characters, no terminator.
void GUIDToString(const TovixGUID& guid, char* output);
std::string GUIDToString(const TovixGUID& guid);
// The all-zero GUID unless the text is exactly 32 of "0"-"9", "a"-"f".
TovixGUID StringToGUID(const char* text, size_t length);
TovixGUID StringToGUID(const std::string& text);
bool CompareGUIDStringLess(const TovixGUID& a, const TovixGUID& b);
