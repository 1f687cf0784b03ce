/*
 * Binds ARB and GLSL programs through the device and draws with them, then checks GL's own state
 * or the pixel in the centre of the frame. The program sources write their inputs out as colour,
 * so one pixel shows which values arrived. Values come from three places: the packed parameters
 * given to Bind, the device's matrices and scale, and a property block that lasts for a single
 * draw. The last test leaves programs aside and checks immediate mode drawing with its statistics.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/Tests/PositionVertexData.h"
#include "Runtime/GfxDevice/opengl/Tests/GpuProgramTestSupport.h"

#include <cmath>

namespace
{
// Used for binding and never drawn with here: it only has to be a second program of the same kind.
const char kOtherVertexProgram[] = "!!ARBvp1.0\n"
                                   "MOV result.position, vertex.position;\n"
                                   "MOV result.color, vertex.color;\n"
                                   "END\n";
// Reads local parameter 2, the same index that the property block test registers for "_ArbTint".
const char kTintFragmentProgram[] = "!!ARBfp1.0\nPARAM tint = program.local[2];\nMOV result.color, tint;\nEND\n";

// One source holds both stages, separated by VERTEX and FRAGMENT. Each colour channel carries one
// value: red the world translation in x, green the first element of the inverse matrix, blue the w
// of the scale vector and alpha the tint.
const char kBuiltinsSource[] = "!!GLSL"
                               "#ifdef VERTEX\n"
                               "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "uniform mat4 _Object2World;\n"
                               "uniform mat4 _World2Object;\n"
                               "uniform vec4 tovix_Scale;\n"
                               "uniform float _Tint;\n"
                               "void main() { gl_FragColor = vec4(_Object2World[3].x, _World2Object[0][0], tovix_Scale.w, _Tint); }\n"
                               "#endif\n";

struct FixedFunctionState
{
    GLboolean vertexProgram, fragmentProgram;
    GLint glslProgram;
};

// Asks GL and not the device, so a device cache that disagrees with GL is noticed.
FixedFunctionState ReadProgramState()
{
    FixedFunctionState s;
    s.vertexProgram = glIsEnabled(GL_VERTEX_PROGRAM_ARB);
    s.fragmentProgram = glIsEnabled(GL_FRAGMENT_PROGRAM_ARB);
    s.glslProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.glslProgram);
    return s;
}
}

TEST_F(GLProgramTest, BindingSwitchesProgramKindsThroughTheCache)
{
    CreateGpuProgramOutput o1, o2, o3, o4;
    GpuProgram* vertex = Create(kTransformVertexProgramARB, o1);
    GpuProgram* otherVertex = Create(kOtherVertexProgram, o2);
    GpuProgram* fragment = Create(kTintFragmentProgram, o3);
    GpuProgram* glsl = Create(kBuiltinsSource, o4);
    ASSERT_TRUE(vertex && otherVertex && fragment && glsl);
    // The ARB programs are bound without parameters, but Bind still takes a parameter set and
    // packed values, so an empty set is made ready and packed.
    GpuProgramParameters none;
    none.MakeReady();
    const std::vector<uint8_t> noValues = Pack(none, {});
    const std::vector<uint8_t> glslValues = Pack(*o4.params, {});

    Bind(vertex, &none, &noValues, fragment, &none, &noValues);
    FixedFunctionState s = ReadProgramState();
    EXPECT_TRUE(s.vertexProgram && s.fragmentProgram);

    // Same kind, other program: only rebound, the target stays on.
    Bind(otherVertex, &none, &noValues, fragment, &none, &noValues);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    GLint bound = 0;
    TOVIXGL_glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    // A program can have one GL object per fog mode, so the name is compared with the variant for
    // disabled fog.
    EXPECT_EQ(GLint(static_cast<GpuProgramGL*>(otherVertex)->GetCreatedGLProgram(Tessaline::kFogDisabled)), bound);

    // GLSL after the ARB pair: vertex programs go off, the fragment program
    // stays on in GL until its slot is bound again.
    Bind(glsl, o4.params, &glslValues);
    s = ReadProgramState();
    EXPECT_FALSE(s.vertexProgram);
    EXPECT_TRUE(s.fragmentProgram);
    EXPECT_EQ(GLint(static_cast<GpuProgramGL*>(glsl)->GetCreatedGLProgram(Tessaline::kFogDisabled)), s.glslProgram);
    // This asks the device's own record, which must count a GLSL program as an active vertex
    // shader too.
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));

    // Unbinding everything turns every kind off.
    device->UnbindObjects();
    s = ReadProgramState();
    EXPECT_FALSE(s.vertexProgram);
    EXPECT_FALSE(s.fragmentProgram);
    EXPECT_EQ(0, s.glslProgram);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(device->IsShaderActive(kShaderFragment));

    // Forgetting a program that is bound drops the slot's cache.
    Bind(vertex, &none, &noValues);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    device->ForgetGpuProgram(*vertex);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    // GL program names are not negative, so -1 can't equal the name of a program bound later, and
    // that bind won't be taken for a repeat.
    EXPECT_EQ(-1, device->GetState().shaders[kShaderVertex].glProgram);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLProgramTest, PerDrawBuiltinsAndPropertyBlocks)
{
    CreateGpuProgramOutput out;
    GpuProgram* program = Create(kBuiltinsSource, out);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const std::vector<uint8_t> values = Pack(*out.params, {});

    // World: uniform scale 4, translation x 0.25.
    const float world[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0.25f, 0, 0, 1};
    // Matrices are stored column by column, so the x translation is element 12 and reaches the
    // shader as _Object2World[3].x.
    device->SetWorldMatrix(world);
    device->SetInverseScale(0.5f);
    struct Case
    {
        NormalizationMode mode;
        float inverse00;
    };
    // The plain inverse of a scale of 4 is 0.25. In scale mode the matrix handed to the shader is
    // rescaled and its first element is 0.5, so green shows which of the two was loaded.
    for (const Case c : {Case{kNormalizationDisabled, 0.25f}, Case{kNormalizationScale, 0.5f}})
    {
        device->SetNormalizationBackface(c.mode, false);
        const float tint = 0.75f;
        MaterialPropertyBlock named;
        MaterialPropertyBlock::Property property{0, 1, 1, 0, 1, 0};
        Tessaline::FastPropertyName name;
        name.Init("_Tint");
        // The property was built with name index 0; without this line the value would not be tied
        // to "_Tint".
        property.nameIndex = name.index;
        named.AddProperty(property, &tint, 1);
        // Set again on each pass, because the draw of the previous pass has used the block up.
        device->SetMaterialProperties(named);
        Bind(program, out.params, &values);
        DrawQuad(0.1f);
        // Red is the translation, green the inverse element, blue the inverse scale set above and
        // alpha the tint from the block. A difference of 1 allows for rounding, as 0.25 * 255 is
        // 63.75.
        ExpectNear(Bytes(0.25f, c.inverse00, 0.5f, 0.75f), Center(), 1, "built-ins");
        // The block served one draw.
        EXPECT_TRUE(device->GetMaterialProperties().IsEmpty());
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLProgramTest, DynamicChunkDrawsGetTheirOwnObjectMatrices)
{
    CreateGpuProgramOutput out;
    GpuProgram* program = Create(kBuiltinsSource, out);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const std::vector<uint8_t> values = Pack(*out.params, {});
    device->SetNormalizationBackface(kNormalizationDisabled, false);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    Bind(program, out.params, &values);

    // A quad large enough to cover the centre under both world matrices.
    const float quad[12] = {-2, -2, -0.5f, 2, -2, -0.5f, 2, 2, -0.5f, -2, 2, -0.5f};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ARBVBO mesh;
    mesh.UpdateVertexData(PositionVertexData(quad, 4));
    mesh.UpdateIndexData({indices, 6});
    const float first[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    device->SetWorldMatrix(first);
    mesh.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    // Red and green come from the first matrix: translation 0.25 and inverse 1. Blue and alpha are
    // 0, as this test has set neither an inverse scale nor a tint so far.
    ExpectNear(Bytes(0.25f, 1, 0, 0), Center(), 1, "buffer draw");

    // Then a dynamic chunk with another matrix and a property block of its own.
    const float second[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0.75f, 0, 0, 1};
    // The program is not bound again after this, so the chunk's draw has to pass on the new matrix
    // and the block by itself.
    device->SetWorldMatrix(second);
    Tessaline::FastPropertyName name;
    name.Init("_Tint");
    const float tint = 0.5f;
    MaterialPropertyBlock block;
    block.AddProperty(MaterialPropertyBlock::Property{name.index, 1, 1, 0, 1, 0}, &tint, 1);
    device->SetMaterialProperties(block);
    DynamicVBO& dynamic = device->GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    // A chunk is used in a fixed order: get the pointers, fill them, release with the counts
    // really written, then draw. Quads need no indices, hence the 0.
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kDrawQuads, &vb, &ib));
    // With positions alone a vertex takes 12 bytes, so these 48 bytes fill exactly the four
    // vertices asked for.
    std::memcpy(vb, quad, sizeof(quad));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(channels);
    // A scale of 2 gives an inverse of 0.5. Values left from the first draw would show as 0.25 and
    // 1 in red and green.
    ExpectNear(Bytes(0.75f, 0.5f, 0, 0.5f), Center(), 1, "dynamic chunk");
    EXPECT_TRUE(device->GetMaterialProperties().IsEmpty());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLProgramTest, PropertyBlockFloatReachesAnArbParameterAsXOnly)
{
    CreateGpuProgramOutput o1, o2;
    GpuProgram* vertex = Create(kTransformVertexProgramARB, o1);
    GpuProgram* fragment = Create(kTintFragmentProgram, o2);
    GpuProgramParameters none, fragmentParams;
    none.MakeReady();
    // Registered with four components at index 2, where the fragment program reads its tint.
    fragmentParams.AddVectorParam(2, kShaderParamFloat, 4, "_ArbTint", -1, nullptr);
    const std::vector<uint8_t> noValues = Pack(none, {});
    // The material value is all ones, so a block that was ignored would give white.
    const std::vector<uint8_t> fragmentValues = Pack(fragmentParams, {{"_ArbTint", {1, 1, 1, 1}}});

    Tessaline::FastPropertyName name;
    name.Init("_ArbTint");
    MaterialPropertyBlock block;
    const float value = 0.5f;
    // A single float meets a parameter of four components. The rest must become 0: neither the
    // ones of the material nor stale values may remain in y, z and w.
    block.AddProperty(MaterialPropertyBlock::Property{name.index, 1, 1, 0, 1, 0}, &value, 1);
    device->SetMaterialProperties(block);
    Bind(vertex, &none, &noValues, fragment, &fragmentParams, &fragmentValues);
    const float color[4] = {1, 1, 1, 1};
    DrawQuad(0.5f, color);
    ExpectNear(Bytes(0.5f, 0, 0, 0), Center(), 1, "(x, 0, 0, 0)");
}

TEST_F(GLProgramTest, ImmediateModeDrawsAndCountsItsPrimitives)
{
    device->BeginFrameStats();
    // Immediate triangles in fixed function, coloured per vertex.
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    device->ImmediateNormal(0, 0, 1);
    device->ImmediateTexCoordAll(0, 0, 0);
    device->ImmediateTexCoord(0, 0, 0, 0);
    // The first three vertices make a triangle that reaches past the view and covers the centre.
    // The next three make a tiny one in a corner, and the seventh is left over.
    const float triangles[7][2] = {{-1, -1}, {3, -1}, {-1, 3}, {-1, -1}, {-0.9f, -1}, {-1, -0.9f}, {0, 0}};
    for (const auto& v : triangles)
        device->ImmediateVertex(v[0], v[1], -0.5f);
    device->ImmediateEnd();
    ExpectNear(Bytes(0, 1, 0, 1), Center(), 1, "immediate triangles");
    EXPECT_EQ(1, device->GetFrameStats().GetDrawStats().calls);
    // Seven vertices make 7 / 3 = 2 whole triangles, while the vertex count below still includes
    // the odd one.
    EXPECT_EQ(2, device->GetFrameStats().GetDrawStats().tris);
    EXPECT_EQ(7, device->GetFrameStats().GetDrawStats().verts);

    // Line strips draw but are not counted; an empty begin/end draws nothing.
    device->ImmediateBegin(kPrimitiveLineStrip);
    device->ImmediateVertex(-1, 0, -0.5f);
    device->ImmediateVertex(1, 0, -0.5f);
    device->ImmediateEnd();
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateEnd();
    // Still the one call from the first block, after both the line strip and the empty pair.
    EXPECT_EQ(1, device->GetFrameStats().GetDrawStats().calls);
    device->EndFrameStats();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
