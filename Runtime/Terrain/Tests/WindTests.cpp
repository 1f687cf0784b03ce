// Wind zones and the wind manager: directional and spherical forces, the
// pulse, fading with distance, summing and leaving the list; the noise rows
// and the noise against the published one, four points at once as one by one.
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Wind/WindManager.h"
#include "Runtime/Wind/WindZone.h"
#include "Runtime/Wind/WindZoneValueLimits.h"
#include "Tests/Support/PythonScript.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

using namespace TerrainTest;

namespace
{
// Checks the wind a zone gives for a box at a given time, the manager's sum over its listed zones,
// and the noise and script bindings beside them. A force holds the directed wind in x, y and z and
// the turbulence in w. The fixture makes each zone on its own game object and enters it into the
// manager, whose single instance is shared by the tests; destroying the objects in TearDown takes
// the zones off its list again. The noise tests need no scene: they compare single values with
// known rows and a Python script, then the four-point call with the single one.
class WindTest : public testing::Test
{
protected:
    void SetUp() override { StartTerrainScene(); }
    void TearDown() override
    {
        for (Tovix::GameObject* go : made)
            DestroyHierarchy(*go);
    }
    // The game object owns the zone, and TearDown destroys it through made. The zone joins the
    // manager at once, so it counts in Force until it is removed, disabled or destroyed.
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
    // The manager supplies the time here, whereas a zone's own ComputeWindForce takes it as an
    // argument.
    static Vector4f Force(const AABB& bounds) { return WindManager::GetInstance().ComputeWindForce(bounds); }

    std::vector<Tovix::GameObject*> made;
};

// Centre and half sizes, so the box spans -1 to 1 on each axis.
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
    // An empty list gives a zero force.
    ExpectNear(Vector4f(0, 0, 0, 0), Force(kAtOrigin));
    WindZone& first = Zone(Vector3f(5, 5, 5));
    // Strength 1 is raised to 1.4995 by the default pulse magnitude of 0.5 at time 0. The
    // turbulence, also 1 by default, is scaled by the same pulse.
    ExpectNear(Vector4f(0, 0, 1.4995f, 1.4995f), first.ComputeWindForce(kAtOrigin, 0.0f));
    const Vector4f one = Force(kAtOrigin);
    ExpectNear(Vector4f(0, 0, 1.4995f, 1.4995f), one);
    // A different position gives the same force: a directional zone blows equally everywhere, and
    // the phase depends on where the box is, not the zone.
    WindZone& second = Zone(Vector3f(-5, 0, 0));
    ExpectNear(Vector4f(0, 0, 2 * 1.4995f, 2 * 1.4995f), Force(kAtOrigin));
    second.RemoveFromManager();
    ExpectNear(one, Force(kAtOrigin));
    // The phase moves with time and position.
    EXPECT_NE(first.ComputeWindForce(kAtOrigin, 0.0f).z, first.ComputeWindForce(kAtOrigin, 100.0f).z);
    // Same time, but the box has moved 10 units along x, which alone shifts the phase.
    EXPECT_NE(first.ComputeWindForce(kAtOrigin, 0.0f).z,
              first.ComputeWindForce(AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), 0.0f).z);
}

TEST_F(WindTest, SphericalZonesFadeToNothingAtTheirRadius)
{
    // Both modes have to give the same spherical force.
    for (int mode : {1, 2})
    {
        WindZone& zone = Zone(Vector3f(0, 0, 0), mode);
        zone.SetWindPulseMagnitude(0.0f); // pulse 1
        // The box spans y 0 to 8 and touches the zone, so its distance is 0 and nothing is lost to
        // fading.
        const Vector4f inside = zone.ComputeWindForce(AABB(Vector3f(0, 4, 0), Vector3f(1, 4, 1)), 0.0f);
        ExpectNear(Vector4f(0, 1, 0, 1), inside); // towards the point a quarter box above the centre
        // Distance 10 from the box: fade 1 - 100 / 400.
        const Vector4f near = zone.ComputeWindForce(AABB(Vector3f(11, 0, 0), Vector3f(1, 0, 1)), 0.0f);
        // The box has no height, so raising the aimed point by a quarter of it changes nothing and
        // the force is purely along x. The 400 is the square of the default radius, 20.
        ExpectNear(Vector4f(0.75f, 0, 0, 0.75f), near);
        // The near face is at x = 20, exactly the radius, where the fade reaches 1 - 400 / 400 =
        // 0.
        ExpectNear(Vector4f(0, 0, 0, 0), zone.ComputeWindForce(AABB(Vector3f(21, 0, 0), Vector3f(1, 1, 1)), 0.0f));
        zone.RemoveFromManager();
    }
}

TEST_F(WindTest, ZonesLeaveTheListWhenDisabledOrDestroyed)
{
    WindZone& zone = Zone(Vector3f(0, 0, 0));
    EXPECT_TRUE(zone.IsInManager());
    // Disabling takes the zone off the list, and enabling puts it back without a call to
    // AddToManager.
    zone.SetEnabled(false);
    EXPECT_FALSE(zone.IsInManager());
    zone.SetEnabled(true);
    EXPECT_TRUE(zone.IsInManager());
    DestroyHierarchy(*made.back());
    // The object is already destroyed, so it must leave the list that TearDown would destroy
    // again.
    made.pop_back();
    // Holds because every other test also leaves the shared list empty.
    EXPECT_TRUE(WindManager::GetInstance().GetList().empty());
}

TEST_F(WindTest, StoredFormIsTheBehaviourThenSixFields)
{
    // Made without a game object and not entered into the manager, so the test destroys it
    // directly at the end.
    WindZone* zone = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    zone->Reset();
    zone->SetMode(1);
    zone->SetRadius(7.5f);
    zone->SetWindPulseFrequency(0.25f);
    const std::vector<uint8_t> bytes = WriteStreamedObject(*zone);
    // The first twelve bytes belong to the behaviour; the last four are the mode, 1, as a
    // little-endian integer.
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The first and last values were set above, while the three between them are defaults. All
    // follow without padding, 20 bytes in all.
    for (float value : {7.5f, 1.0f, 1.0f, 0.5f, 0.25f})
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        expected.insert(expected.end(), raw, raw + 4);
    }
    EXPECT_EQ(expected, bytes);
    // Reads the bytes into a fresh zone, so the values must come from the stream and not from what
    // was set above.
    WindZone* copy = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    ReadStreamedObject(*copy, bytes);
    EXPECT_EQ(1, copy->GetMode());
    EXPECT_EQ(0.25f, copy->GetWindPulseFrequency());
    DestroySingleObject(zone);
    DestroySingleObject(copy);
}

// Finite settings that overflowed in float: the force is taken in double,
// so it is finite for any finite settings; sane settings read as before.
TEST_F(WindTest, HugeFiniteSettingsGiveAFiniteForce)
{
    const float huge = std::numeric_limits<float>::max();
    struct Row
    {
        const char* what;
        int mode;
        float main, pulseMagnitude, pulseFrequency;
    };
    // Each row pushes one setting to an extreme and leaves the others ordinary. With the main wind
    // at the float maximum, a pulse of about 1.47 carries the product past the float range, so the
    // result has to be brought back into range as well.
    const Row rows[] = {
        {"frequency max, directional", WindZone::kDirectional, 1.0f, 0.5f, huge},
        {"frequency max, spherical", WindZone::kSpherical, 1.0f, 0.5f, huge},
        {"main max", WindZone::kDirectional, huge, 0.5f, 0.01f},
        {"pulse magnitude max", WindZone::kDirectional, 1.0f, huge, 0.01f},
        {"frequency 1e37", WindZone::kDirectional, 1.0f, 0.5f, 1e37f},
    };
    // Off the origin, and used with time 1 below, so that the phase is not simply zero and the
    // frequency takes part in it.
    const AABB bounds(Vector3f(2, 0, 3), Vector3f(1, 1, 1));
    for (const Row& row : rows)
    {
        WindZone& zone = Zone(Vector3f(0, 0, 0), row.mode);
        zone.SetWindMain(row.main); // natively, past the script setters' bounds
        zone.SetWindPulseMagnitude(row.pulseMagnitude);
        zone.SetWindPulseFrequency(row.pulseFrequency);
        const Vector4f f = zone.ComputeWindForce(bounds, 1.0f);
        EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z) && std::isfinite(f.w)) << row.what;
        zone.RemoveFromManager();
    }
    WindZone& control = Zone(Vector3f(0, 0, 0));
    // Default settings at the same box and time: the pulse has moved on from its 1.4995 at time 0
    // to about 1.473.
    ExpectNear(Vector4f(0, 0, 1.473f, 1.473f), control.ComputeWindForce(bounds, 1.0f), 1e-3f);
}

// A stored NaN or infinite setting takes its default, a finite one beyond
// its bound is clamped, as the zone is read.
TEST_F(WindTest, StoredSettingsAreRepairedAsRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        // Pointers to the setter and getter let one loop cover all five settings.
        void (WindZone::*set)(float);
        float (WindZone::*get)() const;
        float stored, want;
    };
    // A NaN expects the default of its own field. The infinite row expects the upper bound, just
    // as -3e38 expects the lower one, and 250 lies within the bounds and comes back unchanged.
    const Row rows[] = {
        {"radius NaN", &WindZone::SetRadius, &WindZone::GetRadius, nan, 20.0f},
        {"main NaN", &WindZone::SetWindMain, &WindZone::GetWindMain, nan, 1.0f},
        {"turbulence NaN", &WindZone::SetWindTurbulence, &WindZone::GetWindTurbulence, nan, 1.0f},
        {"pulse magnitude NaN", &WindZone::SetWindPulseMagnitude, &WindZone::GetWindPulseMagnitude, nan, 0.5f},
        {"pulse frequency NaN", &WindZone::SetWindPulseFrequency, &WindZone::GetWindPulseFrequency, nan, 0.01f},
        {"main +inf", &WindZone::SetWindMain, &WindZone::GetWindMain, inf, kMaxWindSetting},
        {"main -3e38", &WindZone::SetWindMain, &WindZone::GetWindMain, -3e38f, -kMaxWindSetting},
        {"radius 1e30", &WindZone::SetRadius, &WindZone::GetRadius, 1e30f, kMaxWindZoneRadius},
        {"main 250 kept", &WindZone::SetWindMain, &WindZone::GetWindMain, 250.0f, 250.0f},
    };
    WindZone* zone = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    WindZone* copy = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    for (const Row& row : rows)
    {
        // Both zones start from defaults in each row, so a bad value from the row before cannot
        // linger.
        zone->Reset();
        (zone->*row.set)(row.stored);
        copy->Reset();
        // The setter and the writing leave the value as it is; the repair happens while the copy
        // reads it.
        ReadStreamedObject(*copy, WriteStreamedObject(*zone));
        // A NaN that got through would fail here, since it equals nothing.
        EXPECT_EQ((copy->*row.get)(), row.want) << row.what;
    }
    DestroySingleObject(zone);
    DestroySingleObject(copy);
}

// The guard at the end of the sum: a zone whose force is NaN (written past
// the setters and the load repair) is left out of the wind with one warning
// for that zone, however often it comes back.
TEST_F(WindTest, ANonFiniteZoneIsLeftOutWithOneWarning)
{
    // The healthy zone, whose 1.4995 must remain the whole sum on each pass.
    Zone(Vector3f(0, 0, 0));
    WindZone& bad = Zone(Vector3f(0, 0, 0));
    LogCapture log;
    for (int update = 0; update < 11; ++update)
    {
        // Set anew on each pass, so the zone turns bad again however the manager dealt with it the
        // time before.
        bad.SetWindMain(std::numeric_limits<float>::quiet_NaN());
        ExpectNear(Vector4f(0, 0, 1.4995f, 1.4995f), Force(kAtOrigin));
    }
    const std::string text = log.Stop();
    size_t warnings = 0;
    // Counts each occurrence in the captured text by searching on from one character past the last
    // match.
    for (size_t at = text.find("WindZone: its force became NaN"); at != std::string::npos; at = text.find("WindZone: its force became NaN", at + 1))
        ++warnings;
    EXPECT_EQ(1u, warnings) << text;
}

TEST(PerlinNoise, ReferenceRows)
{
    EXPECT_FLOAT_EQ(-0.25f, PerlinNoise::Noise(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.34912109375f, PerlinNoise::Noise(1.5f, 2.25f));
    // Same value as the row above: the noise uses the absolute value of its coordinates.
    EXPECT_FLOAT_EQ(0.34912109375f, PerlinNoise::Noise(-1.5f, 2.25f));
    // At a lattice point the offset from the corner is zero, and so is the gradient's product with
    // it; the result is exactly 0.
    EXPECT_EQ(0.0f, PerlinNoise::Noise(7.0f, 3.0f));
}

// Against the published three-dimensional noise at z = 0, written out in
// Python, over points in and past the 256-cell lattice and of both signs.
TEST(PerlinNoise, MatchesThePublishedNoiseOnThePlane)
{
    std::vector<std::pair<float, float>> points;
    // x runs from -5 to about 561 and y from -90 to about 194, so x passes the point where the
    // lattice repeats.
    for (int i = 0; i < 400; ++i)
        points.emplace_back(float(i % 40) * 0.37f - 5.0f + float(i / 40) * 61.3f, float(i) * 0.713f - 90.0f);
    // The last two hold 2^32 and 1.5 x 2^32, too large for a 32-bit integer; both are multiples of
    // 256 and fall in cell 0. In the first, 1000000 falls in cell 64 with the offset 0.25 intact.
    points.insert(points.end(), {{1000000.25f, 3.5f}, {-4294967296.0f, 2.75f}, {12.5f, 6442450944.0f}});
    std::ostringstream script;
    // The table is doubled so that sums need no wrapping: p[X] + Y + 1 is at most 255 + 255 + 1 =
    // 511, the last index. With z = 0 the outer blend weight is 0, so the result is that of the
    // lower plane.
    script << R"(
import math
p = [151,160,137,91,90,15,131,13,201,95,96,53,194,233,7,225,140,36,103,30,69,142,8,99,37,240,21,10,23,190,6,148,
247,120,234,75,0,26,197,62,94,252,219,203,117,35,11,32,57,177,33,88,237,149,56,87,174,20,125,136,171,168,68,175,74,
165,71,134,139,48,27,166,77,146,158,231,83,111,229,122,60,211,133,230,220,105,92,41,55,46,245,40,244,102,143,54,65,
25,63,161,1,216,80,73,209,76,132,187,208,89,18,169,200,196,135,130,116,188,159,86,164,100,109,198,173,186,3,64,52,
217,226,250,124,123,5,202,38,147,118,126,255,82,85,212,207,206,59,227,47,16,58,17,182,189,28,42,223,183,170,213,119,
248,152,2,44,154,163,70,221,153,101,155,167,43,172,9,129,22,39,253,19,98,108,110,79,113,224,232,178,185,112,104,218,
246,97,228,251,34,242,193,238,210,144,12,191,179,162,241,81,51,145,235,249,14,239,107,49,192,214,31,181,199,106,157,
184,84,204,176,115,121,50,45,127,4,150,254,138,236,205,93,222,114,67,29,24,72,243,141,128,195,78,66,215,61,156,180]
p = p + p
def fade(t): return t * t * t * (t * (t * 6 - 15) + 10)
def lerp(t, a, b): return a + t * (b - a)
def grad(h, x, y, z):
    h &= 15
    u = x if h < 8 else y
    v = y if h < 4 else (x if h in (12, 14) else z)
    return (u if h & 1 == 0 else -u) + (v if h & 2 == 0 else -v)
def noise(x, y, z):
    X, Y, Z = int(math.floor(x)) & 255, int(math.floor(y)) & 255, int(math.floor(z)) & 255
    x -= math.floor(x); y -= math.floor(y); z -= math.floor(z)
    u, v, w = fade(x), fade(y), fade(z)
    A = p[X] + Y; AA = p[A] + Z; AB = p[A + 1] + Z
    B = p[X + 1] + Y; BA = p[B] + Z; BB = p[B + 1] + Z
    return lerp(w, lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                           lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                   lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                           lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))))
)";
    script << "for x, y in [";
    // Seventeen digits carry each value to Python exactly, so both sides work on the same point.
    for (const auto& point : points)
        script << "(" << std::setprecision(17) << double(point.first) << "," << double(point.second) << "),";
    // Python gets absolute values because the engine's noise drops the sign, whereas the published
    // one does not. All points go through a single run, one line of output each.
    script << "]:\n    print('%.9f' % noise(abs(x), abs(y), 0.0))\n";
    const std::string output = RunPythonScript(script.str());
    // Stops here if Python gave nothing, since every comparison below would then fail.
    ASSERT_FALSE(output.empty()) << "python3 is needed";
    std::istringstream expected(output);
    int mismatches = 0;
    for (const auto& point : points)
    {
        // Far outside the range of the noise: if the output ends early, the value stays 99 and the
        // point counts as a mismatch.
        double value = 99.0;
        expected >> value;
        // Written so that a NaN also counts as a mismatch, because any comparison with it is
        // false.
        mismatches += std::fabs(value - double(PerlinNoise::Noise(point.first, point.second))) < 2e-4 ? 0 : 1;
    }
    EXPECT_EQ(0, mismatches);
}

// Four points at once give each point's own bits: in and past the lattice,
// both signs, lattice lines, and the values that go point by point (from
// 2^23 on, not finite) mixed in with ordinary ones.
TEST(PerlinNoise, FourAtOnceMatchPointByPoint)
{
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(7);
    // The near range crosses the 256-cell repeat on both sides of zero; the far one lies mostly
    // beyond 2^23.
    std::uniform_real_distribution<float> near(-300.0f, 300.0f), far(-3e9f, 3e9f);
    // 8388607.5 is the largest float with a fractional part, and 8388608 is 2^23, from which
    // floats are whole numbers. The two stand on either side of the switch to single points.
    const float special[] = {0.0f, -0.0f, 1.0f, 255.0f, 256.0f, 8388607.5f, 8388608.0f, 3e9f, -1e20f,
                             std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    int mismatches = 0;
    for (int round = 0; round < 20000; ++round)
    {
        float x[4], y[4], out[4];
        for (int i = 0; i < 4; ++i)
        {
            // Kinds 0 to 3 give one coordinate an unusual value, and the other twelve are
            // ordinary. About a third of the groups, 0.75^4, are therefore ordinary throughout,
            // and the rest mix both sorts.
            const int kind = int(random() % 16);
            x[i] = kind == 0 ? special[random() % std::size(special)] : kind == 1 ? far(random) : near(random);
            // Kind 3 rounds y down to a whole number, which puts the point on a lattice line.
            y[i] = kind == 2 ? special[random() % std::size(special)] : kind == 3 ? std::floor(near(random)) : near(random);
        }
        PerlinNoise::Noise4(x, y, out);
        for (int i = 0; i < 4; ++i)
        {
            const float one = PerlinNoise::Noise(x[i], y[i]);
            // Compares bits, not values: == would accept -0 for 0 and would reject a NaN that
            // matches.
            mismatches += std::memcmp(&one, &out[i], sizeof(float)) == 0 ? 0 : 1;
        }
    }
    EXPECT_EQ(0, mismatches);
}

TEST(WindZoneBindings, TwelveSettingCallsWithTheirParameterCounts)
{
    // In this mode the registration calls are noted in a list that the test can read.
    SetInternalCallsRecordOnly(true);
    // The list may already hold calls from elsewhere, so the positions below are counted from
    // here.
    const size_t before = GetRegisteredInternalCalls().size();
    ExportWindZoneBindings();
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    ASSERT_EQ(before + 12, calls.size());
    const char* const names[] = {"mode", "radius", "windMain", "windTurbulence", "windPulseMagnitude", "windPulseFrequency"};
    for (int i = 0; i < 6; ++i)
    {
        // Getter and setter alternate in the order of the names: radius, at i = 1, takes places 2
        // and 3 after the start.
        EXPECT_EQ(std::string("TovixEngine.WindZone::get_") + names[i], calls[before + 2 * i].name);
        // The zone itself counts as a parameter, so a getter has one and a setter, with its value,
        // two.
        EXPECT_EQ(1, calls[before + 2 * i].parameterCount);
        EXPECT_EQ(std::string("TovixEngine.WindZone::set_") + names[i], calls[before + 2 * i + 1].name);
        EXPECT_EQ(2, calls[before + 2 * i + 1].parameterCount);
    }
    // The mode is shared state and is switched off again for later tests.
    SetInternalCallsRecordOnly(false);
}
