#pragma once
// A class with every kind of stored field, and the reads that the mutation
// test and the fuzz target run over hostile bytes: the streamed readers in
// both byte orders and the tolerant reader over a stored tree that may be
// hostile too.

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MutationInner
{
    DECLARE_SERIALIZE_NO_PPTR(MutationInner)
    short m_Short = 3;
    std::string m_Text = "inner";
    std::vector<float> m_Floats = {0.5f, 1.5f};
};

struct MutationSample
{
    DECLARE_SERIALIZE_NO_PPTR(MutationSample)
    bool m_Flag = true;
    int m_Int = -7;
    long long m_Long = 1234567890123LL;
    double m_Double = 0.25;
    std::string m_Name = "sample";
    std::vector<int> m_Ints = {1, 2, 3, 4};
    std::vector<std::string> m_Words = {"a", "bb", "ccc"};
    std::vector<MutationInner> m_Inners = {MutationInner(), MutationInner()};
    std::vector<std::vector<unsigned char>> m_Nested = {{1, 2}, {}, {3}};
    std::map<int, std::string> m_Map = {{1, "one"}, {2, "two"}};
    std::vector<std::uint8_t> m_Blob = {9, 8, 7, 6, 5};
};

// Serialized data of a default sample: its type tree (node form 9), then
// the object, plain or byte-swapped.
std::vector<std::uint8_t> MakeMutationSeed(bool swap);

// Splits a seed-like buffer into tree and object and reads it with every
// reader. Never crashes; returns normally whatever the bytes.
void ReadMutatedInput(const std::uint8_t* data, size_t size);
