// The light pre-pass loop's sort, its lighting layers and stencil tags, and
// how each light's volume is drawn.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/LightingLayers.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassStencil.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
// Not-a-number compares false with everything under less-than and equals, itself included, so the
// tests below recognise it with std::isnan rather than ==.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class PrePassLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        Shader* shader = MakeUnlitShader("Test/Unlit", "\"RenderType\" = \"Opaque\"");
        first = MakeMaterial(shader);
        second = MakeMaterial(shader);
        // Makes first the material with the lower instance ID whichever way the IDs were handed
        // out, because the sorter compares those IDs and the cases below rely on which one wins.
        if (second->GetInstanceID() < first->GetInstanceID())
            std::swap(first, second);
    }

    // Starts from a zeroed record, so two records differ only in the fields a case sets and no
    // other rule can decide between them. Distances are negative in front of the camera: -1 is
    // nearer than -9.
    RenderObjectData Record(float distance, Tovix::Material* material = nullptr)
    {
        RenderObjectData r = {};
        r.material = material != nullptr ? material : first;
        r.queueIndex = 2000;
        r.distance = distance;
        return r;
    }

    Tovix::Material* first = nullptr;
    Tovix::Material* second = nullptr;
};

// Packs the order into the high 16 bits and the layer into the low 16. Going through uint16_t
// stops sign extension: layer -1 would otherwise become 0xFFFFFFFF and overwrite the order.
// Layering(-1, 5) gives 0x0005FFFF.
int32_t Layering(int16_t layer, int16_t order)
{
    return int32_t((uint32_t(uint16_t(order)) << 16) | uint16_t(layer));
}
} // namespace

// In the cases up to the material one, a is the farther object (-9 against -1), so distance alone
// would put b first. Each passes only if its own rule is consulted before distance.
TEST_F(PrePassLoopTest, EachRuleDecidesBeforeTheNext)
{
    struct Case
    {
        const char* what;
        RenderObjectData a, b; // a must come first
    };
    std::vector<Case> cases;
    // Takes the records by value, so a and b can be reassigned for the next case without changing
    // those already stored.
    auto add = [&](const char* what, RenderObjectData a, RenderObjectData b) { cases.push_back({what, a, b}); };

    RenderObjectData a = Record(-9), b = Record(-1);
    // The packed values are 0x0005FFFF and 0xFFFB0000. Compared as whole signed integers, the
    // second is negative and would come first, so the sorter has to read the layer half before the
    // order half.
    a.layering = Layering(-1, 5), b.layering = Layering(0, -5);
    add("sorting layer -1 before 0, whatever comes after", a, b);
    a = Record(-9), b = Record(-1);
    // With equal layers the order half decides, and it must be read as signed: -3 is stored as
    // 0xFFFD, which is 65533 unsigned and would then follow 1.
    a.layering = Layering(2, -3), b.layering = Layering(2, 1);
    add("sorting order -3 before 1", a, b);
    a = Record(-9), b = Record(-1);
    a.queueIndex = 1999;
    add("queue 1999 before 2000", a, b);
    a = Record(-9), b = Record(-1);
    // 0xFFFE would be -2 as a signed 16-bit number and would sort ahead of 3, so this case pins
    // the unsigned reading.
    a.lightmapIndex = 3, b.lightmapIndex = 0xFFFE;
    add("lightmap index 3 before 65534", a, b);
    a = Record(-9), b = Record(-1);
    // A plain signed comparison would put -1 first. The expected order has the record with a real
    // batch number lead.
    a.staticBatchIndex = 4, b.staticBatchIndex = -1;
    add("static batch 4 before -1", a, b);
    a = Record(-9, first), b = Record(-1, second);
    add("the lower material instance ID before the nearer object", a, b);
    // Same material and no other difference, so distance finally decides, and the greater value,
    // -1, is the nearer object.
    a = Record(-1), b = Record(-9);
    add("with one material, nearer first", a, b);
    // Plain less-than is false both ways here and would leave the pair equivalent, so the sorter
    // has to place not-a-number explicitly, after the numbers.
    a = Record(-9), b = Record(kNaN);
    add("a number before not-a-number", a, b);
    a = Record(kNaN), b = Record(kNaN);
    // Read unsigned, -1 is the largest value the field can hold, so it beats 7: the higher
    // priority goes first. The distances cannot decide, since both are not-a-number.
    a.distanceSortPriority = -1, b.distanceSortPriority = 7;
    add("two not-a-numbers fall to the priority, read unsigned", a, b);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(RenderPrePassObjectSorter()(c.a, c.b));
        // Asking the reverse question catches a comparison that answers true both ways, which the
        // first check alone would accept.
        EXPECT_FALSE(RenderPrePassObjectSorter()(c.b, c.a));
    }
}

// std::sort has undefined behaviour when its comparison is not a strict weak order, and a plain
// less-than on distances that may be not-a-number is not one. The test checks the order's
// properties pair by pair before it sorts.
TEST_F(PrePassLoopTest, NotANumberKeepsTheSortAStrictWeakOrder)
{
    std::vector<RenderObjectData> records;
    // The fixed seed gives the same 400 records on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int i = 0; i < 400; ++i)
    {
        // The steps of 3 and 5 mix not-a-number into both materials: record 0 and each fifteenth
        // after it have both traits. Distances span just 20 values and priorities 3, so many pairs
        // tie and equivalence is really exercised.
        RenderObjectData r = Record(i % 3 == 0 ? kNaN : -float(random() % 20), i % 5 == 0 ? second : first);
        r.distanceSortPriority = int16_t(random() % 3);
        records.push_back(r);
    }
    const RenderPrePassObjectSorter less;
    for (const RenderObjectData& x : records)
        for (const RenderObjectData& y : records)
        {
            // The loops also pair each record with itself, so this covers irreflexivity too.
            // ASSERT stops at the first bad pair instead of reporting up to 160,000 of them.
            ASSERT_FALSE(less(x, y) && less(y, x));
            // Equivalence must be transitive through a third record.
            if (!less(x, y) && !less(y, x))
            {
                // A number equivalent to not-a-number is the link that breaks transitivity: -1
                // would match it, it would match -9, yet -1 and -9 are ordered. Equivalent records
                // must therefore agree on whether their distance is a number.
                ASSERT_EQ(std::isnan(x.distance), std::isnan(y.distance));
            }
        }

    std::sort(records.begin(), records.end(), less);
    ASSERT_EQ(400u, records.size());
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), less));
    // Within each material, the numbers near to far, then every not-a-number.
    for (Tovix::Material* material : {first, second})
    {
        // Restarts for each material because the material is compared before the distance, so the
        // not-a-numbers of first rightly stand ahead of the numbers of second.
        bool seenNaN = false;
        for (const RenderObjectData& r : records)
        {
            if (r.material != material)
                continue;
            if (std::isnan(r.distance))
                seenNaN = true;
            else
            {
                // Checks just where the not-a-numbers begin; that the numbers themselves run near
                // to far rests on the is_sorted check above.
                EXPECT_FALSE(seenNaN);
            }
        }
    }
}

TEST(LightingLayersTest, FirstFourExcludedLayersTakeBitsThreeToZero)
{
    // Five lights, each leaving out one layer: 3, 8, 9, 20 and 31.
    const int excluded[] = {9, 3, 31, 8, 20};
    std::vector<uint32_t> masks;
    // Clears one bit and leaves the rest set, so each light lights 31 layers. The layers come in
    // scrambled order to show that stencil bits follow the layer index and not the order of the
    // lights.
    for (int layer : excluded)
        masks.push_back(~(1u << layer));
    const LightingLayers layers(masks.data(), int(masks.size()));

    EXPECT_EQ((1u << 3) | (1u << 8) | (1u << 9) | (1u << 20) | (1u << 31), layers.lightingLayerMask);
    // Counts the excluded layers, not the stencil bits given out, so it may exceed four.
    EXPECT_EQ(5, layers.layerCount);
    struct Case
    {
        int layer, bit;
    };
    // Bits are given from 3 downwards as the layer index rises: 3, 8, 9 and 20 get 3, 2, 1 and 0.
    // Layer 31 is excluded but comes fifth, and layers 0 and 4 are excluded by no light, so all
    // three hold -1.
    const Case cases[] = {{3, 3}, {8, 2}, {9, 1}, {20, 0}, {31, -1}, {0, -1}, {4, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(c.bit, layers.layerToStencil[c.layer]);
    }
    // Each light reads the bit of the layer it leaves out; the fifth layer has
    // none, so the light excluding it is masked by nothing.
    EXPECT_EQ(1u << 1, layers.GetExcludedLayerStencilBits(masks[0]));
    EXPECT_EQ(1u << 3, layers.GetExcludedLayerStencilBits(masks[1]));
    EXPECT_EQ(0u, layers.GetExcludedLayerStencilBits(masks[2]));
    EXPECT_EQ(0u, layers.GetExcludedLayerStencilBits(0xFFFFFFFFu));
    // A light leaving out all four tagged layers collects 8 + 4 + 2 + 1 = 0xF.
    EXPECT_EQ(0xFu, layers.GetExcludedLayerStencilBits(~((1u << 3) | (1u << 8) | (1u << 9) | (1u << 20))));
}

TEST_F(PrePassLoopTest, LightingLayersComeFromTheListedLights)
{
    std::vector<Light*> lights;
    // The mask of 0 stands for a light on every layer. Taken literally it would exclude all 32
    // layers, and the expected mask below would not be just layers 2 and 6.
    for (uint32_t mask : {~(1u << 6), 0u, ~(1u << 2)})
    {
        Tovix::GameObject& go = NewGameObject("Light");
        Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
        light->Reset();
        go.AddComponentInternal(light);
        light->SetCullingMask(mask);
        // Runs after the light has its game object and its culling mask, so the light wakes with
        // both in place.
        light->AwakeFromLoad(kDefaultAwakeFromLoad);
        lights.push_back(light);
    }
    const LightingLayers layers(GetLightManager());
    EXPECT_EQ((1u << 2) | (1u << 6), layers.lightingLayerMask);
    // Layer 2 gets the higher bit although the light leaving out layer 6 was created first: the
    // lowest excluded layer is served first.
    EXPECT_EQ(3, layers.layerToStencil[2]);
    EXPECT_EQ(2, layers.layerToStencil[6]);
    for (Light* light : lights)
        DestroyHierarchy(light->GetGameObject());
}

TEST_F(PrePassLoopTest, LightmappingModeCountsOnlyOnceLightmapped)
{
    Tovix::GameObject& go = NewGameObject("Light");
    Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
    light->Reset();
    go.AddComponentInternal(light);
    struct Case
    {
        int type, mode;
        bool lightmapped;
        int expected;
    };
    // Baked-only acts as realtime until the light has actually been lightmapped, and from then on
    // its own mode counts. An area light is treated as baked-only whatever its mode or lightmapped
    // flag.
    const Case cases[] = {
        {kLightPoint, kLightmappingBakedOnly, false, kLightmappingRealtimeOnly},
        {kLightPoint, kLightmappingBakedOnly, true, kLightmappingBakedOnly},
        {kLightSpot, kLightmappingAuto, true, kLightmappingAuto},
        {kLightArea, kLightmappingRealtimeOnly, false, kLightmappingBakedOnly},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type * 10 + c.mode);
        // One light serves all the cases, so each case sets type, mode and flag again and nothing
        // carries over from the one before.
        light->SetType(LightType(c.type));
        light->SetLightmappingMode(c.mode);
        light->SetActuallyLightmapped(c.lightmapped);
        EXPECT_EQ(c.expected, GetPrePassLightmappingMode(*light));
    }
    DestroyHierarchy(go);
}

TEST(LightingLayersTest, LightsThatLightEverythingLeaveNoLayers)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> masks;
    };
    // The first row passes a count of 0 with the data pointer of an empty vector, which may be
    // null, so the constructor must not read through it.
    const Case cases[] = {
        {"no lights", {}},
        {"every layer", {0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"a mask of 0 counts as every layer", {0u, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const LightingLayers layers(c.masks.data(), int(c.masks.size()));
        EXPECT_EQ(0u, layers.lightingLayerMask);
        EXPECT_EQ(0, layers.layerCount);
        // A highest entry of -1 means that no layer in the table was given a stencil bit.
        EXPECT_EQ(-1, *std::max_element(std::begin(layers.layerToStencil), std::end(layers.layerToStencil)));
    }
}

TEST(PrePassStencilTest, BaseStencilValues)
{
    struct Case
    {
        const char* what;
        bool lightmapped, probes, beyond;
        int layerBit;
        uint32_t value;
    };
    // The value is a sum: 128 tags the pixel, 64 is added when it is not lightmapped, 32 beyond
    // the shadow distance, and 1 << layerBit for a tagged layer. Lightmapped beyond with bit 3
    // gives 128 + 32 + 8 = 168.
    const Case cases[] = {
        {"lightmapped", true, false, false, -1, 128},
        {"unlightmapped", false, false, false, -1, 192},
        {"probe-lit counts as lightmapped", false, true, false, -1, 128},
        {"beyond the shadow distance", false, false, true, -1, 224},
        {"lightmapped beyond, layer bit 3", true, false, true, 3, 168},
        {"layer bit 0", false, false, false, 0, 193},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t value = PrePassBaseStencilValue(c.lightmapped, c.probes, c.beyond, c.layerBit);
        EXPECT_EQ(c.value, value);
        // The device drops bits outside the write mask, so a tag that used one would never reach
        // the stencil buffer whole.
        EXPECT_EQ(0u, value & ~kPrePassBaseWriteMask);
    }
}

TEST(PrePassStencilTest, BoundsReachingBackInsideTheShadowDistanceAreInRange)
{
    // With an identity view, view space equals world space, so the box's depth is its z
    // coordinate.
    Matrix4x4f view;
    view.SetIdentity();
    struct Case
    {
        const char* what;
        float distance, depthExtent;
        bool beyond;
    };
    // The box's near side decides, not its centre: 60 - 5 = 55 is still past 50, while 52 - 5 = 47
    // is not. A not-a-number distance counts as in range, so the object is not tagged as beyond.
    const Case cases[] = {
        {"centre and near side beyond", 60, 5, true},
        {"centre beyond, near side inside", 52, 5, false},
        {"centre inside", 40, 0, false},
        {"not-a-number distance", kNaN, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const AABB bounds(Vector3f(0, 0, c.distance), Vector3f(1, 1, c.depthExtent));
        EXPECT_EQ(c.beyond, IsBeyondShadowDistance(c.distance, view, bounds, 50.0f));
    }
}

TEST(PrePassStencilTest, LightmappingModesSplitTheLightPasses)
{
    // Each pass draws where (tag & readMask) == 128 + base.
    auto drawsOn = [](const PrePassLightStencilPlan& plan, int pass, uint32_t tag) {
        return (tag & plan.readMaskBase[pass]) == 128 + plan.stencilBase[pass];
    };
    // The three tags are 128, 160 and 192. The baked passes must tell all three apart, so the read
    // mask of the pass on 128 has to keep both the 64 and the 32 bit.
    const uint32_t lightmapped = PrePassBaseStencilValue(true, false, false, -1);
    const uint32_t lightmappedFar = PrePassBaseStencilValue(true, false, true, -1);
    const uint32_t unlit = PrePassBaseStencilValue(false, false, false, -1);
    struct Case
    {
        const char* what;
        int mode;
        bool dual;
        int passCount;
        // Which pass draws on a lightmapped, a far lightmapped and an
        // unlightmapped pixel (-1: none).
        int onLightmapped, onLightmappedFar, onUnlit;
    };
    // A realtime light covers all three tags in one pass, so its read mask ignores the 64 and 32
    // bits. Where there are two passes, pass 0 takes the unlightmapped pixels and pass 1 the near
    // lightmapped ones; the far lightmapped ones are drawn by neither.
    const Case cases[] = {
        {"realtime", 0, false, 1, 0, 0, 0},
        {"realtime, dual", 0, true, 1, 0, 0, 0},
        {"auto, single", 1, false, 1, -1, -1, 0},
        {"auto, dual", 1, true, 2, 1, -1, 0},
        {"baked only, single", 2, false, 2, 1, -1, 0},
        {"baked only, dual", 2, true, 2, 1, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PrePassLightStencilPlan plan = MakePrePassLightStencilPlan(c.mode, c.dual);
        ASSERT_EQ(c.passCount, plan.passCount);
        auto which = [&](uint32_t tag) {
            int found = -1;
            // Runs through all passes instead of stopping at the first match, since a pixel drawn
            // by two passes would receive the same light twice.
            for (int pass = 0; pass < plan.passCount; ++pass)
                if (drawsOn(plan, pass, tag))
                {
                    EXPECT_EQ(-1, found) << "two passes draw one pixel";
                    found = pass;
                }
            return found;
        };
        EXPECT_EQ(c.onLightmapped, which(lightmapped));
        EXPECT_EQ(c.onLightmappedFar, which(lightmappedFar));
        EXPECT_EQ(c.onUnlit, which(unlit));
    }
}

TEST(PrePassLightVolumeTest, VolumesByTypeAndClipPlanes)
{
    struct Case
    {
        const char* what;
        int type, mode;
        bool nearPlane, farPlane;
        bool asQuad, mark, inside;
    };
    // Crossing both planes leaves no face that can be drawn whole, so the light falls back to a
    // rectangle, as a directional light does. Marking needs a volume clear of both planes and a
    // light that is not baked-only. Crossing just the near plane counts as being inside.
    const Case cases[] = {
        {"directional", kLightDirectional, 0, false, false, true, false, false},
        {"point between the planes", kLightPoint, 0, false, false, false, true, false},
        {"baked point between the planes marks nothing", kLightPoint, 2, false, false, false, false, false},
        {"point holding the camera", kLightPoint, 0, true, false, false, false, true},
        {"spot crossing the far plane", kLightSpot, 0, false, true, false, false, false},
        {"point crossing both planes", kLightPoint, 0, true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PrePassLightVolume v = ChoosePrePassLightVolume(c.type, c.mode, c.nearPlane, c.farPlane);
        EXPECT_EQ(c.asQuad, v.asQuad);
        EXPECT_EQ(c.mark, v.markVolume);
        EXPECT_EQ(c.inside, v.insideVolume);
    }
    // The limit itself still takes the coarse sphere. 0.25 is exact in binary floating point, so
    // this tests equality without rounding.
    EXPECT_FALSE(PrePassPointLightUsesIcosphere(0.25f));
    EXPECT_TRUE(PrePassPointLightUsesIcosphere(0.26f));
}

namespace
{
// One pixel's stencil byte under a state, as the device applies it.
struct StencilPixel
{
    uint32_t value = 0;

    static bool Compare(int func, uint32_t a, uint32_t b)
    {
        switch (func)
        {
            case kFuncAlways: return true;
            case kFuncEqual: return a == b;
            case kFuncNotEqual: return a != b;
            default: ADD_FAILURE() << "unexpected stencil function " << func; return false;
        }
    }
    // depthPasses false: the fragment failed the depth test. Returns whether
    // the stencil test passed.
    bool Apply(const GfxStencilState& s, int reference, bool depthPasses)
    {
        // The read mask applies to both sides, so bits outside it never influence the result. The
        // front-face fields are the ones read, also when a caller plays a back face.
        const bool pass = Compare(s.stencilFuncFront, uint32_t(reference) & s.readMask, value & s.readMask);
        const int op = !pass ? s.stencilFailOpFront : (depthPasses ? s.stencilPassOpFront : s.stencilZFailOpFront);
        uint32_t next = value;
        switch (op)
        {
            case kStencilOpKeep: break;
            case kStencilOpZero: next = 0; break;
            case kStencilOpReplace: next = uint32_t(reference); break;
            case kStencilOpInvert: next = ~value; break;
            default: ADD_FAILURE() << "unexpected stencil operation " << op;
        }
        // Merges the new bits under the write mask into the old value. Inverting 192 with a write
        // mask of 16 sets just that bit and gives 208. The final 0xFF keeps the result to one byte
        // after the 32-bit complements.
        value = ((next & s.writeMask) | (value & ~uint32_t(s.writeMask))) & 0xFF;
        return pass && depthPasses;
    }
};

struct TaggedPixel
{
    const char* what;
    bool lightmapped;
    // -1 leaves the pixel without a layer tag.
    int layerBit;
    bool insideVolume; // scene depth between the volume's faces, else behind both
};
} // namespace

TEST(PrePassStencilTest, MarkedVolumesLightOnlyTheirPixelsAndLeaveNoMarks)
{
    // Layer 3 gets stencil bit 3 and layer 5 bit 2. The light under test is the one leaving out
    // layer 3, so a pixel tagged for layer 5 must still be lit.
    const uint32_t masks[] = {~(1u << 3), ~(1u << 5)};
    const LightingLayers layers(masks, 2);
    const uint32_t layerBits = layers.GetExcludedLayerStencilBits(masks[0]);
    ASSERT_EQ(1u << 3, layerBits);

    struct Case
    {
        TaggedPixel pixel;
        int mode;
        bool lit;
    };
    const Case cases[] = {
        {{"inside, realtime", false, -1, true}, 0, true},
        {{"outside, realtime", false, -1, false}, 0, false},
        {{"inside, lightmapped, realtime", true, -1, true}, 0, true},
        {{"inside, excluded layer", false, layers.layerToStencil[3], true}, 0, false},
        {{"inside, other tagged layer", false, layers.layerToStencil[5], true}, 0, true},
        {{"lightmapped, auto light", true, -1, true}, 1, false},
        {{"unlightmapped, auto light", false, -1, true}, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixel.what);
        StencilPixel px;
        // Plays the base pass on a cleared pixel, so value holds the object's tag before any light
        // runs: 192 for a plain unlightmapped one.
        px.Apply(MakePrePassBaseStencilState(), int(PrePassBaseStencilValue(c.pixel.lightmapped, false, false, c.pixel.layerBit)), true);
        EXPECT_EQ(0u, px.value & kPrePassStencilVolume);

        const PrePassLightStencilPlan plan = MakePrePassLightStencilPlan(c.mode, false);
        const PrePassLightVolume volume = ChoosePrePassLightVolume(kLightPoint, c.mode, false, false);
        if (volume.markVolume)
        {
            // Front face then back face; exactly one fails depth when the
            // scene lies inside the volume.
            const PrePassStencilSetup mark = MakePrePassVolumeMarkStencil(layerBits);
            px.Apply(mark.state, mark.reference, true);
            // Inside, the back face lies behind the scene and fails the depth test, which leaves
            // the mark. Outside, both faces pass and no mark remains.
            px.Apply(mark.state, mark.reference, !c.pixel.insideVolume);
        }
        bool lit = false;
        for (int pass = 0; pass < plan.passCount; ++pass)
        {
            const PrePassStencilSetup light = MakePrePassLightStencil(plan, pass, layerBits, volume.markVolume);
            // The back faces draw and lie in front of the scene either way:
            // only the stencil tells the two pixels apart.
            lit |= px.Apply(light.state, light.reference, true);
        }
        EXPECT_EQ(c.lit, lit);
        if (c.lit)
        {
            // A mark left behind would let the next light draw on a pixel that its own volume does
            // not contain.
            EXPECT_EQ(0u, px.value & kPrePassStencilVolume) << "the light pass clears its mark";
        }
    }
}

TEST(PrePassStencilTest, LightPassFadesByModeAndPass)
{
    const Vector4f fade(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case
    {
        const char* what;
        int mode, pass;
        Vector4f lightmapFade, shadowData;
    };
    // The pass index chooses the fades: pass 1 gives the same result for auto and baked-only. Fade
    // z and w go to the shadow data in pass 0 and to the lightmap fade in pass 1, never to both.
    // The first shadow value is 1 - 0.75 = 0.25.
    const Case cases[] = {
        {"realtime", 0, 0, Vector4f(0.1f, 0.2f, 0, 0), Vector4f(0.25f, 0.2f, 0.3f, 0.4f)},
        {"baked, unlightmapped pass", 2, 0, Vector4f(0.1f, 0.2f, 0, 0), Vector4f(0.25f, 0.2f, 0.3f, 0.4f)},
        {"baked, lightmapped pass", 2, 1, fade, Vector4f(0.25f, 0.2f, 0, 0)},
        {"auto, lightmapped pass", 1, 1, fade, Vector4f(0.25f, 0.2f, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PrePassLightPassFades f = MakePrePassLightPassFades(c.mode, c.pass, fade, 0.75f);
        EXPECT_TRUE(f.lightmapFade == c.lightmapFade);
        EXPECT_TRUE(f.shadowData == c.shadowData);
    }
}
