/*
 * Appends fields to a byte vector in the layout that LoadGpuProgramFromData reads. Each method
 * returns the writer so that calls chain in record order; nothing is validated, which lets tests
 * write broken records too.
 */
#pragma once
// Builds compiled sub-program records for tests, field by field.

#include "Runtime/Shaders/GpuPrograms/GpuProgramData.h"

#include <cstdint>
#include <string>
#include <vector>

class GpuProgramRecordWriter
{
public:
    GpuProgramRecordWriter& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    GpuProgramRecordWriter& String(const std::string& text)
    {
        // No terminator or padding follows, so the next word may be unaligned.
        Word(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Magic, the four header words, the keywords and the source.
    GpuProgramRecordWriter& Header(const std::vector<std::string>& keywords, const std::string& source)
    {
        // The loader skips the values 1 to 4.
        Word(kGpuProgramDataMagic).Word(1).Word(2).Word(3).Word(4).Word(uint32_t(keywords.size()));
        for (const std::string& keyword : keywords)
            String(keyword);
        return String(source);
    }
    GpuProgramRecordWriter& Parameter(const std::string& name, uint32_t type, uint32_t rows, uint32_t columns,
                                      uint32_t index)
    {
        // The 0 fills the word that ReadParameter skips.
        return String(name).Word(type).Word(rows).Word(columns).Word(0).Word(index);
    }
    GpuProgramRecordWriter& Resource(const std::string& name, uint32_t kind, uint32_t index, uint32_t extra)
    {
        return String(name).Word(kind).Word(index).Word(extra);
    }

    std::vector<uint8_t> bytes;
};
