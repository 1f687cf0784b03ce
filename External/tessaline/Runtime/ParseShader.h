#pragma once
// Turning shader text into a runtime shader.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstddef>

class Shader;
class ShaderErrors;
struct ShaderDependencyList;

namespace Tessaline
{
class IntShader;
struct ParserShader;

// The runtime shader (the caller owns it), or null: after a failed parse,
// errors in the text, or when no sub-shader can run here ("No subshaders can
// run on this graphics card" unless the text says "Fallback Off").
// outParseTree receives the tree (null when parsing failed); the caller
// deletes it. isBaked false empties dependencies first.
IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList* dependencies, bool isBaked, ParserShader** outParseTree,
                       ShaderErrors& errors, GfxDeviceRenderer renderer, Shader* owner);
}
