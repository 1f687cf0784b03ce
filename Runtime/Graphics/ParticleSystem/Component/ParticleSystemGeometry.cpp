/*
 * Turns particles into geometry on the CPU. For the quad modes, DrawParticlesInternal picks a
 * generator by render mode, and that generator writes four view-space vertices per particle into a
 * buffer the caller supplies. Billboards and spanned quads share one path that computes sines and
 * cosines in blocks and then writes quads, with a four-at-a-time SSE route for billboards without
 * a texture sheet. For mesh particles, DrawMeshParticles picks a mesh per particle from its random
 * seed, fills dynamic vertex buffer chunks with transformed copies and draws them itself. The
 * scalar and SSE quad writers must produce the same vertex layout and the same arithmetic.
 */
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemGeometry.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

namespace
{
const uint32_t kMeshChoiceRandomOffset = 0xBC524E5Fu;
// Chunk indices are 16-bit, so with at most 65535 vertices the highest index is 65534 and still
// fits.
const uint32_t kMaxMeshChunkVertices = 65535;
// Compared with the count before a particle is added, so a chunk may end above it by one mesh.
// With 36 indices per mesh, 888 particles give 31968, the 889th is still taken, and the chunk
// closes at 32004.
const uint32_t kMaxMeshChunkIndicesBeforeParticle = 31999;
const float kQuarterPi = 0.7853982f;

// The four corners of one frame, in vertex order 0..3.
struct QuadUVs
{
    // Texture coordinates in the current frame and in the one after it; blend is the fraction of
    // the way from the first to the second.
    Vector2f corner[4];
    Vector2f next[4];
    float blend;
};

// Frames count along rows from the top left, while v grows upwards, hence the subtraction from 1.
// On a 4 x 2 sheet with scales 0.25 and 0.5, frame 5 is column 1, row 1: u from 0.25 to 0.5, v
// from 0 to 0.5. numTilesX must not be 0, since it divides.
void FrameCorners(const ParticleSystemGeomConstInputData& c, int frame, Vector2f out[4])
{
    const int column = frame % c.numTilesX;
    const int row = frame / c.numTilesX;
    const float left = float(column) * c.animUScale;
    const float right = left + c.animUScale;
    const float bottom = 1.0f - c.animVScale - float(row) * c.animVScale;
    const float top = bottom + c.animVScale;
    out[0] = Vector2f(left, top);
    out[1] = Vector2f(right, top);
    out[2] = Vector2f(right, bottom);
    out[3] = Vector2f(left, bottom);
}

void SheetUVs(const ParticleSystemGeomConstInputData& c, const ParticleSystemParticlesTempData& temp, size_t i, QuadUVs& uvs)
{
    // With 8 frames, a sheet index of 0.3 gives t = 2.4: frame 2, blended 0.4 of the way to frame
    // 3. A t that is not finite takes frame 0 with no blend, because converting it to int would be
    // undefined.
    const float t = temp.sheetIndex[i] * c.animNumFrames;
    // Sheet indices are fractions of 0..1; anything else keeps to the sheet's frames.
    const int frame = std::isfinite(t) ? std::clamp(int(t), 0, std::max(int(c.animNumFrames), 1)) : 0;
    uvs.blend = std::isfinite(t) ? t - float(frame) : 0.0f;
    FrameCorners(c, frame, uvs.corner);
    FrameCorners(c, frame + 1, uvs.next);
}

// The same corners FrameCorners gives for a sheet of a single tile. Both frames are equal and the
// blend is 0, so mixing them changes nothing.
const QuadUVs kWholeTexture = {{Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)},
                               {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)},
                               0.0f};

// The tangent does not hold a direction here: it carries the next frame's coordinates, the blend
// and a zero. WriteVertexChunks writes the same layout as raw floats, so a change to the vertex
// must be made in both.
void WriteVertex(ParticleSystemVertex& v, const Vector3f& position, const Vector3f& normal, const ColorRGBA32& color, const QuadUVs& uvs, int corner)
{
    v.position = position;
    v.normal = normal;
    v.color = color;
    v.uv = uvs.corner[corner];
    v.tangent[0] = uvs.next[corner].x;
    v.tangent[1] = uvs.next[corner].y;
    v.tangent[2] = uvs.blend;
    v.tangent[3] = 0.0f;
}

Vector3f Rotate3x3(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// The quad of one particle from its centre and two corner directions a, b
// (view space): corners centre + a, centre + b, centre - a, centre - b.
template<class Corners>
void GenerateQuads(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c, const ParticleSystemParticles& particles,
                   const ParticleSystemParticlesTempData& temp, size_t first, size_t end, const Matrix4x4f& S, const Matrix4x4f& I,
                   Corners&& corners)
{
    // Local copies: the vertex colour is written byte-wise, and a byte store
    // could alias any input read through a reference or pointer, so each
    // particle would load them again.
    const Matrix4x4f toView = S, turn = I;
    // These arrays are indexed by absolute particle number, whereas out already points at the quad
    // of particle first.
    const Vector3f* const positions = particles.position.data();
    const float* const sizes = temp.size;
    const ColorRGBA32* const colors = temp.color;
    const float clampScale = c.sizeClampScale, clampOffset = c.sizeClampOffset;
    const bool sheetUVs = c.usesSheetIndex;
    const Vector3f F = c.normalFacingVector;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f P = toView.MultiplyPoint3(positions[i]);
        const float size = sizes[i];
        // The size is limited by a linear function of view-space depth. With scale -0.5 and offset
        // 0, a particle of size 3 at z = -4 has the limit 2, so half becomes 1 instead of 1.5.
        const float half = 0.5f * std::min(size, clampScale * P.z + clampOffset);
        QuadUVs sheet;
        const QuadUVs& uvs = sheetUVs ? (SheetUVs(c, temp, i, sheet), sheet) : kWholeTexture;
        Vector3f a, b, normalA, normalB;
        // The callback fills in two offsets from the centre and their normal parts; the other two
        // corners are the same values negated, so the shape is always symmetric about P.
        corners(i, P, size, half, a, b, normalA, normalB);
        const ColorRGBA32 color = colors[i];
        // Normals are the facing vector pushed towards each corner, which makes a flat quad shade
        // as if rounded. With a corner factor of 0 all four equal F. They are not normalised here.
        const Vector3f turnedA = Rotate3x3(turn, normalA), turnedB = Rotate3x3(turn, normalB);
        WriteVertex(out[0], P + a, F + turnedA, color, uvs, 0);
        WriteVertex(out[1], P + b, F + turnedB, color, uvs, 1);
        WriteVertex(out[2], P - a, F - turnedA, color, uvs, 2);
        WriteVertex(out[3], P - b, F - turnedB, color, uvs, 3);
    }
}

// Particles whose angles are turned into sines and cosines before their
// quads: the quad loop then makes no library call, which would clobber
// every vector register it keeps its values in.
const size_t kAngleBlock = 256;

// GenerateQuads with the sine and cosine of angle(i) + offset per particle.
// groups(out, first, end, sines, cosines) may write the quads of a leading
// part of each block itself and returns how many it wrote.
template<class Corners, class Groups>
void GenerateTurnedQuads(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c, const ParticleSystemParticles& particles,
                         const ParticleSystemParticlesTempData& temp, size_t first, size_t end, const Matrix4x4f& S, const Matrix4x4f& I,
                         float offset, Corners&& corners, Groups&& groups)
{
    const float* const rotations = particles.rotation.data();
    alignas(16) float sines[kAngleBlock];
    alignas(16) float cosines[kAngleBlock];
    // The angle arrays live on the stack and hold one block, so longer ranges are cut up.
    // Particles 0 to 601 become blocks of 256, 256 and 90.
    for (size_t block = first; block < end; block += kAngleBlock)
    {
        const size_t blockEnd = std::min(end, block + kAngleBlock);
        for (size_t i = block; i < blockEnd; ++i)
        {
            // Without an offset the angle is passed on untouched; adding 0.0f would turn a
            // rotation of -0 into +0.
            const float angle = offset == 0.0f ? rotations[i] : rotations[i] + offset;
            sincosf(angle, &sines[i - block], &cosines[i - block]);
        }
        ParticleSystemVertex* const blockOut = out + (block - first) * 4;
        // The callback must write a gapless run from the block's start, since GenerateQuads
        // continues right behind it. For a block of 90 billboards the SSE route writes 88 and the
        // scalar loop the last 2.
        const size_t done = groups(blockOut, block, blockEnd, static_cast<const float*>(sines), static_cast<const float*>(cosines));
        GenerateQuads(blockOut + done * 4, c, particles, temp, block + done, blockEnd, S, I,
                      [&](size_t i, const Vector3f& P, float size, float half, Vector3f& a, Vector3f& b, Vector3f& na, Vector3f& nb) {
                          // The index i is absolute, but the angle arrays start over with each
                          // block, so the block's start is subtracted.
                          corners(sines[i - block], cosines[i - block], P, size, half, a, b, na, nb);
                      });
    }
}

// Writes one vertex as 13 consecutive floats: position and normal x, then normal y and z, colour
// and u, then v and the first three tangent values, and last the tangent's zero. This relies on
// the member order of ParticleSystemVertex and on there being no padding between members.
inline void WriteVertexChunks(ParticleSystemVertex* out, __m128 first, __m128 second, __m128 rest)
{
    float* f = reinterpret_cast<float*>(out);
    _mm_storeu_ps(f, first);
    _mm_storeu_ps(f + 4, second);
    _mm_storeu_ps(f + 8, rest);
    f[12] = 0.0f;
}

// Vertex k of four particles (lanes) to out[0], out[4], out[8], out[12]:
// each vertex's first eight floats as two 4 x 4 transposes, then its
// constant texture coordinates.
inline void WriteVertices4(ParticleSystemVertex* out, __m128 x, __m128 y, __m128 z, __m128 nx, __m128 ny, __m128 nz, __m128 color,
                           const QuadUVs& uvs, int corner)
{
    // The transposes work in place and change what the names mean: afterwards x, y, z and nx hold
    // the first four floats of particles 0 to 3, and ny, nz, color and u their next four. The
    // colour passes through as a float, but shuffles only move bits, so its bytes survive.
    __m128 u = _mm_set1_ps(uvs.corner[corner].x);
    _MM_TRANSPOSE4_PS(x, y, z, nx);
    _MM_TRANSPOSE4_PS(ny, nz, color, u);
    const __m128 rest = _mm_setr_ps(uvs.corner[corner].y, uvs.next[corner].x, uvs.next[corner].y, uvs.blend);
    // Written out one by one: through an array of the chunks the compiler
    // would keep them on the stack and copy them from there.
    WriteVertexChunks(out, x, ny, rest);
    // Steps of four vertices, because vertex k of the next particle lies one whole quad further
    // on.
    WriteVertexChunks(out + 4, y, nz, rest);
    WriteVertexChunks(out + 8, z, color, rest);
    WriteVertexChunks(out + 12, nx, u, rest);
}

// Whole-texture billboards of particles first.. in groups of four, the lanes
// doing GenerateQuads' arithmetic in its order; returns how many were written.
size_t GenerateBillboardGroups(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c, const ParticleSystemParticles& particles,
                               const ParticleSystemParticlesTempData& temp, size_t first, size_t end, const Matrix4x4f& S,
                               const Matrix4x4f& I, const float* sines, const float* cosines)
{
    // Rounded down to a multiple of four, so 90 particles give 88. The caller writes the
    // remainder.
    const size_t count = (end - first) & ~size_t(3);
    const float* m = S.GetPtr();
    const float* t = I.GetPtr();
    const __m128 m0 = _mm_set1_ps(m[0]), m1 = _mm_set1_ps(m[1]), m2 = _mm_set1_ps(m[2]);
    const __m128 m4 = _mm_set1_ps(m[4]), m5 = _mm_set1_ps(m[5]), m6 = _mm_set1_ps(m[6]);
    const __m128 m8 = _mm_set1_ps(m[8]), m9 = _mm_set1_ps(m[9]), m10 = _mm_set1_ps(m[10]);
    const __m128 m12 = _mm_set1_ps(m[12]), m13 = _mm_set1_ps(m[13]), m14 = _mm_set1_ps(m[14]);
    const __m128 t0 = _mm_set1_ps(t[0]), t1 = _mm_set1_ps(t[1]), t2 = _mm_set1_ps(t[2]);
    const __m128 t4 = _mm_set1_ps(t[4]), t5 = _mm_set1_ps(t[5]), t6 = _mm_set1_ps(t[6]);
    // The corner normals have no z, but their z term is still added.
    const __m128 t8z = _mm_set1_ps(t[8] * 0.0f), t9z = _mm_set1_ps(t[9] * 0.0f), t10z = _mm_set1_ps(t[10] * 0.0f);
    const __m128 clampScale = _mm_set1_ps(c.sizeClampScale), clampOffset = _mm_set1_ps(c.sizeClampOffset);
    const __m128 g = _mm_set1_ps(c.normalCornerFactor), halfFactor = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    const __m128 fx = _mm_set1_ps(c.normalFacingVector.x), fy = _mm_set1_ps(c.normalFacingVector.y), fz = _mm_set1_ps(c.normalFacingVector.z);
    // Moved on by first so that k counts from 0, as the sines and cosines passed in do.
    const Vector3f* const positions = particles.position.data() + first;
    const float* const sizes = temp.size + first;
    // Read as floats only to move four bytes at a time. No arithmetic may touch these values, as
    // some colours have the bit pattern of a NaN.
    const float* const colors = reinterpret_cast<const float*>(temp.color + first);
    for (size_t k = 0; k < count; k += 4, out += 16)
    {
        // The four positions' twelve floats as three loads, dealt out to x, y, z.
        const float* q = &positions[k].x;
        // Relies on positions being packed, 12 bytes each. The loads hold x0 y0 z0 x1, then y1 z1
        // x2 y2, then z2 x3 y3 z3, and the shuffles below gather x0 to x3, y0 to y3 and z0 to z3.
        const __m128 q0 = _mm_loadu_ps(q), q1 = _mm_loadu_ps(q + 4), q2 = _mm_loadu_ps(q + 8);
        const __m128 x = _mm_shuffle_ps(_mm_shuffle_ps(q0, q0, _MM_SHUFFLE(3, 3, 0, 0)), _mm_shuffle_ps(q1, q2, _MM_SHUFFLE(1, 1, 2, 2)),
                                        _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(q0, q1, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(q1, q2, _MM_SHUFFLE(2, 2, 3, 3)),
                                        _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(q0, q1, _MM_SHUFFLE(1, 1, 2, 2)), q2, _MM_SHUFFLE(3, 0, 2, 0));
        // Float addition is not associative, so the order of these sums matters: regrouping them
        // could make particles written here differ in the last bits from those the scalar loop
        // writes.
        const __m128 px = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, x), _mm_mul_ps(m4, y)), _mm_mul_ps(m8, z)), m12);
        const __m128 py = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m1, x), _mm_mul_ps(m5, y)), _mm_mul_ps(m9, z)), m13);
        const __m128 pz = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m2, x), _mm_mul_ps(m6, y)), _mm_mul_ps(m10, z)), m14);
        // min(limit, size) keeps the size when either is not a number, as std::min(size, limit) does.
        const __m128 limit = _mm_add_ps(_mm_mul_ps(clampScale, pz), clampOffset);
        const __m128 half = _mm_mul_ps(halfFactor, _mm_min_ps(limit, _mm_loadu_ps(sizes + k)));
        const __m128 s = _mm_loadu_ps(sines + k), co = _mm_loadu_ps(cosines + k);
        // The same sums as in GenerateBillboards' corner function: a is (d, e) and b is (e, f),
        // each times half. Change both places together. f is computed on its own, because negating
        // d would give -0 where sine and cosine are equal.
        const __m128 d = _mm_sub_ps(s, co), e = _mm_add_ps(s, co), f = _mm_sub_ps(co, s);
        const __m128 ax = _mm_mul_ps(d, half), ay = _mm_mul_ps(e, half), bx = _mm_mul_ps(e, half), by = _mm_mul_ps(f, half);
        const __m128 nax = _mm_mul_ps(d, g), nay = _mm_mul_ps(e, g), nbx = _mm_mul_ps(e, g), nby = _mm_mul_ps(f, g);
        const __m128 tax = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t0, nax), _mm_mul_ps(t4, nay)), t8z);
        const __m128 tay = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t1, nax), _mm_mul_ps(t5, nay)), t9z);
        const __m128 taz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t2, nax), _mm_mul_ps(t6, nay)), t10z);
        const __m128 tbx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t0, nbx), _mm_mul_ps(t4, nby)), t8z);
        const __m128 tby = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t1, nbx), _mm_mul_ps(t5, nby)), t9z);
        const __m128 tbz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t2, nbx), _mm_mul_ps(t6, nby)), t10z);
        const __m128 color = _mm_loadu_ps(colors + k);
        // The corner offsets have no z, yet the scalar code adds and subtracts that zero, and this
        // settles the sign of a zero depth: -0 plus 0 is +0, while -0 minus 0 stays -0.
        const __m128 zUp = _mm_add_ps(pz, zero), zDown = _mm_sub_ps(pz, zero);
        // Each of the four calls fills one corner of all four particles; only after the last are
        // the 16 vertices complete.
        WriteVertices4(out + 0, _mm_add_ps(px, ax), _mm_add_ps(py, ay), zUp, _mm_add_ps(fx, tax), _mm_add_ps(fy, tay), _mm_add_ps(fz, taz), color,
                       kWholeTexture, 0);
        WriteVertices4(out + 1, _mm_add_ps(px, bx), _mm_add_ps(py, by), zUp, _mm_add_ps(fx, tbx), _mm_add_ps(fy, tby), _mm_add_ps(fz, tbz), color,
                       kWholeTexture, 1);
        WriteVertices4(out + 2, _mm_sub_ps(px, ax), _mm_sub_ps(py, ay), zDown, _mm_sub_ps(fx, tax), _mm_sub_ps(fy, tay), _mm_sub_ps(fz, taz),
                       color, kWholeTexture, 2);
        WriteVertices4(out + 3, _mm_sub_ps(px, bx), _mm_sub_ps(py, by), zDown, _mm_sub_ps(fx, tbx), _mm_sub_ps(fy, tby), _mm_sub_ps(fz, tbz),
                       color, kWholeTexture, 3);
    }
    return count;
}

// Quads that lie in the view plane and turn with the particle's rotation.
void GenerateBillboards(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c, const ParticleSystemParticles& particles,
                        const ParticleSystemParticlesTempData& temp, size_t first, size_t end, const Matrix4x4f& S, const Matrix4x4f& I)
{
    const float g = c.normalCornerFactor;
    // The SSE route gives all four lanes the same texture coordinates, so it cannot serve sheets,
    // where each particle may show another frame. Returning 0 then leaves the whole block to the
    // scalar loop.
    const bool groups = !c.usesSheetIndex;
    GenerateTurnedQuads(
        out, c, particles, temp, first, end, S, I, 0.0f,
        [g](float s, float co, const Vector3f&, float, float half, Vector3f& a, Vector3f& b, Vector3f& na, Vector3f& nb) {
            // At rotation 0 the sine is 0 and the cosine 1. With half = 1, a is (-1, 1) and b is
            // (1, 1), so the corners run top left, top right, bottom right, bottom left, matching
            // the order of the texture coordinates.
            a = Vector3f((s - co) * half, (s + co) * half, 0.0f);
            b = Vector3f((s + co) * half, (co - s) * half, 0.0f);
            na = Vector3f((s - co) * g, (s + co) * g, 0.0f);
            nb = Vector3f((s + co) * g, (co - s) * g, 0.0f);
        },
        [&](ParticleSystemVertex* blockOut, size_t from, size_t to, const float* sines, const float* cosines) -> size_t {
            return groups ? GenerateBillboardGroups(blockOut, c, particles, temp, from, to, S, I, sines, cosines) : 0;
        });
}

// Builds a quad from the particle's position back along its view-space velocity, with the width
// turned towards the eye. The particle's rotation is not used.
void GenerateStretched(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c, const ParticleSystemRendererData& r,
                       const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, size_t first, size_t end,
                       const Matrix4x4f& S, const Matrix4x4f& I)
{
    const float g = c.normalCornerFactor;
    const Vector3f& F = c.normalFacingVector;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f H = S.MultiplyPoint3(particles.position[i]);
        const float size = temp.size[i];
        // The limit narrows only the width; the length below uses the unlimited size.
        const float half = 0.5f * std::min(size, c.sizeClampScale * H.z + c.sizeClampOffset);
        const Vector3f v = S.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) - c.cameraVelocity * r.cameraVelocityScale;
        Vector3f T = H;
        // Values for a particle that hardly moves, below a speed of about 0.003: head and tail
        // coincide, so the quad has no area.
        Vector2f d(1.0f, 0.0f);
        const float sqrSpeed = SqrMagnitude(v);
        if (sqrSpeed > 0.00001f)
        {
            // Times the speed, this makes the length size * lengthScale + speed * velocityScale.
            // With size 0.5, length scale 2, speed 4 and velocity scale 0.1, k is 0.35 and the
            // tail lies 1.4 behind the head.
            const float k = size * r.lengthScale / std::sqrt(sqrSpeed) + r.velocityScale;
            T = H - v * k;
            // The x and y of the cross product of tail and head. The eye is the origin of view
            // space, so this is perpendicular to both the line of sight and the stretch; z is
            // dropped and the rest brought to length 1.
            const Vector2f side(H.z * T.y - H.y * T.z, H.x * T.z - H.z * T.x);
            const float length = std::sqrt(side.x * side.x + side.y * side.y);
            // Head and tail in line with the eye: no side, no width.
            d = length > 0.0f ? Vector2f(side.x / length, side.y / length) : Vector2f(0.0f, 0.0f);
        }
        QuadUVs sheet;
        const QuadUVs& uvs = c.usesSheetIndex ? (SheetUVs(c, temp, i, sheet), sheet) : kWholeTexture;
        const Vector3f offset(d.x * half, d.y * half, 0.0f);
        const Vector3f normal = Rotate3x3(I, Vector3f(d.x * g, d.y * g, 0.0f));
        const ColorRGBA32 color = temp.color[i];
        // Head, tail, tail, head: u runs from the head to the tail and v across the width.
        WriteVertex(out[0], H + offset, F + normal, color, uvs, 0);
        WriteVertex(out[1], T + offset, F + normal, color, uvs, 1);
        WriteVertex(out[2], T - offset, F - normal, color, uvs, 2);
        WriteVertex(out[3], H - offset, F - normal, color, uvs, 3);
    }
}

// Quads lying in the plane of two given span vectors instead of the view plane; the horizontal and
// vertical modes differ only in the spans the constants hold. The spans are added to view-space
// centres, so they must be in view space too.
void GenerateSpanned(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c, const ParticleSystemParticles& particles,
                     const ParticleSystemParticlesTempData& temp, size_t first, size_t end, const Matrix4x4f& S, const Matrix4x4f& I)
{
    const float g = c.normalCornerFactor;
    const Vector3f X = c.xSpan, Y = c.ySpan;
    GenerateTurnedQuads(
        out, c, particles, temp, first, end, S, I, kQuarterPi,
        [g, X, Y](float s, float co, const Vector3f&, float, float half, Vector3f& a, Vector3f& b, Vector3f& na, Vector3f& nb) {
            // B is A turned by a quarter within the plane. The offset of a quarter pi makes a
            // point along X + Y and b along Y - X at rotation 0, so the quad's edges, not its
            // diagonals, follow the spans.
            const Vector3f A = X * co + Y * s;
            const Vector3f B = Y * co - X * s;
            a = A * half;
            b = B * half;
            na = A * g;
            nb = B * g;
        },
        [](ParticleSystemVertex*, size_t, size_t, const float*, const float*) -> size_t { return 0; });
}

// One mesh as mesh particles read it.
struct ParticleMeshData
{
    // The pointers are borrowed from the mesh's vertex data and the caller's index array, so both
    // must stay in place until drawing ends.
    int vertexCount = 0;
    const uint8_t* position = nullptr;
    int positionStride = 0;
    const uint8_t* normal = nullptr;
    int normalStride = 0;
    const uint8_t* tangent = nullptr;
    int tangentStride = 0;
    const uint8_t* color = nullptr;
    int colorStride = 0;
    const uint8_t* uv = nullptr;
    int uvStride = 0;
    int indexCount = 0;
    const uint16_t* indices = nullptr;
};

// Defaults for channels a mesh lacks, read with stride 0 so that every vertex gets the same bytes.
// Four floats are needed because the tangent copy reads 16 bytes.
const float kZero4[4] = {0, 0, 0, 0};
const uint8_t kWhite[4] = {255, 255, 255, 255};

// A channel in the plain format it is read in, else the default.
void Channel(const VertexData& data, ShaderChannel channel, uint8_t format, int minDimension, const void* fallback, const uint8_t*& pointer,
             int& stride)
{
    // The transform copies raw bytes, so a channel in another format or with too few components
    // would be misread; it is treated as absent instead.
    const ChannelInfo& info = data.m_Channels[channel];
    if (data.m_Data != nullptr && data.HasChannel(channel) && info.format == format && info.dimension >= minDimension)
    {
        pointer = data.GetChannelPointer(channel);
        stride = int(data.GetChannelStride(channel));
        return;
    }
    pointer = static_cast<const uint8_t*>(fallback);
    stride = 0;
}

// Returns false, leaving out untouched, when there are no indices or no float positions with at
// least three components. Other channels may be missing.
bool PrepareMesh(const Mesh* mesh, const uint16_t* indices, int indexCount, ParticleMeshData& out)
{
    if (mesh == nullptr || indexCount <= 0 || indices == nullptr)
        return false;
    const VertexData& data = mesh->GetVertexData();
    if (data.m_Data == nullptr || data.m_VertexCount == 0 || !data.HasChannel(kShaderChannelVertex) ||
        data.m_Channels[kShaderChannelVertex].format != kVertexFloat32 || data.m_Channels[kShaderChannelVertex].dimension < 3)
        return false;
    out.vertexCount = int(data.m_VertexCount);
    out.position = data.GetChannelPointer(kShaderChannelVertex);
    out.positionStride = int(data.GetChannelStride(kShaderChannelVertex));
    Channel(data, kShaderChannelNormal, kVertexFloat32, 3, kZero4, out.normal, out.normalStride);
    Channel(data, kShaderChannelTangent, kVertexFloat32, 4, kZero4, out.tangent, out.tangentStride);
    Channel(data, kShaderChannelColor, kVertexColor32, 1, kWhite, out.color, out.colorStride);
    Channel(data, kShaderChannelTexCoord0, kVertexFloat32, 2, kZero4, out.uv, out.uvStride);
    // Only whole triangles are kept: 100 indices become 99.
    out.indexCount = indexCount - indexCount % 3;
    out.indices = indices;
    return true;
}

// Appends one particle's copy of the mesh and leaves out behind it, ready for the next. The order
// is position, normal, colour, texture coordinates, tangent: 24 bytes, plus 12 with normals and 16
// with tangents. It has to agree with the channel mask the chunk was requested with.
template<bool kNormals, bool kTangents>
void TransformParticleMesh(const ParticleMeshData& mesh, const ColorRGBA32& color, const Matrix4x4f& scaled, const Matrix4x4f& rotation,
                           uint8_t*& out)
{
    for (int j = 0; j < mesh.vertexCount; ++j)
    {
        Vector3f position;
        std::memcpy(&position, mesh.position + j * mesh.positionStride, sizeof(position));
        position = scaled.MultiplyPoint3(position);
        std::memcpy(out, &position, 12);
        out += 12;
        if constexpr (kNormals)
        {
            Vector3f normal;
            std::memcpy(&normal, mesh.normal + j * mesh.normalStride, sizeof(normal));
            // Turned by the matrix without the size, so normals keep their length.
            normal = rotation.MultiplyVector3(normal);
            std::memcpy(out, &normal, 12);
            out += 12;
        }
        const uint8_t* meshColor = mesh.color + j * mesh.colorStride;
        const uint8_t particle[4] = {color.r, color.g, color.b, color.a};
        // Adding 1 makes 255 an exact factor of one: a particle value of 128 stays 128 with mesh
        // colour 255, becomes 64 with 127, and 0 with 0.
        for (int k = 0; k < 4; ++k)
            out[k] = uint8_t((particle[k] * (meshColor[k] + 1)) >> 8);
        out += 4;
        std::memcpy(out, mesh.uv + j * mesh.uvStride, 8);
        out += 8;
        if constexpr (kTangents)
        {
            float tangent[4];
            std::memcpy(tangent, mesh.tangent + j * mesh.tangentStride, sizeof(tangent));
            const Vector3f turned = rotation.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
            // Only the direction is replaced; the fourth component is written back as the mesh has
            // it.
            tangent[0] = turned.x;
            tangent[1] = turned.y;
            tangent[2] = turned.z;
            std::memcpy(out, tangent, 16);
            out += 16;
        }
    }
}

const ProfilerInformation gSubmitVBOProfile("Mesh.SubmitVBO", kProfilerRender);
} // namespace

// The quad of particle first goes to vertices[0], and the buffer needs room for 4 * count
// vertices. Mesh mode and unknown modes write nothing.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& renderer, const Matrix4x4f& S,
                           const Matrix4x4f& I, const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp,
                           ParticleSystemVertex* vertices, size_t first, size_t count, int renderMode)
{
    const size_t end = first + count;
    switch (renderMode)
    {
        case kParticleSystemRenderBillboard: GenerateBillboards(vertices, constants, particles, temp, first, end, S, I); break;
        case kParticleSystemRenderStretched: GenerateStretched(vertices, constants, renderer, particles, temp, first, end, S, I); break;
        case kParticleSystemRenderHorizontalBillboard:
        case kParticleSystemRenderVerticalBillboard: GenerateSpanned(vertices, constants, particles, temp, first, end, S, I); break;
        default: break;
    }
}

float ParticleMeshRandomValue(uint32_t randomSeed)
{
    return GenerateRandom(randomSeed, kMeshChoiceRandomOffset);
}

// The result depends only on seed and count, so a particle keeps its mesh from frame to frame, and
// the two passes of DrawMeshParticles agree.
int ChooseParticleMesh(uint32_t randomSeed, int count)
{
    if (count <= 1)
        return 0;
    const float r = ParticleMeshRandomValue(randomSeed);
    const float fraction = 1.0f / float(count);
    // With 4 meshes each takes a quarter: r = 0.6 falls in 0.5 to 0.75 and gives 2. Both ends are
    // included, so r = 0.5 goes to the lower mesh, 1. The last mesh catches a value that rounding
    // leaves outside all ranges.
    for (int k = 0; k < count; ++k)
        if (float(k) * fraction <= r && r <= float(k + 1) * fraction)
            return k;
    return count - 1;
}

void DrawMeshParticles(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& renderer,
                       const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, const ChannelAssigns& channels,
                       const Matrix4x4f& savedView, const Matrix4x4f& systemMatrix)
{
    ParticleMeshData meshes[kParticleSystemMaxMeshes];
    int meshCount = 0;
    for (int k = 0; k < kParticleSystemMaxMeshes; ++k)
    {
        // Stops at the first unusable slot, so the usable meshes are exactly 0 to meshCount - 1,
        // the range ChooseParticleMesh returns. Meshes after a gap are not drawn.
        if (!PrepareMesh(renderer.cachedMesh[k], constants.meshIndices[k], constants.meshIndexCount[k], meshes[k]))
            break;
        ++meshCount;
    }
    const size_t n = particles.array_size();
    if (meshCount == 0 || n == 0)
        return;

    const uint32_t source = channels.GetSourceMap();
    const bool tangents = (source & (1u << kShaderChannelTangent)) != 0;
    // Tangents bring normals with them, so the mask below can only be 0x00, 0x02 or 0x22, the
    // three cases handled later.
    const bool normals = tangents || (source & (1u << kShaderChannelNormal)) != 0;
    const uint32_t normalTangentMask = (normals ? 0x02u : 0u) | (tangents ? 0x20u : 0u);
    const uint32_t channelMask = 0x0Du | normalTangentMask;
    const uint32_t stride = 24 + (normals ? 12 : 0) + (tangents ? 16 : 0);
    (void)stride;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t start = 0; start < n;)
    {
        uint32_t vertexCount = 0, indexCount = 0;
        size_t end = start;
        // First pass: counts what fits into one chunk, since the sizes must be known before it is
        // requested. The chunk's first particle is taken whatever its size, which guarantees that
        // the outer loop moves on.
        for (; end < n; ++end)
        {
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(particles.randomSeed[end], meshCount)];
            if (end != start && (indexCount > kMaxMeshChunkIndicesBeforeParticle || vertexCount + uint32_t(mesh.vertexCount) > kMaxMeshChunkVertices))
                break;
            vertexCount += uint32_t(mesh.vertexCount);
            indexCount += uint32_t(mesh.indexCount);
        }
        void* vb = nullptr;
        void* ib = nullptr;
        // Without a chunk the remaining particles are given up; those in earlier chunks have
        // already been drawn.
        if (!vbo.GetChunk(channelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vb, &ib))
            return;
        uint8_t* out = static_cast<uint8_t*>(vb);
        uint16_t* indices = static_cast<uint16_t*>(ib);
        uint32_t written = 0;
        for (size_t i = start; i < end; ++i)
        {
            // Must be the same choice as in the counting pass, or the writes would not match the
            // chunk's size.
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(particles.randomSeed[i], meshCount)];
            Vector3f axis = particles.usesAxisOfRotation ? particles.axisOfRotation[i] : Vector3f::yAxis;
            const float axisLength = Magnitude(axis);
            // An axis too short to be normalised is replaced by y, which avoids dividing by nearly
            // zero.
            axis = axisLength > 0.00001f ? axis / axisLength : Vector3f::yAxis;
            // A quaternion takes half the angle: the axis times its sine, then its cosine.
            const float h = particles.rotation[i] * 0.5f;
            const float sh = std::sin(h);
            const Quaternionf q(axis.x * sh, axis.y * sh, axis.z * sh, std::cos(h));
            Matrix4x4f M;
            M.SetTR(particles.position[i], q);
            Matrix4x4f Ms = M;
            const float size = particles.size[i];
            // Only the 3 x 3 part is scaled, so the mesh grows about the particle's position and
            // the position itself stays put.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    Ms.Get(row, column) *= size;
            const ColorRGBA32 color = temp.color != nullptr ? temp.color[i] : particles.color[i];
            switch (normalTangentMask)
            {
                case 0x00: TransformParticleMesh<false, false>(mesh, color, Ms, M, out); break;
                case 0x02: TransformParticleMesh<true, false>(mesh, color, Ms, M, out); break;
                case 0x22: TransformParticleMesh<true, true>(mesh, color, Ms, M, out); break;
                default: ErrorString("Invalid normalTangentMask"); continue;
            }
            // Indices are shifted by the vertices already in the chunk: with 24 vertices per mesh,
            // index 5 of the third particle becomes 53.
            for (int k = 0; k < mesh.indexCount; ++k)
                *indices++ = uint16_t(mesh.indices[k] + written);
            written += uint32_t(mesh.vertexCount);
        }
        vbo.ReleaseChunk(vertexCount, indexCount);
        // Unlike the quads, these vertices are in the particles' own space, so the system matrix
        // and the saved view have to be set before the draw.
        device.SetViewMatrix(savedView.GetPtr());
        device.SetWorldMatrix(systemMatrix.GetPtr());
        profiler_begin(&gSubmitVBOProfile, static_cast<const Object*>(nullptr));
        vbo.DrawChunk(channels);
        gpu_time_sample();
        profiler_end();
        start = end;
    }
}
