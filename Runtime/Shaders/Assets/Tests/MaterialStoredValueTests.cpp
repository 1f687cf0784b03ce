// Saved material properties that would blend NaN into every pixel: dropped
// or reset by the load pass, so the shader's defaults stand in.
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <cmath>
#include <functional>

using Tovix::Material;

namespace
{
// The defaults differ from plain zeros and ones, so a value that comes back as 0.5 or
// (1,0.5,0.25,1) can be traced to the shader.
const char* const kStoredPropertiesShader = R"(Shader "Test/StoredProps" {
    Properties { _Color ("Color", Color) = (1,0.5,0.25,1) _Gloss ("Gloss", Float) = 0.5
                 _MainTex ("Base", 2D) = "white" {} }
    SubShader { Pass { Color [_Color] } } })";

class MaterialStoredValues : public ShaderAssetTest
{
};
} // namespace

// Each case spoils one saved value of a good material, writes it out and loads the bytes into a
// new material, so the repair happens on the loading side.
TEST_F(MaterialStoredValues, NonFiniteSavedPropertiesTakeTheShadersDefaults)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        // A std::function rather than a function pointer, since some of the lambdas capture the
        // local nan.
        std::function<void(TovixPropertySheet&)> spoil;
        std::function<bool(Material&)> repaired;
        bool warned;
    };
    // One bad component costs the whole value: a scale of (2,-inf) becomes (1,1) and an offset of
    // (nan,0.5) becomes (0,0). An infinite float is the exception, kept without a warning.
    const Case cases[] = {
        {"colour green NaN", [&](TovixPropertySheet& s) { s.m_Colors[Name("_Color")].g = nan; },
         [](Material& m) { return m.GetColor(Name("_Color")) == ColorRGBAf(1, 0.5f, 0.25f, 1); }, true},
        {"colour alpha +inf", [](TovixPropertySheet& s) { s.m_Colors[Name("_Color")].a = INFINITY; },
         [](Material& m) { return m.GetColor(Name("_Color")) == ColorRGBAf(1, 0.5f, 0.25f, 1); }, true},
        {"float NaN", [&](TovixPropertySheet& s) { s.m_Floats[Name("_Gloss")] = nan; },
         [](Material& m) { return m.GetFloat(Name("_Gloss")) == 0.5f; }, true},
        {"float +inf is kept", [](TovixPropertySheet& s) { s.m_Floats[Name("_Gloss")] = INFINITY; },
         [](Material& m) { return m.GetFloat(Name("_Gloss")) == INFINITY; }, false},
        {"texture scale y -inf", [](TovixPropertySheet& s) { s.m_TexEnvs[Name("_MainTex")].m_Scale = Vector2f(2, -INFINITY); },
         [](Material& m) { return m.GetTextureScale(Name("_MainTex")) == Vector2f(1, 1); }, true},
        {"texture offset x NaN", [&](TovixPropertySheet& s) { s.m_TexEnvs[Name("_MainTex")].m_Offset = Vector2f(nan, 0.5f); },
         [](Material& m) { return m.GetTextureOffset(Name("_MainTex")) == Vector2f(0, 0); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material* source = MakeMaterial(MakeShader(kStoredPropertiesShader));
        // The expected warning quotes this name, which reaches the loaded material through the
        // stored bytes.
        source->SetName("m");
        c.spoil(source->GetSavedProperties());
        const Bytes stored = WriteStored(*source);
        Material* read = Make<Material>();
        // Capturing starts before the read, so a warning from any of the three loading steps is
        // seen.
        LogMessageCapture logged;
        ReadStored<false>(*read, stored);
        read->CheckConsistency();
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(c.repaired(*read));
        // Checked in both directions: the case that keeps its value must also stay silent.
        EXPECT_EQ(c.warned, logged.Contains("Material 'm' has saved properties that are not finite")) << logged.Last();
    }
}
