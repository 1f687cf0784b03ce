/*
 * Supplies one GLSL program with its uniform names and values to both benchmarks, so that the pass
 * and the plain GL path do the same work. ShaderText wraps the program in a shader source.
 */
#pragma once
// The GLSL pass the shader benchmarks apply: one program reading four
// uniforms, with blend, depth and raster state.

#include <string>

namespace benchshader
{
inline const char kProgramText[] = "#ifdef VERTEX\n"
                                   "uniform vec4 _Offset;\n"
                                   "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex + _Offset; }\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "uniform vec4 _Color;\n"
                                   "uniform vec4 _Tint;\n"
                                   "uniform vec4 _Params;\n"
                                   "void main() { gl_FragColor = _Color * _Tint + _Params; }\n"
                                   "#endif\n";

// Names and values pair by index; the fragment colour comes out as (0.625, 0.5, 0.25, 0.5).
inline const char* const kUniformNames[4] = {"_Offset", "_Color", "_Tint", "_Params"};
inline const float kUniformValues[4][4] = {{0, 0, 0, 0}, {1, 0.5f, 0.25f, 0.5f}, {0.5f, 1, 1, 1}, {0.125f, 0, 0, 0}};

inline std::string ShaderText()
{
    // The first literal ends in a line break because a GLSL #ifdef must start its own line.
    return std::string(R"(Shader "Bench" { SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha ZTest LEqual ZWrite Off Cull Off
        Program "vp" { SubProgram "opengl " { "!!GLSL
)") + kProgramText + R"(" } } } } })";
}
} // namespace benchshader
