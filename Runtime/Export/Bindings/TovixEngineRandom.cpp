// Internal calls of TovixEngine.Random: the one xorshift128 generator that
// scripts share (no engine code draws from it), its seed, and the ranged,
// spherical and rotational draws built on it. Main thread, so no lock.
#include <cmath>
#include <cstdint>
#include <ctime>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"

namespace
{
// Every draw advances this one state, so the number and order of draws decide all later results
// for a given seed. Adding, removing or reordering a draw in any function below changes what
// seeded scripts get.
Rand gScriptingRandom;

const float kTwoPi = 6.28318530717958647692f;

uint32_t Draw()
{
    return gScriptingRandom.Get();
}

// 0 to exactly 1.
float DrawFloat()
{
    return gScriptingRandom.GetFloat();
}

// b is reached when the draw is 0, a when it is 1.
float DrawRange(float a, float b)
{
    return gScriptingRandom.RandomInRange(a, b);
}

// A uniform height z and a uniform angle give points spread evenly over the sphere's surface. With
// z = 0.6 the circle at that height has radius sqrt(1 - 0.36) = 0.8, and angle 0 gives (0.8, 0,
// 0.6), of length 1. z must stay within -1 to 1, or the root is NaN.
Vector3f DrawUnitVector()
{
    const float z = DrawRange(-1.0f, 1.0f);
    const float a = DrawRange(0.0f, kTwoPi);
    const float r = std::sqrt(1.0f - z * z);
    return Vector3f(r * std::cos(a), r * std::sin(a), z);
}

int Random_Get_Custom_PropSeed()
{
    TOVIX_BINDING_MAIN_THREAD("get_seed");
    return int(gScriptingRandom.GetSeed());
}

void Random_Set_Custom_PropSeed(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_seed");
    // Restarts the sequence for all scripts at once. A negative seed keeps its bits: -1 becomes
    // 4294967295.
    gScriptingRandom.SetSeed(uint32_t(value));
}

float Random_CUSTOM_Range(float min, float max)
{
    TOVIX_BINDING_MAIN_THREAD("Range");
    return DrawRange(min, max);
}

// The span is taken unsigned, so the widest ranges (int.MinValue to
// int.MaxValue) stay inside their bounds instead of overflowing.
int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    TOVIX_BINDING_MAIN_THREAD("RandomRangeInt");
    // Equal bounds return before the draw, which avoids a remainder by 0 and leaves the generator
    // where it was.
    if (min == max)
        return min;
    const uint32_t n = Draw();
    if (min < max)
    {
        const uint32_t span = uint32_t(max) - uint32_t(min);
        // max itself is not returned. For min -2, max 3 and n 13 the span is 5, 13 % 5 is 3 and
        // the result is 1.
        return int(uint32_t(min) + n % span);
    }
    // Reversed bounds count down from min, and max is again left out: min 5, max 2 and n 7 give
    // span 3, remainder 1 and result 4.
    const uint32_t span = uint32_t(min) - uint32_t(max);
    return int(uint32_t(min) - n % span);
}

float Random_Get_Custom_PropValue()
{
    TOVIX_BINDING_MAIN_THREAD("get_value");
    return DrawFloat();
}

void Random_Get_Custom_PropInsideUnitSphere(Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_insideUnitSphere");
    const Vector3f direction = DrawUnitVector();
    // Volume grows with the cube of the radius, so the cube root keeps points from crowding the
    // centre: a draw of 0.125 gives radius 0.5. The direction is drawn in its own statement, which
    // fixes the order of draws.
    value = direction * std::pow(DrawFloat(), 0.33333334f);
}

void Random_CUSTOM_GetRandomUnitCircle(Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetRandomUnitCircle");
    const float a = DrawRange(0.0f, kTwoPi);
    // Area grows with the square of the radius, hence the square root: a draw of 0.25 gives radius
    // 0.5.
    const float r = std::sqrt(DrawRange(0.0f, 1.0f));
    value = Vector2f(r * std::cos(a), r * std::sin(a));
}

void Random_Get_Custom_PropOnUnitSphere(Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_onUnitSphere");
    value = DrawUnitVector();
}

// Not uniform over rotations: four independent components, normalised.
void Random_Get_Custom_PropRotation(Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_rotation");
    Quaternionf q;
    q.x = DrawRange(-1.0f, 1.0f);
    q.y = DrawRange(-1.0f, 1.0f);
    q.z = DrawRange(-1.0f, 1.0f);
    q.w = DrawRange(-1.0f, 1.0f);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Four draws near 0 would mean dividing by almost nothing, so identity is used.
    q = length < 0.00001f ? Quaternionf::identity() : q / length;
    // q and -q are the same rotation; this picks the one whose w is not negative.
    value = q.w < 0.0f ? -q : q;
}

void Random_Get_Custom_PropRotationUniform(Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_rotationUniform");
    const float u1 = DrawRange(0.0f, 1.0f);
    const float theta2 = DrawRange(0.0f, kTwoPi);
    const float theta3 = DrawRange(0.0f, kTwoPi);
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    // The squares sum to (1 - u1) + u1 = 1, so no normalising is needed: u1 = 0.36 gives a = 0.8
    // and b = 0.6.
    const Quaternionf q(a * std::sin(theta2), a * std::cos(theta2), b * std::sin(theta3), b * std::cos(theta3));
    value = q.w < 0.0f ? -q : q;
}

// A recording and its replays start the scripts' draws from the same seed.
void SeedForReproduction(int seed)
{
    gScriptingRandom.SetSeed(uint32_t(seed));
}
} // namespace

void ExportTovixEngineRandom()
{
    // The clock counts whole seconds, so two starts within one second begin with the same seed. A
    // later call to the seeder registered next replaces it.
    gScriptingRandom.SetSeed(uint32_t(std::time(nullptr)));
    SetReproductionRandomSeeder(&SeedForReproduction);
    RegisterInternalCall("TovixEngine.Random::get_seed", &Random_Get_Custom_PropSeed);
    RegisterInternalCall("TovixEngine.Random::set_seed", &Random_Set_Custom_PropSeed);
    RegisterInternalCall("TovixEngine.Random::Range", &Random_CUSTOM_Range);
    RegisterInternalCall("TovixEngine.Random::RandomRangeInt", &Random_CUSTOM_RandomRangeInt);
    RegisterInternalCall("TovixEngine.Random::get_value", &Random_Get_Custom_PropValue);
    RegisterInternalCall("TovixEngine.Random::get_insideUnitSphere", &Random_Get_Custom_PropInsideUnitSphere);
    RegisterInternalCall("TovixEngine.Random::GetRandomUnitCircle", &Random_CUSTOM_GetRandomUnitCircle);
    RegisterInternalCall("TovixEngine.Random::get_onUnitSphere", &Random_Get_Custom_PropOnUnitSphere);
    RegisterInternalCall("TovixEngine.Random::get_rotation", &Random_Get_Custom_PropRotation);
    RegisterInternalCall("TovixEngine.Random::get_rotationUniform", &Random_Get_Custom_PropRotationUniform);
}
