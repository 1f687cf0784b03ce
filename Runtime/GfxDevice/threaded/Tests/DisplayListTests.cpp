// Display lists: recorded once, replayed with the current values of global
// properties and built-in values, kept alive while queued, and refused when
// they create or upload.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Math/Vector4.h"

using namespace Tessaline;

namespace
{
// The colour comes from a global property, the material's ambient from the
// device's ambient built-in, its diffuse from the material's own sheet.
const char* kListShader = R"(Shader "L" { Properties { _MatColor ("M", Color) = (1,1,1,1) }
    SubShader { Pass { Color [_GlobalTint] Material { Diffuse [_MatColor] Ambient [glstate_lightmodel_ambient] } Lighting On } } })";

// The matches keep the order of the log, so entry i is the i-th such call. The tests below rely on
// this when they pair entry i with replay i.
std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    return out;
}
}

// Expects a test to have chosen a mode with UseMode first, as Record works on m_Device. The list
// it returns carries a reference that the test has to give back with Release.
class DisplayListTest : public ThreadedDeviceTest
{
protected:
    // Records the pass of shader into a list (and runs it once).
    GfxDisplayList* Record(Pass& pass, PropertySheet* sheet)
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one. The callers check the list for null themselves.
        EXPECT_TRUE(m_Device->BeginRecording());
        pass.ApplyPass(0, sheet, nullptr);
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(m_Device->EndRecording(&list));
        return list;
    }
};

// All thousand replays are queued before the one Finish, so the render thread may run call i long
// after the main thread has moved on to later values. Call i must still show the values set just
// before it.
TEST_F(DisplayListTest, ReplaysPickUpGlobalAndBuiltinValuesAndKeepTheMaterialsOwn)
{
    GfxDevice& d = UseMode(1);
    ShaderPtr shader = Parse(kListShader);
    ASSERT_NE(nullptr, shader);
    PropertySheet* sheet = shader->MakeProperties();
    // The value the list has to keep. The loop overwrites it before each call, so a replay that
    // read the sheet again would show i instead of 0.5.
    sheet->SetVector(Name("_MatColor"), 0.5f, 0.5f, 0.5f, 1.0f);
    // A value that no replay sets: a tint frozen at recording time would come out as 9 9 9 9.
    g_GlobalProperties->SetVector(Name("_GlobalTint"), 9.0f, 9.0f, 9.0f, 9.0f);
    GfxDisplayList* list = Record(FirstPass(*shader), sheet);
    ASSERT_NE(nullptr, list);
    // The recording's own run logs a SetColor and a SetMaterial too. It has to be finished before
    // the log is cleared, or the counts below could come out one too high.
    Finish();
    Real().ClearCalls();

    const int kReplays = 1000;
    for (int i = 0; i < kReplays; ++i)
    {
        g_GlobalProperties->SetVector(Name("_GlobalTint"), float(i), 0.0f, 0.0f, 1.0f);
        const float ambient[4] = {0.0f, float(i), 0.0f, 1.0f};
        d.SetAmbient(ambient);
        sheet->SetVector(Name("_MatColor"), float(i), float(i), float(i), float(i)); // frozen in the list
        list->Call();
    }
    Finish();
    const std::vector<std::string> calls = Real().GetCalls();
    const std::vector<std::string> colors = CallsStartingWith(calls, "SetColor");
    const std::vector<std::string> materials = CallsStartingWith(calls, "SetMaterial");
    // ASSERT on both counts, because the loop below indexes the two lists up to kReplays.
    ASSERT_EQ(size_t(kReplays), colors.size());
    ASSERT_EQ(size_t(kReplays), materials.size());
    for (int i = 0; i < kReplays; ++i)
    {
        // For i = 7 the tint (7, 0, 0, 1) gives "SetColor 7 0 0 1", and the ambient (0, 7, 0, 1)
        // followed by the recorded diffuse gives "SetMaterial 0 7 0 1 0.5 0.5 0.5 1 ". A find
        // result of 0 means the line starts so; what follows the diffuse is left unchecked.
        const std::string n = std::to_string(i);
        ASSERT_EQ("SetColor " + n + " 0 0 1", colors[size_t(i)]);
        // Ambient (the built-in), then diffuse (the material's value when recorded).
        ASSERT_EQ(0u, materials[size_t(i)].find("SetMaterial 0 " + n + " 0 1 0.5 0.5 0.5 1 ")) << materials[size_t(i)];
    }
    list->Release();
    sheet->Release();
}

TEST_F(DisplayListTest, AListReleasedRightAfterItsCallLivesUntilItHasRun)
{
    GfxDevice& d = UseMode(1);
    ShaderPtr shader = Parse(kListShader);
    ASSERT_NE(nullptr, shader);
    PropertySheet* sheet = shader->MakeProperties();
    GfxDisplayList* list = Record(FirstPass(*shader), sheet);
    ASSERT_NE(nullptr, list);
    Finish();
    Real().ClearCalls();

    d.InsertCustomMarker(ThreadedTestDevice::kGate); // holds the render thread
    Client().SubmitCommands();
    list->Call();
    // The closed gate makes this count certain: the call cannot have run yet, so its reference
    // stands beside the test's own. The Release below takes it from 2 to 1, which must not destroy
    // the list.
    EXPECT_EQ(2, list->GetRefCount()) << "the queued call holds the list";
    list->Release();
    // Has to come before Finish, which would otherwise wait for a render thread still held at the
    // gate.
    Real().OpenGate();
    Finish();
    EXPECT_EQ(1u, CallsStartingWith(Real().GetCalls(), "SetColor").size()) << "the list ran after its owner let it go";
    sheet->Release();
}

TEST_F(DisplayListTest, ARecordingThatUploadsIsRefusedButRunsOnce)
{
    for (int mode : {1, 2})
    {
        GfxDevice& d = UseMode(mode);
        Finish();
        // 100 × 100 texels of four bytes make the 40000 bytes passed to the upload.
        std::vector<uint8_t> pixels(40000, 3); // more than half of no ring: a recording takes any size inline
        ASSERT_TRUE(d.BeginRecording());
        d.UploadTexture2D(TextureID(9), kTexDim2D, pixels.data(), int(pixels.size()), 100, 100, 4, 1, 0, 0, TextureUsageMode(0), TextureColorSpace(0));
        // Starts as a non-null dummy, so the null check below proves that a refused EndRecording
        // writes the pointer and does not just leave it alone. It is not dereferenced.
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
        EXPECT_FALSE(d.EndRecording(&list)) << mode;
        EXPECT_EQ(nullptr, list);
        Finish();
        EXPECT_EQ(1, Real().CountCalls("UploadTexture2D 9 ")) << mode;
        // Each byte is weighted by its position plus one: three bytes of 3 would give 3 + 6 + 9 =
        // 18. A missing tail therefore changes the sum. The full total is 2400060000, too large
        // for a signed 32-bit integer, hence the 64-bit sum.
        uint64_t sum = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            sum += 3u * uint64_t(i + 1);
        EXPECT_EQ(sum, Real().lastUploadSum);
        EXPECT_FALSE(d.IsRecording());
        d.SetViewport(1, 1, 1, 1);
        // Checked for mode 2 alone, because there is no Finish after SetViewport: without a render
        // thread the call must already have arrived, while in mode 1 it may still be queued.
        if (mode == 2)
        {
            EXPECT_EQ(1, Real().CountCalls("SetViewport 1 1 1 1")) << "direct again after the recording";
        }
    }
}

TEST_F(DisplayListTest, AListCalledInsideAnotherLivesAsLongAsTheOuterOne)
{
    for (int mode : {1, 2})
    {
        GfxDevice& d = UseMode(mode);
        ShaderPtr shader = Parse(kListShader);
        ASSERT_NE(nullptr, shader);
        PropertySheet* sheet = shader->MakeProperties();
        GfxDisplayList* inner = Record(FirstPass(*shader), sheet);
        ASSERT_NE(nullptr, inner);
        ASSERT_TRUE(d.BeginRecording());
        inner->Call();
        GfxDisplayList* outer = nullptr;
        ASSERT_TRUE(d.EndRecording(&outer));
        Finish();
        // Replaying the outer list must neither add nor drop a reference to the inner one, so the
        // count is still 2 after each of the three rounds. Finish comes before the check because a
        // queued call holds a reference of its own for a while.
        for (int replay = 0; replay < 3; ++replay)
        {
            outer->Call();
            Finish();
            EXPECT_EQ(2, inner->GetRefCount()) << "its creator and the outer list, mode " << mode << " replay " << replay;
        }
        Real().ClearCalls();
        // Leaves the outer list's reference as the last one. The call after it must still reach
        // the inner pass and log its one SetColor.
        inner->Release(); // the outer list still holds it
        outer->Call();
        Finish();
        EXPECT_EQ(1u, CallsStartingWith(Real().GetCalls(), "SetColor").size()) << mode;
        outer->Release();
        sheet->Release();
    }
}

// Global value blocks are read when the list is called: also after later
// globals moved the sheet's block storage, and past the first 16 floats.
TEST_F(DisplayListTest, GlobalValueBlocksReplayWholeWithTheirValuesAtTheCall)
{
    const char* const programShader = R"(Shader "P" { SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!GLSL both halves" } } } } })";
    // Describes a block of arraySize 4 × 4 float matrices: size 1 takes 16 floats and size 2 takes
    // 32, the counts given to setGlobal for the same names below.
    auto block = [](const char* name, int arraySize) {
        GpuProgramParameters::ValueParameter p;
        p.m_Name.Init(name);
        p.m_Index = 1;
        p.m_ArraySize = arraySize;
        p.m_Type = kShaderParamFloat;
        p.m_RowCount = 4;
        p.m_ColCount = 4;
        return p;
    };
    // Fills the block with a rising run, so each float differs from its neighbours: base 200 with
    // 32 values gives 200 to 231. A replay that stopped after 16 floats would lose 216 to 231.
    auto setGlobal = [](const char* name, int count, float base) {
        std::vector<float> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = base + float(i);
        g_GlobalProperties->SetValueProp(Name(name), count, values.data());
    };
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        UseMode(mode);
        Real().glslValueBlocks = {block("_GlobalMatrix", 1), block("_GlobalBlock", 2)};
        ShaderPtr shader = Parse(programShader);
        ASSERT_NE(nullptr, shader);
        PropertySheet* sheet = shader->MakeProperties();
        setGlobal("_GlobalMatrix", 16, 100.0f);
        setGlobal("_GlobalBlock", 32, 200.0f);
        GfxDisplayList* list = Record(FirstPass(*shader), sheet);
        ASSERT_NE(nullptr, list);

        // Adds 64 × 16 = 1024 floats under new names to make the storage grow. The mode is part of
        // the name, so the second round adds new entries even if those of the first are still in
        // the sheet.
        for (int i = 0; i < 64; ++i)
            setGlobal(("_LaterMatrix" + std::to_string(mode) + "_" + std::to_string(i)).c_str(), 16, float(i));
        setGlobal("_GlobalMatrix", 16, 300.0f);
        setGlobal("_GlobalBlock", 32, 400.0f);
        Finish();
        Real().ClearCalls();
        list->Call();
        Finish();
        const std::vector<std::string> replayed = CallsStartingWith(Real().GetCalls(), "SetShaders");
        Real().ClearCalls();
        // Applying the pass afresh with the same sheet and globals gives the reference, so the
        // expected text of SetShaders need not be spelled out here.
        FirstPass(*shader).ApplyPass(0, sheet, nullptr);
        Finish();
        const std::vector<std::string> evaluated = CallsStartingWith(Real().GetCalls(), "SetShaders");
        // Guards the comparison below: two empty lists would be equal as well.
        ASSERT_EQ(1u, evaluated.size());
        EXPECT_EQ(evaluated, replayed) << "the replay sends the values a fresh application sends";
        list->Release();
        sheet->Release();
    }
}

// A global texture property given a new TexEnv (as the GUI clip texture is)
// keeps the object recorded passes hold: a replay shows the new binding.
TEST_F(DisplayListTest, AGlobalTextureEnteredAnewReplaysItsNewBinding)
{
    const char* const textureShader = R"(Shader "T" { SubShader { Pass { SetTexture [_ListGlobalTex] { combine texture } } } })";
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        UseMode(mode);
        Real().noteCombinerTextures = true;
        ShaderPtr shader = Parse(textureShader);
        ASSERT_NE(nullptr, shader);
        PropertySheet* sheet = shader->MakeProperties();
        const FastPropertyName name = Name("_ListGlobalTex");
        g_GlobalProperties->SetRectTextureID(name, TextureID(5), 4, 4, 0.25f, 0.25f, 1, 1);
        GfxDisplayList* list = Record(FirstPass(*shader), sheet);
        ASSERT_NE(nullptr, list);

        // The replacement comes after the recording and before the new texture is set, so texture
        // 7 is entered through the new TexEnv. A pass left with a cut-off old object would replay
        // texture 5.
        g_GlobalProperties->AddTextureProperty(name, new TexEnv("", kTexDim2D, kTexGenEyeLinear, ""));
        g_GlobalProperties->SetRectTextureID(name, TextureID(7), 4, 4, 0.25f, 0.25f, 1, 1);
        Finish();
        Real().ClearCalls();
        list->Call();
        Finish();
        // Comparing the whole list also checks that the replay binds the texture exactly once.
        EXPECT_EQ(std::vector<std::string>{"CombinerTexture 7"}, CallsStartingWith(Real().GetCalls(), "CombinerTexture"));
        list->Release();
        sheet->Release();
    }
}
