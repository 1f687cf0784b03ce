#pragma once
// Text utilities for GLSL program sources: driver logs into shader errors,
// the version directive, uniform array names, and fixed-function fog patched
// into a source (one copy per fog mode, compiled by the OpenGL back end).
//
// The patchers change the text in place and may leave it half patched when
// they answer false: callers patch a copy and drop it on failure.
// Pure text functions; any thread.

#include "External/tessaline/Library/Tessaline.h"

#include <string>

class ShaderErrors;

enum GLSLErrorType
{
    kErrorCompileVertexShader = 0,
    kErrorCompileFragShader = 1,
    kErrorLinkProgram = 2
};

// Adds the log, prefixed by its kind, as one error. A compile error's line is
// read from the log: "N:L(" as Mesa writes it, else the number in the first
// "(...)"; 0 when there is none.
void OutputGLSLShaderError(const char* log, GLSLErrorType errorType, ShaderErrors& outErrors);

// The line number a compile log names (see above); 0 for none.
int GetGLSLErrorLine(const char* log);

// The number of a "#version" directive at position (after whitespace), or 0.
int ParseGLSLVersion(const std::string& text, size_t position);

// True when arraySize > 1 or the name ends "[0]" (names of 4 characters or
// more); outEndsWithIndexZero receives the latter.
bool IsShaderParameterArray(const char* name, size_t nameLength, int arraySize, bool* outEndsWithIndexZero = nullptr);

// Declares _tovix_FogColor, _tovix_FogParams and _tovix_FogVar in the
// "#ifdef VERTEX" and "#ifdef FRAGMENT" sections, passes gl_Position.z along
// and blends the colour output towards the fog colour. False when a section,
// gl_Position or the colour output is missing.
bool PatchShaderFogGLSL(std::string& source, Tessaline::FogMode fog);

// The same for separate OpenGL ES sources; optimized folds the fog colour into
// the vertex stage.
bool PatchShaderFogGLES(std::string& vertexSource, std::string& fragmentSource, Tessaline::FogMode fog, bool optimized);
bool CanUseOptimizedFogCodeGLES(const std::string& source);
