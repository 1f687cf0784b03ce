#pragma once
// Text on the wire: a 16-bit length (network order), then the UTF-8 bytes
// without terminator. At most 4095 bytes go out, fewer when the caller's
// limit (which counts the terminator) is smaller; a longer text is cut.

#include <string>

namespace RakNet
{
class BitStream;

class StringCompressor
{
public:
    static StringCompressor* Instance();

    enum { kMaxEncodedBytes = 4095 };

    // maxCharsToWrite counts the terminator of the original text; 0 means no limit
    // beyond kMaxEncodedBytes. languageID is accepted and ignored.
    void EncodeString(const char* input, int maxCharsToWrite, BitStream* output, int languageID = 0);
    // Fills output (maxCharsToWrite bytes, terminator included). Refuses, with
    // an empty output and the read position unchanged, a length that does not
    // fit the buffer or the unread bits.
    bool DecodeString(char* output, int maxCharsToWrite, BitStream* input, int languageID = 0);
    bool DecodeString(std::string* output, int maxCharsToWrite, BitStream* input, int languageID = 0);
};
} // namespace RakNet
