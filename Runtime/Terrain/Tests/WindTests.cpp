// Wind zones and the wind manager: directional and spherical forces, the
// pulse, fading with distance, summing and leaving the list; the noise rows.
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Wind/WindManager.h"
#include "Runtime/Wind/WindZone.h"

using namespace TerrainTest;

namespace
{
class WindTest : public testing::Test
{
protected:
    void SetUp() override { StartTerrainScene(); }
    void TearDown() override
    {
        for (Tovix::GameObject* go : made)
            DestroyHierarchy(*go);
    }
    WindZone& Zone(const Vector3f& position, int mode = WindZone::kDirectional)
    {
        Tovix::GameObject& go = NewGameObject("Wind");
        made.push_back(&go);
        go.GetTransform().SetPosition(position);
        WindZone* zone = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
        zone->Reset();
        go.AddComponentInternal(zone);
        zone->SetMode(mode);
        zone->AddToManager();
        return *zone;
    }
    static Vector4f Force(const AABB& bounds) { return WindManager::GetInstance().ComputeWindForce(bounds); }

    std::vector<Tovix::GameObject*> made;
};

const AABB kAtOrigin(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

void ExpectNear(const Vector4f& expected, const Vector4f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}
} // namespace

TEST_F(WindTest, DirectionalZonesPulseAlongTheirAxisAndSum)
{
    ExpectNear(Vector4f(0, 0, 0, 0), Force(kAtOrigin));
    WindZone& first = Zone(Vector3f(5, 5, 5));
    ExpectNear(Vector4f(0, 0, 1.4995f, 1.4995f), first.ComputeWindForce(kAtOrigin, 0.0f));
    const Vector4f one = Force(kAtOrigin);
    ExpectNear(Vector4f(0, 0, 1.4995f, 1.4995f), one);
    WindZone& second = Zone(Vector3f(-5, 0, 0));
    ExpectNear(Vector4f(0, 0, 2 * 1.4995f, 2 * 1.4995f), Force(kAtOrigin));
    second.RemoveFromManager();
    ExpectNear(one, Force(kAtOrigin));
    // The phase moves with time and position.
    EXPECT_NE(first.ComputeWindForce(kAtOrigin, 0.0f).z, first.ComputeWindForce(kAtOrigin, 100.0f).z);
    EXPECT_NE(first.ComputeWindForce(kAtOrigin, 0.0f).z,
              first.ComputeWindForce(AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), 0.0f).z);
}

TEST_F(WindTest, SphericalZonesFadeToNothingAtTheirRadius)
{
    for (int mode : {1, 2})
    {
        WindZone& zone = Zone(Vector3f(0, 0, 0), mode);
        zone.SetWindPulseMagnitude(0.0f); // pulse 1
        const Vector4f inside = zone.ComputeWindForce(AABB(Vector3f(0, 4, 0), Vector3f(1, 4, 1)), 0.0f);
        ExpectNear(Vector4f(0, 1, 0, 1), inside); // towards the point a quarter box above the centre
        // Distance 10 from the box: fade 1 - 100 / 400.
        const Vector4f near = zone.ComputeWindForce(AABB(Vector3f(11, 0, 0), Vector3f(1, 0, 1)), 0.0f);
        ExpectNear(Vector4f(0.75f, 0, 0, 0.75f), near);
        ExpectNear(Vector4f(0, 0, 0, 0), zone.ComputeWindForce(AABB(Vector3f(21, 0, 0), Vector3f(1, 1, 1)), 0.0f));
        zone.RemoveFromManager();
    }
}

TEST_F(WindTest, ZonesLeaveTheListWhenDisabledOrDestroyed)
{
    WindZone& zone = Zone(Vector3f(0, 0, 0));
    EXPECT_TRUE(zone.IsInManager());
    zone.SetEnabled(false);
    EXPECT_FALSE(zone.IsInManager());
    zone.SetEnabled(true);
    EXPECT_TRUE(zone.IsInManager());
    DestroyHierarchy(*made.back());
    made.pop_back();
    EXPECT_TRUE(WindManager::GetInstance().GetList().empty());
}

TEST_F(WindTest, StoredFormIsTheBehaviourThenSixFields)
{
    WindZone* zone = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    zone->Reset();
    zone->SetMode(1);
    zone->SetRadius(7.5f);
    zone->SetWindPulseFrequency(0.25f);
    const std::vector<uint8_t> bytes = WriteStreamedObject(*zone);
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (float value : {7.5f, 1.0f, 1.0f, 0.5f, 0.25f})
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        expected.insert(expected.end(), raw, raw + 4);
    }
    EXPECT_EQ(expected, bytes);
    WindZone* copy = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    ReadStreamedObject(*copy, bytes);
    EXPECT_EQ(1, copy->GetMode());
    EXPECT_EQ(0.25f, copy->GetWindPulseFrequency());
    DestroySingleObject(zone);
    DestroySingleObject(copy);
}

TEST(PerlinNoise, ReferenceRows)
{
    EXPECT_FLOAT_EQ(-0.25f, PerlinNoise::Noise(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.34912109375f, PerlinNoise::Noise(1.5f, 2.25f));
    EXPECT_FLOAT_EQ(0.34912109375f, PerlinNoise::Noise(-1.5f, 2.25f));
    EXPECT_EQ(0.0f, PerlinNoise::Noise(7.0f, 3.0f));
}

TEST(WindZoneBindings, TwelveSettingCallsWithTheirParameterCounts)
{
    SetInternalCallsRecordOnly(true);
    const size_t before = GetRegisteredInternalCalls().size();
    ExportWindZoneBindings();
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    ASSERT_EQ(before + 12, calls.size());
    const char* const names[] = {"mode", "radius", "windMain", "windTurbulence", "windPulseMagnitude", "windPulseFrequency"};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(std::string("TovixEngine.WindZone::get_") + names[i], calls[before + 2 * i].name);
        EXPECT_EQ(1, calls[before + 2 * i].parameterCount);
        EXPECT_EQ(std::string("TovixEngine.WindZone::set_") + names[i], calls[before + 2 * i + 1].name);
        EXPECT_EQ(2, calls[before + 2 * i + 1].parameterCount);
    }
    SetInternalCallsRecordOnly(false);
}
