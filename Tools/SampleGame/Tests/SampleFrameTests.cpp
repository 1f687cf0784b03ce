// The sample game's frame as the player draws it, headless and in its window,
// captured by sample_frame: it matches the golden picture beside this file,
// and, so that a wrong golden cannot pass, the pixels that the scene's layout
// decides on their own (background, a lit face of the cube, the ground in and
// out of the cube's shadow, the sprite, the title, the UI panel and its
// masked child) hold the values worked out here from that layout.
//
// The golden is written only by update-sample-frame-golden.sh (beside this
// file); look at the picture before committing a new one.

#include "External/Substance/Tests/SubstanceFixture.h"
#include "Tools/SampleGame/SamplePanelPackage.h"
#include "Tools/SampleGame/SampleSceneLayout.h"
#include "Tools/SampleGame/SampleTitleLevel.h"
#include "Tools/SampleGame/Tests/SampleFrameSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace SampleScene;

const int kWidth = 640;
const int kHeight = 480;
const double kPi = 3.14159265358979;

using SampleFrameSupport::DifferingShare;
using SampleFrameSupport::Picture;
using SampleFrameSupport::ReadPNG;

struct V3
{
    double x, y, z;
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
};

V3 FromLayout(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The direction the light shines in, and the one towards it.
V3 LightForward()
{
    const double p = Radians(kLightPitch), y = Radians(kLightYaw);
    return {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
}
V3 TowardsLight()
{
    return LightForward() * -1.0;
}

// The pixel (x right, y down from the top) a world point falls on, through
// the camera's position, pitch and vertical field of view.
struct Pixel
{
    int x, y;
};
Pixel Project(const V3& world)
{
    const double pitch = Radians(kCameraPitch);
    const V3 forward{0, -std::sin(pitch), std::cos(pitch)};
    const V3 up{0, std::cos(pitch), std::sin(pitch)};
    const V3 right{1, 0, 0};
    const V3 d = world - FromLayout(kCameraPosition);
    const double depth = d.Dot(forward);
    const double tanHalf = std::tan(Radians(kCameraFieldOfView) / 2);
    const double ndcX = d.Dot(right) / (depth * tanHalf * double(kWidth) / double(kHeight));
    const double ndcY = d.Dot(up) / (depth * tanHalf);
    return {int(std::floor((ndcX + 1) / 2 * kWidth)), int(std::floor((1 - ndcY) / 2 * kHeight))};
}

// Whether the ray from `from` along `direction` meets the cube (slab test).
bool RayHitsCube(const V3& from, const V3& direction)
{
    const V3 centre = FromLayout(kCubeCentre);
    const double lo[3] = {centre.x - 0.5, centre.y - 0.5, centre.z - 0.5};
    const double hi[3] = {centre.x + 0.5, centre.y + 0.5, centre.z + 0.5};
    const double o[3] = {from.x, from.y, from.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    double enter = 0, leave = 1e9;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(d[axis]) < 1e-12)
        {
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        double t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

// Colours in bytes: a layout colour as it is, and an albedo under the
// ambient light plus the main light at a Lambert factor (0 in its shadow).
struct Expected
{
    double r, g, b;
};
Expected Unlit(const Rgb& c)
{
    return {c.r * 255, c.g * 255, c.b * 255};
}
Expected Unlit(const Rgb8& c)
{
    return {double(c.r), double(c.g), double(c.b)};
}
Expected Lighted(const Expected& albedo, double lambert)
{
    const double k = kLightIntensity * std::max(0.0, lambert);
    return {albedo.r * (kAmbient.r + kLightColor.r * k), albedo.g * (kAmbient.g + kLightColor.g * k),
            albedo.b * (kAmbient.b + kLightColor.b * k)};
}

bool Near(const uint8_t* pixel, const Expected& expected, double tolerance)
{
    return std::fabs(pixel[0] - expected.r) <= tolerance && std::fabs(pixel[1] - expected.g) <= tolerance &&
           std::fabs(pixel[2] - expected.b) <= tolerance;
}

std::string Describe(const uint8_t* pixel, const Expected& expected)
{
    char text[160];
    std::snprintf(text, sizeof(text), "pixel (%d, %d, %d), expected (%.1f, %.1f, %.1f)", pixel[0], pixel[1], pixel[2],
                  expected.r, expected.g, expected.b);
    return text;
}

// The panel's texel at its centre as the kit renders the package: the mean of
// the four texels around the middle of its gradient.
Expected PanelCentreTexel()
{
    SubstanceFixture::Kit kit;
    Expected texel{0, 0, 0};
    const uint32_t output = kit.Push(WriteSamplePanelPackage()) == 0 ? kit.Create(SubstanceFixture::Copy(kPanelGradient)) : 0;
    if (output == 0 || kit.Link() != 0)
    {
        ADD_FAILURE() << "the kit did not link the panel's package";
        return texel;
    }
    const SubstanceTextureRecord record = kit.Render(output);
    const int side = 1 << kPanelOutputSizeLog2;
    const uint8_t* pixels = static_cast<const uint8_t*>(record.buffer);
    if (pixels == nullptr || record.width != side || record.height != side)
    {
        ADD_FAILURE() << "the kit did not render the panel's gradient at its size";
        SubstanceFixture::CountingAllocator::Free(record.buffer);
        return texel;
    }
    for (int y : {side / 2 - 1, side / 2})
        for (int x : {side / 2 - 1, side / 2})
        {
            const uint8_t* p = pixels + (size_t(y) * size_t(side) + size_t(x)) * 4;
            texel.r += p[0] / 4.0;
            texel.g += p[1] / 4.0;
            texel.b += p[2] / 4.0;
        }
    SubstanceFixture::CountingAllocator::Free(record.buffer);
    return texel;
}

// The checks that do not need the golden.
void ExpectSceneLayout(const Picture& frame)
{
    ASSERT_EQ(kWidth, frame.width);
    ASSERT_EQ(kHeight, frame.height);
    {
        SCOPED_TRACE("background: the camera's colour");
        const Expected sky = Unlit(kBackground);
        for (const Pixel& p : {Pixel{8, 8}, Pixel{kWidth - 8, 8}, Pixel{8, 120}})
            EXPECT_TRUE(Near(frame.At(p.x, p.y), sky, 1)) << Describe(frame.At(p.x, p.y), sky);
    }
    {
        SCOPED_TRACE("the cube's front face: its checker under ambient plus Lambert");
        const V3 normal{0, 0, -1};
        const double lambert = normal.Dot(TowardsLight());
        const Expected litA = Lighted(Unlit(kCheckerA), lambert), litB = Lighted(Unlit(kCheckerB), lambert);
        // Cell centres of the face: a checker cell whatever way the face's
        // texture coordinates run, and neighbouring cells alternate.
        const V3 centre = FromLayout(kCubeCentre);
        const double cell = 1.0 / kCheckerCells;
        int matchedA = 0, matchedB = 0;
        for (int i = 0; i < kCheckerCells; ++i)
            for (int j = 0; j < kCheckerCells; ++j)
            {
                const V3 point{centre.x - 0.5 + (i + 0.5) * cell, centre.y - 0.5 + (j + 0.5) * cell, centre.z - 0.5};
                const Pixel p = Project(point);
                const uint8_t* pixel = frame.At(p.x, p.y);
                const bool isA = Near(pixel, litA, 3), isB = Near(pixel, litB, 3);
                EXPECT_TRUE(isA || isB) << "cell " << i << "," << j << ": " << Describe(pixel, litA) << " or "
                                        << Describe(pixel, litB);
                matchedA += isA;
                matchedB += isB;
            }
        EXPECT_EQ(kCheckerCells * kCheckerCells / 2, matchedA);
        EXPECT_EQ(kCheckerCells * kCheckerCells / 2, matchedB);
    }
    {
        SCOPED_TRACE("the ground inside the cube's shadow: ambient alone");
        // Down the light from points well inside the cube.
        const Expected shadowed = Lighted(Unlit(kGroundColor), 0.0);
        for (const V3& inside : {V3{0.2, 0.8, 0.2}, V3{0.0, 0.7, 0.0}, V3{0.25, 0.6, -0.2}})
        {
            const V3 ground = inside + LightForward() * (inside.y / -LightForward().y);
            ASSERT_TRUE(RayHitsCube(ground, TowardsLight()));
            ASSERT_FALSE(RayHitsCube(ground, FromLayout(kCameraPosition) - ground)) << "hidden by the cube";
            const Pixel p = Project(ground);
            EXPECT_TRUE(Near(frame.At(p.x, p.y), shadowed, 4)) << Describe(frame.At(p.x, p.y), shadowed);
        }
    }
    {
        SCOPED_TRACE("the ground outside the shadow: ambient plus Lambert");
        const V3 up{0, 1, 0};
        const Expected lit = Lighted(Unlit(kGroundColor), up.Dot(TowardsLight()));
        for (const V3& ground : {V3{-1.5, 0, -1.5}, V3{1.5, 0, -1.0}, V3{-3.0, 0, 2.5}})
        {
            ASSERT_FALSE(RayHitsCube(ground, TowardsLight()));
            const Pixel p = Project(ground);
            EXPECT_TRUE(Near(frame.At(p.x, p.y), lit, 4)) << Describe(frame.At(p.x, p.y), lit);
        }
    }
    {
        SCOPED_TRACE("the terrain's flat front behind the ground: its grass splat under ambient plus Lambert");
        const V3 up{0, 1, 0};
        const Expected grass = Lighted(Unlit(kTerrainGrass), up.Dot(TowardsLight()));
        const V3 corner = FromLayout(kTerrainCorner);
        for (const V3& offset : {V3{11.0, 0, 2.0}, V3{6.0, 0, 1.5}, V3{15.0, 0, 2.5}})
        {
            const Pixel p = Project(corner + offset);
            EXPECT_TRUE(Near(frame.At(p.x, p.y), grass, 4)) << Describe(frame.At(p.x, p.y), grass) << " at " << p.x << "," << p.y;
        }
    }
    {
        SCOPED_TRACE("the sprite's centre: its texel");
        const Expected texel = Unlit(kBadgeColor);
        const Pixel p = Project(FromLayout(kBadgeCentre));
        EXPECT_TRUE(Near(frame.At(p.x, p.y), texel, 2)) << Describe(frame.At(p.x, p.y), texel);
    }
    {
        SCOPED_TRACE("the panel's centre: its generated texel under ambient plus Lambert");
        const V3 normal{0, 0, -1};
        const Expected lit = Lighted(PanelCentreTexel(), normal.Dot(TowardsLight()));
        const Pixel p = Project(FromLayout(kPanelCentre));
        EXPECT_TRUE(Near(frame.At(p.x, p.y), lit, 2)) << Describe(frame.At(p.x, p.y), lit);
    }
    {
        SCOPED_TRACE("the sparks' screen rectangle holds their colour");
        // The fountain rises from its centre at most speed x lifetime, within
        // its narrow cone; additive orange lifts red well above green and blue.
        const V3 base = FromLayout(kSparksCentre);
        const double rise = kSparksSpeed * kSparksLifetime;
        const Pixel low = Project(base), high = Project(base + V3{0, rise, 0});
        const int halfWidth = std::max(8, (low.y - high.y) / 3);
        int sparks = 0;
        for (int y = std::max(0, high.y - 4); y <= std::min(kHeight - 1, low.y + 4); ++y)
            for (int x = std::max(0, low.x - halfWidth); x <= std::min(kWidth - 1, low.x + halfWidth); ++x)
            {
                const uint8_t* pixel = frame.At(x, y);
                sparks += pixel[0] >= 200 && pixel[0] >= pixel[2] + 80 ? 1 : 0;
            }
        EXPECT_GT(sparks, 60);
    }
    {
        SCOPED_TRACE("the title's rectangle holds text-coloured pixels, and nothing of it lies far off");
        const Expected text = Unlit(kTitleColor);
        const int cx = int(kTitleX * kWidth), cy = int((1 - kTitleY) * kHeight);
        const int halfWidth = 160, halfHeight = kTitleFontSize;
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight / 3; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(frame.At(x, y), text, 8))
                    (std::abs(x - cx) <= halfWidth && std::abs(y - cy) <= halfHeight ? inside : outside)++;
        EXPECT_GT(inside, 200);
        EXPECT_EQ(0, outside);
    }
    {
        SCOPED_TRACE("the UI panel: its colour at its centre, the image's texel, the masked child inside its mask only");
        // Layout rectangles count from the lower left; the picture's rows from the top.
        auto at = [&](int x, int y) { return frame.At(x, kHeight - 1 - y); };
        const PixelRect& panel = kUIPanelRect;
        const Expected panelColor = Unlit(kUIPanelColor);
        const int cx = panel.x + panel.width / 2, cy = panel.y + panel.height / 2;
        EXPECT_TRUE(Near(at(cx, cy), panelColor, 2)) << Describe(at(cx, cy), panelColor);
        const Expected texel = Unlit(kUIImageTexel);
        const int ix = panel.x + kUIImageRect.x + kUIImageRect.width / 2, iy = panel.y + kUIImageRect.y + kUIImageRect.height / 2;
        EXPECT_TRUE(Near(at(ix, iy), texel, 2)) << Describe(at(ix, iy), texel);
        const Expected child = Unlit(kUIMaskedChildColor);
        const int mx = panel.x + kUIMaskRect.x, my = panel.y + kUIMaskRect.y;
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(at(x, y), child, 8))
                    (x >= mx && x < mx + kUIMaskRect.width && y >= my && y < my + kUIMaskRect.height ? inside : outside)++;
        EXPECT_EQ(kUIMaskRect.width * kUIMaskRect.height, inside) << "the child covers the whole mask";
        EXPECT_EQ(0, outside) << "nothing of the child outside its mask";
    }
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SampleFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sample-frame-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // A window of the batch screen's size, without the configuration dialog.
        std::filesystem::create_directories(m_Folder + "/config/sample_frame");
        std::ofstream(m_Folder + "/config/sample_frame/PlayerPrefs") << "i\tScreenmanager Is Fullscreen mode\t0\n"
                                                                        "i\tScreenmanager Press alt to display\t1\n"
                                                                        "i\tScreenmanager Resolution Width\t640\n"
                                                                        "i\tScreenmanager Resolution Height\t480\n";
        ASSERT_TRUE(ReadPNG(std::string(SAMPLE_GAME_TESTS_DIR) + "/sample-frame-golden.png", m_Golden));
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    std::string OutputPath() const { return m_Folder + "/frame.png"; }

    // Runs sample_frame with the extra options (and DISPLAY as given, when
    // display is not null): its exit status, -1 when it did not end in time.
    int Run(const std::vector<std::string>& options, const char* display = nullptr, int frames = 5)
    {
        std::vector<std::string> args{SAMPLE_FRAME, "-frames", std::to_string(frames), "-output", OutputPath(), "-logfile",
                                      m_Folder + "/log.txt"};
        args.insert(args.end(), options.begin(), options.end());
        return SampleFrameSupport::RunSampleFrame(args, m_Folder, display, 60);
    }

    // Runs sample_frame with the extra options; false when it failed or did not end in time.
    bool Capture(const std::vector<std::string>& options, Picture& frame, const char* display = nullptr)
    {
        if (Run(options, display) != 0)
        {
            std::ifstream log(m_Folder + "/log.txt");
            ADD_FAILURE() << "sample_frame failed; its log:\n" << std::string(std::istreambuf_iterator<char>(log), {});
            return false;
        }
        return ReadPNG(OutputPath(), frame);
    }

    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(m_Folder + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // No error, warning or assert: each carries a source location (as does
    // the crate probe's first look, logged at the start).
    void ExpectNoLoggedMessages()
    {
        const std::string text = ReadFile("log.txt");
        EXPECT_EQ(Occurrences(text, "(Filename: Assets/Scripts/GroundProbe.cs "), Occurrences(text, "(Filename: ")) << text;
    }

    std::string m_Folder;
    Picture m_Golden;
};

TEST_F(SampleFrame, HeadlessFrameMatchesTheGoldenAndTheSceneLayout)
{
    Picture frame;
    ASSERT_TRUE(Capture({}, frame));
    EXPECT_LE(DifferingShare(frame, m_Golden), 0.005);
    ExpectSceneLayout(frame);
    ExpectNoLoggedMessages();
    // The golden itself passes the layout's checks.
    ExpectSceneLayout(m_Golden);
}

TEST_F(SampleFrame, WindowedFrameMatchesTheGolden)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        GTEST_SKIP() << "no display";
    }
    Picture frame;
    ASSERT_TRUE(Capture({"-windowed"}, frame));
    EXPECT_LE(DifferingShare(frame, m_Golden), 0.005);
    ExpectSceneLayout(frame);
    ExpectNoLoggedMessages();
}

// 150 frames at the capture frame rate: 3 s of fixed steps. The crate falls
// into the goal (whose script logs it once) and comes to rest on the ground.
TEST_F(SampleFrame, TheCrateFallsIntoTheGoalAndRestsAsleepWithin150Frames)
{
    ASSERT_EQ(0, Run({"-report-body", "Crate"}, nullptr, 150)) << ReadFile("log.txt");
    // The player sends its standard output to the log.
    const std::string report = ReadFile("log.txt");
    const size_t at = report.find("Crate at (");
    ASSERT_NE(std::string::npos, at) << report;
    float x = 0, y = 0, z = 0;
    char state[16] = {};
    ASSERT_EQ(4, std::sscanf(report.c_str() + at, "Crate at (%f, %f, %f), %15s", &x, &y, &z, state)) << report;
    EXPECT_NEAR(0.5f, y, 0.01f);
    EXPECT_NEAR(kCrateStart.x, x, 0.01f);
    EXPECT_NEAR(kCrateStart.z, z, 0.01f);
    EXPECT_STREQ("sleeping", state);
    EXPECT_EQ(1u, Occurrences(report, "Goal reached: 1")) << report;
    EXPECT_EQ(0u, Occurrences(report, "Goal reached: 2")) << report;
    // The crate's probe saw it from above and saw it come to rest.
    EXPECT_EQ(1u, Occurrences(report, "Probe hit: Crate")) << report;
    EXPECT_EQ(1u, Occurrences(report, "Crate asleep")) << report;
    // The goal's, the probe's and the pendulum's lines are the only ones with a source location.
    EXPECT_EQ(3u + Occurrences(report, "Pendulum swing 1"), Occurrences(report, "(Filename: ")) << report;
}

// The title level's crate falls through the 2D goal's trigger onto the
// platform: the goal's script has counted nothing after 10 frames (0.2 s,
// the crate still above the trigger), and the crate once after 150, when it
// rests on the platform below the trigger.
TEST_F(SampleFrame, TheTitleCrateFallsThroughTheGoalTriggerAndIsCountedOnce)
{
    struct Row
    {
        int frames;
        int reached;
    } rows[] = {{10, 0}, {150, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.frames);
        ASSERT_EQ(0, Run({"-level", "0", "-report-body", "Goal"}, nullptr, row.frames)) << ReadFile("log.txt");
        const std::string report = ReadFile("log.txt");
        EXPECT_EQ(1u, Occurrences(report, "Goal GoalTrigger.reached = " + std::to_string(row.reached) + "\n")) << report;
        ExpectNoLoggedMessages();
    }
    ASSERT_EQ(0, Run({"-level", "0", "-report-body", "Crate"}, nullptr, 150)) << ReadFile("log.txt");
    const std::string report = ReadFile("log.txt");
    const size_t at = report.find("Crate at (");
    ASSERT_NE(std::string::npos, at) << report;
    float x = 0, y = 0;
    ASSERT_EQ(2, std::sscanf(report.c_str() + at, "Crate at (%f, %f,", &x, &y)) << report;
    EXPECT_NEAR(0.0f, x, 0.01f);
    EXPECT_NEAR(SampleTitleLevel::kCrateRestingY, y, 0.02f);
}

// 60 frames at the capture frame rate: the lamp swings on its hinge, its
// centre kept at the rod's length from the pivot, never past its start angle.
TEST_F(SampleFrame, TheLampSwingsOnItsHingeFromItsStartAngle)
{
    ASSERT_EQ(0, Run({"-report-body", "Lamp"}, nullptr, 60)) << ReadFile("log.txt");
    const std::string report = ReadFile("log.txt");
    const size_t at = report.find("Lamp at (");
    ASSERT_NE(std::string::npos, at) << report;
    float x = 0, y = 0, z = 0;
    char state[16] = {};
    ASSERT_EQ(4, std::sscanf(report.c_str() + at, "Lamp at (%f, %f, %f), %15s", &x, &y, &z, state)) << report;
    const double dx = x - kLampPivot.x, dy = y - kLampPivot.y;
    EXPECT_NEAR(kLampLength, std::sqrt(dx * dx + dy * dy), 0.01) << "the rod keeps its length";
    EXPECT_NEAR(kLampPivot.z, z, 0.01);
    const double angle = std::atan2(dx, -dy) * 180.0 / 3.14159265358979;
    EXPECT_LE(std::fabs(angle), kLampStartAngle + 1.0) << "no higher than released";
    EXPECT_GT(std::fabs(angle - kLampStartAngle), 5.0) << "it swung";
    EXPECT_STREQ("awake", state);
}

// The clip's rotation at time t: the Hermite segment of the stored keys
// around t (looping), normalised as the blend does.
double SwingAngleAt(double t)
{
    t = std::fmod(t, double(kPendulumPeriod));
    int k = 0;
    while (k + 2 < kPendulumKeyCount && PendulumKey(k + 1).time <= t)
        ++k;
    const SwingKey a = PendulumKey(k), b = PendulumKey(k + 1);
    const double dt = b.time - a.time, u = (t - a.time) / dt;
    const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
    const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
    const double z = h00 * a.z + h10 * dt * a.zSlope + h01 * b.z + h11 * dt * b.zSlope;
    const double w = h00 * a.w + h10 * dt * a.wSlope + h01 * b.w + h11 * dt * b.wSlope;
    return 2.0 * std::atan2(z, w);
}

// 60 frames at the capture frame rate: the pendulum is turned as its clip
// says at the played time, and the clip's event at 1 s reached its script.
TEST_F(SampleFrame, ThePendulumSwingsAsItsClipAndItsEventReachesItsScript)
{
    ASSERT_EQ(0, Run({"-report-body", "Pendulum"}, nullptr, 60)) << ReadFile("log.txt");
    const std::string report = ReadFile("log.txt");
    const size_t at = report.find("Pendulum turned ");
    ASSERT_NE(std::string::npos, at) << report;
    double angle = 0, time = 0;
    ASSERT_EQ(2, std::sscanf(report.c_str() + at, "Pendulum turned %lf about z at %lf", &angle, &time)) << report;
    EXPECT_GT(time, 1.0);
    EXPECT_NEAR(SwingAngleAt(time), angle, 1e-4);
    EXPECT_GT(std::fabs(angle), 0.05) << "the pendulum swings";
    EXPECT_EQ(1u, Occurrences(report, "Pendulum swing 1")) << report;
}

// The spinner's pose as its clips give it at a state's normalised time: the
// straight line between the two keys around the clip time (looping), the
// spin's quaternion interpolated as its components are.
struct SpinnerPose
{
    double height, angle;
};
SpinnerPose SpinnerPoseAt(double normalisedTime)
{
    const double t = (normalisedTime - std::floor(normalisedTime)) * kSpinnerPeriod;
    int k = 0;
    while (k + 2 < kSpinnerKeyCount && SpinnerKeyAt(k + 1).time <= t)
        ++k;
    const SpinnerKey a = SpinnerKeyAt(k), b = SpinnerKeyAt(k + 1);
    const double u = (t - a.time) / (b.time - a.time);
    const double y = (1 - u) * std::sin(0.5 * a.angle) + u * std::sin(0.5 * b.angle);
    const double w = (1 - u) * std::cos(0.5 * a.angle) + u * std::cos(0.5 * b.angle);
    return {(1 - u) * a.height + u * b.height, 2.0 * std::atan2(y, w)};
}

struct ReportedPose
{
    double position[3] = {};
    double rotation[4] = {};
    unsigned state = 99;
    double time = -1;
    bool inTransition = true;
};
bool ParsePosed(const std::string& report, ReportedPose& pose)
{
    const size_t at = report.find("Spinner posed (");
    if (at == std::string::npos)
        return false;
    int consumed = 0;
    if (std::sscanf(report.c_str() + at, "Spinner posed (%lf, %lf, %lf) (%lf, %lf, %lf, %lf) in state %u at %lf%n",
                    &pose.position[0], &pose.position[1], &pose.position[2], &pose.rotation[0], &pose.rotation[1],
                    &pose.rotation[2], &pose.rotation[3], &pose.state, &pose.time, &consumed) != 9)
        return false;
    pose.inTransition = report.compare(at + size_t(consumed), 14, " in transition") == 0;
    return true;
}

double AngleDifference(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return std::min(d, 2 * kPi - d);
}

// At the captured frame (the golden's, 0.1 s in) the spinner bobs in
// "Idle"; 90 frames in (1.8 s), past Idle's end and the cross-fade, it turns
// in "Spin" at its centre's height. Each time its Transform holds the pose
// its clips give at the state's time.
TEST_F(SampleFrame, TheSpinnerBobsThenSpinsAsItsControllerSays)
{
    const double captureStep = 1.0 / 50;
    struct Row
    {
        int frames;
        unsigned state;
    } rows[] = {{5, 0}, {90, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.frames);
        ASSERT_EQ(0, Run({"-report-body", "Spinner"}, nullptr, row.frames)) << ReadFile("log.txt");
        ReportedPose pose;
        ASSERT_TRUE(ParsePosed(ReadFile("log.txt"), pose)) << ReadFile("log.txt");
        EXPECT_EQ(row.state, pose.state);
        EXPECT_FALSE(pose.inTransition);
        const SpinnerPose expected = SpinnerPoseAt(pose.time);
        EXPECT_NEAR(kSpinnerCentre.x, pose.position[0], 1e-5);
        EXPECT_NEAR(kSpinnerCentre.z, pose.position[2], 1e-5);
        EXPECT_NEAR(0.0, pose.rotation[0], 1e-5);
        EXPECT_NEAR(0.0, pose.rotation[2], 1e-5);
        const double angle = 2.0 * std::atan2(pose.rotation[1], pose.rotation[3]);
        if (row.state == 0)
        {
            // Every frame of the capture is one step; the first may be evaluated with none.
            EXPECT_NEAR(row.frames * captureStep / kSpinnerPeriod, pose.time, captureStep / kSpinnerPeriod + 1e-6);
            EXPECT_NEAR(kSpinnerCentre.y + expected.height, pose.position[1], 1e-5);
            EXPECT_GT(expected.height, 0.05) << "it has risen";
            EXPECT_NEAR(0.0, AngleDifference(angle, 0.0), 1e-5);
        }
        else
        {
            EXPECT_NEAR(kSpinnerCentre.y, pose.position[1], 1e-5);
            EXPECT_NEAR(0.0, AngleDifference(angle, expected.angle), 1e-4);
            EXPECT_GT(AngleDifference(angle, 0.0), 0.1) << "it has turned";
        }
    }
}

// The walker, played from the stored avatar and walk clip, walks in place
// on the ground: its root stays where the level puts it while its state's
// time runs, the left foot swings along its heading (+x) from frame to
// frame, and foot IK holds it a few centimetres above the ground (the walk's
// goal height) within half a metre of where the walker stands.
TEST_F(SampleFrame, TheWalkerWalksInPlaceWithItsFeetOnTheGround)
{
    const double captureStep = 1.0 / 50;
    double footX[2] = {};
    const int frames[2] = {5, 30};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(frames[i]);
        ASSERT_EQ(0, Run({"-report-body", "LeftFoot"}, nullptr, frames[i])) << ReadFile("log.txt");
        const std::string report = ReadFile("log.txt");
        const size_t at = report.find("LeftFoot at (");
        ASSERT_NE(std::string::npos, at) << report;
        double foot[3] = {};
        ASSERT_EQ(3, std::sscanf(report.c_str() + at, "LeftFoot at (%lf, %lf, %lf)", &foot[0], &foot[1], &foot[2]));
        EXPECT_GT(foot[1], 0.05);
        EXPECT_LT(foot[1], 0.15);
        EXPECT_LT(std::hypot(foot[0] - kWalkerPosition.x, foot[2] - kWalkerPosition.z), 0.5);
        footX[i] = foot[0];
    }
    EXPECT_GT(std::fabs(footX[1] - footX[0]), 0.05) << "the left foot swings";

    ASSERT_EQ(0, Run({"-report-body", "Walker"}, nullptr, frames[1])) << ReadFile("log.txt");
    const std::string report = ReadFile("log.txt");
    const size_t at = report.find("Walker posed (");
    ASSERT_NE(std::string::npos, at) << report;
    double root[3] = {}, time = -1;
    unsigned state = 99;
    ASSERT_EQ(5, std::sscanf(report.c_str() + at, "Walker posed (%lf, %lf, %lf) (%*f, %*f, %*f, %*f) in state %u at %lf",
                             &root[0], &root[1], &root[2], &state, &time)) << report;
    EXPECT_NEAR(kWalkerPosition.x, root[0], 1e-5);
    EXPECT_NEAR(kWalkerPosition.y, root[1], 1e-5);
    EXPECT_NEAR(kWalkerPosition.z, root[2], 1e-5);
    EXPECT_EQ(0u, state);
    EXPECT_NEAR(frames[1] * captureStep / kWalkerClipLength, time, captureStep / kWalkerClipLength + 1e-6);
}

// 150 frames with no input (3 s of capture steps): the game level starts
// its session, the hero stands where it started, the chaser walks from out
// of view to it and stops short, and every coin waits untaken at its place.
TEST_F(SampleFrame, TheChaserWalksUpToTheStillHeroWhileTheCoinsWait)
{
    struct Place
    {
        double x, y, z;
    };
    auto reported = [&](const char* name, int frames, Place& place) {
        if (Run({"-report-body", name}, nullptr, frames) != 0)
            return false;
        const std::string report = ReadFile("log.txt");
        const size_t at = report.find(std::string(name) + " at (");
        return at != std::string::npos &&
               std::sscanf(report.c_str() + at + std::strlen(name), " at (%lf, %lf, %lf)", &place.x, &place.y, &place.z) == 3;
    };
    Place hero{}, chaser{}, coin{};
    ASSERT_TRUE(reported("Hero", 150, hero)) << ReadFile("log.txt");
    EXPECT_NEAR(kHeroStart.x, hero.x, 1e-4);
    EXPECT_NEAR(kHeroStart.z, hero.z, 1e-4);
    EXPECT_NEAR(kHeroStart.y, hero.y, 0.1) << "standing on the ground";
    const std::string log = ReadFile("log.txt");
    EXPECT_EQ(1u, Occurrences(log, "Level loaded ")) << log;
    EXPECT_NE(std::string::npos, log.find(" Game\n")) << log;
    EXPECT_EQ(1u, Occurrences(log, "Positions frame 100 hero ")) << log;
    EXPECT_EQ(0u, Occurrences(log, "Coin taken")) << log;
    // The goal's, the probe's and the pendulum's lines are the only ones with a source location.
    size_t expected = 0;
    for (const char* script : {"GoalTrigger", "GroundProbe", "PendulumSwing"})
        expected += Occurrences(log, std::string("(Filename: Assets/Scripts/") + script + ".cs ");
    EXPECT_EQ(expected, Occurrences(log, "(Filename: ")) << log;

    ASSERT_TRUE(reported("Chaser", 150, chaser)) << ReadFile("log.txt");
    const double before = std::hypot(kChaserStart.x - kHeroStart.x, kChaserStart.z - kHeroStart.z);
    const double after = std::hypot(chaser.x - kHeroStart.x, chaser.z - kHeroStart.z);
    EXPECT_LT(after, before - 2.0) << "it walked towards the hero";
    EXPECT_GT(after, kChaserStoppingDistance - 0.2) << "and stopped short of it";
    EXPECT_NE(std::string::npos, ReadFile("log.txt").find("Chaser caught up frame ")) << ReadFile("log.txt");

    // The first and the last of the route.
    for (int i : {0, kCoinCount - 1})
    {
        const std::string name = "Coin" + std::to_string(i + 1);
        SCOPED_TRACE(name);
        ASSERT_TRUE(reported(name.c_str(), 20, coin)) << ReadFile("log.txt");
        EXPECT_NEAR(kCoinPositions[i].x, coin.x, 1e-4);
        EXPECT_NEAR(kCoinPositions[i].y, coin.y, 1e-4);
        EXPECT_NEAR(kCoinPositions[i].z, coin.z, 1e-4);
    }
}

// What `make run` asks: the headless frame whenever the player could not
// open a window, a display that cannot be opened included; nothing (exit
// status 3) when it could.
TEST_F(SampleFrame, TheHeadlessFrameIsWrittenUnlessAWindowCanBeOpened)
{
    Picture frame;
    ASSERT_TRUE(Capture({"-unless-windowed"}, frame, ":4711")); // no server there
    EXPECT_EQ(kWidth, frame.width);
    EXPECT_EQ(kHeight, frame.height);
    if (std::getenv("DISPLAY") == nullptr)
        return;
    std::filesystem::remove(OutputPath());
    EXPECT_EQ(3, Run({"-unless-windowed"}));
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}
} // namespace
