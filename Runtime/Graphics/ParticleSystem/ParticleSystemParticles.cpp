#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Visits every present array in storage order.
template<class Particles, class Visit>
void ForEachArray(Particles& p, Visit visit)
{
    visit(p.position);
    visit(p.velocity);
    visit(p.animatedVelocity);
    visit(p.rotation);
    if (p.usesRotationalSpeed)
        visit(p.rotationalSpeed);
    visit(p.size);
    visit(p.color);
    visit(p.randomSeed);
    visit(p.lifetime);
    visit(p.startLifetime);
    if (p.usesAxisOfRotation)
        visit(p.axisOfRotation);
    for (int i = 0; i < p.numEmitAccumulators; ++i)
        visit(p.emitAccumulator[i]);
}

// source[0..count) over target[first..first + count); the default value when
// the source does not hold them.
template<class T>
void CopyBlock(dynamic_array<T>& target, size_t first, const dynamic_array<T>& source, size_t count, const T& fallback)
{
    if (source.size() >= count)
    {
        if (count != 0)
            std::memcpy(static_cast<void*>(target.data() + first), source.data(), count * sizeof(T));
        return;
    }
    std::fill(target.begin() + first, target.begin() + first + count, fallback);
}

template<class T>
void AssignArray(dynamic_array<T>& target, const dynamic_array<T>& source, size_t count, const T& fallback)
{
    target.resize_uninitialized(count);
    CopyBlock(target, 0, source, count, fallback);
}

template<class T>
T Lerp(const T& a, const T& b, float f)
{
    return a * (1.0f - f) + b * f;
}

template<class T>
void LerpArray(dynamic_array<T>& out, const dynamic_array<T>& a, const dynamic_array<T>& b, size_t count, float f)
{
    out.resize_uninitialized(count);
    const size_t both = std::min(count, b.size());
    for (size_t i = 0; i < both; ++i)
        out[i] = Lerp(a[i], b[i], f);
    for (size_t i = both; i < count; ++i)
        out[i] = a[i];
}

const Vector3f kDefaultAxisOfRotation(0.0f, 1.0f, 0.0f);
}

void InitializeEmitAccumulator(dynamic_array<float>& accumulator, size_t count)
{
    accumulator.resize_uninitialized(count);
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
}

ParticleSystemParticles::ParticleSystemParticles()
    : usesAxisOfRotation(false), usesRotationalSpeed(false), usesCollisionEvents(false), numEmitAccumulators(0)
{
}

void ParticleSystemParticles::array_resize(size_t n)
{
    ForEachArray(*this, [n](auto& array) { array.resize_uninitialized(n); });
}

void ParticleSystemParticles::element_swap(size_t i, size_t j)
{
    ForEachArray(*this, [i, j](auto& array) { std::swap(array[i], array[j]); });
}

void ParticleSystemParticles::element_assign(size_t i, size_t j)
{
    ForEachArray(*this, [i, j](auto& array) { array[i] = array[j]; });
}

void ParticleSystemParticles::AddParticle(const ParticleSystemParticle& p)
{
    const size_t i = array_size();
    array_resize(i + 1);
    position[i] = p.position;
    velocity[i] = p.velocity;
    animatedVelocity[i] = Vector3f::zero;
    lifetime[i] = p.lifetime;
    startLifetime[i] = p.startLifetime;
    size[i] = p.size;
    rotation[i] = p.rotation;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = p.rotationalSpeed;
    color[i] = p.color;
    randomSeed[i] = p.randomSeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = p.axisOfRotation;
    for (int a = 0; a < numEmitAccumulators; ++a)
        emitAccumulator[a][i] = 0.0f;
}

void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* particles, size_t n)
{
    n = std::min(n, array_size());
    // Each attribute in its own pass: one store stream at a time.
    for (size_t i = 0; i < n; ++i)
    {
        position[i] = particles[i].position;
        velocity[i] = particles[i].velocity;
        animatedVelocity[i] = particles[i].animatedVelocity;
    }
    for (size_t i = 0; i < n; ++i)
    {
        rotation[i] = particles[i].rotation;
        size[i] = particles[i].size;
        color[i] = particles[i].color;
        randomSeed[i] = particles[i].randomSeed;
        lifetime[i] = particles[i].lifetime;
        startLifetime[i] = particles[i].startLifetime;
    }
    if (usesAxisOfRotation)
        for (size_t i = 0; i < n; ++i)
            axisOfRotation[i] = particles[i].axisOfRotation;
    if (usesRotationalSpeed)
        for (size_t i = 0; i < n; ++i)
            rotationalSpeed[i] = particles[i].rotationalSpeed;
    for (int a = 0; a < numEmitAccumulators; ++a)
        for (size_t i = 0; i < n; ++i)
            emitAccumulator[a][i] = particles[i].emitAccumulator[a];
}

void ParticleSystemParticles::CopyToArrayAOS(ParticleSystemParticle* particles, size_t n) const
{
    n = std::min(n, array_size());
    for (size_t i = 0; i < n; ++i)
    {
        particles[i].position = position[i];
        particles[i].velocity = velocity[i];
        particles[i].animatedVelocity = animatedVelocity[i];
    }
    for (size_t i = 0; i < n; ++i)
    {
        particles[i].rotation = rotation[i];
        particles[i].size = size[i];
        particles[i].color = color[i];
        particles[i].randomSeed = randomSeed[i];
        particles[i].lifetime = lifetime[i];
        particles[i].startLifetime = startLifetime[i];
    }
    if (usesAxisOfRotation)
        for (size_t i = 0; i < n; ++i)
            particles[i].axisOfRotation = axisOfRotation[i];
    if (usesRotationalSpeed)
        for (size_t i = 0; i < n; ++i)
            particles[i].rotationalSpeed = rotationalSpeed[i];
    for (int a = 0; a < numEmitAccumulators; ++a)
        for (size_t i = 0; i < n; ++i)
            particles[i].emitAccumulator[a] = emitAccumulator[a][i];
}

void ParticleSystemParticles::array_assign_external(void* buffer, size_t n)
{
    float* next = static_cast<float*>(buffer);
    auto borrow = [&next, n](auto& array, size_t floatsPerParticle) {
        typedef typename std::remove_reference_t<decltype(array)>::value_type Element;
        static_assert(sizeof(Element) % sizeof(float) == 0);
        Element* first = reinterpret_cast<Element*>(next);
        array.assign_external(first, first + n);
        next += floatsPerParticle * n;
    };
    borrow(position, 3);
    borrow(velocity, 3);
    borrow(animatedVelocity, 3);
    borrow(rotation, 1);
    if (usesRotationalSpeed)
        borrow(rotationalSpeed, 1);
    borrow(size, 1);
    borrow(color, 1);
    borrow(randomSeed, 1);
    borrow(lifetime, 1);
    borrow(startLifetime, 1);
    if (usesAxisOfRotation)
        borrow(axisOfRotation, 3);
    for (int i = 0; i < numEmitAccumulators; ++i)
        borrow(emitAccumulator[i], 1);
}

void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& source, size_t first, bool copyAxisOfRotation,
                                                       bool copyEmitAccumulators)
{
    const size_t count = source.array_size();
    if (count == 0)
        return;
    CopyBlock(position, first, source.position, count, Vector3f::zero);
    CopyBlock(velocity, first, source.velocity, count, Vector3f::zero);
    CopyBlock(animatedVelocity, first, source.animatedVelocity, count, Vector3f::zero);
    CopyBlock(rotation, first, source.rotation, count, 0.0f);
    if (usesRotationalSpeed)
        CopyBlock(rotationalSpeed, first, source.rotationalSpeed, count, 0.0f);
    CopyBlock(size, first, source.size, count, 0.0f);
    CopyBlock(color, first, source.color, count, ColorRGBA32());
    CopyBlock(randomSeed, first, source.randomSeed, count, 0u);
    CopyBlock(lifetime, first, source.lifetime, count, 0.0f);
    CopyBlock(startLifetime, first, source.startLifetime, count, 0.0f);
    if (copyAxisOfRotation && usesAxisOfRotation)
        CopyBlock(axisOfRotation, first, source.axisOfRotation, count, kDefaultAxisOfRotation);
    if (copyEmitAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyBlock(emitAccumulator[i], first, source.emitAccumulator[i], count, 0.0f);
}

void ParticleSystemParticles::array_assign(const ParticleSystemParticles& source)
{
    const size_t count = source.array_size();
    AssignArray(position, source.position, count, Vector3f::zero);
    AssignArray(velocity, source.velocity, count, Vector3f::zero);
    AssignArray(animatedVelocity, source.animatedVelocity, count, Vector3f::zero);
    AssignArray(rotation, source.rotation, count, 0.0f);
    if (usesRotationalSpeed)
        AssignArray(rotationalSpeed, source.rotationalSpeed, count, 0.0f);
    AssignArray(size, source.size, count, 0.0f);
    AssignArray(color, source.color, count, ColorRGBA32());
    AssignArray(randomSeed, source.randomSeed, count, 0u);
    AssignArray(lifetime, source.lifetime, count, 0.0f);
    AssignArray(startLifetime, source.startLifetime, count, 0.0f);
    if (usesAxisOfRotation)
        AssignArray(axisOfRotation, source.axisOfRotation, count, kDefaultAxisOfRotation);
    for (int i = 0; i < numEmitAccumulators; ++i)
        AssignArray(emitAccumulator[i], source.emitAccumulator[i], count, 0.0f);
}

void ParticleSystemParticles::array_lerp(ParticleSystemParticles& output, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float f)
{
    const size_t count = a.array_size();
    output.array_resize(count);
    LerpArray(output.position, a.position, b.position, count, f);
    LerpArray(output.velocity, a.velocity, b.velocity, count, f);
    LerpArray(output.animatedVelocity, a.animatedVelocity, b.animatedVelocity, count, f);
    LerpArray(output.rotation, a.rotation, b.rotation, count, f);
    if (a.usesRotationalSpeed && output.usesRotationalSpeed)
        LerpArray(output.rotationalSpeed, a.rotationalSpeed, b.rotationalSpeed, count, f);
    LerpArray(output.lifetime, a.lifetime, b.lifetime, count, f);
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    axisOfRotation.resize_uninitialized(array_size());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), kDefaultAxisOfRotation);
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    rotationalSpeed.resize_uninitialized(array_size());
    std::fill(rotationalSpeed.begin(), rotationalSpeed.end(), 0.0f);
}

void ParticleSystemParticles::SetUsesEmitAccumulator(int n)
{
    // Only two accumulator arrays exist.
    n = std::clamp(n, 0, int(kMaxNumEmitAccumulators));
    for (int i = numEmitAccumulators; i < n; ++i)
        InitializeEmitAccumulator(emitAccumulator[i], array_size());
    numEmitAccumulators = n;
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool on)
{
    if (on == usesCollisionEvents)
        return;
    usesCollisionEvents = on;
    if (!on)
        collisionEvents.Clear();
}

void ParticleSystemParticlesTempData::element_swap(size_t i, size_t j)
{
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    if (sheetIndex != nullptr)
        std::swap(sheetIndex[i], sheetIndex[j]);
}
