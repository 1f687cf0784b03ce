/*
 * Defines the fixed 84-byte layout of one particle and pins its size and most field offsets at
 * compile time, so a moved or resized field stops the build instead of shifting script data.
 */
#pragma once
// One particle as a plain record: the element of the script-side particle
// array, exchanged with the managed runtime byte for byte.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float rotationalSpeed; // radians per second
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    // The first accumulator ends the 16-byte group that starts at randomSeed; the SSE copies move
    // that group whole.
    float emitAccumulator[2];
};

// Four vectors of 12 bytes and nine 4-byte fields: 48 + 36 = 84, without padding.
static_assert(sizeof(ParticleSystemParticle) == 84, "the script record is 84 bytes");
static_assert(offsetof(ParticleSystemParticle, velocity) == 12);
static_assert(offsetof(ParticleSystemParticle, animatedVelocity) == 24);
static_assert(offsetof(ParticleSystemParticle, axisOfRotation) == 36);
static_assert(offsetof(ParticleSystemParticle, rotation) == 48);
static_assert(offsetof(ParticleSystemParticle, rotationalSpeed) == 52);
static_assert(offsetof(ParticleSystemParticle, size) == 56);
static_assert(offsetof(ParticleSystemParticle, color) == 60);
static_assert(offsetof(ParticleSystemParticle, randomSeed) == 64);
static_assert(offsetof(ParticleSystemParticle, lifetime) == 68);
static_assert(offsetof(ParticleSystemParticle, startLifetime) == 72);
static_assert(offsetof(ParticleSystemParticle, emitAccumulator) == 76);
