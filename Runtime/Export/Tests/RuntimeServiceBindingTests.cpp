// The service bindings through the scripts that use them: random numbers
// against golden values (Data/ScriptingRandomGolden.py computes them), time
// settings, math against GLM, key and mouse queries, logs, preferences,
// crash reports, the display, the cursor and the game service's results.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include "PlatformDependent/Linux/GameCenter/GameCenterCallbacks.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GameCenterScriptingBridge.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/IMGUI/DeveloperConsole.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The managers the service bindings read, made once for the process the way
// the player loads them; the screen is the base screen manager.
void EnsureServiceManagers()
{
    struct Slot
    {
        int slot;
        int classID;
    } slots[] = {{ManagerContext::kTimeManager, ClassID(TimeManager)}, {ManagerContext::kInputManager, ClassID(InputManager)}};
    for (const Slot& s : slots)
    {
        if (GetManagerPtrFromContext(s.slot) != nullptr)
            continue;
        Object* manager = Object::Produce(s.classID, 0, kMemBaseObject, kCreateObjectDefault);
        manager->Reset();
        manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        SetManagerPtrInContext(s.slot, manager);
    }
    SetupKeyNameMapping();
    if (GetScreenManagerPtr() == nullptr)
        InitScreenManager();
}

class ServiceBindings : public testing::Test
{
protected:
    void SetUp() override { EnsureServiceManagers(); }
};
class RandomBindings : public ServiceBindings {};
class TimeBindings : public ServiceBindings {};
class MathBindings : public ServiceBindings {};
class DebugBindings : public ServiceBindings {};
class PlatformBindings : public ServiceBindings {};

std::vector<float> ParseFloats(const std::string& text)
{
    std::vector<float> values;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ';'))
        values.push_back(std::strtof(item.c_str(), nullptr));
    return values;
}

// Golden values for seed 42 and the seeds whose first draw is 0 and 1.
const float kRanges[] = {4.99142265f, 0.822455406f, -1.76343393f, 0.752988338f};
const float kSpheres[][3] = {{-0.465775043f, 0.581157088f, 0.340011537f}, {0.821243882f, -0.224213168f, 0.0734351352f}};
const float kRotations[][4] = {{-0.643272996f, -0.603994429f, -0.426744819f, 0.198190346f},
                               {-0.428046525f, -0.682370842f, -0.243431896f, 0.540265679f}};
const int kWideRanges[][3] = {{INT_MIN, INT_MAX, 1929387035},
                              {-2000000000, 2000000000, -1923129317},
                              {2000000000, -2000000000, 1923129317}};
const int kSeedDrawingZero = 3351175;
const int kSeedDrawingOne = 7597963;

std::string ProbeText(const char* name, std::vector<void*> arguments)
{
    return CallProbeText(name, std::move(arguments));
}
} // namespace

TEST_F(RandomBindings, SeedReadsTheFirstStateWordWhichADrawMoves)
{
    int seed = 42;
    // 42 * 1812433253 + 1 in 32-bit arithmetic.
    const int afterOneDraw = int(uint32_t(42u * 1812433253u + 1u));
    EXPECT_EQ(ProbeText("SeedBeforeAndAfterADraw", {&seed}), "42," + std::to_string(afterOneDraw) + ",True");
}

TEST_F(RandomBindings, DrawsFollowTheGoldenSequenceInTheirOrder)
{
    int seed = 42;
    const std::vector<float> values = ParseFloats(ProbeText("GoldenSequence", {&seed}));
    ASSERT_EQ(values.size(), 4u + 6u + 8u);
    // Ranges are products and sums only: exact.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[size_t(i)], kRanges[i]) << i;
    // Sines, cosines and powers may differ in the last place between libraries.
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[size_t(4 + 3 * i + c)], kSpheres[i][c], 2e-6f) << i << "," << c;
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(values[size_t(10 + 4 * i + c)], kRotations[i][c], 2e-6f) << i << "," << c;
}

TEST_F(RandomBindings, IntegerRangesStayInsideTheirBoundsEvenWhenTheSpanOverflowsAnInt)
{
    int seed = 42;
    for (const auto& wide : kWideRanges)
    {
        int low = wide[0], high = wide[1];
        const std::string outcome = ProbeText("RangeIntAndSeedAfter", {&seed, &low, &high});
        EXPECT_EQ(outcome.substr(0, outcome.find(',')), std::to_string(wide[2])) << low << ".." << high;
    }
    // An empty range returns its bound without drawing: the seed stays.
    int five = 5;
    EXPECT_EQ(ProbeText("RangeIntAndSeedAfter", {&seed, &five, &five}), "5,42");

    struct Case
    {
        int min, max;
        const char* spread;
    } cases[] = {{0, 1, "0,0"}, {3, 0, "1,3"}, {-2, 2, "-2,1"}};
    for (const Case& c : cases)
    {
        int min = c.min, max = c.max, draws = 2000;
        EXPECT_EQ(ProbeText("RangeIntSpread", {&min, &max, &draws}), c.spread) << c.min << ".." << c.max;
    }
}

TEST_F(RandomBindings, FloatRangesReachBothEnds)
{
    float one = 1.0f, two = 2.0f;
    int zero = kSeedDrawingZero, full = kSeedDrawingOne;
    EXPECT_EQ(CallProbeValue<float>("RangeFloatAfterSeed", {&zero, &one, &two}), 2.0f);
    EXPECT_EQ(CallProbeValue<float>("RangeFloatAfterSeed", {&full, &one, &two}), 1.0f);
}

TEST_F(TimeBindings, TimeScaleOutsideZeroToHundredIsRefusedWithItsMessage)
{
    struct Case
    {
        float set, expected;
        bool refused;
    } cases[] = {{100.0f, 100.0f, false}, {100.5f, 100.0f, true}, {-0.1f, 100.0f, true}, {0.0f, 0.0f, false}, {1.0f, 1.0f, false}};
    for (const Case& c : cases)
    {
        LogCollector log;
        float scale = c.set;
        EXPECT_EQ(CallProbeValue<float>("TimeScaleAfterSetting", {&scale}), c.expected) << c.set;
        const bool logged = log.Text().find("Time.timeScale is out of range. Needs to be between 0 and 100.") != std::string::npos;
        EXPECT_EQ(logged, c.refused) << c.set;
    }
}

TEST_F(TimeBindings, FixedStepIsClampedAndRaisesTheMaximumDelta)
{
    const float oldStep = GetTimeManager().GetFixedDeltaTime();
    const float oldMaximum = GetTimeManager().GetMaximumDeltaTime();
    float zero = 0.0f, fifty = 50.0f;
    const std::string tiny = ProbeText("FixedStepAfterSetting", {&zero});
    EXPECT_EQ(tiny.substr(0, 7), "0.0001,") << tiny;
    EXPECT_EQ(GetTimeManager().GetFixedDeltaTime(), 0.0001f);
    // A smaller step leaves the maximum delta alone.
    EXPECT_EQ(GetTimeManager().GetMaximumDeltaTime(), oldMaximum);
    EXPECT_EQ(ProbeText("FixedStepAfterSetting", {&fifty}), "10,10");
    GetTimeManager().SetFixedDeltaTime(oldStep);
    GetTimeManager().SetMaximumDeltaTime(oldMaximum);
    EXPECT_EQ(CallProbeValue<float>("DeltaTime", {}), GetTimeManager().GetDeltaTime());
    EXPECT_EQ(CallProbeValue<int>("FrameCount", {}), GetTimeManager().GetFrameCount());
}

// Before a level installs the time manager the calls still run: setters
// change nothing and getters read what a fresh manager holds.
TEST_F(TimeBindings, WithoutATimeManagerCallsReadTheDefaults)
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    const std::string outcome = ProbeText("TimeWithoutManager", {});
    SetManagerPtrInContext(ManagerContext::kTimeManager, manager);
    EXPECT_EQ(outcome, "0,0,0.02,0,0,0,0.02,0.333333343,0.02,1,0,0,0,0");
}

namespace
{
void ExpectMatrixNear(const Matrix4x4f& actual, const glm::mat4& expected, float tolerance, const char* what)
{
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m_Data[i], e[i], tolerance) << what << " element " << i;
}

void ExpectQuaternionNear(const Quaternionf& actual, const glm::quat& expected, const char* what)
{
    // q and -q are one rotation.
    const float sign = (actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x, sign * expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, sign * expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, sign * expected.z, 1e-5f) << what;
    EXPECT_NEAR(actual.w, sign * expected.w, 1e-5f) << what;
}
} // namespace

TEST_F(MathBindings, MatricesAndRotationsAgreeWithGlm)
{
    float fov = 60.0f, aspect = 1.5f, zNear = 0.3f, zFar = 1000.0f;
    ExpectMatrixNear(CallProbeValue<Matrix4x4f>("Perspective", {&fov, &aspect, &zNear, &zFar}),
                     glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 1000.0f), 1e-4f, "perspective");
    float l = -2, r = 3, b = -1, t = 4, n = 0.5f, f = 20;
    ExpectMatrixNear(CallProbeValue<Matrix4x4f>("Ortho", {&l, &r, &b, &t, &n, &f}), glm::ortho(-2.0f, 3.0f, -1.0f, 4.0f, 0.5f, 20.0f),
                     1e-6f, "ortho");

    Vector3f position(1, -2, 3), scale(2, 0.5f, 1.5f), axis(1, 2, -0.5f);
    float angle = 73.0f;
    const Quaternionf rotation = CallProbeValue<Quaternionf>("AngleAxis", {&angle, &axis});
    const glm::quat glmRotation = glm::angleAxis(glm::radians(73.0f), glm::normalize(glm::vec3(1, 2, -0.5f)));
    ExpectQuaternionNear(rotation, glmRotation, "angle axis");

    const glm::mat4 glmTRS = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1, -2, 3)) * glm::mat4_cast(glmRotation),
                                        glm::vec3(2, 0.5f, 1.5f));
    Matrix4x4f trs = CallProbeValue<Matrix4x4f>("TRS", {&position, const_cast<Quaternionf*>(&rotation), &scale});
    ExpectMatrixNear(trs, glmTRS, 1e-5f, "trs");
    ExpectMatrixNear(CallProbeValue<Matrix4x4f>("Inverse", {&trs}), glm::inverse(glmTRS), 1e-4f, "inverse");
    ExpectMatrixNear(CallProbeValue<Matrix4x4f>("Transpose", {&trs}), glm::transpose(glm::make_mat4(trs.m_Data)), 0.0f, "transpose");

    Quaternionf a = Quaternionf::identity();
    Quaternionf qb = rotation;
    float half = 0.5f, beyond = 1.7f;
    ExpectQuaternionNear(CallProbeValue<Quaternionf>("Slerp", {&a, &qb, &half}),
                         glm::slerp(glm::quat(1, 0, 0, 0), glmRotation, 0.5f), "slerp");
    // t is clamped to 1.
    ExpectQuaternionNear(CallProbeValue<Quaternionf>("Slerp", {&a, &qb, &beyond}), glmRotation, "slerp past 1");

    Vector3f forward(0.3f, -0.2f, 0.9f), up(0, 1, 0);
    const Quaternionf look = CallProbeValue<Quaternionf>("LookRotation", {&forward, &up});
    const glm::quat glmLook = glm::quatLookAtLH(glm::normalize(glm::vec3(0.3f, -0.2f, 0.9f)), glm::vec3(0, 1, 0));
    ExpectQuaternionNear(look, glmLook, "look rotation");
}

TEST_F(MathBindings, DegenerateInputsGiveTheSafeAnswers)
{
    EXPECT_EQ(ProbeText("InvertZeroMatrix", {}), "True,False,True");

    float ninety = 90.0f;
    Vector3f zero(0, 0, 0), up(0, 1, 0);
    const Quaternionf aroundNothing = CallProbeValue<Quaternionf>("AngleAxis", {&ninety, &zero});
    EXPECT_EQ(aroundNothing.w, 1.0f);
    EXPECT_EQ(aroundNothing.x, 0.0f);
    // An axis near the float range is still an axis.
    Vector3f hugeAxis(1e20f, 0, 0);
    const Quaternionf aroundHuge = CallProbeValue<Quaternionf>("AngleAxis", {&ninety, &hugeAxis});
    EXPECT_NEAR(aroundHuge.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(aroundHuge.w, 0.70710678f, 1e-6f);
    // Two zero quaternions mix to the identity.
    Quaternionf none(0, 0, 0, 0);
    float halfway = 0.5f;
    const Quaternionf mixed = CallProbeValue<Quaternionf>("Lerp", {&none, &none, &halfway});
    EXPECT_EQ(mixed.w, 1.0f);
    EXPECT_EQ(mixed.x, 0.0f);
    {
        LogCollector log;
        const Quaternionf look = CallProbeValue<Quaternionf>("LookRotation", {&zero, &up});
        EXPECT_EQ(look.w, 1.0f);
        EXPECT_NE(log.Text().find("Look rotation viewing vector is zero"), std::string::npos);
    }
    // Looking straight along the up vector still turns z onto it.
    Vector3f alongUp(0, 3, 0);
    const Quaternionf lookUp = CallProbeValue<Quaternionf>("LookRotation", {&alongUp, &up});
    const Vector3f turned = RotateVectorByQuat(lookUp, Vector3f::zAxis);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);

    // The inverse is the conjugate, not normalised.
    Quaternionf doubled(0, 0, 2, 2);
    const Quaternionf inverse = CallProbeValue<Quaternionf>("QuaternionInverse", {&doubled});
    EXPECT_EQ(inverse.z, -2.0f);
    EXPECT_EQ(inverse.w, 2.0f);
    // A zero quaternion reads as the identity: no angle about the x axis.
    Quaternionf nothing(0, 0, 0, 0);
    EXPECT_EQ(ProbeText("ToAxisAngleRad", {&nothing}), "1,0,0,0");
    Matrix4x4f nearIdentity = Matrix4x4f::identity;
    nearIdentity.m_Data[5] += 0.000005f;
    EXPECT_TRUE(CallProbeBool("IsIdentity", {&nearIdentity}));
    nearIdentity.m_Data[5] += 0.00002f;
    EXPECT_FALSE(CallProbeBool("IsIdentity", {&nearIdentity}));
}

TEST_F(MathBindings, BoundsAreInclusiveAndRaysReportTheEntryDistance)
{
    AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vector3f onFace(1, 0, 0), outside(3, 0, 0);
    Ray ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0));
    EXPECT_EQ(ProbeText("BoundsQueries", {&bounds, &onFace, &ray}), "True,0,True,4");
    EXPECT_EQ(ProbeText("BoundsQueries", {&bounds, &outside, &ray}), "False,4,True,4");
}

TEST_F(MathBindings, PowersOfTwoColourSpaceAndNoise)
{
    struct Case
    {
        int kind, value, expected;
    } cases[] = {{0, 0, 0}, {0, 3, 4}, {0, 5, 4}, {0, 6, 8}, {0, 1024, 1024}, {1, 0, 0}, {1, 5, 8},
                 {1, 64, 64}, {1, 65, 128}, {2, 0, 1}, {2, 64, 1}, {2, 65, 0}};
    for (const Case& c : cases)
    {
        int kind = c.kind, value = c.value;
        EXPECT_EQ(CallProbeValue<int>("PowerOfTwo", {&kind, &value}), c.expected) << c.kind << " of " << c.value;
    }

    struct Curve
    {
        int kind;
        float value, expected;
    } curves[] = {{0, 0.02f, 0.02f / 12.92f},
                  {0, 0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
                  {0, 2.0f, std::pow(2.0f, 2.4f)}, // above 1: no offset
                  {1, -1.0f, 0.0f},
                  {1, 0.002f, 0.002f * 12.92f},
                  {1, 0.5f, 1.055f * std::pow(0.5f, 0.41666f) - 0.055f},
                  {1, 4.0f, std::pow(4.0f, 0.41666f)}};
    for (const Curve& c : curves)
    {
        int kind = c.kind;
        float value = c.value;
        EXPECT_FLOAT_EQ(CallProbeValue<float>("ColorSpace", {&kind, &value}), c.expected) << c.kind << " of " << c.value;
    }

    // 0 on every lattice point, so the script value is the offset alone; mirrored inputs agree.
    float x = 3.0f, y = 7.0f, nx = -2.25f, ny = 1.5f, px = 2.25f;
    EXPECT_FLOAT_EQ(CallProbeValue<float>("PerlinNoise", {&x, &y}), 0.69f / 1.483f);
    EXPECT_EQ(CallProbeValue<float>("PerlinNoise", {&nx, &ny}), CallProbeValue<float>("PerlinNoise", {&px, &ny}));
    EXPECT_EQ(PerlinNoise::Noise(1e30f, 2.5f), PerlinNoise::Noise(1e30f, 2.5f));
    EXPECT_EQ(PerlinNoise::Noise(NAN, 0.5f), 0.0f);
    for (float s = 0.05f; s < 20.0f; s += 0.37f)
    {
        const float n = PerlinNoise::Noise(s, s * 0.7f + 0.3f);
        EXPECT_LE(std::fabs(n), 1.0f) << s;
    }
}

namespace
{
class InputBindings : public ServiceBindings
{
protected:
    void SetUp() override
    {
        EnsureServiceManagers();
        GetInputManager().ResetInputAxes();
    }
    void TearDown() override
    {
        GetInputManager().InputEndFrame();
        GetInputManager().ResetInputAxes();
    }
    std::string Key(int kind, int code)
    {
        return ProbeText("KeyByCode", {&kind, &code});
    }
    std::string Mouse(int kind, int button)
    {
        return ProbeText("MouseButton", {&kind, &button});
    }
};
} // namespace

TEST_F(InputBindings, KeyCodesOutsideTheKeySetsRaiseAndNoKeyIsFalse)
{
    const std::string invalid = "TovixEngine.TovixException: Invalid KeyCode enum.";
    for (int kind = 0; kind < 3; ++kind)
    {
        EXPECT_EQ(Key(kind, 0), "false") << kind;
        EXPECT_EQ(Key(kind, 570), invalid) << kind;
        EXPECT_EQ(Key(kind, -1), invalid) << kind;
        EXPECT_EQ(Key(kind, 569), "false") << kind;
    }
    int held = 0;
    MonoString* empty = ManagedString("");
    MonoString* upper = ManagedString("A");
    MonoString* space = ManagedString("space");
    EXPECT_EQ(ProbeText("KeyByName", {&held, empty}), "TovixEngine.TovixException: Input Key named:  is unknown");
    EXPECT_EQ(ProbeText("KeyByName", {&held, upper}), "TovixEngine.TovixException: Input Key named: A is unknown");
    EXPECT_EQ(ProbeText("KeyByName", {&held, space}), "false");
}

TEST_F(InputBindings, AKeyPressedAndReleasedInOneFrameAnswersAllThreeQueries)
{
    const int a = StringToKey("a");
    GetInputManager().SetKeyState(a, true);
    GetInputManager().SetKeyState(a, false);
    EXPECT_EQ(Key(0, a), "true");
    EXPECT_EQ(Key(1, a), "true");
    EXPECT_EQ(Key(2, a), "true");
    int kind = 1;
    MonoString* name = ManagedString("a");
    EXPECT_EQ(ProbeText("KeyByName", {&kind, name}), "true");
}

TEST_F(InputBindings, MouseButtonsAreKeysFrom323AndOtherNumbersAnswerFalse)
{
    GetInputManager().SetKeyState(kKeyCodeMouse0 + 1, true);
    EXPECT_EQ(Mouse(0, 1), "true");
    EXPECT_EQ(Mouse(1, 1), "true");
    EXPECT_EQ(Mouse(0, 0), "false");
    // Joystick button codes sit above the mouse buttons and are still keys.
    GetInputManager().SetKeyState(kKeyCodeCount - 1, true);
    EXPECT_EQ(Mouse(0, kKeyCodeCount - 1 - kKeyCodeMouse0), "true");
    for (int button : {kKeyCodeCount - kKeyCodeMouse0, -kKeyCodeMouse0, -kKeyCodeMouse0 - 1, INT_MAX, INT_MIN})
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(Mouse(kind, button), "false") << button << " kind " << kind;
}

TEST_F(InputBindings, AxesOfOneNameGiveTheLargestMagnitude)
{
    InputManager::Axes& axes = GetInputManager().GetAxes();
    const size_t before = axes.size();
    InputAxis first("Steer"), second("Steer");
    first.value = -0.8f;
    second.value = 0.5f;
    axes.push_back(first);
    axes.push_back(second);
    MonoString* steer = ManagedString("Steer");
    MonoString* lower = ManagedString("steer");
    EXPECT_FLOAT_EQ(CallProbeValue<float>("Axis", {steer}), -0.8f);
    EXPECT_EQ(CallProbeValue<float>("Axis", {lower}), 0.0f);
    EXPECT_FALSE(CallProbeBool("Button", {lower}));
    axes.resize(before);

    GetInputManager().SetMousePosition(12.5f, 40.0f);
    const Vector3f mouse = CallProbeValue<Vector3f>("MousePosition", {});
    EXPECT_EQ(mouse, Vector3f(12.5f, 40.0f, 0.0f));
}

TEST_F(InputBindings, TouchAndMotionHaveNoHardwareHere)
{
    int zero = 0, minusOne = -1;
    EXPECT_EQ(ProbeText("Touch", {&zero}), "TovixEngine.TovixException: Index out of bounds.");
    EXPECT_EQ(ProbeText("Touch", {&minusOne}), "TovixEngine.TovixException: Index out of bounds.");
    EXPECT_EQ(ProbeText("AccelerationEvent", {&zero}), "TovixEngine.TovixException: Index out of bounds.");
    EXPECT_EQ(ProbeText("FixedSensors", {}), "0,False,1,0,0,False,0");
}

namespace
{
std::mutex gTypedLogMutex;
std::vector<std::pair<int, std::string>> gTypedLog;

void CollectTypedLog(const std::string& condition, const std::string&, int type)
{
    std::lock_guard<std::mutex> lock(gTypedLogMutex);
    gTypedLog.emplace_back(type, condition);
}
} // namespace

TEST_F(DebugBindings, ScriptLogLevelsMapToLogWarningAndError)
{
    Tovix::GameObject& go = CreateTestGameObject("Context");
    struct Case
    {
        int level;
        int type;
    } cases[] = {{0, kLogTypeLog}, {1, kLogTypeWarning}, {2, kLogTypeError}, {7, kLogTypeError}, {-3, kLogTypeError}};
    for (const Case& c : cases)
    {
        gTypedLog.clear();
        RegisterLogCallback(CollectTypedLog, true);
        int level = c.level;
        CallProbe("LogAtLevel", {&level, ManagedString("from a script"), WrapperOf(&go)});
        RegisterLogCallback(nullptr, false);
        ASSERT_EQ(gTypedLog.size(), 1u) << c.level;
        EXPECT_EQ(gTypedLog[0].first, c.type) << c.level;
        EXPECT_NE(gTypedLog[0].second.find("from a script"), std::string::npos);
    }
    {
        LogCollector log;
        bool none = false;
        EXPECT_EQ(ProbeText("LogException", {&none}), "logged");
        EXPECT_NE(log.Text().find("thrown by a script"), std::string::npos);
        none = true;
        EXPECT_EQ(ProbeText("LogException", {&none}), "System.NullReferenceException: The exception to log is null.");
    }
    // Without a developer console, opening it shows nothing.
    EXPECT_FALSE(CallProbeBool("ConsoleVisibleAfterOpening", {}));
    DestroyObjectHighLevel(&go);
}

// The script's view of the console: shown only while open with entries,
// closed and cleared through the same calls the console's buttons use.
TEST_F(DebugBindings, DeveloperConsoleCallsReachTheConsole)
{
    const bool ownState = GetGUIStatePtr() == nullptr;
    if (ownState)
        InitGUIState();
    InitializeDeveloperConsole();
    DeveloperConsole& console = GetDeveloperConsole();
    auto show = [](bool visible) { CallProbe("ShowConsole", {&visible}); };
    auto logError = [](const char* text) {
        int level = 2;
        CallProbe("LogAtLevel", {&level, ManagedString(text), nullptr});
    };
    auto pass = [&console] {
        // The pass moves queued entries onto the screen list.
        InputEvent event;
        event.type = InputEvent::kLayout;
        GUIState& state = GetGUIState();
        InputEvent* previous = state.m_CurrentEvent;
        state.m_CurrentEvent = &event;
        console.DoGUI();
        state.m_CurrentEvent = previous;
    };

    show(true);
    EXPECT_FALSE(CallProbeBool("ConsoleVisible", {})) << "open but empty";
    logError("first error");
    EXPECT_TRUE(CallProbeBool("ConsoleVisible", {})) << "a queued error reopens it";
    pass();
    ASSERT_EQ(console.GetEntries().size(), 1u);
    show(false);
    EXPECT_FALSE(CallProbeBool("ConsoleVisible", {})) << "closed";
    show(true);
    EXPECT_TRUE(CallProbeBool("ConsoleVisible", {})) << "reopened with its entry";
    CallProbe("ClearConsole", {});
    EXPECT_TRUE(console.GetEntries().empty());
    EXPECT_FALSE(CallProbeBool("ConsoleVisible", {})) << "cleared";

    CleanupDeveloperConsole();
    // Without a console every call is a no-op and the getter answers false.
    show(true);
    CallProbe("ClearConsole", {});
    EXPECT_FALSE(CallProbeBool("ConsoleVisible", {}));
    if (ownState)
        CleanupGUIState();
}

namespace
{
class PreferenceBindings : public ServiceBindings
{
protected:
    void SetUp() override
    {
        EnsureServiceManagers();
        char pattern[] = "/tmp/bindingprefsXXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override
    {
        PlayerPrefs::DeleteAll();
        unsetenv("XDG_CONFIG_HOME");
        const std::string command = "rm -rf '" + folder + "'";
        (void)std::system(command.c_str());
    }
    // The store reads its file again when it sees another folder: a restart.
    void Restart()
    {
        const std::string other = folder + "/other";
        setenv("XDG_CONFIG_HOME", other.c_str(), 1);
        PlayerPrefs::HasKey("anything");
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    std::string folder;
};
} // namespace

TEST_F(PreferenceBindings, AtSignsAndUnderscoresNameOnePreferenceThatSurvivesARestart)
{
    int value = 17;
    EXPECT_EQ(ProbeText("PreferenceRoundTrip", {ManagedString("a@b"), ManagedString("a_b"), &value}), "17,True");
    CallProbe("SavePreferences", {});
    Restart();
    EXPECT_EQ(CallProbeValue<int>("ReadPreference", {ManagedString("a@b")}), 17);
    EXPECT_EQ(CallProbeValue<int>("ReadPreference", {ManagedString("a_b")}), 17);

    CallProbe("DeleteAllPreferences", {});
    CallProbe("SavePreferences", {});
    Restart();
    EXPECT_EQ(CallProbeValue<int>("ReadPreference", {ManagedString("a_b")}), -1);
}

// Keys and values keep every character, NULs and all, in the same run and
// after a restart; a surrogate without its pair is refused, not merged.
TEST_F(PreferenceBindings, KeysAndValuesKeepEveryCharacter)
{
    const std::string refusal = "System.ArgumentException: PlayerPrefs.Set";
    const std::string refused = ProbeText("WriteOddPreferences", {});
    size_t count = 0;
    for (size_t at = refused.find(refusal); at != std::string::npos; at = refused.find(refusal, at + 1))
        ++count;
    EXPECT_EQ(6u, count) << refused;
    const std::string expected = "11,12,13,14,15,16,same,same,same,same,False";
    EXPECT_EQ(expected, ProbeText("ReadOddPreferences", {}));
    CallProbe("SavePreferences", {});
    Restart();
    EXPECT_EQ(expected, ProbeText("ReadOddPreferences", {}));
}

TEST_F(PreferenceBindings, EachTypeAnswersOnlyItsOwnGetter)
{
    EXPECT_EQ(ProbeText("TypedPreferences", {}), "7,True,text,0.5,3,fallback");
}

TEST_F(PlatformBindings, NoCrashReportsTheScreenSizeAndTheCursorHook)
{
    EXPECT_EQ(CallProbeValue<int>("CrashReportCount", {}), 0);
    const ScreenManager& screen = GetScreenManager();
    const std::string size = std::to_string(screen.GetWidth()) + "x" + std::to_string(screen.GetHeight());
    EXPECT_EQ(ProbeText("DisplaySize", {}), size + "," + size + ",True");

    static Texture2D* shown;
    static int shownMode;
    static float shownX;
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    auto* old = hooks.setCursor;
    hooks.setCursor = [](Texture2D* texture, float x, float, int mode) {
        shown = texture;
        shownX = x;
        shownMode = mode;
    };
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    MonoObject* wrapper = WrapperOf(texture);
    float x = 3.0f, y = 4.0f;
    int software = 1;
    CallProbe("SetCursor", {wrapper, &x, &y, &software});
    EXPECT_EQ(shown, texture);
    EXPECT_EQ(shownX, 3.0f);
    EXPECT_EQ(shownMode, 1);
    // A destroyed texture restores the default cursor.
    DestroySingleObject(texture);
    CallProbe("SetCursor", {wrapper, &x, &y, &software});
    EXPECT_EQ(shown, nullptr);
    hooks.setCursor = old;
}

namespace
{
class GameServiceBindings : public ServiceBindings
{
protected:
    void SetUp() override
    {
        EnsureServiceManagers();
        GameCenter::ClearGameCenterCallbacks();
        InstallGameCenterScriptingBridge();
        ProbeText("GameServiceResults", {});
    }
    void TearDown() override { GameCenter::ClearGameCenterCallbacks(); }
};
} // namespace

TEST_F(GameServiceBindings, QueuedResultsArriveOnePerFrameOldestFirst)
{
    CallProbe("QueueThreeGameServiceResults", {});
    EXPECT_EQ(ProbeText("GameServiceResults", {}), "");
    const char* frames[] = {"progress False", "score False", "reset False", ""};
    for (const char* expected : frames)
    {
        GameCenter::ExecuteGameCenterCallbacks();
        EXPECT_EQ(ProbeText("GameServiceResults", {}), expected);
    }
}

TEST_F(GameServiceBindings, RequestsAnswerNotSupportedAtOnceOrQueued)
{
    // Authentication, achievements, scores and friends answer before the call returns.
    EXPECT_EQ(ProbeText("AuthenticateAndLoad", {}),
              "authenticated False|achievements 0|scores 0|friends False/False,0,False");
    // An empty list of users delivers only its final notification.
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(ProbeText("GameServiceResults", {}), "users False");
    EXPECT_EQ(GameCenter::GetQueuedGameCenterCallbackCount(), 0);
}

// The service completes on threads of its own: a result called from one
// attaches it to the runtime for the call.
TEST_F(GameServiceBindings, ResultsFromAnotherThreadReachTheScript)
{
    CallProbe("AwaitProgress", {});
    GameCenter::ClearGameCenterCallbacks();
    std::thread completion([] { GetGameCenterScriptingBridge().CallStaticMethod("ProgressCallbackWrapper", 1); });
    completion.join();
    EXPECT_EQ(ProbeText("GameServiceResults", {}), "progress True on the main thread False");
}

TEST_F(GameServiceBindings, UserImageIsAFreshBlankTextureUntilAuthentication)
{
    MonoObject* first = CallProbe("UserImage", {});
    MonoObject* second = CallProbe("UserImage", {});
    ASSERT_NE(first, nullptr);
    const int firstID = scripting_detail::WrapperInstanceID(first);
    const int secondID = scripting_detail::WrapperInstanceID(second);
    EXPECT_NE(firstID, secondID);
    Texture2D* image = dynamic_cast<Texture2D*>(Object::IDToPointer(firstID));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 76);
    EXPECT_EQ(image->GetDataHeight(), 76);
    EXPECT_EQ(image->GetTextureFormat(), 5);
    EXPECT_FALSE(image->HasMipMap());
}

TEST_F(GameServiceBindings, LeaderboardsOwnTheirNativeHalfUntilDisposed)
{
    EXPECT_EQ(ProbeText("LeaderboardLifetime", {}), "True,True,False,True");
    GameCenter::ExecuteGameCenterCallbacks();
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(ProbeText("GameServiceResults", {}), "leaderboard again False");
}

// Loads in flight at once: each board hears its own answer, once.
TEST_F(GameServiceBindings, EveryLeaderboardLoadGetsItsOwnAnswerOnce)
{
    const auto load = [&](const char* name) { CallProbe("LoadBoard", {ManagedString(name)}); };
    load("A");
    load("B");
    std::string results;
    for (int frame = 0; frame < 5; ++frame)
    {
        if (frame == 3)
            load("C");
        GameCenter::ExecuteGameCenterCallbacks();
        const std::string answered = ProbeText("GameServiceResults", {});
        if (!answered.empty())
            results += answered + "|";
    }
    EXPECT_EQ(results, "A False|B False|C False|");
}

// A load the engine refuses (from a worker thread) changes nothing: the
// answers still reach the accepted boards, once each and in order, and a board
// refused on its second load keeps the callback of its first.
TEST_F(GameServiceBindings, ARefusedLeaderboardLoadTakesNoAnswer)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, bool>> loads; // board, from the main thread
        const char* answers;
    };
    const Case cases[] = {
        {"refused between two", {{"C", true}, {"T", false}, {"B", true}}, "C False|B False|"},
        {"refused first", {{"T", false}, {"C", true}, {"B", true}}, "C False|B False|"},
        {"refused last", {{"C", true}, {"B", true}, {"T", false}}, "C False|B False|"},
        {"a board's second load refused", {{"D", true}, {"D", false}}, "D False|"},
    };
    for (const Case& c : cases)
    {
        for (const auto& [board, mainThread] : c.loads)
        {
            if (mainThread)
                CallProbe("LoadBoard", {ManagedString(board)});
            else
                EXPECT_EQ("refused", ProbeText("LoadBoardOffTheMainThread", {ManagedString(board)})) << c.name;
        }
        std::string results;
        for (int frame = 0; frame < 5; ++frame)
        {
            GameCenter::ExecuteGameCenterCallbacks();
            const std::string answered = ProbeText("GameServiceResults", {});
            if (!answered.empty())
                results += answered + "|";
        }
        EXPECT_EQ(c.answers, results) << c.name;
    }
}

// The platform's requests keep one callback each: a refused request leaves
// the pending one's callback for its answer.
TEST_F(GameServiceBindings, ARefusedRequestLeavesThePendingCallback)
{
    CallProbe("ReportProgressNamed", {ManagedString("first")});
    EXPECT_EQ("refused", ProbeText("ReportProgressOffTheMainThread", {ManagedString("second")}));
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ("progress first False", ProbeText("GameServiceResults", {}));
}

TEST_F(GameServiceBindings, RecordArraysAreFilledFieldByFieldAndKeepTheirStrings)
{
    GcScoreRecord score;
    score.category = "board";
    score.value = (int64_t(3) << 32) | 7;
    score.date = 1700000000;
    score.formattedValue = "12,884,901,895";
    score.playerID = "G:1";
    score.rank = 2;
    MonoArray* scores = NewGcScoreDataArray({score, GcScoreRecord()});
    GcAchievementRecord achievement;
    achievement.identifier = "first";
    achievement.percentCompleted = 62.5;
    achievement.completed = true;
    achievement.lastReportedDate = 99;
    MonoArray* achievements = NewGcAchievementDataArray({achievement});
    ASSERT_NE(scores, nullptr);
    ASSERT_NE(achievements, nullptr);
    // The strings must survive a collection: they were stored through the barrier.
    CallProbe("CollectGarbage", {});
    EXPECT_EQ(ProbeText("DescribeScores", {scores}), "board,7,3,1700000000,12,884,901,895,G:1,2|,0,0,0,,,0");
    EXPECT_EQ(ProbeText("DescribeAchievements", {achievements}), "first,62.5,1,0,99");
}

// The input method places its candidate window at the composition cursor: a
// point that is not finite is refused and the old one kept; finite ones pass.
TEST_F(InputBindings, CompositionCursorPointsThatAreNotFiniteAreRefused)
{
    const std::string notFinite =
        "System.ArgumentException: Input.compositionCursorPos: the value must be finite (not NaN or infinite) | 4,5";
    const struct
    {
        const char* row;
        std::string expected;
    } cases[] = {
        {"NaN x", notFinite},
        {"inf y", notFinite},
        {"finite", "ok | 12,-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeText("SetCompositionCursor", {ManagedString(c.row)}), c.expected) << c.row;
}
