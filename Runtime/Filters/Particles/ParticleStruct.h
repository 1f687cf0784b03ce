#pragma once
// The legacy particle record, the state an emitter shares with the animator,
// collider and renderer of its game object, and the script-facing copy of a
// particle. The emitter owns the only copy of its particles; the others read
// and change them through the emitter's array once per frame.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// More particles than this never live in one emitter.
const int kMaxParticleCount = 16250;

// Twelve 32-bit fields, in this order. Position and velocity are in world
// space when the emitter simulates in world space, else in its local space.
struct Particle
{
    Vector3f position;
    Vector3f velocity; // units per second
    float size;        // edge length of the quad
    float rotation;    // radians
    float angularVelocity; // radians per second
    float energy;      // seconds left; dead at 0 or less
    float startEnergy; // the energy it was born with
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "a particle is twelve 32-bit fields");

typedef dynamic_array<Particle> ParticleArray;

// Rebuilt partly every frame by the emitter, then updated by the animator
// and collider.
struct PrivateParticleInfo
{
    MinMaxAABB aabb; // around the positions, in particle space; empty: min +inf, max -inf
    float maxEmitterParticleSize = 0.0f; // the largest size of a new particle
    float maxParticleSize = 0.0f;        // the largest any particle can grow to
    float maxEnergy = 0.0f;              // maxEnergy clamped to 0 ... 1e20
    bool useWorldSpace = false;
    bool hadEverEmitted = false; // since the last activation
    bool isEmitting = false;
};

// Script-facing: angles in degrees, colour as floats in 0 ... 1.
struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // degrees
    float angularVelocity; // degrees per second
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(SimpleParticle) == 60, "the managed Particle holds 60 bytes of data");

// Radians and degrees as the script copies convert them.
inline float ParticleDegreesToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
inline float ParticleRadiansToDegrees(float radians)
{
    return radians * 0.5f / 3.1415927f * 360.0f;
}

// One channel of a float colour as a byte: negative gives 0, above 1 gives
// 255, rounded to nearest.
inline uint8_t ParticleColorChannelToByte(float c)
{
    const float clamped = c > 0.0f ? c : 0.0f; // NaN gives 0 too
    return uint8_t(int((clamped > 1.0f ? 255.0f : clamped * 255.0f) + 0.5f));
}
inline ColorRGBA32 ParticleColorToBytes(const ColorRGBAf& c)
{
    return ColorRGBA32(ParticleColorChannelToByte(c.r), ParticleColorChannelToByte(c.g),
                       ParticleColorChannelToByte(c.b), ParticleColorChannelToByte(c.a));
}
inline ColorRGBAf ParticleColorToFloats(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
