// The light bindings as scripts use them: which setters clamp and which only
// store, the consistency check that the spot angle runs, the render mode's
// check before the light is looked at, and the active lights by type and
// layer.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Builds real lights on their own game objects, lets script probes set and read them, and compares
// the returned text with what the native light holds. NewLight records each game object in a
// shared list that TearDown destroys, so a test that destroys one early must also take it off the
// list. DestroyedLight does so and returns a wrapper whose light is gone, for the cases about
// missing objects. Elements turns a managed array into a vector so that results can be compared by
// wrapper identity.
class LightBindings : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Tovix::GameObject* go : objects)
            DestroyObjectHighLevel(go);
    }
    // The default mask has all 32 layer bits set. The returned reference is good until the light's
    // game object is destroyed.
    Light& NewLight(LightType type, uint32_t cullingMask = 0xFFFFFFFFu)
    {
        Tovix::GameObject& go = CreateTestGameObject("light");
        objects.push_back(&go);
        Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
        light->Reset();
        // The light is attached before it awakes, so it already has its game object then. Type and
        // mask follow through the ordinary setters, on a light that is awake.
        go.AddComponentInternal(light);
        light->AwakeFromLoad(kDefaultAwakeFromLoad);
        light->SetType(type);
        light->SetCullingMask(cullingMask);
        return *light;
    }
    MonoObject* DestroyedLight()
    {
        Light& light = NewLight(kLightPoint);
        // The ID must be read before the light is destroyed. Put into a fresh wrapper, it then
        // names an object that can no longer be found.
        const int id = light.GetInstanceID();
        DestroyObjectHighLevel(objects.back());
        // NewLight has just pushed this game object, so it is the last entry; without the removal
        // TearDown would destroy it again.
        objects.pop_back();
        MonoObject* wrapper = scripting_object_new(ClassIDToScriptingClassChecked(ClassID(Light)));
        Scripting::SetInstanceIDOnScriptingWrapper(wrapper, id);
        return wrapper;
    }

    std::vector<Tovix::GameObject*> objects;
};

// The array must not be null, as its length is read without a check; the caller asserts that
// first. Order is kept, so comparing the vectors also compares the order.
std::vector<MonoObject*> Elements(MonoArray* array)
{
    std::vector<MonoObject*> elements;
    for (uintptr_t i = 0; i < scripting_array_length(array); ++i)
        elements.push_back(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(i)));
    return elements;
}
} // namespace

TEST_F(LightBindings, IntensityIsClampedToZeroToEight)
{
    Light& light = NewLight(kLightPoint);
    EXPECT_EQ("8|0", CallProbeText("IntensityClamps", {WrapperOf(&light)}));
}

TEST_F(LightBindings, RangeIsKeptAtZeroOrMoreWithoutTheConsistencyCheck)
{
    Light& light = NewLight(kLightSpot);
    // The bias of 20 lies above the 10 that the consistency check allows, so its survival shows
    // that setting the range did not run the check.
    EXPECT_EQ("0|0|30|20", CallProbeText("RangeClamps", {WrapperOf(&light)})) << "range -3, NaN; spot angle and bias untouched";
    EXPECT_EQ(0.0f, light.GetRange());
}

TEST_F(LightBindings, SpotAngleRunsTheConsistencyCheckOverEveryRangedMember)
{
    Light& light = NewLight(kLightSpot);
    EXPECT_EQ("20|179,10,1|1", CallProbeText("SpotAngleClamps", {WrapperOf(&light)}))
        << "bias 20 stays until the check; 200 -> 179 pulls bias to 10 and softness to 1; 0.5 -> 1";
}

TEST_F(LightBindings, RenderModeOutsideTheThreeModesRaisesAlsoOnADestroyedLight)
{
    Light& light = NewLight(kLightPoint);
    MonoObject* gone = DestroyedLight();
    const std::string invalid = "System.ArgumentException: Invalid value for renderMode";
    // Mode 3 and mode 1 on the destroyed light together fix the order of the checks: 3 raises the
    // mode's exception although the light is gone, and only the valid 1 gets as far as the missing
    // light.
    const struct
    {
        MonoObject* target;
        int mode;
        std::string outcome;
    } cases[] = {
        {WrapperOf(&light), 3, invalid},
        {WrapperOf(&light), -1, invalid},
        {gone, 3, invalid},
        {gone, 1, "System.NullReferenceException: "},
        {WrapperOf(&light), 2, "ok"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The probe takes the address of a plain int, and the case itself is const, hence the
        // copy.
        int mode = c.mode;
        EXPECT_EQ(c.outcome, CallProbeText("RenderModeOutcome", {c.target, &mode}));
    }
    // Only the last case stores a mode in this light, so the 2 comes from there.
    EXPECT_EQ(2, light.GetRenderMode());
}

TEST_F(LightBindings, GetLightsSelectsByTypeAndLayerModulo32)
{
    Light& bit1 = NewLight(kLightPoint, 1u << 1);
    Light& bit0 = NewLight(kLightPoint, 1u << 0);
    Light& spot = NewLight(kLightSpot, 1u << 1);
    (void)spot;
    // Layer 33 wraps to 33 - 32 = 1 and selects the mask 1 << 1; layer 32 wraps to 0 and selects 1
    // << 0. The spot light shares bit 1 but must not show up among the point lights. Neither point
    // light has bit 5, and there is no area light, so those cases give empty arrays.
    const struct
    {
        int type, layer;
        std::vector<MonoObject*> expected;
    } cases[] = {
        {kLightPoint, 33, {WrapperOf(&bit1)}},
        {kLightPoint, 1, {WrapperOf(&bit1)}},
        {kLightPoint, 32, {WrapperOf(&bit0)}},
        {kLightPoint, 5, {}},
        {kLightArea, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.layer);
        int type = c.type, layer = c.layer;
        MonoArray* lights = reinterpret_cast<MonoArray*>(CallProbe("LightsOf", {&type, &layer}));
        ASSERT_NE(nullptr, lights) << "an empty array, never null";
        EXPECT_EQ(c.expected, Elements(lights));
    }
}

TEST_F(LightBindings, PixelLightCountIsTheCurrentQualityLevels)
{
    int count = 3;
    const int read = CallProbeValue<int>("PixelLightCountAfterSet", {&count});
    // Both situations are accepted: with quality settings the value reaches the current level,
    // without them reading gives the default of a fresh setting.
    if (QualitySettings* quality = GetQualitySettingsPtr())
    {
        EXPECT_EQ(3, read);
        EXPECT_EQ(3, quality->GetCurrent().pixelLightCount);
    }
    else
    {
        EXPECT_EQ(QualitySettings::QualitySetting().pixelLightCount, read) << "without settings: the default, nothing stored";
    }
}

TEST_F(LightBindings, FlareRoundTripsAndNullClearsIt)
{
    Light& light = NewLight(kLightPoint);
    Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare), 0, kMemBaseObject, kCreateObjectDefault));
    flare->Reset();
    EXPECT_EQ("True|True", CallProbeText("FlareRoundTrip", {WrapperOf(&light), WrapperOf(flare)}));
    // The probe ends with the flare cleared, so the light holds no reference when the asset is
    // destroyed below.
    EXPECT_EQ(nullptr, light.GetFlare());
    DestroySingleObject(flare);
}

TEST_F(LightBindings, CookiesThatDoNotSuitTheTypeAreDropped)
{
    // Neither texture is given a size or pixels here; the cases vary only the texture's class and
    // the light's type.
    Texture2D* square = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap), 0, kMemBaseObject, kCreateObjectDefault));
    const struct
    {
        LightType type;
        Object* cookie;
        const char* kept;
    } cases[] = {
        {kLightPoint, cube, "True"},
        {kLightPoint, square, "False"},
        {kLightSpot, cube, "False"},
        {kLightSpot, square, "True"},
        {kLightDirectional, square, "True"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.kept);
        Light& light = NewLight(c.type);
        EXPECT_EQ(c.kept, CallProbeText("CookieKept", {WrapperOf(&light), WrapperOf(c.cookie)}));
    }
    // The lights go before the cookies they may still refer to. Emptying the list afterwards keeps
    // TearDown from destroying the same game objects again.
    for (Tovix::GameObject* go : objects)
        DestroyObjectHighLevel(go);
    objects.clear();
    DestroySingleObject(square);
    DestroySingleObject(cube);
}
