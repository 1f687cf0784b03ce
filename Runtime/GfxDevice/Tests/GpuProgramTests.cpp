/*
 * Covers the way from shader text to a program and from parameter declarations to a filled value
 * buffer. Which program a text makes depends on its leading marker and on the renderer of the
 * current device, so each program test installs a device first and lets fake factories note what
 * they receive. The parameter tests declare parameters, let PrepareValues or GfxPatchInfo write
 * their values, and then read back the bytes or the patches. Patches stand for values that the
 * local property sheet can't settle while recording.
 */
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"

#include <gtest/gtest.h>

#include <cstring>

using Tessaline::FastPropertyName;

namespace
{
// Changes only the renderer kind, which is what program creation looks at, and still records like
// its base.
class OpenGLLikeDevice : public RecordingGfxDevice
{
public:
    OpenGLLikeDevice() { m_Renderer = kGfxRendererOpenGL; }
};

// Sets the implementation type and the support flag directly, so that IsSupported can be tested
// without compiling anything.
class FakeProgram : public GpuProgram
{
public:
    FakeProgram(ShaderImplType type, bool supported)
    {
        m_ImplType = type;
        m_NotSupported = !supported;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};

// The factories are plain functions without an object to write to, so they leave what they
// received here. Each call overwrites the last value, and the fixture doesn't reset it.
int s_LastARBStage = 0;
std::string s_LastGLSL;

GpuProgram* MakeARB(const std::string&, int shaderType, CreateGpuProgramOutput&)
{
    s_LastARBStage = shaderType;
    // Every stage other than vertex is treated as fragment, which is enough for the two stages
    // used below.
    return new FakeProgram(shaderType == kShaderVertex ? kShaderImplVertex : kShaderImplFragment, true);
}

GpuProgram* MakeGLSL(const std::string& source, CreateGpuProgramOutput& output)
{
    s_LastGLSL = source;
    // Set so that the test can see that the factory was handed the caller's own output, not a
    // temporary one.
    output.perFogModeParamsEnabled = true;
    return new FakeProgram(kShaderImplBoth, true);
}

class GpuProgramTest : public testing::Test
{
protected:
    void SetUp() override { SetGLGpuProgramFactories(MakeARB, MakeGLSL); }
    void TearDown() override
    {
        // Factories and device are both global. Left in place, they would change what later tests
        // in the same process see.
        SetGLGpuProgramFactories(nullptr, nullptr);
        DestroyGfxDevice();
    }
};

std::string FirstError(const CreateGpuProgramOutput& output)
{
    // The error list can be null as well as empty. Both give an empty string, so a missing error
    // fails the comparison instead of dereferencing null.
    return output.shaderErrors && !output.shaderErrors->empty() ? output.shaderErrors->begin()->message : std::string();
}
}

TEST_F(GpuProgramTest, OpenGLTextsMakeProgramsOnAnOpenGLDevice)
{
    SetGfxDevice(new OpenGLLikeDevice());
    struct Case
    {
        // The second text has a version in front of its marker and must still be recognised as a
        // fragment program.
        const char* text;
        int stage;
    } cases[] = {{"!!ARBvp1.0 MOV", kShaderVertex}, {"3.0-!!ARBfp1.0 MOV", kShaderFragment}, {"!!ARBfp1.0", kShaderFragment}};
    for (const Case& c : cases)
    {
        CreateGpuProgramOutput output;
        GpuProgram* program = GetGfxDevice().CreateGpuProgram(c.text, output);
        ASSERT_NE(nullptr, program) << c.text;
        EXPECT_EQ(c.stage, s_LastARBStage);
        GetGfxDevice().DestroyGpuProgram(program);
    }
    CreateGpuProgramOutput output;
    GpuProgram* glsl = CreateGpuProgram("!!GLSLvoid main(){}", output);
    ASSERT_NE(nullptr, glsl);
    // The six characters of the marker are cut off, and the factory sees only the source after
    // them.
    EXPECT_EQ("void main(){}", s_LastGLSL);
    EXPECT_TRUE(output.perFogModeParamsEnabled);

    const GraphicsCaps saved = gGraphicsCaps;
    // The same program object changes its answer with the caps, so support is worked out when
    // asked, not stored at creation.
    gGraphicsCaps.hasGLSL = false;
    EXPECT_FALSE(glsl->IsSupported());
    gGraphicsCaps.hasGLSL = true;
    EXPECT_TRUE(glsl->IsSupported());
    gGraphicsCaps = saved;
    // A program marked as not supported stays so, whatever the caps say.
    EXPECT_FALSE(FakeProgram(kShaderImplVertex, false).IsSupported());
    delete glsl;

    // On OpenGL a marker that belongs to another API makes the text unusable, but a text with no
    // known marker counts as usable.
    EXPECT_TRUE(CheckGpuProgramUsable("!!GLSL"));
    EXPECT_FALSE(CheckGpuProgramUsable("!!GLES"));
    EXPECT_FALSE(CheckGpuProgramUsable("ps_3_0"));
    EXPECT_TRUE(CheckGpuProgramUsable("something else"));
}

TEST_F(GpuProgramTest, TextsThatMakeNoProgram)
{
    SetGfxDevice(new OpenGLLikeDevice());
    // Recognised texts that yield no program here. That is not an error, so the error list must
    // not even be created.
    const char* silent[] = {"vs_2_0 dcl", "metal_fs", "!!GLES3 x", "!!GLES", "!!ATIfs1.0", "!!error"};
    for (const char* text : silent)
    {
        CreateGpuProgramOutput output;
        EXPECT_EQ(nullptr, CreateGpuProgram(text, output)) << text;
        EXPECT_EQ(nullptr, output.shaderErrors) << text;
    }

    // Unlike the texts above, an empty one is reported.
    CreateGpuProgramOutput empty;
    EXPECT_EQ(nullptr, CreateGpuProgram("", empty));
    EXPECT_EQ("Empty program string", FirstError(empty));

    CreateGpuProgramOutput nine;
    EXPECT_EQ(nullptr, CreateGpuProgram("abcdefghi", nine));
    // The message quotes at most ten characters. These nine appear whole, while the sixteen of the
    // next text are cut after the 9.
    EXPECT_EQ("Unrecognized program string: abcdefghi ...", FirstError(nine));

    CreateGpuProgramOutput longText;
    EXPECT_EQ(nullptr, CreateGpuProgram("0123456789abcdef", longText));
    EXPECT_EQ("Unrecognized program string: 0123456789 ...", FirstError(longText));
}

TEST_F(GpuProgramTest, OtherRenderersMakeNoOpenGLPrograms)
{
    SetGfxDevice(new RecordingGfxDevice()); // renderer 4: accepts every program
    CreateGpuProgramOutput output;
    // The fixture has installed both factories, so the null result comes from the renderer and not
    // from a missing factory. The same text makes a program on the OpenGL device.
    EXPECT_EQ(nullptr, CreateGpuProgram("3.0-!!ARBfp1.0", output));
    // The check turns nothing away on this renderer, not even the error marker or an empty text.
    const char* texts[] = {"!!ARBvp1.0", "!!GLES", "ps_2_0", "!!ATIfs1.0", "!!error", ""};
    for (const char* text : texts)
        EXPECT_TRUE(CheckGpuProgramUsable(text)) << text;
}

namespace
{
// Names and g_GlobalProperties are used by every test here, so Tessaline is started before each
// test and cleaned up after it, along with the values a test made global.
class ParametersTest : public testing::Test
{
protected:
    void SetUp() override { Tessaline::InitTessaline(); }
    void TearDown() override { Tessaline::CleanupTessaline(); }

    static FastPropertyName Name(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name;
    }

    // Copies the bytes out instead of casting the pointer, because the buffer is a plain byte
    // array and the position need not be aligned for T.
    template<class T>
    static T Read(const uint8_t* at)
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }
};
}

TEST_F(ParametersTest, ValueBufferLayoutAndOrder)
{
    // Intern in an order that differs from the declaration order.
    const FastPropertyName early = Name("_ParamEarly");
    const FastPropertyName late = Name("_ParamLate");
    const FastPropertyName matrixName = Name("_ParamMatrix");

    GpuProgramParameters params;
    PropertyNamesSet names;
    params.AddVectorParam(3, kShaderParamFloat, 4, "_ParamLate", -1, &names);
    params.AddVectorParam(1, kShaderParamFloat, 1, "_ParamEarly", -1, &names);
    params.AddMatrixParam(5, kShaderParamFloat, "_ParamMatrix", 4, 4, -1, &names);
    params.AddVectorParam(7, kShaderParamFloat, 4, "tovix_Scale", -1, &names);       // instance parameter
    params.AddVectorParam(8, kShaderParamFloat, 4, "_Time", -1, &names);             // built-in value
    params.AddTextureParam(0, 0, "_MainTex", kTexDim2D, &names);
    params.AddBufferParam(2, "_Buffer", &names);
    // Each vector takes 16 bytes, even the one-component one. The matrix takes 4 for its count
    // plus 16 * 4 = 68, the texture 80 and the buffer 4, which makes 200. The instance parameter
    // takes no space here and is found among the built-in params instead. The name set counts 184,
    // one 16-byte slot less.
    EXPECT_EQ(16 + 16 + 68 + 16 + 80 + 4, params.GetValuesSize());
    EXPECT_EQ(16 + 16 + 68 + 80 + 4, names.valueSize);
    EXPECT_EQ(7, params.GetBuiltinParams().vec[0].gpuIndex);

    Tessaline::PropertySheet local;
    local.SetFloat(early, 2.5f);
    local.SetVector(late, 1, 2, 3, 4);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    local.SetValueProp(matrixName, 16, matrix);
    local.SetComputeBuffer(Name("_Buffer"), 77);

    // Filled with a non-zero byte, so that the zeros expected after the single float must have
    // been written by PrepareValues.
    std::vector<uint8_t> buffer(params.GetValuesSize() + 16, 0xEE);
    uint8_t* end = params.PrepareValues(&local, buffer.data());
    EXPECT_EQ(params.GetValuesSize(), int(end - buffer.data()));

    // Sorted by interned name: early < late < matrix < _Time (built-ins sort as negative or high).
    const GpuProgramParameters::ValueParameterArray& sorted = params.GetValueParams();
    ASSERT_EQ(4u, sorted.size());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i - 1].m_Name.index, sorted[i].m_Name.index);

    const uint8_t* at = buffer.data();
    // Values lie in sorted order, not in the order they were declared, so the walk follows the
    // sorted array and moves on by the size of each parameter.
    for (const GpuProgramParameters::ValueParameter& p : sorted)
    {
        if (p.m_Name == early)
        {
            EXPECT_FLOAT_EQ(2.5f, Read<float>(at));
            // The unused components of a one-component parameter are written as zero.
            EXPECT_EQ(0.0f, Read<float>(at + 4));
            EXPECT_EQ(0.0f, Read<float>(at + 12));
            at += 16;
        }
        else if (p.m_Name == matrixName)
        {
            // A matrix begins with its element count. Its last element, 15, therefore sits at 4 +
            // 15 * 4 = 64 bytes.
            EXPECT_EQ(16, Read<int32_t>(at));
            EXPECT_FLOAT_EQ(15.0f, Read<float>(at + 4 + 15 * 4));
            at += 68;
        }
        else
        {
            // The built-in _Time comes through this branch too. Its value isn't checked, but its
            // 16 bytes must be stepped over.
            if (p.m_Name == late)
            {
                EXPECT_FLOAT_EQ(4.0f, Read<float>(at + 12));
            }
            at += 16;
        }
    }
    // Textures follow all values, and buffers follow the textures: 116 bytes of values plus 80 put
    // the buffer's 77 at byte 196.
    at += sizeof(TexEnvData);
    EXPECT_EQ(77, Read<int32_t>(at));

    EXPECT_NE(nullptr, params.FindParam(late));
    EXPECT_EQ(nullptr, params.FindParam(Name("_Absent")));
    EXPECT_NE(nullptr, params.FindTextureParam(Name("_MainTex"), kTexDim2D));
    // A texture is found by name and dimension together, so the right name with another dimension
    // gives null.
    EXPECT_EQ(nullptr, params.FindTextureParam(Name("_MainTex"), kTexDim3D));
}

TEST_F(ParametersTest, PatchesForGlobalBuiltinAndMissingValuesOnly)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 1, "_LocalFloat", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_GlobalVector", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "_Time", -1, nullptr);
    params.AddVectorParam(3, kShaderParamFloat, 1, "_MissingFloat", -1, nullptr);
    params.AddTextureParam(0, 0, "_MissingTex", kTexDim2D, nullptr);

    Tessaline::PropertySheet local;
    local.SetFloat(Name("_LocalFloat"), 1.0f);
    Tessaline::g_GlobalProperties->SetVector(Name("_GlobalVector"), 1, 1, 1, 1);

    std::vector<uint8_t> buffer(params.GetValuesSize());
    GfxPatchInfo patches;
    bool missingTexture = false;
    params.PrepareValues(&local, buffer.data(), buffer.data(), &patches, &missingTexture);
    EXPECT_TRUE(missingTexture);
    // The two vector patches are _GlobalVector and _Time. _LocalFloat is settled by the local
    // sheet and leaves no patch, so the single float patch is the missing one.
    EXPECT_EQ(2u, patches.GetPatches(GfxPatchInfo::kPatchVector).size());
    ASSERT_EQ(1u, patches.GetPatches(GfxPatchInfo::kPatchFloat).size());
    const GfxPatchInfo::Patch& missing = patches.GetPatches(GfxPatchInfo::kPatchFloat)[0];
    EXPECT_EQ(Name("_MissingFloat").index, missing.nameIndex);
    // A value found nowhere still gets a patch, which keeps the name but has no source.
    EXPECT_EQ(nullptr, missing.source);
    // The missing texture is reported through the flag alone and adds no patch.
    EXPECT_TRUE(patches.GetTexEnvPatches().empty());
    for (const GfxPatchInfo::Patch& p : patches.GetPatches(GfxPatchInfo::kPatchVector))
        EXPECT_NE(nullptr, p.source);

    patches.Reset();
    EXPECT_TRUE(patches.IsEmpty());
}

TEST_F(ParametersTest, PatchableFloatsAndVectors)
{
    Tessaline::PropertySheet local;
    local.SetFloat(Name("_Own"), 3.0f);
    Tessaline::g_GlobalProperties->SetFloat(Name("_G1"), 5.0f);
    Tessaline::g_GlobalProperties->SetFloat(Name("_G2"), 6.0f);

    // Plays the part of a recorded command: patch offsets are counted from the start of this
    // struct.
    struct Recorded
    {
        float f;
        Vector4f v;
    } data;
    GfxPatchInfo patches;
    // The local sheet wins over the constant 0 and is final, so the value is written at once and
    // no patch is needed.
    patches.AddPatchableFloat(0.0f, Name("_Own"), data.f, &data, &local);
    EXPECT_FLOAT_EQ(3.0f, data.f);
    // A name that was never initialised means that the constant itself is the value.
    patches.AddPatchableFloat(9.0f, FastPropertyName(), data.f, &data, &local);
    EXPECT_FLOAT_EQ(9.0f, data.f);
    EXPECT_TRUE(patches.IsEmpty());

    const float constants[4] = {1, 2, 3, 4};
    // Each component is resolved by itself: 5 from the global _G1, the constant 2 for the empty
    // name, 6 from the global _G2 and 3 from the local _Own. Only the two globals can change
    // later, so they alone become float patches.
    const FastPropertyName components[4] = {Name("_G1"), FastPropertyName(), Name("_G2"), Name("_Own")};
    patches.AddPatchableVector(FastPropertyName(), constants, components, data.v, &data, &local);
    EXPECT_EQ(Vector4f(5, 2, 6, 3), data.v);
    ASSERT_EQ(2u, patches.GetPatches(GfxPatchInfo::kPatchFloat).size());
    EXPECT_TRUE(patches.GetPatches(GfxPatchInfo::kPatchVector).empty());
    // The second patch belongs to _G2, the third component, which lies 2 * 4 = 8 bytes into v.
    EXPECT_EQ(int32_t(offsetof(Recorded, v) + 8), patches.GetPatches(GfxPatchInfo::kPatchFloat)[1].patchOffset);

    TexEnvData texData;
    EXPECT_FALSE(patches.AddPatchableTexEnv(Name("_NoSuchTexture"), FastPropertyName(), kTexDim2D, &texData, &texData, &local));
    EXPECT_TRUE(patches.GetTexEnvPatches().empty());
}
