// Stored forms of the particle modules: field order, the enabled flag and
// its padding first, byte-exact round trips through the plain writer and
// reader in both byte orders, and the type-tolerant reader.

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace particle_test;

namespace
{
// A curve that exercises every stored part: scalar, both keyed curves, mode.
void Fill(MinMaxCurve& curve, float scale)
{
    // The scalar varies with scale while the keys stay fixed, so two curves filled with different
    // scales differ in their bytes. Three keys against two, and unequal in and out slopes, make an
    // exchange of max and min or of the slopes visible too.
    curve.scalar = scale;
    curve.keyedCurves.max = MakeCurve({{0, 1, 0, 0.5f}, {0.5f, 2, 1, -1}, {1, 0, 0, 0}});
    curve.keyedCurves.min = MakeCurve({{0, -1, 0, 0}, {1, 1, 0, 0}});
    curve.minMaxState = kMinMaxRandomBetweenTwoCurves;
    // Comes last because the fields above are assigned directly and the rebuild works from them.
    curve.RebuildCurves();
}

// The eight colour channels have eight different values, so a reader that exchanges two channels
// or the two colours changes the bytes. Only maxGradient is given keys here.
void Fill(MinMaxGradient& gradient)
{
    gradient.minColor = ColorRGBA32(1, 2, 3, 4);
    gradient.maxColor = ColorRGBA32(200, 100, 50, 25);
    const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 1)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0.5f, 1)};
    gradient.maxGradient.SetKeys(keys, 2, alphas, 2);
    gradient.minMaxState = kMinMaxGradientRandomBetweenTwoGradients;
}

// Goes one level deep: "range" is listed but not the x inside it, so the expected lists hold just
// a module's own fields.
std::vector<std::string> ChildNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.emplace_back(child.m_Name.c_str());
    return names;
}

// Write, read back and write again: the bytes must not change, through either
// byte order and through the type-tolerant reader with the module's own tree.
template<class Module>
void ExpectStoredForm(Module& module, const std::vector<std::string>& fields)
{
    // Puts the module's type into each failure message, as twelve modules run through these same
    // lines.
    SCOPED_TRACE(Module::GetTypeString());
    // The reference for the whole helper: each of the four reads below is written out again in
    // this order and compared with it.
    const Bytes plain = Write<false>(module);
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test goes
    // on to its next module.
    ASSERT_GE(plain.size(), 4u);
    // Byte 0 is the flag; the OR of the next three is 0 only if each of them is.
    EXPECT_EQ(plain[1] | plain[2] | plain[3], 0); // the flag's padding

    TypeTree tree;
    GenerateTypeTreeOf(module, tree, 0);
    EXPECT_EQ(ChildNames(tree), fields) << TreeText(tree);

    // A fresh module, so a field the reader skips keeps its default and shows as a byte difference
    // wherever the filled value is another one.
    Module read;
    ASSERT_TRUE(Read<false>(plain, read));
    EXPECT_EQ(Write<false>(read), plain);

    // Swapping reverses the bytes within a number but not the size: on a little-endian machine the
    // scalar 3.0f is 00 00 40 40 plain and 40 40 00 00 swapped.
    const Bytes swapped = Write<true>(module);
    ASSERT_EQ(swapped.size(), plain.size());
    Module readSwapped;
    ASSERT_TRUE(Read<true>(swapped, readSwapped));
    EXPECT_EQ(Write<false>(readSwapped), plain);

    // The tree describes names and types, not byte order, so the same one serves both buffers and
    // the last argument tells which order the bytes are in.
    Module safe;
    SafeRead(plain, tree, safe, false);
    EXPECT_EQ(Write<false>(safe), plain);
    Module safeSwapped;
    SafeRead(swapped, tree, safeSwapped, true);
    EXPECT_EQ(Write<false>(safeSwapped), plain);
}
} // namespace

TEST(ParticleModuleStoredForms, RoundTripsInFieldOrder)
{
    InitialModule initial;
    // The four curves get the scales 3, 4, 0.5 and 2, so reading one in place of another cannot
    // give the same bytes.
    Fill(initial.GetLifeTimeCurve(), 3.0f);
    Fill(initial.GetSpeedCurve(), 4.0f);
    Fill(initial.GetColor());
    Fill(initial.GetSizeCurve(), 0.5f);
    Fill(initial.GetRotationCurve(), 2.0f);
    initial.SetGravityModifier(0.25f);
    initial.SetInheritVelocity(0.75f);
    initial.SetMaxNumParticles(321);
    ExpectStoredForm(initial, {"enabled", "startLifetime", "startSpeed", "startColor", "startSize", "startRotation", "gravityModifier",
                               "inheritVelocity", "maxNumParticles"});

    // The y curve is left alone, so a default curve is also read and written between two filled
    // ones.
    VelocityModule velocity;
    velocity.SetEnabled(true);
    Fill(velocity.GetXCurve(), 1.0f);
    Fill(velocity.GetZCurve(), -2.0f);
    velocity.SetInWorldSpace(true);
    ExpectStoredForm(velocity, {"enabled", "x", "y", "z", "inWorldSpace"});

    ForceModule force;
    Fill(force.GetYCurve(), 9.0f);
    force.SetInWorldSpace(true);
    force.SetRandomizePerFrame(true);
    ExpectStoredForm(force, {"enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame"});

    ExternalForcesModule external;
    external.SetMultiplier(2.5f);
    ExpectStoredForm(external, {"enabled", "multiplier"});

    ClampVelocityModule clamp;
    Fill(clamp.GetMagnitudeCurve(), 3.0f);
    // Only the first of the two neighbouring flags is set, which tells them apart in the bytes.
    clamp.SetSeparateAxis(true);
    clamp.SetDampen(0.5f);
    ExpectStoredForm(clamp, {"enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace", "dampen"});

    SizeModule size;
    Fill(size.GetCurve(), 2.0f);
    ExpectStoredForm(size, {"enabled", "curve"});

    SizeBySpeedModule sizeBySpeed;
    Fill(sizeBySpeed.GetCurve(), 2.0f);
    sizeBySpeed.SetRange(Vector2f(0.5f, 4.0f));
    ExpectStoredForm(sizeBySpeed, {"enabled", "curve", "range"});

    UVModule uv;
    Fill(uv.GetFrameOverTime(), 1.0f);
    uv.SetNumTiles(4, 3);
    uv.SetAnimationType(UVModule::kSingleRow);
    uv.SetRowIndex(2);
    uv.SetCycles(3.0f);
    // Set to false because the default is true; a reader that missed the flag would write a 1
    // back.
    uv.SetRandomRow(false);
    ExpectStoredForm(uv, {"enabled", "frameOverTime", "tilesX", "tilesY", "animationType", "rowIndex", "cycles", "randomRow"});

    ColorModule color;
    Fill(color.GetGradient());
    ExpectStoredForm(color, {"enabled", "gradient"});

    ColorBySpeedModule colorBySpeed;
    Fill(colorBySpeed.GetGradient());
    colorBySpeed.SetRange(Vector2f(1.0f, 3.0f));
    ExpectStoredForm(colorBySpeed, {"enabled", "gradient", "range"});

    RotationModule rotation;
    Fill(rotation.GetCurve(), 6.0f);
    ExpectStoredForm(rotation, {"enabled", "curve"});

    RotationBySpeedModule rotationBySpeed;
    Fill(rotationBySpeed.GetCurve(), 6.0f);
    rotationBySpeed.SetRange(Vector2f(0.0f, 2.0f));
    ExpectStoredForm(rotationBySpeed, {"enabled", "curve", "range"});
}

// Round trips cannot see a layout that writer and reader get wrong in the same way, so this test
// pins sizes and offsets directly.
TEST(ParticleModuleStoredForms, ByteLayouts)
{
    // The clamp module aligns after its two flags, before "dampen".
    ClampVelocityModule clamp;
    clamp.SetSeparateAxis(true);
    clamp.SetDampen(0.5f);
    const Bytes bytes = Write<false>(clamp);
    // Measured on one unfilled curve and counted four times below; filling just one of them would
    // add keys and break the sum.
    const size_t curve = Write<false>(clamp.GetXCurve()).size();
    // The enabled flag with padding, four curves, two flags with two bytes of padding, then
    // dampen. It also protects the indexing that follows.
    ASSERT_EQ(bytes.size(), 4 + 4 * curve + 4 + 4);
    EXPECT_EQ(bytes[4 + 4 * curve], 1);     // separateAxis
    EXPECT_EQ(bytes[4 + 4 * curve + 1], 0); // inWorldSpace
    float dampen;
    // Copied out because the float lies inside a byte buffer and cannot portably be read through a
    // cast pointer.
    std::memcpy(&dampen, &bytes[bytes.size() - 4], 4);
    EXPECT_EQ(dampen, 0.5f);

    // The initial module is always written as enabled.
    InitialModule initial;
    initial.SetEnabled(false);
    EXPECT_EQ(Write<false>(initial)[0], 1);

    // The texture-sheet module ends with its flag, padded to 4.
    UVModule uv;
    const Bytes sheet = Write<false>(uv);
    const size_t frame = Write<false>(uv.GetFrameOverTime()).size();
    // After the flag and the curve come four 4-byte fields, tilesX to rowIndex, then cycles, then
    // randomRow with its padding.
    ASSERT_EQ(sheet.size(), 4 + frame + 4 * 4 + 4 + 4);
    EXPECT_EQ(sheet[sheet.size() - 4], 1); // randomRow defaults to true

    // "range" is a Vector2f node like any other.
    SizeBySpeedModule bySpeed;
    TypeTree tree;
    GenerateTypeTreeOf(bySpeed, tree, 0);
    const std::string text = TreeText(tree);
    // Searched as text because the x node lies below "range", out of reach of ChildNames.
    EXPECT_NE(text.find("range Type:Vector2f"), std::string::npos) << text;
    EXPECT_NE(text.find("x Type:float"), std::string::npos) << text;
}
