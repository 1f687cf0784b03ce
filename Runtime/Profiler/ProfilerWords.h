#pragma once
// 32-bit word writing and bounded reading for the frame stream and its parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Runtime/Profiler/ProfilerSample.h"

typedef ProfilerArray<uint32_t> ProfilerWordArray;

// Reads words from a buffer of known length. Reading past the end yields 0
// and marks the reader failed, so a truncated or hostile stream can never be
// read beyond its length.
struct ProfilerWordReader
{
    ProfilerWordReader(uint32_t* words, size_t count) : m_Words(words), m_Count(count) {}

    uint32_t Read()
    {
        if (m_Position >= m_Count)
        {
            m_Failed = true;
            return 0;
        }
        return m_Words[m_Position++];
    }
    int32_t ReadInt() { return int32_t(Read()); }
    // True when n more words are there (marks failure otherwise).
    bool Has(size_t n)
    {
        if (n > m_Count - m_Position)
        {
            m_Failed = true;
            return false;
        }
        return true;
    }
    uint32_t* Current() { return m_Words + m_Position; }
    void Skip(size_t n) { m_Position += n; }
    size_t Remaining() const { return m_Count - m_Position; }
    bool Failed() const { return m_Failed; }

    uint32_t* m_Words;
    size_t m_Count;
    size_t m_Position = 0;
    bool m_Failed = false;
};

// Appends the text's bytes, a zero and zero padding to the next word: n / 4 + 1 words.
void WriteString(ProfilerWordArray& words, const char* text);
// Reads a string encoding; in swapped mode its words are swapped back first.
// An unterminated string fails the reader.
bool ReadString(ProfilerWordReader& reader, bool swapped, std::basic_string<char>& out);
void WriteIntArray(ProfilerWordArray& words, const int32_t* values, int count);
// Copies count words (nothing for count <= 0).
void ReadIntArray(ProfilerWordReader& reader, int32_t* destination, int count);

inline uint32_t SwapWord(uint32_t word)
{
    return __builtin_bswap32(word);
}
