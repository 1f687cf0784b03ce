// Stored values of the camera, light and render settings that no getter may
// hand on as NaN or infinity: the load repair gives each a usable value.

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// Puts non-finite or extreme values into cameras, lights and render settings, runs
// CheckConsistency and reads the values back through the getters. Each test is a table whose rows
// store a value and name the expected result, with a fresh object per row. Rows ending in "stays"
// guard the other side: an unusual but finite value must survive the repair. The camera test also
// checks the logged warning, and both the camera and light tests check that values derived from
// the repaired ones are finite.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST(CameraValueRepair, NonFiniteStoredValuesTakeTheDefaultAndAFarViewportTheWholeTarget)
{
    StartSceneForTests();
    const ColorRGBAf defaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    struct Case
    {
        // The store function runs before the repair and the check function after it.
        const char* name;
        std::function<void(Camera&)> store;
        std::function<void(const Camera&)> check;
        // Just the part after the camera's name, and often only its beginning.
        const char* warning; // null: none
    };
    // The far plane falls back to 1000 unless the near plane lies beyond that: with near at 5000
    // it becomes 5000 + 0.01. The viewport values of 3e38 are finite as floats, but scaled by a
    // 640 pixel window they overflow (about 1.9e41 against a limit of 3.4e38), so they are
    // replaced too. The rectangle from x = -2 with width 3 ends at 1 and still covers the target,
    // so it stays. A repaired near plane is expected to log nothing.
    const Case cases[] = {
        {"background colour +inf", [](Camera& c) { c.SetBackgroundColor(ColorRGBAf(kInf, 0.3f, 0.4f, 1)); },
         [&](const Camera& c) { EXPECT_EQ(defaultBackground, c.GetBackgroundColor()); }, "background colour (inf, 0.3, 0.4, 1) is not finite"},
        {"background colour NaN alpha", [](Camera& c) { c.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, kNaN)); },
         [&](const Camera& c) { EXPECT_EQ(defaultBackground, c.GetBackgroundColor()); }, "background colour"},
        {"a bright background colour stays", [](Camera& c) { c.SetBackgroundColor(ColorRGBAf(4, 0, 0, 1)); },
         [](const Camera& c) { EXPECT_EQ(ColorRGBAf(4, 0, 0, 1), c.GetBackgroundColor()); }, nullptr},
        {"depth +inf", [](Camera& c) { c.SetDepth(kInf); }, [](const Camera& c) { EXPECT_EQ(0.0f, c.GetDepth()); },
         "depth is not finite; it is set to 0."},
        {"depth NaN", [](Camera& c) { c.SetDepth(kNaN); }, [](const Camera& c) { EXPECT_EQ(0.0f, c.GetDepth()); }, "depth is not finite"},
        {"a large depth stays", [](Camera& c) { c.SetDepth(-3e38f); }, [](const Camera& c) { EXPECT_EQ(-3e38f, c.GetDepth()); }, nullptr},
        {"stereo separation -inf", [](Camera& c) { c.SetStereoSeparation(-kInf); },
         [](const Camera& c) { EXPECT_FLOAT_EQ(0.022f, c.GetStereoSeparation()); }, "stereo separation -inf is not finite; it is set to 0.022."},
        {"stereo separation NaN", [](Camera& c) { c.SetStereoSeparation(kNaN); },
         [](const Camera& c) { EXPECT_FLOAT_EQ(0.022f, c.GetStereoSeparation()); }, "stereo separation nan"},
        {"stereo convergence +inf", [](Camera& c) { c.SetStereoConvergence(kInf); },
         [](const Camera& c) { EXPECT_FLOAT_EQ(10.0f, c.GetStereoConvergence()); }, "stereo convergence inf is not finite; it is set to 10."},
        {"far plane +inf", [](Camera& c) { c.SetFar(kInf); }, [](const Camera& c) { EXPECT_EQ(1000.0f, c.GetFar()); },
         "far clip plane inf is not finite; it is set to 1000."},
        {"far plane +inf beyond a far near plane", [](Camera& c) { c.SetNear(5000); c.SetFar(kInf); },
         [](const Camera& c) { EXPECT_FLOAT_EQ(5000.01f, c.GetFar()); }, "far clip plane inf is not finite; it is set to 5000.01."},
        {"near plane +inf", [](Camera& c) { c.SetNear(kInf); },
         [](const Camera& c) { EXPECT_FLOAT_EQ(0.01f, c.GetNear()); EXPECT_EQ(1000.0f, c.GetFar()); }, nullptr},
        {"an orthographic near plane -inf", [](Camera& c) { c.SetOrthographic(true); c.SetNear(-kInf); },
         [](const Camera& c) { EXPECT_FLOAT_EQ(0.01f, c.GetNear()); }, nullptr},
        {"a perspective camera's orthographic size +inf", [](Camera& c) { c.SetOrthographicSize(kInf); },
         [](const Camera& c) { EXPECT_EQ(5.0f, c.GetOrthographicSize()); }, "orthographic size inf is not finite; it is set to 5."},
        {"orthographic size +inf", [](Camera& c) { c.SetOrthographic(true); c.SetOrthographicSize(kInf); },
         [](const Camera& c) { EXPECT_EQ(5.0f, c.GetOrthographicSize()); }, "orthographic size inf is not finite"},
        {"an orthographic camera's field of view -inf", [](Camera& c) { c.SetOrthographic(true); c.SetFov(-kInf); },
         [](const Camera& c) { EXPECT_EQ(60.0f, c.GetFov()); }, "field of view -inf is not finite; it is set to 60."},
        {"viewport x 3e38", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(3e38f, 0, 1, 1)); },
         [](const Camera& c) { EXPECT_EQ(Rectf(0, 0, 1, 1), c.GetNormalizedViewportRect()); }, "viewport rectangle (3e+38, 0, 1, 1) is empty or out of range"},
        {"viewport y -3e38", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, -3e38f, 1, 1)); },
         [](const Camera& c) { EXPECT_EQ(Rectf(0, 0, 1, 1), c.GetNormalizedViewportRect()); }, "viewport rectangle"},
        {"viewport width 3e38", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 3e38f, 1)); },
         [](const Camera& c) { EXPECT_EQ(Rectf(0, 0, 1, 1), c.GetNormalizedViewportRect()); }, "viewport rectangle"},
        {"a viewport off to one side stays", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(-2, 0.5f, 3, 0.5f)); },
         [](const Camera& c) { EXPECT_EQ(Rectf(-2, 0.5f, 3, 0.5f), c.GetNormalizedViewportRect()); }, nullptr},
    };
    // Fixes the target size that the normalized viewport is scaled by, so the pixel rectangle
    // below does not depend on the machine.
    ScopedWindowRect window(Rectf(0, 0, 640, 480));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new camera for each row keeps an earlier row's value out of this one. Its name is part
        // of the expected message.
        Camera& camera = NewCamera("Watcher");
        c.store(camera);
        // Capturing starts after the store, so only messages from the repair and the getters are
        // counted.
        LogMessageCapture log;
        camera.CheckConsistency();
        c.check(camera);
        // Checked for every row, since a finite stored rectangle can still overflow once it is
        // scaled to pixels.
        const Rectf pixels = camera.GetCameraRect(false);
        EXPECT_TRUE(std::isfinite(pixels.x) && std::isfinite(pixels.y) && std::isfinite(pixels.width) && std::isfinite(pixels.height));
        if (c.warning == nullptr)
        {
            EXPECT_TRUE(log.Empty()) << log.Last();
            continue;
        }
        // Exactly one message: repairing one value must not set off a warning about another, as
        // could happen with the near and far planes.
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains(std::string("Camera 'Watcher': ") + c.warning, kLogTypeWarning)) << log.Last();
    }
}

// The repair must come before Precalc, which works out the final colour from the stored values.
TEST_F(LightTest, NonFiniteStoredColourIntensityAndShadowStrengthAreRepaired)
{
    struct Case
    {
        const char* name;
        ColorRGBAf color;
        float intensity, strength;
        ColorRGBAf expectedColor;
        float expectedIntensity, expectedStrength;
    };
    const ColorRGBAf white(1, 1, 1, 1);
    // One bad component replaces the whole colour: (1, NaN, 0.5, 1) becomes white, not (1, 1, 0.5,
    // 1). An infinite intensity goes to the end of the range on its side, 8 or 0, but a finite 20
    // is left alone, so the repair is no general clamp. Shadow strength goes to 0 for -inf and to
    // 1 for +inf and NaN.
    const Case cases[] = {
        {"colour -inf", ColorRGBAf(-kInf, 1, 1, 1), 1, 1, white, 1, 1},
        {"colour NaN", ColorRGBAf(1, kNaN, 0.5f, 1), 1, 1, white, 1, 1},
        {"colour alpha +inf", ColorRGBAf(0.2f, 0.3f, 0.4f, kInf), 1, 1, white, 1, 1},
        {"intensity +inf takes the top of the setter's range", ColorRGBAf(0.2f, 0.3f, 0.4f, 1), kInf, 1, ColorRGBAf(0.2f, 0.3f, 0.4f, 1), 8, 1},
        {"intensity -inf", white, -kInf, 1, white, 0, 1},
        {"a stored intensity past 8 stays", white, 20, 1, white, 20, 1},
        {"shadow strength NaN", white, 1, kNaN, white, 1, 1},
        {"shadow strength -inf", white, 1, -kInf, white, 1, 0},
        {"shadow strength +inf", white, 1, kInf, white, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = Add(kLightDirectional, Vector3f(0, 0, 0));
        light.SetColor(c.color);
        // Written straight into the field, because the setter has a range of its own and the rows
        // need values outside it.
        LightTestAccess::Intensity(light) = c.intensity;
        light.GetWritableShadowSettings().m_Strength = c.strength;
        light.CheckConsistency();
        // Computes the final colour checked at the end of the loop from the values just repaired.
        light.Precalc();
        EXPECT_EQ(c.expectedColor, light.GetColor());
        EXPECT_EQ(c.expectedIntensity, light.GetIntensity());
        EXPECT_EQ(c.expectedStrength, light.GetShadowSettings().m_Strength);
        // Catches a non-finite value that slipped into the derived colour even though the getters
        // above look right.
        EXPECT_TRUE(IsFinite(light.GetFinalColor()));
    }
}

TEST_F(LightTest, AnInfiniteStoredRangeOrCookieSizeTakesTheDefault)
{
    // Stored value, then the value expected for both range and cookie size. Positive infinity
    // gives 10 and negative infinity gives 0, while the large but finite 3e6 is kept.
    const float cases[][2] = {{kInf, 10}, {-kInf, 0}, {3e6f, 3e6f}};
    for (const auto& c : cases)
    {
        Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
        // The accessors return references to the fields, so the infinity arrives unchanged.
        LightTestAccess::Range(light) = c[0];
        LightTestAccess::CookieSize(light) = c[0];
        light.CheckConsistency();
        EXPECT_EQ(c[1], light.GetRange()) << c[0];
        EXPECT_EQ(c[1], light.GetCookieSize()) << c[0];
    }
}

// The settings need a scene and a device in place first, so both are set up before the first row.
TEST(RenderSettingsValueRepair, NonFiniteFogAmbientAndFlareValuesTakeTheDefaults)
{
    StartSceneForTests();
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    // There is no warning column here: this test looks only at the repaired values.
    struct Case
    {
        const char* name;
        std::function<void(RenderSettings&)> store;
        std::function<void(const RenderSettings&)> check;
    };
    // Non-finite values take the defaults, such as 300 for the end of linear fog. A finite 3e38 is
    // limited to 1e15 instead, and 50000 is far within that and stays. As with lights, one bad
    // component replaces the whole colour, while a bright ambient value of 3 is kept.
    const Case cases[] = {
        {"fog colour -inf", [](RenderSettings& s) { s.SetFogColor(ColorRGBAf(0.1f, -kInf, 0.1f, 1)); },
         [](const RenderSettings& s) { EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), s.GetFogColor()); }},
        {"fog colour NaN", [](RenderSettings& s) { s.SetFogColor(ColorRGBAf(0.1f, kNaN, 0.1f, 1)); },
         [](const RenderSettings& s) { EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), s.GetFogColor()); }},
        {"ambient light +inf", [](RenderSettings& s) { s.SetAmbientLight(ColorRGBAf(kInf, 0.2f, 0.2f, 1)); },
         [](const RenderSettings& s) { EXPECT_EQ(ColorRGBAf(0.2f, 0.2f, 0.2f, 1), s.GetAmbientLight()); }},
        {"a bright ambient light stays", [](RenderSettings& s) { s.SetAmbientLight(ColorRGBAf(3, 0.2f, 0.2f, 1)); },
         [](const RenderSettings& s) { EXPECT_EQ(ColorRGBAf(3, 0.2f, 0.2f, 1), s.GetAmbientLight()); }},
        {"linear fog start +inf", [](RenderSettings& s) { s.SetLinearFogStart(kInf); },
         [](const RenderSettings& s) { EXPECT_EQ(0.0f, s.GetLinearFogStart()); }},
        {"linear fog end -inf", [](RenderSettings& s) { s.SetLinearFogEnd(-kInf); },
         [](const RenderSettings& s) { EXPECT_EQ(300.0f, s.GetLinearFogEnd()); }},
        {"linear fog end NaN", [](RenderSettings& s) { s.SetLinearFogEnd(kNaN); },
         [](const RenderSettings& s) { EXPECT_EQ(300.0f, s.GetLinearFogEnd()); }},
        {"linear fog end 3e38 is brought within 1e15", [](RenderSettings& s) { s.SetLinearFogEnd(3e38f); },
         [](const RenderSettings& s) { EXPECT_EQ(1e15f, s.GetLinearFogEnd()); }},
        {"a far linear fog stays", [](RenderSettings& s) { s.SetLinearFogEnd(50000.0f); },
         [](const RenderSettings& s) { EXPECT_EQ(50000.0f, s.GetLinearFogEnd()); }},
        {"flare strength NaN", [](RenderSettings& s) { s.SetFlareStrength(kNaN); },
         [](const RenderSettings& s) { EXPECT_EQ(1.0f, s.GetFlareStrength()); }},
        {"flare fade speed +inf", [](RenderSettings& s) { s.SetFlareFadeSpeed(kInf); },
         [](const RenderSettings& s) { EXPECT_EQ(3.0f, s.GetFlareFadeSpeed()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSettings* settings =
            static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
        // Puts the defaults in place first, so each row departs from them in the one value it
        // stores.
        settings->Reset();
        c.store(*settings);
        settings->CheckConsistency();
        c.check(*settings);
        // Destroyed while the device is still installed; the device is taken away only after the
        // last row.
        DestroySingleObject(settings);
    }
    // Both global pointers refer to the local device and must not outlive it.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
}
