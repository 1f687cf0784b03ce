/*
 * Packs strings and integer arrays into 32-bit words and reads them back, checking each length
 * against the words left in the reader.
 */
#include "Runtime/Profiler/ProfilerWords.h"

#include <cstring>

void WriteString(ProfilerWordArray& words, const char* text)
{
    size_t length = std::strlen(text);
    size_t wordCount = length / 4 + 1;
    size_t at = words.size();
    // "abcd" takes 2 words: the copy below moves 5 bytes, and the resize has already zeroed the
    // other 3.
    words.resize(at + wordCount, 0);
    std::memcpy(&words[at], text, length + 1);
}

bool ReadString(ProfilerWordReader& reader, bool swapped, std::string& out)
{
    const size_t remaining = reader.Remaining();
    const char* bytes = reinterpret_cast<const char*>(reader.Current());
    size_t length = strnlen(bytes, remaining * 4);
    if (swapped)
    {
        // After the stream-wide swap the text's bytes are reversed in each
        // word; the zero-padded last word keeps the length found here right.
        size_t wordCount = length / 4 + 1;
        if (wordCount > remaining)
        {
            reader.m_Failed = true;
            return false;
        }
        // The swap is done in place and changes the reader's buffer. "abcde" arrives as "dcba" and
        // then three zeros and "e": the first scan stops at 4, which gives 2 words, and the scan
        // after the swap finds 5.
        uint32_t* words = reader.Current();
        for (size_t i = 0; i < wordCount; i++)
            words[i] = SwapWord(words[i]);
        length = strnlen(bytes, wordCount * 4);
        if (length == wordCount * 4)
        {
            reader.m_Failed = true;
            return false;
        }
    }
    // An unterminated text has the length remaining * 4, which needs one word more than there is.
    if (length / 4 + 1 > remaining)
    {
        reader.m_Failed = true;
        return false;
    }
    out.assign(bytes, length);
    reader.Skip(length / 4 + 1);
    return true;
}

void WriteIntArray(ProfilerWordArray& words, const int32_t* values, int count)
{
    for (int i = 0; i < count; i++)
        words.push_back(uint32_t(values[i]));
}

void ReadIntArray(ProfilerWordReader& reader, int32_t* destination, int count)
{
    if (count <= 0)
        return;
    if (!reader.Has(size_t(count)))
    {
        // The destination is defined even on failure, and the read position stays where it was.
        std::memset(destination, 0, sizeof(int32_t) * size_t(count));
        return;
    }
    std::memcpy(destination, reader.Current(), sizeof(int32_t) * size_t(count));
    reader.Skip(size_t(count));
}
