#pragma once
// A readable text form of a parse tree for golden files: one record a line,
// children indented, and of each pass state only what differs from the
// default state.

#include <string>

namespace Tessaline
{
struct ParserShader;
struct ParserSubProgram;

std::string DumpParseTree(const ParserShader& shader);
std::string DumpSubProgram(const ParserSubProgram& subProgram, int indent);
}
