/*
 * Text is sent as a byte count followed by the raw bytes, and the count is checked before any of
 * the text is read. Both decoders get it through ReadEncodedLength, so they refuse on the same
 * grounds, and on refusal the caller's text is already empty.
 */
#include "Runtime/Network/Transport/StringCompressor.h"

#include "Runtime/Network/Transport/BitStream.h"

#include <cstring>

namespace RakNet
{
StringCompressor* StringCompressor::Instance()
{
    static StringCompressor instance;
    return &instance;
}

void StringCompressor::EncodeString(const char* input, int maxCharsToWrite, BitStream* output, int)
{
    size_t length = input ? std::strlen(input) : 0;
    // One place is kept for the terminator: a limit of 4 cuts "abcdef" to "abc". The cut counts
    // bytes, not characters.
    if (maxCharsToWrite > 0 && length > size_t(maxCharsToWrite - 1))
        length = size_t(maxCharsToWrite - 1);
    if (length > kMaxEncodedBytes)
        length = kMaxEncodedBytes;
    output->Write(uint16_t(length));
    if (length > 0)
        output->Write(input, unsigned(length));
}

// The length of the next encoded text, or -1 when it cannot be taken.
static int ReadEncodedLength(int maxCharsToWrite, BitStream* input)
{
    uint16_t length = 0;
    const unsigned start = input->GetReadOffset();
    if (!input->Read(length))
        return -1;
    const bool fitsBuffer = maxCharsToWrite <= 0 || int(length) < maxCharsToWrite;
    // Ten announced bytes need 80 unread bits, so nine present bytes (72 bits) are refused.
    if (!fitsBuffer || length > StringCompressor::kMaxEncodedBytes || unsigned(length) * 8u > input->GetNumberOfUnreadBits())
    {
        // Gives back the 16 bits of the length just read.
        input->SetReadOffset(start);
        return -1;
    }
    return length;
}

bool StringCompressor::DecodeString(char* output, int maxCharsToWrite, BitStream* input, int)
{
    if (maxCharsToWrite <= 0)
        return false;
    output[0] = 0;
    const int length = ReadEncodedLength(maxCharsToWrite, input);
    if (length < 0)
        return false;
    input->Read(output, unsigned(length));
    // The length is below maxCharsToWrite here, so this index lies inside the buffer.
    output[length] = 0;
    return true;
}

bool StringCompressor::DecodeString(std::string* output, int maxCharsToWrite, BitStream* input, int)
{
    output->clear();
    const int length = ReadEncodedLength(maxCharsToWrite, input);
    if (length < 0)
        return false;
    output->resize(size_t(length));
    if (length > 0)
        input->Read(&(*output)[0], unsigned(length));
    return true;
}
} // namespace RakNet
