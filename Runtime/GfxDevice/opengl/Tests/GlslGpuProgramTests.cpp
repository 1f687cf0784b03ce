/*
 * Checks how GLSL text becomes a GL program: building each stage's source, compiling and linking,
 * listing uniforms and attributes, fog variants, and the values that reach GL. Most tests follow
 * one path: GLSL() adds the prefix, the fixture's Create() compiles and keeps the program, Pack()
 * lays out values for the reported parameters, and DrawAndExpect() binds, draws and reads back one
 * pixel. Fog tests also put fog state on the device before binding, since the fog values come from
 * there and not from the packed buffer. A parameter set must be filled by the program before
 * values are packed for it, because the packing follows its list.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/Tests/GpuProgramTestSupport.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace
{
// Text after the "!!GLSL" prefix.
const char kTintSource[] = "#ifdef VERTEX\n"
                           "void main() {\n"
                           "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                           "  gl_FrontColor = gl_Color;\n"
                           "}\n"
                           "#endif\n"
                           "#ifdef FRAGMENT\n"
                           "uniform vec4 _Tint;\n"
                           "void main() {\n"
                           "  gl_FragColor = _Tint;\n"
                           "}\n"
                           "#endif\n";

// Passes the vertex colour straight through, so the same quad can be drawn by fixed function and
// by this program and the pixels compared.
const char kPassColorSource[] = "#ifdef VERTEX\n"
                                "void main() {\n"
                                "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                "  gl_FrontColor = gl_Color;\n"
                                "}\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "void main() {\n"
                                "  gl_FragColor = gl_Color;\n"
                                "}\n"
                                "#endif\n";

// Create() is given the whole source with its "!!GLSL" prefix, so the test texts stay plain GLSL.
std::string GLSL(const std::string& text)
{
    return "!!GLSL" + text;
}

// Gives an empty string when the error list is null or empty, so it can be streamed into an
// assertion whether or not the compile reported anything.
std::string FirstError(const CreateGpuProgramOutput& out)
{
    return out.shaderErrors && !out.shaderErrors->empty() ? out.shaderErrors->begin()->message : std::string();
}

// Searches linearly by exact name and returns null when there is no match. It reads the unsorted
// list, which is available on a const parameter set. The result points at an entry of that list,
// so it must not be used after the set is gone.
const GpuProgramParameters::ValueParameter* FindValue(const GpuProgramParameters& params, const char* name)
{
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParamsUnsorted())
        if (std::strcmp(p.m_Name.GetName(), name) == 0)
            return &p;
    return nullptr;
}
}

TEST(GLSLStageSource, VersionMovesAboveTheDefineAndLinesKeepTheirNumbers)
{
    EXPECT_EQ("#define VERTEX\n#line 0\nvoid main() {}\n", MakeGLSLStageSource("void main() {}\n", "VERTEX"));
    // The twelve characters of "#version 120" are replaced by twelve spaces and the newline stays,
    // so later lines keep both their number and their columns. The FRAGMENT stage takes the
    // directive even though it stands in the VERTEX section, as it is the only one in the text.
    EXPECT_EQ("#version 120\n#define FRAGMENT\n#line 0\n#ifdef VERTEX\n            \n#endif\n",
              MakeGLSLStageSource("#ifdef VERTEX\n#version 120\n#endif\n", "FRAGMENT"));
    // Each stage takes the directive of its own section.
    const std::string both = "#ifdef VERTEX\n#version 120\n#endif\n#ifdef FRAGMENT\n  #version 130 compatibility\n#endif\n";
    // Finding the text at position 0 proves that the directive comes first and the define directly
    // after it.
    EXPECT_EQ(0u, MakeGLSLStageSource(both, "VERTEX").find("#version 120\n#define VERTEX\n"));
    EXPECT_EQ(0u, MakeGLSLStageSource(both, "FRAGMENT").find("#version 130 compatibility\n#define FRAGMENT\n"));
}

// The basic case: one uniform, one draw. The fragment stage ignores the vertex colour, so the
// pixel depends on _Tint alone.
TEST_F(GLProgramTest, GlslProgramDrawsItsUniformColour)
{
    CreateGpuProgramOutput out;
    GpuProgram* program = Create(GLSL(kTintSource), out);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    // One GpuProgram holds both stages, which is why the tests bind it in the vertex slot and
    // leave the fragment slot null.
    EXPECT_EQ(kShaderImplBoth, program->GetImplType());
    EXPECT_TRUE(out.perFogModeParamsEnabled);
    ASSERT_NE(nullptr, out.params);
    ASSERT_NE(nullptr, FindValue(*out.params, "_Tint"));
    ASSERT_NE(nullptr, out.channelAssigns);
    // The vertex stage reads gl_Vertex and gl_Color, and each must be fed from the mesh channel of
    // the same meaning.
    EXPECT_EQ(kShaderChannelVertex, out.channelAssigns->GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelColor, out.channelAssigns->GetSourceForTarget(kVertexCompColor));

    const std::vector<uint8_t> values = Pack(*out.params, {{"_Tint", {0.25f, 0.5f, 0.75f, 1.0f}}});
    // The expected bytes are 64, 128, 191 and 255; ExpectNear allows each channel to be off by one
    // for rounding in the driver.
    DrawAndExpect(program, out.params, values, Bytes(0.25f, 0.5f, 0.75f, 1.0f), "GLSL colour");
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The two array elements become red and green, so a correct pixel shows that the constructor both
// compiled and ran.
TEST_F(GLProgramTest, GlslVersionDirectiveReachesTheCompiler)
{
    // Array constructors need GLSL 1.20; the directive sits inside a section.
    const std::string text = "#ifdef VERTEX\n#version 120\n"
                             "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n#version 120\n"
                             "void main() { float c[2] = float[2](0.25, 0.75); gl_FragColor = vec4(c[0], c[1], 0.0, 1.0); }\n"
                             "#endif\n";
    CreateGpuProgramOutput out;
    GpuProgram* program = Create(GLSL(text), out);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported()) << FirstError(out);
    // The program has no uniforms to set, so no values are named; the buffer is still built from
    // the parameter list like in the other tests.
    const std::vector<uint8_t> values = Pack(*out.params, {});
    DrawAndExpect(program, out.params, values, Bytes(0.25f, 0.75f, 0.0f, 1.0f), "GLSL 1.20");
}

// A failed compile still returns a program object, but one that is not supported, and the error
// carries the stage and a line counted through the whole text, not through the section.
TEST_F(GLProgramTest, GlslErrorsNameTheirStageAndLine)
{
    // The prefix must start the message. The line is one-based, and 0 stands for an error that
    // belongs to no line.
    struct Case
    {
        const char* text;
        const char* prefix;
        int line;
    };
    const Case cases[] = {
        {"#ifdef VERTEX\nvoid main() {\n  gl_Position = gl_Vertex;\n  undeclared = 1.0;\n}\n#endif\n"
         "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
         "GLSL Error in Vertex Shader: ", 4},
        {"#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
         "#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0) +;\n}\n#endif\n",
         "GLSL Error in Fragment Shader: ", 6},
        {"#ifdef VERTEX\n#version 330 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
         "#ifdef FRAGMENT\n#version 330 compatibility\nvoid main() {\n  gl_FragColor = vec4(1.0) +;\n}\n#endif\n",
         "GLSL Error in Fragment Shader: ", 8},
        {"#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
         "#ifdef FRAGMENT\nvec4 Missing();\nvoid main() { gl_FragColor = Missing(); }\n#endif\n",
         "GLSL Error while linking: ", 0},
    };
    for (const Case& c : cases)
    {
        // A fresh output for each case keeps the check for exactly one error from counting those
        // of an earlier case.
        CreateGpuProgramOutput out;
        GpuProgram* program = Create(GLSL(c.text), out);
        ASSERT_NE(nullptr, program);
        EXPECT_FALSE(program->IsSupported()) << c.prefix;
        ASSERT_NE(nullptr, out.shaderErrors);
        ASSERT_EQ(1u, out.shaderErrors->size()) << c.prefix;
        const ShaderErrors::ShaderError& error = *out.shaderErrors->begin();
        EXPECT_EQ(0u, error.message.find(c.prefix)) << error.message;
        EXPECT_EQ(c.line, error.line) << error.message;
    }
    // Failed compiles and links must not leave a GL error behind for later calls to pick up.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Covers what is reported for arrays, integer vectors, matrices, samplers and vertex inputs, and
// then draws to show that the values land where the list says.
TEST_F(GLProgramTest, GlslParametersAndAttributes)
{
    // The linker may drop inputs that do not affect the result, and those would not be listed.
    // Multiplying by _Zero keeps the tangent, texture coordinates and samplers in use, while its
    // packed value of 0 keeps them out of the position and colour.
    const std::string text = "#ifdef VERTEX\n"
                             "attribute vec4 tangent;\n"
                             "uniform float _Zero;\n"
                             "void main() {\n"
                             "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex + tangent * _Zero\n"
                             "    + (gl_MultiTexCoord1 + gl_MultiTexCoord3) * _Zero;\n"
                             "}\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform vec4 _Colors[3];\n"
                             "uniform float _Zero;\n"
                             "uniform ivec2 _Counts;\n"
                             "uniform mat4 _Mat;\n"
                             "uniform sampler2D _A;\n"
                             "uniform sampler2D _B;\n"
                             "uniform samplerCube _C;\n"
                             "void main() {\n"
                             "  gl_FragColor = _Colors[0] + _Colors[1] + _Colors[2] + _Mat[3] * float(_Counts.y)\n"
                             "    + (texture2D(_A, vec2(0.0)) + texture2D(_B, vec2(0.0)) + textureCube(_C, vec3(1.0))) * _Zero;\n"
                             "}\n"
                             "#endif\n";
    CreateGpuProgramOutput out;
    GpuProgram* program = Create(GLSL(text), out);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported()) << FirstError(out);
    const GpuProgramParameters& params = *out.params;

    // Array elements at consecutive locations, under the base name and index.
    const GpuProgramParameters::ValueParameter* first = FindValue(params, "_Colors0");
    ASSERT_NE(nullptr, first);
    for (int i = 1; i < 3; ++i)
    {
        const GpuProgramParameters::ValueParameter* element = FindValue(params, ("_Colors" + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, element) << i;
        EXPECT_EQ(first->m_Index + i, element->m_Index);
        EXPECT_EQ(4, element->m_ColCount);
    }
    // Only the indexed names exist; the bare array name is not a parameter of its own.
    EXPECT_EQ(nullptr, FindValue(params, "_Colors"));
    const GpuProgramParameters::ValueParameter* counts = FindValue(params, "_Counts");
    ASSERT_NE(nullptr, counts);
    EXPECT_EQ(kShaderParamInt, counts->m_Type);
    EXPECT_EQ(2, counts->m_ColCount);
    const GpuProgramParameters::ValueParameter* matrix = FindValue(params, "_Mat");
    ASSERT_NE(nullptr, matrix);
    EXPECT_EQ(4, matrix->m_RowCount);

    // Samplers take units in the order GL lists them.
    ASSERT_EQ(3u, params.GetTextureParams().size());
    // GL may list the samplers in any order, so the test counts the dimensions instead of tying a
    // name to a unit.
    int dims[kTexDimCount] = {};
    for (size_t i = 0; i < params.GetTextureParams().size(); ++i)
    {
        const GpuProgramParameters::TextureParameter& t = params.GetTextureParams()[i];
        // Only the low byte of m_Index is compared with the unit; the other bits are left
        // unchecked.
        EXPECT_EQ(int(i), t.m_Index & 0xFF);
        EXPECT_EQ(int(i), t.m_SamplerIndex);
        ++dims[t.m_Dim];
    }
    EXPECT_EQ(2, dims[kTexDim2D]);
    EXPECT_EQ(1, dims[kTexDimCUBE]);

    const ChannelAssigns& channels = *out.channelAssigns;
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelTexCoord1, channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 1)));
    // The shader does read gl_MultiTexCoord3, yet that target is expected to have no source
    // channel, unlike gl_MultiTexCoord1 above.
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 3)));
    // The linker picks the location of a named attribute, so every slot from kVertexCompAttrib0 up
    // is searched for the tangent channel.
    bool tangentBound = false;
    for (int c = kVertexCompAttrib0; c < kVertexCompCount; ++c)
        tangentBound |= channels.GetSourceForTarget(VertexComponent(c)) == kShaderChannelTangent;
    EXPECT_TRUE(tangentBound);

    // The values reach their uniforms: three array elements and an int-scaled matrix column.
    const std::vector<uint8_t> values = Pack(*out.params, {{"_Colors0", {0.125f, 0, 0, 0.25f}},
                                                           {"_Colors1", {0, 0.25f, 0, 0.25f}},
                                                           {"_Colors2", {0, 0, 0.375f, 0.25f}},
                                                           {"_Counts", {0, 2, 0, 0}},
                                                           {"_Mat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.125f, 0.125f, 0.125f, 0.125f}}});
    // The colours add up to (0.125, 0.25, 0.375, 0.75). The last four matrix floats are column 3,
    // and 0.125 times _Counts.y of 2 adds 0.25 to each channel, giving (0.375, 0.5, 0.625, 1).
    DrawAndExpect(program, out.params, values, Bytes(0.375f, 0.5f, 0.625f, 1.0f), "uniform values");
}

// Indexing by a uniform keeps the whole array in use, so the linker cannot shorten it before the
// limit applies.
TEST_F(GLProgramTest, GlslArraysAboveNinetyNineElementsAreCut)
{
    const std::string text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nuniform float _Big[150];\nuniform float _I;\n"
                             "void main() { gl_FragColor = vec4(_Big[int(_I)]); }\n#endif\n";
    CreateGpuProgramOutput out;
    GpuProgram* program = Create(GLSL(text), out);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    // Going over the limit is reported on the console and does not fail the program. The 99
    // elements kept are _Big0 to _Big98.
    EXPECT_TRUE(console.Contains("GLSL: array sizes larger than 99 not supported"));
    EXPECT_NE(nullptr, FindValue(*out.params, "_Big98"));
    EXPECT_EQ(nullptr, FindValue(*out.params, "_Big99"));
}

// Draws the same quad twice for each fog setting, first with fixed-function fog as the reference
// and then with the patched variant, and expects the same pixel.
TEST_F(GLProgramTest, GlslFogVariantsMatchFixedFunctionFog)
{
    CreateGpuProgramOutput out;
    GlslGpuProgram* program = static_cast<GlslGpuProgram*>(Create(GLSL(kPassColorSource), out));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const float color[4] = {1.0f, 0.0f, 0.5f, 1.0f};

    struct Case
    {
        Tessaline::FogMode mode;
        float start, end, density;
    };
    // At depth 0.5 the share of the quad's own colour left is 0.5 for the first row, 1.5 / 1.75 =
    // 0.857 for the second, exp(-0.5) = 0.607 for the third and exp(-0.5625) = 0.570 for the last.
    const Case cases[] = {
        {Tessaline::kFogLinear, 0.0f, 1.0f, 0.0f},
        {Tessaline::kFogLinear, 0.25f, 2.0f, 0.0f},
        {Tessaline::kFogExp, 0.0f, 0.0f, 1.0f},
        {Tessaline::kFogExp2, 0.0f, 0.0f, 1.5f},
    };
    for (const Case& c : cases)
    {
        GpuProgramParameters fogParams;
        // Makes the variant on first request and fills fogParams with its parameters, so this has
        // to come before Pack().
        const uint32_t variant = program->GetGLProgram(c.mode, fogParams);
        EXPECT_NE(0u, variant);
        EXPECT_NE(program->GetGLProgram(Tessaline::kFogDisabled, *out.params), variant) << "variant " << c.mode;
        // GetCreatedGLProgram() only looks up what exists, so it must now give the same id.
        EXPECT_EQ(variant, program->GetCreatedGLProgram(c.mode));

        GfxFogParams fog = {c.mode, {0.0f, 1.0f, 0.25f, 1.0f}, c.start, c.end, c.density};
        device->EnableFog(fog);
        // With no program bound, the quad goes through the fixed-function pipeline.
        Bind(nullptr, nullptr, nullptr);
        DrawQuad(0.5f, color);
        // The quad has no green and the fog is full green, so green measures the fog alone. The
        // weakest row, 0.25 to 2, still gives about 0.143 * 255 = 36, above the limit of 20.
        const std::array<int, 4> reference = Center();
        // The quad is visibly fogged, so the comparison means something.
        EXPECT_GT(reference[1], 20) << c.mode;

        // No fog value is named here, so the variant has to take its fog colour and range from the
        // state set by EnableFog().
        const std::vector<uint8_t> values = Pack(fogParams, {});
        Bind(program, &fogParams, &values);
        DrawQuad(0.5f, color);
        ExpectNear(reference, Center(), 1, "GLSL fog");
        device->DisableFog();
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLProgramTest, GlslFogVariantThatCannotBePatchedFallsBack)
{
    // No colour output to blend: the fog-free program serves every mode.
    const std::string text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { discard; }\n#endif\n";
    CreateGpuProgramOutput out;
    GlslGpuProgram* program = static_cast<GlslGpuProgram*>(Create(GLSL(text), out));
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters fogParams;
    // The fallback hands out the fog-free id but records no variant, so the lookup for kFogExp
    // still gives 0.
    EXPECT_EQ(program->GetCreatedGLProgram(Tessaline::kFogDisabled), program->GetGLProgram(Tessaline::kFogExp, fogParams));
    EXPECT_EQ(0u, program->GetCreatedGLProgram(Tessaline::kFogExp));
}

// Reads the fog uniform back from GL after a bind, as a pixel would not show the single
// components.
TEST_F(GLProgramTest, GlslLinearFogParametersAvoidDividingByAnEmptyRange)
{
    typedef void (*GetUniformfv)(GLhandleARB, GLint, GLfloat*);
    const GetUniformfv getUniform = reinterpret_cast<GetUniformfv>(GLGetProcAddress("glGetUniformfvARB"));
    ASSERT_NE(nullptr, getUniform);
    CreateGpuProgramOutput out;
    GlslGpuProgram* program = static_cast<GlslGpuProgram*>(Create(GLSL(kPassColorSource), out));
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters fogParams;
    // The uniform belongs to the variant, not to the fog-free program, so its location is looked
    // up in the id returned here.
    const uint32_t variant = program->GetGLProgram(Tessaline::kFogLinear, fogParams);
    const GLint location = TOVIXGL_glGetUniformLocationARB(variant, "_tovix_FogParams");
    ASSERT_NE(-1, location);

    struct Case
    {
        float start, end, density;
        float expected[4];
    };
    // The last two components give the linear factor as z * depth + w. For 10 to 30 they are -1 /
    // 20 = -0.05 and 30 / 20 = 1.5, so the factor is 1 at depth 10 and 0 at depth 30. With start
    // equal to end the division is skipped and both are 0.
    const Case cases[] = {
        {10.0f, 30.0f, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, -0.05f, 1.5f}},
        {5.0f, 5.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        GfxFogParams fog = {Tessaline::kFogLinear, {0, 0, 0, 1}, c.start, c.end, c.density};
        device->EnableFog(fog);
        const std::vector<uint8_t> values = Pack(fogParams, {});
        // The bind is what sends the fog values, so EnableFog() must come before it and the read
        // after it.
        Bind(program, &fogParams, &values);
        // No expected component is -1, so a read that wrote nothing would fail the comparison.
        float sent[4] = {-1, -1, -1, -1};
        getUniform(variant, location, sent);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], sent[i]) << "start " << c.start << ", component " << i;
    }
    Bind(nullptr, nullptr, nullptr);
}

// Covers the two ways a variant can come into being without a direct GetGLProgram() call: in the
// middle of a bind, and through CreateShaderParameters().
TEST_F(GLProgramTest, FogVariantMadeWhileBindingWaitsForItsValues)
{
    CreateGpuProgramOutput out;
    GlslGpuProgram* program = static_cast<GlslGpuProgram*>(Create(GLSL(kTintSource), out));
    ASSERT_TRUE(program->IsSupported());
    GfxFogParams fog = {Tessaline::kFogExp, {0, 1, 0, 1}, 0, 0, 1.0f};
    device->EnableFog(fog);

    // The caller prepared values for the still empty parameters of the fog
    // mode: the bind makes the variant and fills them, and must not read
    // values for them from the empty buffer.
    GpuProgramParameters fogParams;
    fogParams.MakeReady();
    // The value buffer is null, so the bind has nothing to read for the parameters it has just
    // added.
    Bind(program, &fogParams, nullptr);
    EXPECT_NE(0u, program->GetCreatedGLProgram(Tessaline::kFogExp));
    ASSERT_NE(nullptr, FindValue(fogParams, "_Tint"));

    // The next draw prepares for them and is fogged: exp(-0.5) of the tint stays.
    const std::vector<uint8_t> values = Pack(fogParams, {{"_Tint", {1, 0, 0, 1}}});
    // With density 1 and depth 0.5 the tint keeps 0.607 of its red and the fog adds 0.393 of
    // green, about 155 and 100 as bytes.
    const float f = std::exp(-0.5f);
    DrawAndExpect(program, &fogParams, values, Bytes(f, 1 - f, 0, 1), "fogged tint");

    // Made ahead of binding through the device, the exp2 variant fills its own parameters.
    GpuProgramParameters exp2Params;
    device->CreateShaderParameters(program, Tessaline::kFogExp2, &exp2Params);
    EXPECT_NE(0u, program->GetCreatedGLProgram(Tessaline::kFogExp2));
    EXPECT_NE(nullptr, FindValue(exp2Params, "_Tint"));
    device->DisableFog();
    Bind(nullptr, nullptr, nullptr);
}

// Int and bool uniforms truncate their floats; beyond the int range they
// saturate and NaN is 0, where a plain conversion gave INT_MIN.
TEST_F(GLProgramTest, GlslIntUniformsSaturateAndTakeNaNAsZero)
{
    typedef void (*GetUniformiv)(GLhandleARB, GLint, GLint*);
    const GetUniformiv getUniform = reinterpret_cast<GetUniformiv>(GLGetProcAddress("glGetUniformivARB"));
    ASSERT_NE(nullptr, getUniform);
    const std::string text = "#ifdef VERTEX\n"
                             "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform ivec4 _Counts;\n"
                             "uniform bvec2 _Flags;\n"
                             "void main() { gl_FragColor = vec4(_Counts) + vec4(_Flags.x ? 1.0 : 0.0, _Flags.y ? 1.0 : 0.0, 0.0, 0.0); }\n"
                             "#endif\n";
    CreateGpuProgramOutput out;
    GlslGpuProgram* program = static_cast<GlslGpuProgram*>(Create(GLSL(text), out));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported()) << FirstError(out);
    // The fog-free program already exists after Create(), so the lookup alone is enough to get its
    // id.
    const uint32_t linked = program->GetCreatedGLProgram(Tessaline::kFogDisabled);
    const GpuProgramParameters::ValueParameter* counts = FindValue(*out.params, "_Counts");
    const GpuProgramParameters::ValueParameter* flags = FindValue(*out.params, "_Flags");
    ASSERT_NE(nullptr, counts);
    ASSERT_NE(nullptr, flags);
    EXPECT_EQ(kShaderParamBool, flags->m_Type);
    // Uniforms are set on the program in use, so it has to be current before
    // SetGLSLUniformVector() is called.
    TOVIXGL_glUseProgramObjectARB(linked);

    const float inf = INFINITY, nan = std::nanf("");
    // Each row is sent as one ivec4. 3e9 is above INT_MAX and saturates, 2147483648 is just one
    // past it, and 2147483520 is the largest float below it and converts exactly. -2147483648 is
    // INT_MIN itself, and -0.9 truncates towards zero.
    const struct
    {
        float in[4];
        GLint out[4];
    } rows[] = {
        {{5, -7, 3e9f, FLT_MAX}, {5, -7, INT_MAX, INT_MAX}},
        {{inf, nan, -3e9f, -inf}, {INT_MAX, 0, INT_MIN, INT_MIN}},
        {{2147483648.0f, -2147483648.0f, 2147483520.0f, -0.9f}, {INT_MAX, INT_MIN, 2147483520, 0}},
    };
    for (const auto& row : rows)
    {
        SetGLSLUniformVector(kShaderParamInt, counts->m_Index, 4, row.in);
        // None of the expected values is 1, so a component that was never written shows up as a
        // mismatch.
        GLint sent[4] = {1, 1, 1, 1};
        getUniform(linked, counts->m_Index, sent);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(row.out[i], sent[i]) << row.in[i];
    }
    // Only the first two floats are sent, as the uniform is a bvec2.
    const float flagValues[4] = {nan, 3e9f, 0, 0};
    SetGLSLUniformVector(kShaderParamBool, flags->m_Index, 2, flagValues);
    GLint sent[2] = {7, 7};
    getUniform(linked, flags->m_Index, sent);
    EXPECT_EQ(0, sent[0]) << "NaN is false";
    // Any nonzero value counts as true here, so the test does not ask for exactly 1.
    EXPECT_NE(0, sent[1]);
    // Leaves no program in use before the fixture deletes it.
    TOVIXGL_glUseProgramObjectARB(0);
}
