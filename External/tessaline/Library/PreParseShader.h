#pragma once
// One parse of a shader text into its parse tree, and the rule that decides
// which compiled sub-programs of the text the graphics back end keeps.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstddef>

class ShaderErrors;

namespace Tessaline
{
struct ParserShader;
struct ParserShaderState;

// The parse tree (the caller owns it), or null after a syntax error, nesting
// too deep, or while another parse is running. Problems found on the way are
// added to errors either way; a text with an "#error" still yields a tree.
// A leading UTF-8 byte order mark is skipped.
ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors);

// True when a sub-program marked with the platform text is not for the back
// end: the renderer has a platform word and the text does not contain it.
// False for a null text and for renderers without a word (4 and others).
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platform);

// The state every shader starts from.
void CreateDefaultShaderState(ParserShaderState& state);

// A parse holds this for its duration; false when one is held already.
bool BeginShaderParse();
void EndShaderParse();
}
