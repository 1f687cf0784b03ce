/*
 * Checks the GLSL text helpers as plain string functions, without a GL context: they turn compile
 * logs into ShaderErrors with a line, read the number of a #version directive, recognise array
 * parameters and insert fog code into shaders. The fog patch has two forms, one for a single
 * source with #ifdef VERTEX and #ifdef FRAGMENT sections, the other for separate ES vertex and
 * fragment sources. Both edit the strings in place and return false when a source lacks what they
 * need.
 */
#include "Runtime/GfxDevice/opengl/GLSLUtilities.h"

#include "External/tessaline/Library/ShaderErrors.h"

#include <gtest/gtest.h>

#include <string>

TEST(GLSLUtilities, CompileAndLinkErrorsCarryTheirLine)
{
    struct Case
    {
        GLSLErrorType type;
        const char* log;
        const char* message;
        int line;
    };
    const Case cases[] = {
        // Mesa names string, line and column: the line is the middle number.
        {kErrorCompileVertexShader, "0:4(2): error: syntax error", "GLSL Error in Vertex Shader: 0:4(2): error: syntax error", 4},
        {kErrorCompileFragShader, "0:17(10): error: `x' undeclared", "GLSL Error in Fragment Shader: 0:17(10): error: `x' undeclared", 17},
        {kErrorCompileFragShader, "ERROR: 0(12) : undeclared", "GLSL Error in Fragment Shader: ERROR: 0(12) : undeclared", 12},
        {kErrorCompileVertexShader, "no position", "GLSL Error in Vertex Shader: no position", 0},
        {kErrorCompileVertexShader, "a) then (b", "GLSL Error in Vertex Shader: a) then (b", 0},
        {kErrorLinkProgram, "0:4(2): error: unresolved", "GLSL Error while linking: 0:4(2): error: unresolved", 0},
    };
    for (const Case& c : cases)
    {
        // A new list for each case, so that begin() is the one error the call added.
        ShaderErrors errors;
        OutputGLSLShaderError(c.log, c.type, errors);
        ASSERT_EQ(1u, errors.size()) << c.log;
        EXPECT_EQ(c.message, errors.begin()->message);
        EXPECT_EQ(c.line, errors.begin()->line) << c.log;
        EXPECT_FALSE(errors.begin()->warning);
    }
    ShaderErrors none;
    // A type outside the three used above adds no error at all.
    OutputGLSLShaderError("x", GLSLErrorType(3), none);
    EXPECT_TRUE(none.empty());
}

TEST(GLSLUtilities, VersionDirective)
{
    struct Case
    {
        const char* text;
        size_t position;
        int version;
    };
    // Only white space, line breaks included, may stand between the position and the #; an #ifdef
    // or an x there gives 0. Starting at 1 skips the x and finds 120. Digits are read up to the
    // first other character, so 120es is 120, and text that ends early, such as #versio, gives 0.
    const Case cases[] = {
        {"   #version 150\n", 0, 150},
        {"# version 300 es\n", 0, 300},
        {"\n#version 120", 0, 120},
        {"#ifdef VERTEX\n#version 120\n", 0, 0},
        {"x#version 120", 0, 0},
        {"x#version 120", 1, 120},
        {"#version\n", 0, 0},
        {"#versio", 0, 0},
        {"", 0, 0},
        {"#version 120es", 0, 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.version, ParseGLSLVersion(c.text, c.position)) << c.text;
}

TEST(GLSLUtilities, ParameterArrayNames)
{
    struct Case
    {
        const char* name;
        int size;
        bool array;
        bool endsWithIndexZero;
    };
    // A size above 1 makes an array whatever the name is. With size 1 the name has to end in [0]
    // with something in front of it, so _C[0] is an array and a bare [0] is not.
    const Case cases[] = {
        {"_C[0]", 1, true, true}, {"[0]", 1, false, false}, {"[0]", 2, true, false},
        {"_Color", 1, false, false}, {"_Colors", 3, true, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the call has to write the flag in both
        // directions.
        bool flag = !c.endsWithIndexZero;
        EXPECT_EQ(c.array, IsShaderParameterArray(c.name, std::string(c.name).size(), c.size, &flag)) << c.name;
        EXPECT_EQ(c.endsWithIndexZero, flag) << c.name;
    }
}

TEST(GLSLUtilities, FogPatchOfBothSections)
{
    std::string source = "#ifdef VERTEX\n"
                         "void main() {\n"
                         "  gl_Position = ftransform();\n"
                         "}\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "void main() {\n"
                         "  gl_FragColor = vec4(1.0);\n"
                         "}\n"
                         "#endif\n";
    ASSERT_TRUE(PatchShaderFogGLSL(source, Tessaline::kFogExp2));
    // The declarations go to the top of each section and the new statements in front of main's
    // closing brace, after the outputs were written. The vertex part passes gl_Position.z on and
    // the fragment part works out the factor: with _tovix_FogParams.x = 0.5 and a depth of 2 the
    // product is 1, its square is 1 and exp2(-1) is 0.5, an even mix. A factor of 1 leaves the
    // surface colour as it was.
    EXPECT_EQ("#ifdef VERTEX\n"
              "uniform vec4 _tovix_FogColor; uniform vec4 _tovix_FogParams;\nvarying float _tovix_FogVar;\n"
              "void main() {\n"
              "  gl_Position = ftransform();\n"
              "_tovix_FogVar = gl_Position.z;\n"
              "}\n"
              "#endif\n"
              "#ifdef FRAGMENT\n"
              "uniform vec4 _tovix_FogColor; uniform vec4 _tovix_FogParams;\nvarying float _tovix_FogVar;\n"
              "void main() {\n"
              "  gl_FragColor = vec4(1.0);\n"
              "  float _patchFog = _tovix_FogParams.x * _tovix_FogVar;\n"
              "  _patchFog = _patchFog * _patchFog;\n"
              "  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n"
              "  gl_FragColor.rgb = mix (_tovix_FogColor.rgb, gl_FragColor.rgb, _patchFog);\n"
              "}\n"
              "#endif\n",
              source);
}

TEST(GLSLUtilities, FogPatchFollowsVersionsAndOutputs)
{
    std::string source = "#ifdef VERTEX\n#version 150\n#extension GL_ARB_x : enable\n"
                         "void main() { gl_Position = vec4(0.0); }\n#endif\n"
                         "#ifdef FRAGMENT\n#version 150\n"
                         "void main() { gl_FragColor = vec4(0.0); gl_FragData[0] = vec4(1.0); }\n#endif\n";
    ASSERT_TRUE(PatchShaderFogGLSL(source, Tessaline::kFogLinear));
    // GLSL wants #version first and #extension ahead of other code, so the declarations follow
    // both. Version 150 gets out and in where the unversioned source got varying.
    EXPECT_NE(std::string::npos, source.find("#extension GL_ARB_x : enable\nuniform vec4 _tovix_FogColor; uniform vec4 "
                                             "_tovix_FogParams;\nout float _tovix_FogVar;\nvoid main()"));
    EXPECT_NE(std::string::npos, source.find("#version 150\nuniform vec4 _tovix_FogColor; uniform vec4 _tovix_FogParams;\nin float _tovix_FogVar;\n"));
    // The blend follows the gl_FragData[0] write although gl_FragColor comes first.
    EXPECT_NE(std::string::npos,
              source.find("gl_FragData[0] = vec4(1.0);  float _patchFog = clamp (_tovix_FogParams.z * _tovix_FogVar + "
                          "_tovix_FogParams.w, 0.0, 1.0);\n  gl_FragData[0].rgb = mix (_tovix_FogColor.rgb, gl_FragData[0].rgb, _patchFog);\n"));
}

TEST(GLSLUtilities, FogPatchRefusesIncompleteSources)
{
    // Each source lacks something the patch needs: the sections, the text after the #ifdef, a
    // gl_Position write and the last #endif, the fragment section, a fragment output, or the
    // closing brace with its #endif.
    const char* const sources[] = {
        "void main() {}",
        "#ifdef VERTEX",
        "#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n",
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n",
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n",
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0);\n\n",
    };
    for (const char* text : sources)
    {
        // A fresh string per case, since the patch works on the string it is given.
        std::string source = text;
        EXPECT_FALSE(PatchShaderFogGLSL(source, Tessaline::kFogExp)) << text;
    }
}

TEST(GLSLUtilities, FogPatchOfSeparateESSources)
{
    std::string vertex = "#version 100\nvoid main() {\n  gl_Position = vec4(0.0);\n}\n";
    std::string fragment = "void main() {\n  gl_FragColor = vec4(1.0);\n}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, Tessaline::kFogLinear, false));
    // In the ES form the factor is worked out per vertex and clamped there, so the fragment shader
    // gets it ready to use. With z = -0.5 and w = 1 in the parameters, a depth of 0.5 gives 0.75.
    EXPECT_EQ("#version 100\nuniform highp vec4 _tovix_FogParams;\nvarying lowp float _tovix_FogVar;\nvoid main() {\n"
              "  gl_Position = vec4(0.0);\n"
              "  _tovix_FogVar = clamp (_tovix_FogParams.z * gl_Position.z + _tovix_FogParams.w, 0.0, 1.0);\n}\n",
              vertex);
    // The shader's writes to gl_FragColor are redirected to a local variable, and the real output
    // is written once at the end, after the blend. Without a #version line the declarations start
    // the source.
    EXPECT_EQ("uniform lowp vec4 _tovix_FogColor;\nvarying lowp float _tovix_FogVar;\nvoid main() {\n"
              "lowp vec4 _patchFragColor;\n\n  _patchFragColor = vec4(1.0);\n"
              "\n  _patchFragColor.rgb = mix (_tovix_FogColor.rgb, _patchFragColor.rgb, _tovix_FogVar); gl_FragColor = _patchFragColor;\n"
              "}\n",
              fragment);

    // The blend goes in front of the closing brace, also right after a ";".
    std::string tightV = vertex, tightF = "void main() { gl_FragColor = vec4(1.0);}";
    ASSERT_TRUE(PatchShaderFogGLES(tightV, tightF, Tessaline::kFogLinear, true));
    // With true as the last argument the colour is multiplied by the factor, so it fades to black
    // and not to the fog colour.
    EXPECT_NE(std::string::npos, tightF.find("_patchFragColor = vec4(1.0);\n  gl_FragColor = _patchFragColor * _tovix_FogVar"));
    EXPECT_EQ('}', tightF.back());

    std::string noOutputV = vertex, noOutputF = "void main() {}\n";
    // A fragment shader that never writes gl_FragColor gives the blend nothing to work on, so the
    // patch is refused.
    EXPECT_FALSE(PatchShaderFogGLES(noOutputV, noOutputF, Tessaline::kFogExp, true));
}
