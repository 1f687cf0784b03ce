/*
 * Keeps particles as parallel arrays, one per attribute, where index i means the same particle in
 * each array. Flags say which optional arrays are present, and resizing, swapping, merging,
 * lerping and the record conversions consult them, so a flag has to be set through its setter,
 * which also sizes the array. Resizing leaves new elements uninitialised; whoever grows the arrays
 * must write them. The record conversions do not resize: they stop at the present particle count,
 * and use an SSE path for blocks of four with a scalar loop for the rest.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <xmmintrin.h>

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
    // An absent optional array is skipped entirely, so resizing or swapping does not touch it; its
    // setter sizes it when it is turned on.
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
    // A source without an optional array is shorter than count, and the whole block then gets the
    // fallback; there is no partial copy. The target must already hold first + count elements.
    if (source.size() >= count)
    {
        // With zero elements the data pointers may be null, which memcpy must not be given.
        if (count != 0)
            std::memcpy(static_cast<void*>(target.data() + first), source.data(), count * sizeof(T));
        return;
    }
    std::fill(target.begin() + first, target.begin() + first + count, fallback);
}

// The uninitialised resize is sound because CopyBlock then writes all count elements, from the
// source or from the fallback.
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

// Particles that b does not have keep a's value: with count 5 and three elements in b, 0..2 are
// blended and 3..4 copied. The array a must hold count elements, since its size is not checked.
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

// The record's ten 4-byte fields from rotation on, as two groups of four
// (rotation, speed, size, colour; seed, lifetime, start lifetime, first
// accumulator) and the second accumulator.
const size_t kRecordGroup0 = offsetof(ParticleSystemParticle, rotation);
// Group 0 covers bytes 48..63 and group 1 bytes 64..79; the second accumulator at byte 80 falls
// outside both and is copied separately.
const size_t kRecordGroup1 = offsetof(ParticleSystemParticle, randomSeed);

// Views part of a record as floats for SSE loads and stores. The colour and seed are not floats,
// so the values may be moved but not calculated with.
inline float* RecordFloats(ParticleSystemParticle& p, size_t offset)
{
    return reinterpret_cast<float*>(reinterpret_cast<char*>(&p) + offset);
}
inline const float* RecordFloats(const ParticleSystemParticle& p, size_t offset)
{
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(&p) + offset);
}

// Stands in wherever an axis is needed but the source has none, and is the starting value when the
// axis array is turned on.
const Vector3f kDefaultAxisOfRotation(0.0f, 1.0f, 0.0f);
}

// Old contents are discarded too: the fill covers the whole array, not just elements added by the
// resize.
void InitializeEmitAccumulator(dynamic_array<float>& accumulator, size_t count)
{
    accumulator.resize_uninitialized(count);
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
}

ParticleSystemParticles::ParticleSystemParticles()
    : usesAxisOfRotation(false), usesRotationalSpeed(false), usesCollisionEvents(false), numEmitAccumulators(0)
{
}

// Keeps the present arrays at one common length. Elements gained by growing hold no defined value
// until the caller writes them.
void ParticleSystemParticles::array_resize(size_t n)
{
    ForEachArray(*this, [n](auto& array) { array.resize_uninitialized(n); });
}

void ParticleSystemParticles::element_swap(size_t i, size_t j)
{
    ForEachArray(*this, [i, j](auto& array) { std::swap(array[i], array[j]); });
}

// Overwrites particle i with particle j and leaves j as it was; the count does not change.
void ParticleSystemParticles::element_assign(size_t i, size_t j)
{
    ForEachArray(*this, [i, j](auto& array) { array[i] = array[j]; });
}

// Appends one particle and writes each present array, as the resize leaves the new slot
// uninitialised. The animated velocity and the accumulators start at zero whatever the record
// holds, unlike in CopyFromArrayAOS, which takes them from the record.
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

// Overwrites the first n particles from records without adding any: 10 records given to a system
// of 6 fill 6 and the other 4 are ignored. Resize first to take them all.
void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* particles, size_t n)
{
    n = std::min(n, array_size());
    // One pass: each record is read once, while it is in cache. The optional
    // arrays are tested per particle, but the tests never change in the loop.
    Vector3f* const positions = position.data();
    Vector3f* const velocities = velocity.data();
    Vector3f* const animatedVelocities = animatedVelocity.data();
    float* const rotations = rotation.data();
    float* const sizes = size.data();
    ColorRGBA32* const colors = color.data();
    uint32_t* const seeds = randomSeed.data();
    float* const lifetimes = lifetime.data();
    float* const startLifetimes = startLifetime.data();
    // A null pointer from here on means that the optional array is absent, even if its storage
    // still exists.
    Vector3f* const axes = usesAxisOfRotation ? axisOfRotation.data() : nullptr;
    float* const speeds = usesRotationalSpeed ? rotationalSpeed.data() : nullptr;
    float* const accumulator0 = numEmitAccumulators > 0 ? emitAccumulator[0].data() : nullptr;
    float* const accumulator1 = numEmitAccumulators > 1 ? emitAccumulator[1].data() : nullptr;
    size_t i = 0;
    // With the axis and both accumulators (as scripts always have them) four
    // records at a time: the 4-byte fields move as two 4 x 4 transposes.
    if (axes != nullptr && accumulator1 != nullptr)
    {
        // Colours and seeds go through float registers as raw bits; the loads, shuffles and stores
        // leave those bits unchanged.
        float* const colorBits = reinterpret_cast<float*>(colors);
        float* const seedOut = reinterpret_cast<float*>(seeds);
        // The vectors move as 16-byte copies whose fourth float spills into
        // the next particle's, which its own copy then overwrites: so the
        // last particle is left to the loop below.
        for (; i + 5 <= n; i += 4)
        {
            const ParticleSystemParticle* p = particles + i;
            __m128 r0 = _mm_loadu_ps(RecordFloats(p[0], kRecordGroup0)), r1 = _mm_loadu_ps(RecordFloats(p[1], kRecordGroup0));
            __m128 r2 = _mm_loadu_ps(RecordFloats(p[2], kRecordGroup0)), r3 = _mm_loadu_ps(RecordFloats(p[3], kRecordGroup0));
            // Before the transpose each register holds one record's rotation, speed, size and
            // colour; after it r0 holds four rotations, r1 four speeds, r2 four sizes and r3 four
            // colours, ready for one store per array.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(rotations + i, r0);
            if (speeds != nullptr)
                _mm_storeu_ps(speeds + i, r1);
            _mm_storeu_ps(sizes + i, r2);
            _mm_storeu_ps(colorBits + i, r3);
            __m128 s0 = _mm_loadu_ps(RecordFloats(p[0], kRecordGroup1)), s1 = _mm_loadu_ps(RecordFloats(p[1], kRecordGroup1));
            __m128 s2 = _mm_loadu_ps(RecordFloats(p[2], kRecordGroup1)), s3 = _mm_loadu_ps(RecordFloats(p[3], kRecordGroup1));
            // Same turn for the second group: seeds, lifetimes, start lifetimes and first
            // accumulators.
            _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
            _mm_storeu_ps(seedOut + i, s0);
            _mm_storeu_ps(lifetimes + i, s1);
            _mm_storeu_ps(startLifetimes + i, s2);
            _mm_storeu_ps(accumulator0 + i, s3);
            for (size_t k = 0; k < 4; ++k)
            {
                // The fourth float read is the record's next field, for position the velocity's x
                // at byte 12. It lands in x of particle i + k + 1, so k must ascend for the right
                // value to be written last. The spill of k = 3 hits particle i + 4, which exists
                // because i + 5 <= n and is written by the next block or the scalar loop.
                _mm_storeu_ps(&positions[i + k].x, _mm_loadu_ps(&p[k].position.x));
                _mm_storeu_ps(&velocities[i + k].x, _mm_loadu_ps(&p[k].velocity.x));
                _mm_storeu_ps(&animatedVelocities[i + k].x, _mm_loadu_ps(&p[k].animatedVelocity.x));
                _mm_storeu_ps(&axes[i + k].x, _mm_loadu_ps(&p[k].axisOfRotation.x));
                accumulator1[i + k] = p[k].emitAccumulator[1];
            }
        }
    }
    // Handles everything when the block path is not taken, otherwise the last one to four
    // particles: n = 9 leaves one after two blocks, n = 8 leaves four after one.
    for (; i < n; ++i)
    {
        const ParticleSystemParticle& p = particles[i];
        positions[i] = p.position;
        velocities[i] = p.velocity;
        animatedVelocities[i] = p.animatedVelocity;
        rotations[i] = p.rotation;
        sizes[i] = p.size;
        colors[i] = p.color;
        seeds[i] = p.randomSeed;
        lifetimes[i] = p.lifetime;
        startLifetimes[i] = p.startLifetime;
        if (axes != nullptr)
            axes[i] = p.axisOfRotation;
        if (speeds != nullptr)
            speeds[i] = p.rotationalSpeed;
        if (accumulator0 != nullptr)
            accumulator0[i] = p.emitAccumulator[0];
        if (accumulator1 != nullptr)
            accumulator1[i] = p.emitAccumulator[1];
    }
}

// Writes the first n particles into records, limited to the particle count; records beyond that
// stay as they were. Fields whose optional array is absent are not written either, so the caller's
// earlier values remain in them.
void ParticleSystemParticles::CopyToArrayAOS(ParticleSystemParticle* particles, size_t n) const
{
    n = std::min(n, array_size());
    const Vector3f* const positions = position.data();
    const Vector3f* const velocities = velocity.data();
    const Vector3f* const animatedVelocities = animatedVelocity.data();
    const float* const rotations = rotation.data();
    const float* const sizes = size.data();
    const ColorRGBA32* const colors = color.data();
    const uint32_t* const seeds = randomSeed.data();
    const float* const lifetimes = lifetime.data();
    const float* const startLifetimes = startLifetime.data();
    const Vector3f* const axes = usesAxisOfRotation ? axisOfRotation.data() : nullptr;
    const float* const speeds = usesRotationalSpeed ? rotationalSpeed.data() : nullptr;
    const float* const accumulator0 = numEmitAccumulators > 0 ? emitAccumulator[0].data() : nullptr;
    const float* const accumulator1 = numEmitAccumulators > 1 ? emitAccumulator[1].data() : nullptr;
    size_t i = 0;
    // Four records at a time when the axis and both accumulators are there;
    // without the rotational speed each record keeps its own.
    if (axes != nullptr && accumulator1 != nullptr)
    {
        const float* const colorBits = reinterpret_cast<const float*>(colors);
        const float* const seedBits = reinterpret_cast<const float*>(seeds);
        // The vectors go first, as 16-byte copies each spilling into the next
        // field (which is written after it); they read a float past the
        // particle's, so the last particle is left to the loop below.
        for (; i + 5 <= n; i += 4)
        {
            ParticleSystemParticle* p = particles + i;
            for (size_t k = 0; k < 4; ++k)
            {
                // Ascending field order matters: the position's spill hits velocity.x, which the
                // next store corrects, and the axis spill hits rotation, which the group store
                // below corrects. Loading positions[i + 3] also reads x of particle i + 4, hence
                // the i + 5 bound.
                _mm_storeu_ps(&p[k].position.x, _mm_loadu_ps(&positions[i + k].x));
                _mm_storeu_ps(&p[k].velocity.x, _mm_loadu_ps(&velocities[i + k].x));
                _mm_storeu_ps(&p[k].animatedVelocity.x, _mm_loadu_ps(&animatedVelocities[i + k].x));
                _mm_storeu_ps(&p[k].axisOfRotation.x, _mm_loadu_ps(&axes[i + k].x));
            }
            __m128 r0 = _mm_loadu_ps(rotations + i), r2 = _mm_loadu_ps(sizes + i), r3 = _mm_loadu_ps(colorBits + i);
            // Reading the speeds back from the records works after the vector stores because the
            // axis spill ends at byte 52, where rotationalSpeed begins. They are then stored again
            // unchanged.
            __m128 r1 = speeds != nullptr ? _mm_loadu_ps(speeds + i)
                                          : _mm_setr_ps(p[0].rotationalSpeed, p[1].rotationalSpeed, p[2].rotationalSpeed, p[3].rotationalSpeed);
            // Transposing turns the per-array registers into per-record ones: r0 becomes the first
            // record's rotation, speed, size and colour.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(RecordFloats(p[0], kRecordGroup0), r0);
            _mm_storeu_ps(RecordFloats(p[1], kRecordGroup0), r1);
            _mm_storeu_ps(RecordFloats(p[2], kRecordGroup0), r2);
            _mm_storeu_ps(RecordFloats(p[3], kRecordGroup0), r3);
            __m128 s0 = _mm_loadu_ps(seedBits + i), s1 = _mm_loadu_ps(lifetimes + i);
            __m128 s2 = _mm_loadu_ps(startLifetimes + i), s3 = _mm_loadu_ps(accumulator0 + i);
            _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
            _mm_storeu_ps(RecordFloats(p[0], kRecordGroup1), s0);
            _mm_storeu_ps(RecordFloats(p[1], kRecordGroup1), s1);
            _mm_storeu_ps(RecordFloats(p[2], kRecordGroup1), s2);
            _mm_storeu_ps(RecordFloats(p[3], kRecordGroup1), s3);
            for (size_t k = 0; k < 4; ++k)
                p[k].emitAccumulator[1] = accumulator1[i + k];
        }
    }
    // Takes the particles the block loop left, or all of them, testing each optional array so that
    // absent ones leave the record's field alone.
    for (; i < n; ++i)
    {
        ParticleSystemParticle& p = particles[i];
        p.position = positions[i];
        p.velocity = velocities[i];
        p.animatedVelocity = animatedVelocities[i];
        p.rotation = rotations[i];
        p.size = sizes[i];
        p.color = colors[i];
        p.randomSeed = seeds[i];
        p.lifetime = lifetimes[i];
        p.startLifetime = startLifetimes[i];
        if (axes != nullptr)
            p.axisOfRotation = axes[i];
        if (speeds != nullptr)
            p.rotationalSpeed = speeds[i];
        if (accumulator0 != nullptr)
            p.emitAccumulator[0] = accumulator0[i];
        if (accumulator1 != nullptr)
            p.emitAccumulator[1] = accumulator1[i];
    }
}

// Lays the arrays one after another in a single buffer, in the order of ForEachArray. The flags
// decide the layout and must be set before the call. A particle takes 15 floats, plus 1 for the
// rotational speed, 3 for the axis and 1 per accumulator: at most 21, so 100 particles need up to
// 8400 bytes.
void ParticleSystemParticles::array_assign_external(void* buffer, size_t n)
{
    float* next = static_cast<float*>(buffer);
    auto borrow = [&next, n](auto& array, size_t floatsPerParticle) {
        typedef typename std::remove_reference_t<decltype(array)>::value_type Element;
        static_assert(sizeof(Element) % sizeof(float) == 0);
        Element* first = reinterpret_cast<Element*>(next);
        array.assign_external(first, first + n);
        // The step must equal the element's size in floats, 3 for a Vector3f, or neighbouring
        // arrays would overlap or leave gaps.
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

// Copies all source particles over the target's range from first on without resizing: first = 10
// with 4 source particles writes 10..13, so the target needs at least 14. The target's flags
// choose the optional arrays, and a source lacking one supplies the default.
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
    // When the axis or the accumulators are not copied, the target range keeps what it held, which
    // is undefined after a fresh resize; the caller then has to fill it.
    if (copyAxisOfRotation && usesAxisOfRotation)
        CopyBlock(axisOfRotation, first, source.axisOfRotation, count, kDefaultAxisOfRotation);
    if (copyEmitAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyBlock(emitAccumulator[i], first, source.emitAccumulator[i], count, 0.0f);
}

// Takes over the source's count and values but keeps the target's own flags: an optional array
// only the source has is dropped, one only the target has gets defaults. Collision events and
// their flag are not copied.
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

// Blends motion state and lifetime for as many particles as a has, pairing them by index. Size,
// colour, seed, start lifetime, axis and accumulators are only resized in the output where
// present, not written, so the caller must supply them if it reads them.
void ParticleSystemParticles::array_lerp(ParticleSystemParticles& output, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float f)
{
    const size_t count = a.array_size();
    output.array_resize(count);
    LerpArray(output.position, a.position, b.position, count, f);
    LerpArray(output.velocity, a.velocity, b.velocity, count, f);
    LerpArray(output.animatedVelocity, a.animatedVelocity, b.animatedVelocity, count, f);
    LerpArray(output.rotation, a.rotation, b.rotation, count, f);
    // Needs the array in both a and the output; if b's is empty, LerpArray falls back to a's
    // speeds.
    if (a.usesRotationalSpeed && output.usesRotationalSpeed)
        LerpArray(output.rotationalSpeed, a.rotationalSpeed, b.rotationalSpeed, count, f);
    LerpArray(output.lifetime, a.lifetime, b.lifetime, count, f);
}

// Sizes the array to the present particles and resets every axis, also when it was already on, so
// a repeated call discards axes set in between.
void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    axisOfRotation.resize_uninitialized(array_size());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), kDefaultAxisOfRotation);
}

// Gives present particles a speed of zero; as with the axis, calling it again resets the speeds.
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
    // Only newly enabled accumulators are zeroed: going from 1 to 2 keeps the first and clears the
    // second. Lowering the number leaves the storage, but ForEachArray then skips it, so it may
    // have the wrong length and is set up anew when enabled again.
    for (int i = numEmitAccumulators; i < n; ++i)
        InitializeEmitAccumulator(emitAccumulator[i], array_size());
    numEmitAccumulators = n;
}

// Setting the current state again changes nothing, so events already recorded survive; switching
// off clears them.
void ParticleSystemParticles::SetUsesCollisionEvents(bool on)
{
    if (on == usesCollisionEvents)
        return;
    usesCollisionEvents = on;
    if (!on)
        collisionEvents.Clear();
}

// Swaps the temporary values of two particles, to be paired with the same swap in the particle
// arrays so that indices keep matching. The sheet index is optional and null when absent; colour
// and size must be there.
void ParticleSystemParticlesTempData::element_swap(size_t i, size_t j)
{
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    if (sheetIndex != nullptr)
        std::swap(sheetIndex[i], sheetIndex[j]);
}
