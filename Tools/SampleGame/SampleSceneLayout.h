#pragma once
// Where the objects of the sample game's first level stand and what they look
// like. The data folder's writer builds the level from these values; the
// frame tests derive the expected pixels from them on their own.

#include <cmath>

namespace SampleScene
{
struct Vec3
{
    float x, y, z;
};
struct Rgb
{
    float r, g, b;
};
struct Rgb8
{
    int r, g, b;
};

// "Main": looks along +z, pitched down by its angle (degrees).
const Vec3 kCameraPosition = {0.0f, 3.2f, -6.0f};
const float kCameraPitch = 22.0f;
const float kCameraFieldOfView = 60.0f; // vertical, degrees
const float kCameraNear = 0.3f;
const float kCameraFar = 100.0f;
const Rgb kBackground = {0.19f, 0.30f, 0.47f};

// The level's ambient light.
const Rgb kAmbient = {0.2f, 0.2f, 0.2f};

// "Light": directional, turned by yaw about y after pitch about x (degrees),
// so it shines along (cos p sin y, -sin p, cos p cos y).
const float kLightPitch = 35.0f;
const float kLightYaw = 60.0f;
const Rgb kLightColor = {1.0f, 1.0f, 1.0f};
const float kLightIntensity = 0.8f;

// "Ground": the 10 x 10 plane at y = 0, tinted over white.
const Rgb kGroundColor = {0.55f, 0.65f, 0.45f};

// "Player": the unit cube standing on the ground, unturned, with a checker of
// kCheckerCells x kCheckerCells over its faces.
const Vec3 kCubeCentre = {0.0f, 0.5f, 0.0f};
const int kCheckerSize = 64;
const int kCheckerCells = 4;
const Rgb8 kCheckerA = {230, 120, 40};
const Rgb8 kCheckerB = {245, 235, 220};

// "Ground" also has a mesh collider on its plane.

// "Crate": a unit cube with a box collider and a rigid body, dropped with its
// bottom 2 m above the ground beside the cube; it rests with its centre at
// y = 0.5.
const Vec3 kCrateStart = {2.0f, 2.5f, 1.0f};
const Rgb kCrateColor = {0.62f, 0.42f, 0.24f};

// "NavWalker": an agent, drawn as a small cube standing on the ground, that
// its script walks between (-4, 0, 3.5) and (-1, 0, 3.5) around "Pillar", a
// cube-shaped carving obstacle between the two points; the obstacle's box is
// the cube's, grown by the ground mesh's agent radius. Both stay clear of the
// checked pixels: the pillar lies left of the sight line to the terrain's
// checked point behind it, and the walker starts left of the pillar.
const Vec3 kNavWalkerStart = {-4.0f, 0.0f, 3.5f};
const float kNavWalkerSize = 0.4f; // the cube's edge; the agent's radius is half of it
const float kNavWalkerStoppingDistance = 0.1f;
const Rgb kNavWalkerColor = {0.40f, 0.45f, 0.85f};
const Vec3 kPillarCentre = {-2.7f, 0.6f, 3.5f}; // standing on the ground
const Vec3 kPillarSize = {0.4f, 1.2f, 0.4f};
const Rgb kPillarColor = {0.62f, 0.60f, 0.56f};

// "Goal": a trigger box around the crate's landing place.
const Vec3 kGoalCentre = {2.0f, 0.5f, 1.0f};
const Vec3 kGoalSize = {1.6f, 1.2f, 1.6f};

// "Badge": a square sprite facing -z, its texture one colour inside a white
// border.
const Vec3 kBadgeCentre = {-2.4f, 1.6f, 0.5f};
const int kBadgeSize = 32;
const int kBadgeBorder = 3;
const float kBadgePixelsToUnits = 32.0f;
const Rgb8 kBadgeColor = {60, 170, 230};

// "Panel": a quad facing -z, its texture the gradient of a procedural
// material generated when the level loads (SamplePanelPackage.h); it casts
// and receives no shadow.
const Vec3 kPanelCentre = {-1.2f, 2.2f, 2.5f};
const float kPanelSize = 1.2f;

// "Title": centred on its viewport point.
const char* const kTitleText = "Tovix Sample Game";
const float kTitleX = 0.5f;
const float kTitleY = 0.9f;
const int kTitleFontSize = 28;
const Rgb kTitleColor = {1.0f, 0.85f, 0.25f};

// "Player" plays a looping tone from its cube (logarithmic rolloff from a
// minimum distance of 1); "Main" listens. The clip is Ogg Vorbis.
const float kToneHz = 440.0f;
const int kToneRate = 44100;
const float kToneAmplitude = 0.5f;
const float kToneMinDistance = 1.0f;

// "Pendulum": a small cube up on the left, clear of every pixel the frame
// tests check, that swings about z as angle = A sin(pi t / (P / 2)) through a
// looping legacy clip with a key every quarter second; the clip's event at
// kPendulumEventTime calls its script's "Swing" with 1.
const Vec3 kPendulumCentre = {-3.2f, 2.4f, 3.0f};
const float kPendulumSize = 0.3f;
const Rgb kPendulumColor = {0.35f, 0.75f, 0.55f};
const float kPendulumAmplitude = 30.0f; // degrees
const float kPendulumPeriod = 2.0f;     // seconds
const int kPendulumKeyCount = 9;
const float kPendulumEventTime = 1.0f;

// Key i of the swing's rotation: its time, the z and w of the quaternion and
// their slopes per second (x and y stay 0).
struct SwingKey
{
    float time, z, w, zSlope, wSlope;
};
inline SwingKey PendulumKey(int i)
{
    const double pi = 3.14159265358979323846;
    const double t = kPendulumPeriod * i / (kPendulumKeyCount - 1);
    const double omega = 2.0 * pi / kPendulumPeriod;
    const double amplitude = kPendulumAmplitude * pi / 180.0;
    const double half = 0.5 * amplitude * std::sin(omega * t);
    const double halfRate = 0.5 * amplitude * omega * std::cos(omega * t);
    return {float(t), float(std::sin(half)), float(std::cos(half)), float(std::cos(half) * halfRate),
            float(-std::sin(half) * halfRate)};
}

// "Lamp": a small sphere on a hinge to the world about z through its pivot,
// released kLampStartAngle degrees off the vertical (towards +x); it swings
// up on the right, clear of every pixel the frame tests check, and casts no
// shadow.
const Vec3 kLampPivot = {3.2f, 3.2f, 3.0f};
const float kLampLength = 0.8f; // pivot to the sphere's centre
const float kLampSize = 0.3f;   // the sphere's diameter
const float kLampStartAngle = 30.0f;
const Rgb kLampColor = {0.85f, 0.35f, 0.55f};

// "Sparks": a particle system with a fixed seed beside the cube, rising in
// a narrow cone; prewarmed, so every frame shows a full fountain.
const Vec3 kSparksCentre = {1.0f, 0.1f, -2.0f};
const unsigned kSparksSeed = 11;
const float kSparksRate = 60.0f;
const float kSparksLifetime = 1.2f;
const float kSparksSpeed = 1.2f;
const float kSparksSize = 0.12f;
const float kSparksConeAngle = 12.0f; // degrees
const Rgb8 kSparksColor = {255, 170, 40};

// "Terrain": a kTerrainResolution-sample-square heightmap of kTerrainSize,
// its corner at kTerrainCorner, behind the ground and clear of the checked
// background pixels. Its front rows up to kTerrainFlatDepth are flat at the
// corner's height; hills of up to kTerrainHillHeight rise behind them. Two
// splat layers of single colours: grass everywhere, rock where the hills
// are steep enough; tiles of kTerrainTile metres.
const Vec3 kTerrainCorner = {-9.0f, -0.2f, 5.5f};
const Vec3 kTerrainSize = {22.0f, 3.0f, 22.0f};
const int kTerrainResolution = 129;
const float kTerrainFlatDepth = 4.0f;
const float kTerrainHillHeight = 2.4f;
const float kTerrainTile = 4.0f;
const Rgb8 kTerrainGrass = {88, 140, 60};
const Rgb8 kTerrainRock = {128, 116, 104};
// On the hills: kTerrainTreeCount trees (boxes of the tree colour scaled
// tall) and grass blades over a detail grid of kTerrainDetailResolution cells.
const int kTerrainTreeCount = 36;
const Rgb8 kTerrainTree = {40, 96, 36};
const Rgb8 kTerrainGrassBlade = {110, 170, 70};
const int kTerrainDetailResolution = 64;

// "UI": an overlay canvas that its script (Assets/Scripts/UIPanel.cs, which
// holds the same values) fills with a panel in the lower right, an image on
// it and a mask whose larger child shows only inside the mask. Rectangles
// are in screen pixels from the lower left (x, y, width, height); the
// image's and the mask's are relative to the panel; the child spills past
// the mask by 24 on the left and below.
struct PixelRect
{
    int x, y, width, height;
};
const PixelRect kUIPanelRect = {460, 16, 164, 104};
const Rgb8 kUIPanelColor = {40, 48, 64};
const PixelRect kUIImageRect = {12, 12, 64, 80};
const Rgb8 kUIImageTexel = {250, 200, 60};
const PixelRect kUIMaskRect = {88, 12, 64, 80};
const Rgb8 kUIMaskedChildColor = {220, 60, 90};

// "Banner": a kBannerGrid x kBannerGrid interactive cloth, kBannerSize square,
// hanging in the x-y plane from its two top corners, each held by a small box
// collider at an end of "Pole", a thin bar of the crate's colour from one
// corner to the other at kBannerTop; drawn by a cloth renderer with the
// Diffuse shader, up on the right, clear of every pixel the frame tests
// check; it casts and receives no shadow.
const Vec3 kBannerTop = {3.4f, 2.3f, 0.0f}; // the middle of its top edge
const float kBannerSize = 1.0f;
const int kBannerGrid = 16;
const Rgb kBannerColor = {0.60f, 0.16f, 0.22f};

// "Spinner": a small cube floating beside "Player", clear of every pixel the
// frame tests check, played by an Animator. Its controller starts in "Idle",
// whose looping clip "Bob" moves it up and down about its centre; at Idle's
// exit time (its end), once the float "Speed" (default 0) exceeds 0.5, it
// cross-fades over a quarter of Idle's length into "Spin", whose looping clip
// "Spin" turns it about y once per period at its centre's height. Both clips
// have kSpinnerKeyCount keys over their period, the last at its end, and are
// linear between them. Its script (Assets/Scripts/Spinner.cs) raises "Speed"
// from 0 to 1 over its first kSpinnerRampTime seconds of play, so the spin
// starts at Idle's first end, and logs each state it finds the layer in.
const Vec3 kSpinnerCentre = {-1.25f, 0.9f, -0.3f};
const float kSpinnerSize = 0.35f;
const Rgb kSpinnerColor = {0.70f, 0.50f, 0.90f};
const float kSpinnerBob = 0.15f;        // metres above and below the centre
const float kSpinnerPeriod = 1.0f;      // seconds, of both clips
const int kSpinnerKeyCount = 16;
const float kSpinnerSpeed = 1.0f;       // the default of "Speed"; the script ramps it from 0
const float kSpinnerRampTime = 0.8f;    // seconds; the script's "rampSeconds"
const float kSpinnerThreshold = 0.5f;   // "Speed" must exceed it
const float kSpinnerExitTime = 1.0f;    // of Idle, normalised
const float kSpinnerFade = 0.25f;       // of Idle, normalised

// Key i of either clip: its time, the bob's height above the centre and the
// spin's angle about y (radians).
struct SpinnerKey
{
    float time, height, angle;
};
inline SpinnerKey SpinnerKeyAt(int i)
{
    const double pi = 3.14159265358979323846;
    const double phase = double(i) / (kSpinnerKeyCount - 1);
    return {float(kSpinnerPeriod * phase), float(kSpinnerBob * std::sin(2.0 * pi * phase)), float(2.0 * pi * phase)};
}

// "Walker": a humanoid rig (Tools/AnimatorContent/HumanoidMaker.h: one
// transform per human bone, no fingers) standing on the ground at the front
// left, turned by kWalkerYaw degrees about y to face +x; each bone carries a
// small cube of kWalkerCubeSize. Its Animator, with the rig's humanoid
// avatar, plays a looping walk clip in place (no root motion) with foot IK.
// It stays clear of every pixel the frame tests check: left of the sight
// lines to the checked ground and terrain points and the sprite, and its
// shadow, cast towards +x and +z, falls short of the checked ground.
const Vec3 kWalkerPosition = {-3.2f, 0.0f, -1.0f};
const float kWalkerYaw = 90.0f;
const float kWalkerCubeSize = 0.08f;
const Rgb kWalkerColor = {0.92f, 0.80f, 0.30f};
const float kWalkerClipLength = 1.2f; // seconds, one stride of each foot
const float kWalkerClipSpeed = 1.0f;  // metres per second the clip walks

// The starting quality level's shadows: one cascade over this distance.
const float kShadowDistance = 20.0f;

// The game on top of the level. Everything stays clear of the pixels the
// frame tests check at the first frames (the hero below the cube and left of
// the sparks, the coins and crates beside the sight lines to the checked
// ground and terrain points, the chaser out of view), and the coins' route
// lies on the ground's navigation mesh.

// "Hero": a generic rig of cubes (torso, head, legs and arms hung from hip
// and shoulder pivots) standing at kHeroStart facing +z, moved by its
// script (Assets/Scripts/HeroController.cs, which holds the speeds) through
// a character controller; its Animator blends idle, walk and run by the
// float "Speed" (metres per second) at the thresholds below. "Main" follows
// it from where it stands today, turning with the hero's heading.
const Vec3 kHeroStart = {0.0f, 0.0f, -3.0f};
const float kHeroHeight = 1.13f;
const float kHeroRadius = 0.3f;
const float kHeroSkin = 0.03f; // the character controller's
const Rgb kHeroColor = {0.85f, 0.25f, 0.20f};
const Rgb kHeroLimbColor = {0.25f, 0.30f, 0.60f};
const float kHeroWalkSpeed = 2.5f;
const float kHeroRunSpeed = 5.0f;
const float kHeroIdleLength = 2.0f; // seconds of each looping clip
const float kHeroWalkLength = 0.8f;
const float kHeroRunLength = 0.5f;
const float kHeroWalkSwing = 25.0f; // degrees each way at the hips
const float kHeroRunSwing = 45.0f;
const float kHeroTrailTime = 1.0f; // seconds a trail point lives
const float kHeroTrailWidth = 0.25f;

// "Coin1".."Coin5": upright discs of kCoinSize with a trigger box, taken in
// any order; the route from the hero's start: left, then ahead, then right.
const int kCoinCount = 5;
const Vec3 kCoinPositions[kCoinCount] = {
    {-1.8f, 0.6f, -3.0f}, {-1.8f, 0.6f, -1.0f}, {-1.8f, 0.6f, 1.0f}, {0.6f, 0.6f, 3.2f}, {3.0f, 0.6f, 3.2f}};
const float kCoinSize = 0.5f;
const float kCoinTrigger = 0.8f; // the trigger box's edge
const Rgb kCoinColor = {0.95f, 0.75f, 0.10f};
const float kChimeHz = 1320.0f;
const float kChimeSeconds = 0.25f;
const unsigned kCoinBurstSeed = 23;
const int kCoinBurstCount = 30;

// "Chaser": a cube on a navigation agent, slower than the hero's walk, that
// its script (Assets/Scripts/Chaser.cs) sends after the hero; it starts out
// of view on the left.
const Vec3 kChaserStart = {-4.0f, 0.0f, -2.0f};
const float kChaserSize = 0.5f;
const float kChaserSpeed = 1.5f;
const float kChaserStoppingDistance = 0.9f;
const Rgb kChaserColor = {0.30f, 0.30f, 0.30f};

// "Crate2".."Crate4": resting cubes with rigid bodies beside the route that
// the hero pushes.
struct PushCrate
{
    Vec3 centre;
    float size;
};
const int kPushCrateCount = 3;
const PushCrate kPushCrates[kPushCrateCount] = {
    {{-0.5f, 0.35f, -2.2f}, 0.7f}, {{-3.6f, 0.4f, 1.2f}, 0.8f}, {{3.4f, 0.4f, 2.0f}, 0.8f}};

// "HUD": its script (Assets/Scripts/GameHud.cs, with MiniMap.cs) puts the
// score and the time in white on an overlay canvas in the upper left, below
// the checked background pixel, and the mini-map in a square in the lower left.
} // namespace SampleScene
