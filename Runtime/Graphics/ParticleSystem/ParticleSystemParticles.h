#pragma once
// The particles of one system as a structure of arrays: particle i is element
// i of every present array, and every present array has the particle count.
// The optional arrays exist only once a module or the renderer switches them
// on (the flags never go back, except the collision events').
//
// Growth is exact: an array below the count asked for gets exactly that
// capacity, and shrinking keeps the memory. Arrays may borrow one
// caller-owned block (array_assign_external); the first growth copies them.

#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles
{
public:
    enum { kMaxNumEmitAccumulators = 2 };

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity; // zero at birth
    dynamic_array<Vector3f> axisOfRotation;   // while usesAxisOfRotation
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;     // while usesRotationalSpeed
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;            // remaining; the particle dies below 0
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxNumEmitAccumulators]; // the first numEmitAccumulators

    CollisionEvents collisionEvents;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool usesCollisionEvents;
    int numEmitAccumulators;

    ParticleSystemParticles();

    size_t array_size() const { return position.size(); }
    // Every present array to n elements; new elements are left for the caller.
    void array_resize(size_t n);
    void element_swap(size_t i, size_t j);
    // Particle j copied over particle i.
    void element_assign(size_t i, size_t j);
    // Appends one particle from the record; animated velocity and the used
    // emit accumulators start at 0 whatever the record holds.
    void AddParticle(const ParticleSystemParticle& particle);
    // Particles 0..n-1 (at most the particle count) from and to records,
    // field by field. Callers switch the axis on and raise the accumulators
    // to 2 first; fields of arrays not present are neither read nor written,
    // so without usesRotationalSpeed the record's speed is left alone.
    void CopyFromArrayAOS(const ParticleSystemParticle* particles, size_t n);
    void CopyToArrayAOS(ParticleSystemParticle* particles, size_t n) const;
    // Frees the owned arrays and points every present array into the buffer
    // of n particles (at most GetParticleSize bytes each), block after block:
    // position, velocity, animated velocity, rotation, [rotational speed],
    // size, colour, random seed, lifetime, start lifetime, [axis of
    // rotation], then one block per used emit accumulator.
    void array_assign_external(void* buffer, size_t n);
    // The source's particles into this storage from index first (already
    // sized by the caller). Optional arrays this storage uses but the source
    // lacks get their defaults.
    void array_merge_preallocated(const ParticleSystemParticles& source, size_t first, bool copyAxisOfRotation, bool copyEmitAccumulators);
    // Every array a copy of the source's; the optional arrays where this
    // storage uses them.
    void array_assign(const ParticleSystemParticles& source);
    // out = a * (1 - f) + b * f for position, velocity, animated velocity,
    // rotation, rotational speed and lifetime, over a's count.
    static void array_lerp(ParticleSystemParticles& output, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float f);

    // Switch on and reset every entry: axis (0, 1, 0), speed 0.
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    // Accumulators from numEmitAccumulators up to n - 1 are sized and zeroed;
    // then n (at most 2) are in use.
    void SetUsesEmitAccumulator(int n);
    // Switching off frees the events.
    void SetUsesCollisionEvents(bool on);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }

    // Bytes per particle with every optional array present.
    static size_t GetParticleSize() { return sizeof(ParticleSystemParticle); }
};

// Resize, then zero-fill.
void InitializeEmitAccumulator(dynamic_array<float>& accumulator, size_t count);

// Per-draw values the non-incremental modules fill for the renderer.
struct ParticleSystemParticlesTempData
{
    ColorRGBA32* color;
    float* size;
    float* sheetIndex; // null until the texture-sheet module needs it
    size_t particleCount;

    ParticleSystemParticlesTempData() : color(nullptr), size(nullptr), sheetIndex(nullptr), particleCount(0) {}
    void element_swap(size_t i, size_t j);
};
