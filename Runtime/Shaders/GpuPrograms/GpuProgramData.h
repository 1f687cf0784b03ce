#pragma once
// Reads one compiled GPU sub-program record (program text, keywords, vertex
// bindings, parameter layout and resource bindings packed together) into the
// same parse-tree record that the shader text parser builds.
//
// Little-endian 32-bit words; a string is a length word and that many bytes.
// Every field is checked against the end before it is read, and a record
// that falls short anywhere, has the wrong magic, or names a vertex channel,
// vertex input or texture dimension that does not exist is rejected whole.

#include <cstdint>

namespace Tessaline
{
struct ParserSubProgram;
}

enum
{
    kGpuProgramDataMagic = 0x0C012F82
};

// A new sub-program owned by the caller, or null (nothing is logged).
Tessaline::ParserSubProgram* LoadGpuProgramFromData(const uint8_t* begin, const uint8_t* end);
