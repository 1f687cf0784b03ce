// Materials record their passes on the client device (calling the recording
// device on this thread) and replay them while nothing they read changed.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include "External/tessaline/Library/PropertySheet.h"

using namespace Tovix;

namespace
{
// Pass 0 reads a global colour and the material's own; pass 1 reads a render
// state of an undeclared property, so it is never recorded.
const char* const kReplayShaderText = R"(Shader "Replay" { Properties { _Color ("C", Color) = (1,0,0,1) }
    SubShader { Pass { Color [_GlobalTint] Material { Diffuse [_Color] } Lighting On }
                Pass { ZTest [_UndeclaredTest] Color [_Color] } } })";

// The factory below fills this in, giving the tests a way to reach the device behind the client.
// Each test's set-up points it at a new device.
RecordingGfxDevice* s_Real = nullptr;

GfxDevice* MakeRecordingDevice(int, bool)
{
    s_Real = new RecordingGfxDevice();
    // The tests compare arguments inside the call strings, such as "SetColor 0.125 0 1 1", so
    // names alone would not be enough.
    s_Real->SetRecordValues(true);
    return s_Real;
}

std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const char* prefix)
{
    std::vector<std::string> out;
    // Searching backwards from position 0 can only match at the very start, so a call that merely
    // contains the prefix further on is left out.
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}
} // namespace

class MaterialReplayTest : public ShaderAssetTest
{
protected:
    // Runs inside the base SetUp, after that has installed its own recorder and before the shader
    // library starts. The error shader and the shaders of the tests are therefore made on the
    // client device.
    void SetUpDevice() override
    {
        SetRealGfxDeviceFactory(&MakeRecordingDevice);
        m_Client = CreateClientGfxDevice(kGfxRendererOpenGL, 0);
        SetGfxDevice(m_Client);
        SetRealGfxDevice(nullptr);
    }
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        ASSERT_NE(nullptr, m_Client);
        // The fog mode is a global that recorded passes depend on, so a value left by another test
        // would change what is replayed.
        Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
        TovixProfiler::Initialize();
        m_Recorder = TovixProfilerPerThread::GetCurrent();
        // Counting starts here, after the base SetUp made the error shader. The tests never begin
        // another frame, so their sample counts only grow.
        m_Recorder->BeginFrame(kProfilerGame);
        m_Recorder->SetIsActive(true);
    }
    void TearDown() override
    {
        m_Recorder->ClearFrame();
        TovixProfiler::Cleanup();
        ShaderAssetTest::TearDown();
        // The base TearDown destroys the shaders and materials while the client still exists, then
        // installs a null device. The client has to be put back for DestroyGfxDevice to work on
        // it.
        SetGfxDevice(m_Client);
        DestroyGfxDevice();
        SetRealGfxDeviceFactory(nullptr);
        Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
    }

    // Samples of that name opened since the frame began.
    int SamplesNamed(const char* name) const
    {
        int count = 0;
        for (uint32_t i = 1; i < m_Recorder->GetUsedSamples(); ++i)
        {
            const ProfilerInformation* information = m_Recorder->GetSamples()[i].information;
            // The null test comes first because the name is read through the pointer; a sample
            // without information adds 0, a matching one adds 1.
            count += information != nullptr && std::string(information->name) == name;
        }
        return count;
    }
    // The calls one application sends the device.
    std::vector<std::string> CallsOf(Material& material, int pass, bool allowRecording = true)
    {
        // Clearing first limits the result to this one application. The list is returned by value,
        // so a later call leaves earlier results intact.
        s_Real->ClearCalls();
        material.SetPass(pass, 0, allowRecording);
        return s_Real->GetCalls();
    }
    GfxDevice* m_Client = nullptr;
    TovixProfilerPerThread* m_Recorder = nullptr;
};

// The number of "Shader.SetPass" samples tells the two paths apart: evaluating a pass adds one,
// replaying its recording adds none.
TEST_F(MaterialReplayTest, SecondApplicationReplaysTheSameCallsWithoutEvaluatingThePass)
{
    Material* material = MakeMaterial(MakeShader(kReplayShaderText));
    Tessaline::g_GlobalProperties->SetVector(Name("_GlobalTint"), 0.25f, 0.5f, 0.75f, 1.0f);
    // The first application evaluates and records. The channels it returns are kept because a
    // replay must hand back the same pointer.
    const ChannelAssigns* channels = material->SetPass(0, 0, true);
    ASSERT_EQ(1, SamplesNamed("Shader.SetPass"));
    // The device's state now matches the pass, so both send what differs.
    const std::vector<std::string> evaluated = CallsOf(*material, 0, false);
    // Without permission to record, the pass is evaluated even though a recording exists, so the
    // count goes from 1 to 2. The replay that follows must send equal calls and leave it at 2.
    EXPECT_EQ(2, SamplesNamed("Shader.SetPass"));
    EXPECT_EQ(evaluated, CallsOf(*material, 0));
    EXPECT_EQ(2, SamplesNamed("Shader.SetPass"));
    EXPECT_EQ(channels, material->SetPass(0, 0, true));
    // The material's own shader through the replacement entry replays too.
    material->SetPassWithShader(0, material->GetShader(), 0);
    EXPECT_EQ(2, SamplesNamed("Shader.SetPass"));
}

TEST_F(MaterialReplayTest, ReplayReadsGlobalsNowAndAMaterialChangeRecordsAgain)
{
    Material* material = MakeMaterial(MakeShader(kReplayShaderText));
    Tessaline::g_GlobalProperties->SetVector(Name("_GlobalTint"), 0.25f, 0.5f, 0.75f, 1.0f);
    material->SetPass(0, 0, true);
    // Changed after the recording was made, and not through the material, so the recording stays
    // valid. The replay must still send 0.125 0 1 1, which means it looks the global up instead of
    // keeping 0.25 0.5 0.75.
    Tessaline::g_GlobalProperties->SetVector(Name("_GlobalTint"), 0.125f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(std::vector<std::string>{"SetColor 0.125 0 1 1"}, CallsStartingWith(CallsOf(*material, 0), "SetColor"));
    EXPECT_EQ(1, SamplesNamed("Shader.SetPass"));

    // The material's own colour is different from a global: changing it makes the recording stale,
    // so the next application evaluates again and the count becomes 2.
    material->SetColor(Name("_Color"), ColorRGBAf(0, 1, 0, 1));
    const std::vector<std::string> materials = CallsStartingWith(CallsOf(*material, 0), "SetMaterial");
    EXPECT_EQ(2, SamplesNamed("Shader.SetPass"));
    ASSERT_EQ(1u, materials.size());
    // The spaces on both sides make whole numbers match. Green gives " 0 1 0 1 ", where the
    // default red would give " 1 0 0 1 ".
    EXPECT_NE(std::string::npos, materials[0].find(" 0 1 0 1 ")) << materials[0];
    material->SetPass(0, 0, true);
    EXPECT_EQ(2, SamplesNamed("Shader.SetPass"));
}

// A rebuilt runtime sheet (a stored material read again, a shader change)
// may hold other values: what was recorded from the old sheet goes.
TEST_F(MaterialReplayTest, RebuiltPropertiesRecordAgain)
{
    Material* material = MakeMaterial(MakeShader(kReplayShaderText));
    material->SetPass(0, 0, true);
    // Written straight into the saved sheet, bypassing SetColor, so it is BuildProperties that has
    // to bring blue into the runtime sheet and discard the old recording.
    material->GetSavedProperties().m_Colors[Name("_Color")] = ColorRGBAf(0, 0, 1, 1);
    material->BuildProperties();
    const std::vector<std::string> materials = CallsStartingWith(CallsOf(*material, 0), "SetMaterial");
    ASSERT_EQ(1u, materials.size());
    EXPECT_NE(std::string::npos, materials[0].find(" 0 0 1 1 ")) << materials[0];
}

TEST_F(MaterialReplayTest, WhatForcesAFreshEvaluation)
{
    struct Case
    {
        const char* what;
        // Runs between the first and second application of a case. A plain function pointer is
        // enough because the lambdas capture nothing.
        void (*between)(Material&, Shader&);
        bool recordedAgain;
    };
    const Case cases[] = {
        {"nothing", [](Material&, Shader&) {}, false},
        {"a global keyword", [](Material&, Shader&) { g_ShaderKeywords.Enable(ShaderKeyword(3)); }, true},
        {"a material keyword", [](Material& m, Shader&) { m.EnableKeyword("REPLAY_ON"); }, true},
        {"the global fog mode", [](Material&, Shader&) { Tessaline::g_GlobalFogMode = Tessaline::kFogLinear; }, true},
        {"all lists dropped", [](Material&, Shader&) { Shader::InvalidateAllDisplayLists(); }, true},
        {"the shader re-parsed", [](Material&, Shader& s) { s.SetScript(kReplayShaderText); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Shader* shader = MakeShader(kReplayShaderText);
        Material* material = MakeMaterial(shader);
        material->SetPass(0, 0, true);
        // Samples pile up over the cases, so each one compares with its own start. The "nothing"
        // case ends at 1; the global keyword case then has 2 here and expects 3.
        const int before = SamplesNamed("Shader.SetPass");
        c.between(*material, *shader);
        material->SetPass(0, 0, true);
        EXPECT_EQ(before + (c.recordedAgain ? 1 : 0), SamplesNamed("Shader.SetPass"));
        // A third application separates a fresh recording from a pass that is merely evaluated
        // each time: the count must not move again.
        material->SetPass(0, 0, true);
        EXPECT_EQ(before + (c.recordedAgain ? 1 : 0), SamplesNamed("Shader.SetPass")) << "recorded again once, then replayed";
        // Both globals go back so that the next case makes its first recording under the same
        // conditions.
        g_ShaderKeywords = ShaderKeywordSet();
        Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
    }
}

TEST_F(MaterialReplayTest, PassesThatCannotOrMayNotBeRecordedAreEvaluatedEveryTime)
{
    Material* material = MakeMaterial(MakeShader(kReplayShaderText));
    for (int i = 0; i < 3; ++i)
        material->SetPass(0, 0, false);
    EXPECT_EQ(3, SamplesNamed("Shader.SetPass"));
    EXPECT_TRUE(material->GetCachedSubShaders().empty()) << "no entry without recording";
    // Recording is allowed here, but the undeclared render state rules it out, so three
    // applications take the count from 3 to 6.
    for (int i = 0; i < 3; ++i)
        material->SetPass(1, 0, true);
    EXPECT_EQ(6, SamplesNamed("Shader.SetPass"));
    // Another shader than the material's own is never cached for it.
    Shader* other = MakeShader(kReplayShaderText);
    for (int i = 0; i < 2; ++i)
        material->SetPassWithShader(0, other, 0);
    EXPECT_EQ(8, SamplesNamed("Shader.SetPass"));
    // The attempts on pass 1 left an entry for the subshader, yet no pass in it holds a list.
    ASSERT_EQ(1u, material->GetCachedSubShaders().size());
    for (const CachedPass& pass : material->GetCachedSubShaders()[0].passes)
        EXPECT_EQ(nullptr, pass.displayList);
}

TEST_F(MaterialReplayTest, ShadowPassesReplayRegardlessOfTheFogModeAndDropOnPropertyChanges)
{
    const char* const text = R"(Shader "Shadowed" { Properties { _Color ("C", Color) = (1,0,0,1) }
        SubShader { Pass { Color [_Color] }
        Pass { Name "ShadowCaster" Tags { "LightMode" = "ShadowCaster" } Color [_GlobalTint] } } })";
    Material* material = MakeMaterial(MakeShader(text));
    ASSERT_NE(nullptr, material->GetShader()->GetShadowCasterPassToUse(0));
    Tessaline::g_GlobalProperties->SetVector(Name("_GlobalTint"), 1, 0, 0, 1);
    material->SetShadowCasterPass(0);
    // The address serves as the identity of the recording: seeing it again after the fog change
    // shows the list was kept. at() throws if no entry was made, where [] would read past the end.
    const GfxDisplayList* list = material->GetCachedSubShaders().at(0).shadowCaster.displayList;
    ASSERT_NE(nullptr, list);

    Tessaline::g_GlobalFogMode = Tessaline::kFogExp2;
    material->SetShadowCasterPass(0);
    EXPECT_EQ(list, material->GetCachedSubShaders()[0].shadowCaster.displayList);
    // Two applications give two samples although the second one replayed. Unlike "Shader.SetPass",
    // this sample does not tell evaluation from replay.
    EXPECT_EQ(2, SamplesNamed("Shader.SetShadowCasterPass"));

    material->SetColor(Name("_Color"), ColorRGBAf(0, 0, 1, 1));
    material->SetShadowCasterPass(0);
    EXPECT_NE(nullptr, material->GetCachedSubShaders()[0].shadowCaster.displayList);
    // A replacement shader's shadow pass is applied, not cached.
    Shader* other = MakeShader(text);
    material->SetShadowCasterPassWithShader(other, 0);
    // Empties the material's own slot first, so that a null after the next call shows the
    // replacement's pass was not stored there.
    material->InvalidateDisplayLists();
    material->SetShadowCasterPassWithShader(other, 0);
    EXPECT_EQ(nullptr, material->GetCachedSubShaders()[0].shadowCaster.displayList);
}
