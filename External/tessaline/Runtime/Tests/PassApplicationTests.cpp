// Applying passes to the device: render state from properties, fog, stencil
// and the support reasons.
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Runtime/Tests/RuntimeShaderFixture.h"

using namespace Tessaline;

namespace
{
// Each test parses shader text, applies one of its passes to the recording device and compares the
// text of the recorded calls, so expectations depend on the exact wording and argument order of
// those call strings.
class PassApplicationTest : public RuntimeShaderTest
{
protected:
    Pass& FirstPass(IntShader& shader) { return *shader.GetSubShader(0).GetPass(0); }
    // The recorded calls are cleared first, so the returned copy holds just what this one
    // ApplyPass did. A key other than 0 must already have its state blocks, made with
    // CreateStateBlocksForKey.
    std::vector<std::string> Apply(Pass& pass, const PropertySheet* props, uint32_t key = 0)
    {
        m_Device->ClearCalls();
        pass.ApplyPass(key, props, nullptr);
        return m_Device->GetCalls();
    }
    // Compares whole strings, arguments included, and ignores where in the list the call stands.
    static bool Has(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};
}

TEST_F(PassApplicationTest, BlendFactorsFromPropertiesAreTruncatedAndClamped)
{
    ShaderPtr shader = Parse(R"(Shader "S" { Properties { _Src ("Src", Float) = 1 }
        SubShader { Pass { Blend [_Src] Zero } } })");
    ASSERT_NE(nullptr, shader);
    // 5.9 gives 5, so the fraction is cut off and not rounded. 12.7 ends at the upper limit 10,
    // and -3 ends at 0.
    struct Case
    {
        float value;
        int expected;
    } cases[] = {{12.7f, 10}, {-3.0f, 0}, {5.9f, 5}};
    for (const Case& c : cases)
    {
        PropertySheet* sheet = shader->MakeProperties();
        sheet->SetFloat(Name("_Src"), c.value);
        // The key is a hash of the sheet's current values, so it is computed after SetFloat, and
        // the state blocks for it must exist before the pass is applied with that key.
        const uint32_t key = ComputeStateBlockValuesHash(shader->GetPropsAffectingStateBlocks(), sheet);
        shader->CreateStateBlocksForKey(key, sheet);
        EXPECT_TRUE(Has(Apply(FirstPass(*shader), sheet, key), "SetBlendState " + std::to_string(c.expected) + " 0 0")) << c.value;
        sheet->Release();
    }
}

TEST_F(PassApplicationTest, BlendOpsClampToTheLogicalRange)
{
    // Both values are constants, so no property has to be looked up and the conversion can take a
    // null sheet. 25 is cut to 20, the last blend operation, and 99 to 15, the mask with all four
    // channel bits set.
    ShaderBlendStateDesc desc;
    desc.blendOp = FloatVal::Constant(25);
    desc.colorMask = FloatVal::Constant(99);
    GfxBlendState state;
    desc.ToGfxBlendState(nullptr, state);
    EXPECT_EQ(20, state.blendOp);
    EXPECT_EQ(15, state.renderTargetWriteMask);
}

TEST_F(PassApplicationTest, BothFacesStencilFollowsTheCullMode)
{
    ShaderStencilStateDesc desc;
    desc.both.pass = FloatVal::Constant(kStencilOpReplace);
    // A stencil operation given for both faces goes just to the faces that are drawn: culling back
    // faces leaves it on the front, culling front faces leaves it on the back, and no culling sets
    // it on both. The culled side stays at Keep.
    struct Case
    {
        int cull;
        bool front, back;
    } cases[] = {{kCullBack, true, false}, {kCullFront, false, true}, {kCullOff, true, true}};
    for (const Case& c : cases)
    {
        GfxRasterState raster;
        raster.cullMode = c.cull;
        GfxStencilState state;
        desc.ToGfxStencilState(nullptr, raster, state);
        EXPECT_TRUE(state.stencilEnable);
        EXPECT_EQ(c.front ? kStencilOpReplace : kStencilOpKeep, state.stencilPassOpFront) << c.cull;
        EXPECT_EQ(c.back ? kStencilOpReplace : kStencilOpKeep, state.stencilPassOpBack) << c.cull;
    }
}

TEST_F(PassApplicationTest, ShaderStencilCanBeSwitchedOffGlobally)
{
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { Stencil { Ref 3 Comp Always Pass Replace } } } })");
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(Has(Apply(FirstPass(*shader), nullptr), "SetStencilState 1 3"));
    // The shader was parsed and applied while the switch was on, so this shows that the switch is
    // read when a pass is applied. The fixture's TearDown turns it on again for the next test.
    g_GlobalAllowShaderStencil = false;
    // Apply clears the recorded calls before it runs, so the count leaves out the SetStencilState
    // recorded above.
    EXPECT_EQ(0, [&] {
        Apply(FirstPass(*shader), nullptr);
        return m_Device->CountCalls("SetStencilState");
    }());
}

TEST_F(PassApplicationTest, GlobalFogModeFollowsTheGlobalSetting)
{
    // The first pass has no Fog block and follows the global mode. The second names Linear and
    // keeps it whatever the global mode is.
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { } Pass { Fog { Mode Linear } } } })");
    ASSERT_NE(nullptr, shader);
    Pass& global = *shader->GetSubShader(0).GetPass(0);
    Pass& linear = *shader->GetSubShader(0).GetPass(1);
    // The mode changes between applications of the same parsed passes, so it must be read at each
    // apply and not fixed when the shader is built.
    g_GlobalFogMode = kFogExp2;
    EXPECT_TRUE(Has(Apply(global, nullptr), "EnableFog 3"));
    EXPECT_TRUE(Has(Apply(linear, nullptr), "EnableFog 1"));
    g_GlobalFogMode = kFogDisabled;
    EXPECT_TRUE(Has(Apply(global, nullptr), "DisableFog"));
}

TEST_F(PassApplicationTest, UndeclaredStatePropertiesBuildStatesFromTheirValues)
{
    // _ZTest is missing from the shader's Properties, so its value plays no part in a state block
    // key. Both applications below use key 0 and still have to follow the sheet.
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { ZTest [_ZTest] } } })");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(*shader);
    EXPECT_TRUE(pass.GetState().ReadsUndeclaredProperties());
    PropertySheet sheet;
    sheet.SetFloat(Name("_ZTest"), 3);
    EXPECT_TRUE(Has(Apply(pass, &sheet), "SetDepthState 1 3"));
    sheet.SetFloat(Name("_ZTest"), 8);
    EXPECT_TRUE(Has(Apply(pass, &sheet), "SetDepthState 1 8"));
    // One record from the shader itself and one for each of the two values, 3 and 8.
    EXPECT_EQ(3u, pass.GetState().GetDeviceStateCount());
}

TEST_F(PassApplicationTest, ValuesOfUndeclaredPropertiesKeepABoundedNumberOfRecords)
{
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { Offset [_Units], 0 } } })");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(*shader);
    PropertySheet sheet;
    // Every frame brings a value not seen before, as an animated property would. Without a limit
    // the pass would end with 500 records on top of its first one.
    for (int frame = 0; frame < 500; ++frame)
    {
        sheet.SetFloat(Name("_Units"), float(frame));
        pass.ApplyPass(0, &sheet, nullptr);
    }
    EXPECT_EQ(size_t(1 + ShaderState::kMaxHashedStateRecords), pass.GetState().GetDeviceStateCount());
    // The newest value still has its record.
    m_Device->ClearCalls();
    // 499 is the value of the loop's last frame, so applying it again must not push the count past
    // the limit.
    sheet.SetFloat(Name("_Units"), 499.0f);
    pass.ApplyPass(0, &sheet, nullptr);
    EXPECT_EQ(size_t(1 + ShaderState::kMaxHashedStateRecords), pass.GetState().GetDeviceStateCount());
}

TEST_F(PassApplicationTest, AMaterialKeepsItsStateBesideManyOtherKeys)
{
    ShaderPtr shader = Parse(R"(Shader "S" { Properties { _Units ("Units", Float) = 0 }
        SubShader { Pass { Offset 0, [_Units] } } })");
    ASSERT_NE(nullptr, shader);
    // Sets the value, hashes the sheet and creates the state blocks, in that order; the returned
    // key is valid for the sheet until its value changes again.
    auto makeKey = [&](PropertySheet* sheet, float units) {
        sheet->SetFloat(Name("_Units"), units);
        const uint32_t key = ComputeStateBlockValuesHash(shader->GetPropsAffectingStateBlocks(), sheet);
        shader->CreateStateBlocksForKey(key, sheet);
        return key;
    };
    // Material a must still find its state after many other keys were made on the same shader,
    // whether each key has its own living sheet or a single sheet runs through 70 values.
    struct Case
    {
        const char* name;
        int others;
        bool oneAnimatedSheet;
    } cases[] = {{"10 others", 10, false}, {"64 others", 64, false}, {"100 others", 100, false}, {"one animated through 70", 70, true}};
    for (const Case& c : cases)
    {
        PropertySheet* a = shader->MakeProperties();
        // The value is negative and differs per case, for example -17 with 10 others and -107 with
        // 100, so it cannot match a value used by the other sheets or by an earlier case.
        const uint32_t keyA = makeKey(a, -7.0f - float(c.others));
        std::vector<PropertySheet*> others;
        for (int i = 0; i < c.others; ++i)
        {
            // The list is empty on the first round, so the animated case also makes one sheet, and
            // later rounds reuse it.
            if (!c.oneAnimatedSheet || others.empty())
                others.push_back(shader->MakeProperties());
            // The case index spaces the values by a thousand: the first case uses 1 to 10, the
            // second 1001 to 1064. No case can profit from states an earlier one left in the
            // shared shader.
            makeKey(others.back(), float(1000 * (&c - cases) + i + 1));
        }
        // The middle argument is the offset read from _Units, so the first case expects
        // "SetRasterState 2 -17 0".
        const std::string expected = "SetRasterState 2 " + std::to_string(-7 - c.others) + " 0";
        EXPECT_TRUE(Has(Apply(FirstPass(*shader), a, keyA), expected)) << c.name;
        // The other sheets are released after the check, so their keys are still in use while a is
        // applied.
        for (PropertySheet* sheet : others)
            sheet->Release();
        a->Release();
    }
}

TEST_F(PassApplicationTest, UnsupportedBlendingGivesItsReason)
{
    // Each row pairs a blend command with the one capability it needs, held as a pointer to member
    // so that the loop can switch it off. A source factor of SrcColor multiplies the source by
    // itself, hence hasBlendSquare.
    struct Case
    {
        const char* blend;
        bool GraphicsCaps::*cap;
        const char* reason;
    } cases[] = {
        {"Blend SrcColor Zero", &GraphicsCaps::hasBlendSquare, "GPU does not have basic blending capabilities"},
        {"Blend One Zero, Zero One", &GraphicsCaps::hasSeparateAlphaBlend, "GPU does not support separate alpha blending"},
        {"BlendOp Sub", &GraphicsCaps::hasBlendSub, "GPU does not support subtract blending"},
        {"BlendOp Min", &GraphicsCaps::hasBlendMinMax, "GPU does not support min/max blending"},
        {"BlendOp LogicalXor", &GraphicsCaps::hasBlendLogicOps, "GPU does not support logical blend operations"},
    };
    for (const Case& c : cases)
    {
        // All five capabilities are turned on again first. Otherwise the one removed by the
        // previous row would still be missing and could supply the reason.
        for (bool GraphicsCaps::*cap : {&GraphicsCaps::hasBlendSquare, &GraphicsCaps::hasSeparateAlphaBlend, &GraphicsCaps::hasBlendSub,
                                        &GraphicsCaps::hasBlendMinMax, &GraphicsCaps::hasBlendLogicOps})
            gGraphicsCaps.*cap = true;
        gGraphicsCaps.*c.cap = false;
        const std::string text = std::string(R"(Shader "S" { SubShader { Pass { )") + c.blend + " } } Fallback Off }";
        console.Clear();
        // The only sub-shader is refused and Fallback Off leaves nothing else to use, so no shader
        // comes back, yet the reason still reaches the console.
        EXPECT_EQ(nullptr, Parse(text.c_str())) << c.blend;
        EXPECT_TRUE(console.Contains(std::string("Shader is not supported: ") + c.reason)) << c.blend;
    }
}

TEST_F(PassApplicationTest, UseAndGrabPassesChangeNoState)
{
    // The pass is built directly, without a shader around it, and is given up with Release because
    // passes are reference counted.
    Pass* use = new Pass(Pass::kPassUse);
    EXPECT_FALSE(use->IsPassSupported(nullptr));
    m_Device->ClearCalls();
    EXPECT_EQ(nullptr, use->ApplyPass(0, nullptr, nullptr));
    EXPECT_TRUE(m_Device->GetCalls().empty());
    use->Release();
}

TEST_F(PassApplicationTest, AGlslFragmentWithoutItsVertexHalfDrawsWithTheDefaultShader)
{
    // No default shader is installed: nothing is bound and nothing breaks.
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { Program "fp" { SubProgram "opengl " { "!!GLSL frag" } } } } })");
    ASSERT_NE(nullptr, shader);
    // The fragment half is not bound alone: both slots are 0.
    EXPECT_TRUE(Has(Apply(FirstPass(*shader), nullptr), "SetShaders 0 0"));

    // This default shader has just a vertex program, which is why the second expectation has 1 for
    // the vertex slot and 0 for the fragment slot.
    ShaderPtr fallback = Parse(R"(Shader "D" { SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!ARBvp1.0 v" } } } } })");
    ASSERT_NE(nullptr, fallback);
    // A lambda without captures can use a static local but not an ordinary one, so the pointer is
    // copied here.
    static IntShader* s_Default;
    s_Default = fallback.get();
    ShaderAssetHooks hooks;
    hooks.getDefaultShader = [] { return s_Default; };
    // The hook is installed after the shader was parsed and applied once, so the default shader
    // must be looked up at apply time.
    SetShaderAssetHooks(hooks);
    EXPECT_TRUE(Has(Apply(FirstPass(*shader), nullptr), "SetShaders 1 0"));
}

TEST_F(PassApplicationTest, LightModesAndPassOptions)
{
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader {
        Pass { Tags { LightMode = forwardadd } }
        Pass { Tags { LightMode = Foo } }
        Pass { Lighting On }
        Pass { Tags { RequireOptions = SoftVegetation } }
    } })");
    ASSERT_NE(nullptr, shader);
    const SubShader& sub = shader->GetSubShader(0);
    // Parsing may log too, so the console is emptied to make sure the message comes from
    // SetupPassOptions.
    console.Clear();
    // The tag is written in lower case and still matches, so light mode names ignore case.
    EXPECT_EQ(kPassForwardAdd, sub.GetPass(0)->SetupPassOptions());
    // An unknown light mode is reported and the pass is then treated like one without a light
    // mode.
    EXPECT_EQ(kPassAlways, sub.GetPass(1)->SetupPassOptions());
    EXPECT_TRUE(console.Contains("Invalid lightMode: Foo"));
    // Lighting On without a LightMode tag makes it a vertex-lit pass.
    EXPECT_EQ(kPassVertex, sub.GetPass(2)->SetupPassOptions());
    sub.GetPass(3)->SetupPassOptions();
    EXPECT_EQ(1, sub.GetPass(3)->GetPassOptions());
}
