// Flares, projectors, skyboxes, lightmaps, light probes, plane utilities,
// gizmos and light probe groups as scripts drive them, and the sizes of the
// records that cross between script and engine.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"

namespace
{
// Creates assets and components natively, passes their wrappers to script probes, and compares the
// returned text, mostly fields joined by bars, with expected values and native getters. Objects
// are compared by instance ID, and wrappers are often kept past the object's destruction to show
// what a binding does with a missing one. Some state is shared beyond a single object: the flare
// manager's list, and the lightmap settings that a fixture installs in the manager context. Tests
// destroy the assets they make themselves, so the order of destruction at their ends matters.
template<class T>
T& NewAsset()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return *object;
}

Texture2D& NewTexture()
{
    Texture2D& texture = NewAsset<Texture2D>();
    texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    return texture;
}

// The class is looked up by name and the result cast without a check, so T and className have to
// name the same component.
template<class T>
T& AddTo(Tovix::GameObject& go, const char* className)
{
    std::string error;
    T* component = static_cast<T*>(AddComponent(go, className, &error));
    EXPECT_NE(component, nullptr) << error;
    return *component;
}

// Probes print objects as instance IDs, so identity can be compared as text.
std::string Id(Object& object) { return std::to_string(object.GetInstanceID()); }
} // namespace

TEST(LensFlareBindings, SettersPushToTheFlareManagerOnlyWhileRegistered)
{
    Tovix::GameObject& go = CreateTestGameObject("Flare");
    LensFlare& flare = AddTo<LensFlare>(go, "LensFlare");
    ASSERT_NE(flare.GetHandle(), -1) << "enabled on an active game object";
    float brightness = 0.75f, fade = 2.0f;
    EXPECT_EQ(CallProbeText("SetFlareValues", {WrapperOf(&flare), &brightness, &fade}), "ok|0.75|2|3,-1,0.5,0");
    // The handle doubles as the index of the flare's entry in the manager's list, and -1 means not
    // registered. It must therefore be checked before it is used as an index.
    EXPECT_EQ(FlareManager::Get().GetFlares()[size_t(flare.GetHandle())].brightness, 0.75f);

    flare.SetEnabled(false);
    ASSERT_EQ(flare.GetHandle(), -1);
    // A copy, not a reference: it keeps the entries as they were before the setters run on the
    // disabled flare.
    const std::vector<FlareManager::FlareEntry> before = FlareManager::Get().GetFlares();
    // Differs from the 0.75 set earlier, so a value pushed by mistake would show in the comparison
    // of entries.
    brightness = 2.5f;
    EXPECT_EQ(CallProbeText("SetFlareValues", {WrapperOf(&flare), &brightness, &fade}), "ok|2.5|2|3,-1,0.5,0");
    ASSERT_EQ(FlareManager::Get().GetFlares().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(FlareManager::Get().GetFlares()[i].brightness, before[i].brightness) << i;
    flare.SetEnabled(true);
    ASSERT_NE(flare.GetHandle(), -1);
    // The handle is read again because registering anew may give another one. The 2.5 was set
    // while disabled and could reach the manager only now.
    EXPECT_EQ(FlareManager::Get().GetFlares()[size_t(flare.GetHandle())].brightness, 2.5f) << "pushed on registering";

    Flare& asset = NewAsset<Flare>();
    EXPECT_EQ(CallProbeText("SetFlareAsset", {WrapperOf(&flare), WrapperOf(&asset)}), Id(asset));
    EXPECT_EQ(CallProbeText("SetFlareAsset", {WrapperOf(&flare), nullptr}), "null");
    // Taken while the asset is alive. After the destruction the wrapper still exists but its asset
    // cannot be found, so the flare reads back as null.
    MonoObject* goneAsset = WrapperOf(&asset);
    DestroySingleObject(&asset);
    EXPECT_EQ(CallProbeText("SetFlareAsset", {WrapperOf(&flare), goneAsset}), "null");

    MonoObject* wrapper = WrapperOf(&flare);
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(CallProbeText("SetFlareValues", {wrapper, &brightness, &fade}), "System.NullReferenceException: |");
}

TEST(ProjectorAndSkyboxBindings, ValuesAndMaterialsAreStoredAsGiven)
{
    Tovix::GameObject& go = CreateTestGameObject("Projector");
    Projector& projector = AddTo<Projector>(go, "Projector");
    Skybox& skybox = AddTo<Skybox>(go, "Skybox");
    Tovix::Material& material = NewAsset<Tovix::Material>();

    // The zero and negative numbers come back as they were set: these setters do not clamp.
    EXPECT_EQ(CallProbeText("ProjectorRoundTrip", {WrapperOf(&projector), WrapperOf(&material)}), "0|-1|0|-2|True|-3|-1|" + Id(material));
    // The layer mask crosses as a signed int, where -1 has all 32 bits set and so equals
    // 0xFFFFFFFF.
    EXPECT_EQ(projector.GetIgnoreLayers(), 0xFFFFFFFFu);
    EXPECT_EQ(CallProbeText("ProjectorRoundTrip", {WrapperOf(&projector), nullptr}), "0|-1|0|-2|True|-3|-1|null");

    EXPECT_EQ(CallProbeText("SetSkyboxMaterial", {WrapperOf(&skybox), WrapperOf(&material)}), Id(material));
    EXPECT_EQ(skybox.GetMaterial(), &material);
    MonoObject* goneMaterial = WrapperOf(&material);
    DestroySingleObject(&material);
    EXPECT_EQ(CallProbeText("SetSkyboxMaterial", {WrapperOf(&skybox), goneMaterial}), "null");
    // The projector takes the reference without resolving it: still nothing to draw with.
    EXPECT_EQ(CallProbeText("ProjectorRoundTrip", {WrapperOf(&projector), goneMaterial}), "0|-1|0|-2|True|-3|-1|null");

    MonoObject* skyboxWrapper = WrapperOf(&skybox);
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(CallProbeText("SetSkyboxMaterial", {skyboxWrapper, nullptr}), "System.NullReferenceException: ");
}

namespace
{
class LightmapSettingsBindings : public testing::Test
{
protected:
    // The lightmap probes are given no settings object; they reach it through the manager context,
    // so the fixture's own instance has to be installed there first.
    void SetUp() override
    {
        settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    }
    void TearDown() override
    {
        // The slot is emptied before the object is destroyed, so the context never points at a
        // dead manager.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        DestroySingleObject(settings);
    }
    // count is the length of the array the script builds, -1 for no array at all. nullElement is
    // the index of the entry left null, -1 for none. Each entry uses two textures, so a and b fill
    // the first and c and d the second.
    std::string SetLightmaps(int count, int nullElement)
    {
        return CallProbeText("SetLightmaps", {WrapperOf(a), WrapperOf(b), WrapperOf(c), WrapperOf(d), &count, &nullElement});
    }

    LightmapSettings* settings = nullptr;
    // The textures are made when the fixture is constructed, before SetUp. TearDown does not
    // destroy them, so each test has to.
    Texture2D* a = &NewTexture();
    Texture2D* b = &NewTexture();
    Texture2D* c = &NewTexture();
    Texture2D* d = &NewTexture();
};
} // namespace

TEST_F(LightmapSettingsBindings, LightmapSetsCrossAsNewObjects)
{
    const std::string pairs = Id(*a) + "/" + Id(*b) + " " + Id(*c) + "/" + Id(*d);
    EXPECT_EQ(SetLightmaps(2, -1), "ok|2 " + pairs);
    ASSERT_EQ(settings->GetLightmaps().size(), 2u);
    // The indirect lightmap is the second texture of a pair, which makes d the one in the second
    // entry.
    EXPECT_EQ(settings->GetLightmaps()[1].m_IndirectLightmap.GetInstanceID(), d->GetInstanceID());
    // Reading twice gives distinct managed objects with equal contents: the engine's records are
    // copied out on each read.
    EXPECT_EQ(CallProbeText("ReadLightmapsTwice", {}), "2 " + pairs + "|new");

    // A null element is refused before anything changes.
    EXPECT_EQ(SetLightmaps(3, 1), "System.NullReferenceException: Element 1 is null|2 " + pairs);
    // One entry would have shortened the list from 2 to 1, so the unchanged pairs show that the
    // null is found before the list is resized.
    EXPECT_EQ(SetLightmaps(1, 0), "System.NullReferenceException: Element 0 is null|2 " + pairs);
    // A missing texture crosses as null both ways.
    DestroySingleObject(b);
    // With b null, the next call passes a missing texture, which reads back as ID 0. The clean-up
    // loop below leaves b out for the same reason.
    b = nullptr;
    EXPECT_EQ(SetLightmaps(1, -1), "ok|1 " + Id(*a) + "/0");
    EXPECT_EQ(SetLightmaps(-1, -1), "ok|0") << "no array is no lightmaps";
    EXPECT_TRUE(settings->GetLightmaps().empty());
    for (Texture2D* texture : {a, c, d})
        DestroySingleObject(texture);
}

TEST_F(LightmapSettingsBindings, ModeColourSpaceAndProbes)
{
    struct Case
    {
        int mode;
        const char* outcome;
    };
    // The cases share one settings object and build on each other: 4 and -1 are refused, and the
    // mode read back is still the 2 from the first case.
    const Case cases[] = {
        {2, "ok|2"},
        {4, "System.ArgumentException: Invalid value for lightmapsmode|2"},
        {-1, "System.ArgumentException: Invalid value for lightmapsmode|2"},
        {0, "ok|0"},
        {3, "ok|3"},
    };
    for (const Case& c : cases)
    {
        int mode = c.mode;
        EXPECT_EQ(CallProbeText("SetLightmapsMode", {&mode}), c.outcome) << c.mode;
    }

    // Set natively to 1 beforehand; the script's attempt to store 0 is ignored without an
    // exception and 1 is read back.
    settings->SetBakedColorSpace(1);
    int gamma = 0;
    EXPECT_EQ(CallProbeText("SetBakedColorSpace", {&gamma}), "1") << "fixed by the bake";

    LightProbes& probes = NewAsset<LightProbes>();
    EXPECT_EQ(CallProbeText("SetLightProbes", {WrapperOf(&probes)}), Id(probes));
    EXPECT_EQ(settings->GetLightProbes(), &probes);
    EXPECT_EQ(CallProbeText("SetLightProbes", {nullptr}), "null");
    EXPECT_EQ(settings->GetLightProbesInstanceID(), 0);
    // The settings have already let go of the probes here, and an instance ID of 0 stands for
    // none.
    DestroySingleObject(&probes);
    for (Texture2D* texture : {a, b, c, d})
        DestroySingleObject(texture);
}

namespace
{
// Ten probes in a row, coefficient k of probe i = i + k / 100; no cells.
LightProbes& NewProbeRow()
{
    LightProbes& probes = NewAsset<LightProbes>();
    LightProbeData data;
    for (int i = 0; i < 10; ++i)
    {
        data.positions.push_back(Vector3f(float(i), 0.5f, -1.0f));
        data.hullRays.push_back(Vector3f(0, 1, 0));
        LightProbeCoefficients set;
        // Probe 9 ends with 9 + 26 / 100 = 9.26, so nearly every coefficient tells which probe and
        // index it came from.
        for (int k = 0; k < kLightProbeCoefficientCount; ++k)
            set.sh[k] = float(i) + float(k) / 100.0f;
        data.coefficients.push_back(set);
    }
    EXPECT_TRUE(probes.SetData(data));
    return probes;
}
} // namespace

TEST(LightProbesBindings, ArraysAndTheirLengthRules)
{
    LightProbes& probes = NewProbeRow();
    MonoObject* wrapper = WrapperOf(&probes);
    const std::string text = CallProbeText("ProbeArrays", {wrapper});
    // Ten probes, no cells, and 10 * 27 = 270 coefficients, followed by the first position.
    // Cutting at the first space drops the other positions; the last one is looked for separately.
    EXPECT_EQ(text.substr(0, text.find(' ')), "10|0|270|0,0.5,-1");
    EXPECT_NE(text.find(" 9,0.5,-1"), std::string::npos) << text;

    struct Case
    {
        int length;
        const char* outcome;
    };
    const char* kWrongLength = "System.ArgumentException: Coefficients array must have probeCount*9*3 elements|0";
    // Only 10 * 9 * 3 = 270 passes, with 269 and 271 just beside it. The 0 at the end of each
    // refusal is the first coefficient, still 0 + 0 / 100 from NewProbeRow.
    const Case cases[] = {{269, kWrongLength}, {271, kWrongLength}, {0, kWrongLength}, {-1, kWrongLength}, {270, "ok|4.5"}};
    for (const Case& c : cases)
    {
        int length = c.length;
        float first = 4.5f;
        EXPECT_EQ(CallProbeText("SetProbeCoefficients", {wrapper, &length, &first}), c.outcome) << c.length;
    }
    EXPECT_EQ(probes.GetData().coefficients[0].sh[0], 4.5f);
    // Element 269 of the flat array is coefficient 26 of probe 9, since 9 * 27 + 26 = 269. It was
    // 9.26 and is now 0, so the whole set was replaced, not just its first value.
    EXPECT_EQ(probes.GetData().coefficients[9].sh[26], 0.0f);

    // The coefficients array is checked before the probes are resolved; the
    // set is written in place.
    LightProbes& other = NewAsset<LightProbes>();
    MonoObject* gone = WrapperOf(&other);
    DestroySingleObject(&other);
    Vector3f position(0, 0, 0);
    struct Interpolation
    {
        MonoObject* probes;
        int length;
        const char* outcome;
    };
    const char* kNot27 = "System.ArgumentException: Coefficients array must have 9*3 elements|-7,-7";
    // The destroyed probes with 28 elements get the length message, and only with 27 do they raise
    // the null reference. In each refusal the elements read back still hold -7, so nothing was
    // written; on success they become 0.
    const Interpolation interpolations[] = {
        {wrapper, 26, kNot27},
        {gone, 28, kNot27},
        {gone, 27, "System.NullReferenceException: |-7,-7"},
        {wrapper, 27, "ok|0,0"}, // no cells: nothing to blend
    };
    for (const Interpolation& c : interpolations)
    {
        int length = c.length;
        EXPECT_EQ(CallProbeText("InterpolatedProbe", {c.probes, &position, nullptr, &length}), c.outcome) << c.length;
    }
    DestroySingleObject(&probes);
}

TEST(GeometryUtilityBindings, PlanesAreExtractedOnlyIntoRoomForSix)
{
    Matrix4x4f projection;
    // A field of view of 60 degrees, aspect 1.5, near plane 0.3 and far plane 100, seen from the
    // origin down the negative z axis. The boxes below rely on these distances.
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Plane expected[6];
    // The same engine function supplies the expected planes, which is why the comparison below can
    // ask for exact equality.
    ExtractProjectionPlanes(projection, expected);

    MonoArray* planes = reinterpret_cast<MonoArray*>(CallProbe("FrustumPlanes", {&projection}));
    ASSERT_NE(planes, nullptr);
    ASSERT_EQ(scripting_array_length_safe(planes), 6u);
    for (int i = 0; i < 6; ++i)
    {
        // The planes lie in the array by value, so the step between elements is the engine's
        // record size. The managed record must be just as large, which the record size test at the
        // end checks.
        const Plane& plane = *static_cast<const Plane*>(scripting_array_element_ptr(planes, i, sizeof(Plane)));
        EXPECT_EQ(plane.normal, expected[i].normal) << i;
        EXPECT_EQ(plane.distance, expected[i].distance) << i;
    }

    // A shorter array is refused and left as it was; a longer one keeps its tail.
    const std::string untouched = "|0,0,0,99";
    int five = 5, eight = 8;
    std::string refused = "System.ArgumentException: Planes array must have at least 6 elements";
    // One untouched entry for each of the five elements: the refusal wrote none of them.
    for (int i = 0; i < 5; ++i)
        refused += untouched;
    EXPECT_EQ(CallProbeText("ExtractPlanes", {&projection, &five}), refused);
    const std::string longer = CallProbeText("ExtractPlanes", {&projection, &eight});
    EXPECT_EQ(longer.rfind("ok|", 0), 0u) << longer;
    EXPECT_EQ(longer.substr(longer.size() - 2 * untouched.size()), untouched + untouched);
    // Six planes go into eight places, leaving 8 - 6 = 2 entries at the end. Finding the first
    // untouched entry exactly there also proves that all six before it were overwritten.
    EXPECT_EQ(longer.find(untouched), longer.size() - 2 * untouched.size()) << longer;

    // Boxes against the extracted planes; no planes contain everything.
    struct Case
    {
        AABB box;
        bool inside;
    };
    // The second vector is the half size, so the first box spans z from -9 to -11, well within 0.3
    // to 100. The box at -200 lies wholly past the far plane, while the one at -100 spans -99 to
    // -101: touching the volume is enough, it need not fit inside.
    const Case cases[] = {
        {AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), true},
        {AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), false}, // behind the eye
        {AABB(Vector3f(0, 0, -200), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(0, 0, -100), Vector3f(1, 1, 1)), true}, // across the far plane
    };
    for (const Case& c : cases)
    {
        AABB box = c.box;
        EXPECT_EQ(CallProbeBool("PlanesContainBox", {planes, &box}), c.inside) << box.m_Center.z;
        EXPECT_TRUE(CallProbeBool("NoPlanesContainBox", {&box}));
    }
}

TEST(GizmoBindings, NothingIsDrawnOrKept)
{
    // Created before the probe so that anything the gizmo calls log is counted.
    LogCollector log;
    EXPECT_EQ(CallProbeText("GizmosReadBack", {}), "1,1,1,1|1,1,1,1,0,0");
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST(LightProbeGroupBindings, PositionsAreAlwaysEmpty)
{
    Tovix::GameObject& go = CreateTestGameObject("Probes");
    LightProbeGroup& group = AddTo<LightProbeGroup>(go, "LightProbeGroup");
    MonoObject* wrapper = WrapperOf(&group);
    EXPECT_EQ(CallProbeValue<int>("ProbeGroupPositions", {wrapper}), 0);
    DestroyObjectHighLevel(&go);
    // Unlike the flare and skybox setters, this getter does not raise on a destroyed object but
    // still returns no positions.
    EXPECT_EQ(CallProbeValue<int>("ProbeGroupPositions", {wrapper}), 0) << "no group is resolved";
}

TEST(SettingsBindingRecords, ManagedSizesMatchTheEngine)
{
    // The order of the sizes has to match the order in which the RecordSizes probe prints them.
    // The last one is a record of two object references, 2 * 8 = 16 bytes where pointers take 8.
    const std::string native = std::to_string(sizeof(ScreenManager::Resolution)) + " " + std::to_string(sizeof(Plane)) + " " +
                               std::to_string(sizeof(ColorRGBAf)) + " " + std::to_string(sizeof(Vector3f)) + " " +
                               std::to_string(sizeof(Matrix4x4f)) + " " + std::to_string(sizeof(AABB)) + " " +
                               std::to_string(sizeof(Rectf)) + " " + std::to_string(2 * sizeof(MonoObject*));
    // The literal pins the engine's side by itself, so a change made to both sides alike would
    // still fail here. For example, a plane is three floats of normal and one of distance, 16
    // bytes, and a matrix is 16 floats, 64 bytes.
    EXPECT_EQ(native, "12 16 16 12 64 24 16 16");
    EXPECT_EQ(CallProbeText("RecordSizes", {}), native);
}
