/*
 * Places newly started particles on or in an emission shape and turns their start velocity to
 * match. Start draws an offset and a heading per particle from the module's own generator, and
 * StoreEmitted scales, transforms and adds them to what the particle already holds. The mesh shape
 * samples the copies built by DidModifyMeshData, so a mesh has to be handed over before that shape
 * emits. CalculateProceduralBounds works from the same settings without drawing, so a change to a
 * shape in Start has to be carried over to it.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/Geometry/Area.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kPI = 3.14159265358979323846f;
const float kTwoPI = 2.0f * kPI;
const float kEpsilon = 1e-5f; // Vector3f::epsilon

// At least lo; not a number becomes lo.
float AtLeast(float v, float lo)
{
    // The comparison is false for a NaN, so lo comes back; std::max(v, lo) would pass the NaN
    // through.
    return v > lo ? v : lo;
}

// Unit length, or zero for a vector of length 1e-5 or less.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kEpsilon ? v / length : Vector3f::zero;
}

float Clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

// Weighted channel: a * c1 / 255 + b * c2 / 255 + c * c3 / 255, clamped,
// back to a byte with rounding.
uint8_t BlendChannel(float a, float b, float c, uint8_t c1, uint8_t c2, uint8_t c3)
{
    const float value = Clamp01(a * c1 / 255.0f + b * c2 / 255.0f + c * c3 / 255.0f);
    // The cast truncates, so the added half does the rounding: 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(value * 255.0f + 0.5f);
}
}

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), m_Type(kCone), m_Radius(1.0f), m_Angle(25.0f), m_Length(5.0f), m_BoxX(1.0f), m_BoxY(1.0f),
      m_BoxZ(1.0f), m_PlacementMode(kVertex), m_RandomDirection(false), m_HasMesh(false),
      m_MeshBounds(Vector3f::zero, Vector3f::zero), m_TotalTriangleArea(0.0f), m_Owner(nullptr), m_Random(0)
{
}

void ShapeModule::SetBoxSize(const Vector3f& size)
{
    m_BoxX = size.x;
    m_BoxY = size.y;
    m_BoxZ = size.z;
}

void ShapeModule::AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState,
                                const ParticleSystemEmitterMeshSource* mesh)
{
    m_Owner = system;
    // Has to be set before the rebuild below, which returns early while the flag is false.
    m_HasMesh = mesh != nullptr;
    DidModifyMeshData(mesh);
    ResetSeed(readOnlyState);
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    // A system seed other than 0 makes the emission repeatable; 0 asks for a global seed instead.
    const uint32_t seed = readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed();
    m_Random.SetSeed(seed);
}

void ShapeModule::DidDeleteMesh(ParticleSystem*)
{
    // The copies stay, unused, until the next rebuild.
    m_HasMesh = false;
}

void ShapeModule::DidModifyMeshData(const ParticleSystemEmitterMeshSource* mesh)
{
    // Cleared ahead of the early returns, so that none of them leaves triangles of the previous
    // mesh behind.
    m_TotalTriangleArea = 0.0f;
    m_Triangles.resize_uninitialized(0);
    m_Vertices.resize_uninitialized(0);
    if (!m_HasMesh || mesh == nullptr)
        return;
    if (!mesh->hasTriangles)
    {
        // With the flag down, later calls stop at the check above until AwakeFromLoad raises it
        // again.
        m_HasMesh = false;
        return;
    }
    m_MeshBounds = mesh->subMeshBounds;

    // Without positions the vertex count is 0, so the index test below rejects every triangle.
    const uint32_t vertexCount = mesh->positions != nullptr ? mesh->vertexCount : 0;
    // The division drops an incomplete last triangle: 7 indices give 2 triangles.
    const uint32_t triangleCount = mesh->triangles != nullptr ? mesh->triangleIndexCount / 3 : 0;
    m_Triangles.reserve(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint16_t* index = mesh->triangles + 3 * t;
        // Bad data is never sampled past the vertex arrays.
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount)
            continue;
        MeshTriangleData& triangle = m_Triangles.emplace_back();
        triangle.area = TriangleArea3D(mesh->GetPosition(index[0]), mesh->GetPosition(index[1]), mesh->GetPosition(index[2]));
        std::copy(index, index + 3, triangle.indices);
        m_TotalTriangleArea += triangle.area;
    }
    // Picking by area works in any order; with the largest first, the linear walk in
    // GetPositionMesh tends to end after few steps.
    std::sort(m_Triangles.begin(), m_Triangles.end(), CompareMeshTriangleData);

    m_Vertices.resize_uninitialized(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        ParticleSystemEmitterMeshVertex& vertex = m_Vertices[i];
        vertex.position = mesh->GetPosition(i);
        // A zero normal gives a zero direction in StoreEmitted, so a mesh without normals starts
        // its particles at rest unless random directions are on.
        vertex.normal = mesh->normals != nullptr ? mesh->GetNormal(i) : Vector3f::zero;
        // White leaves the particle's own colour unchanged when StartMesh multiplies the two.
        vertex.color = mesh->colors != nullptr ? mesh->GetColor(i) : ColorRGBA32(0xFFFFFFFFu);
    }
}

void ShapeModule::CheckConsistency()
{
    m_Type = std::clamp(m_Type, 0, int(kMaxShapeType));
    // Sizes stay below the setting limit: the bounds scale them by the
    // emitter scale and add the speed times the lifetime.
    m_Radius = std::min(AtLeast(m_Radius, 0.01f), kMaxParticleSetting);
    // At 0 a cone heads straight along z, at 90 its rim heads sideways.
    m_Angle = std::min(AtLeast(m_Angle, 0.0f), 90.0f);
    m_Length = std::min(AtLeast(m_Length, 0.0f), kMaxParticleSetting);
    m_BoxX = std::min(AtLeast(m_BoxX, 0.0f), kMaxParticleSetting);
    m_BoxY = std::min(AtLeast(m_BoxY, 0.0f), kMaxParticleSetting);
    m_BoxZ = std::min(AtLeast(m_BoxZ, 0.0f), kMaxParticleSetting);
    m_PlacementMode = std::clamp(m_PlacementMode, 0, int(kMaxPlacementMode));
}

Vector3f ShapeModule::RandomUnitVector()
{
    // Slices of a sphere of equal height have equal area, so a uniform z with a uniform phi covers
    // the surface evenly; two uniform angles would crowd the poles. The circle at height z has
    // radius q: z = 0.6 gives q = 0.8.
    const float z = m_Random.RandomInRange(-1.0f, 1.0f);
    const float phi = m_Random.RandomInRange(0.0f, kTwoPI);
    const float q = std::sqrt(1.0f - z * z);
    return Vector3f(q * std::cos(phi), q * std::sin(phi), z);
}

// A point of the unit disc, uniform by area (z = 0).
Vector3f ShapeModule::RandomDiscPoint()
{
    const float phi = m_Random.RandomInRange(0.0f, kTwoPI);
    // Area grows with the square of the radius, hence the root: draws below 0.25 land within half
    // the radius, which holds a quarter of the disc.
    const float rho = std::sqrt(m_Random.RandomInRange(0.0f, 1.0f));
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), 0.0f);
}

// A point of the unit circle (z = 0).
Vector3f ShapeModule::RandomRimPoint()
{
    const float phi = m_Random.RandomInRange(0.0f, kTwoPI);
    return NormalizeOrZero(Vector3f(std::cos(phi), std::sin(phi), 0.0f));
}

void ShapeModule::StoreEmitted(const ParticleSystemState& state, ParticleSystemParticles& particles, size_t i, const Matrix4x4f& matrix,
                               Vector3f offset, Vector3f direction, bool randomDirection)
{
    // Replaces the shape's heading and takes two more draws per particle, so switching the option
    // changes the random sequence for all later particles.
    if (randomDirection)
        direction = RandomUnitVector();
    direction = NormalizeOrZero(direction);
    offset = Scale(offset, state.emitterScale);
    // Only the matrix's rotation and scale move the offset.
    const Vector3f moved = matrix.MultiplyPoint3(offset) - matrix.GetPosition();
    // Added to the position already there, so running this twice for a particle would offset it
    // twice.
    particles.position[i] += moved;
    // The initial module set a unit start direction: only its length is kept.
    const float speed = Magnitude(particles.velocity[i]);
    // The speed goes in before the matrix, so a scale in the matrix scales the velocity as well.
    particles.velocity[i] = matrix.MultiplyVector3(direction * speed);
    if (particles.usesAxisOfRotation)
    {
        // The axis is perpendicular to both z and the heading. For a unit heading the squared
        // length is the squared sine of its angle to z, so the test fails within about 6 degrees
        // of z. The offset is tried next, which needs more than 0.1 of sideways distance, and y is
        // the last resort. What reaches Normalize is therefore not close to zero length.
        Vector3f axis = Cross(Vector3f::zAxis, direction);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Cross(Vector3f::zAxis, moved);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f::yAxis;
        particles.axisOfRotation[i] = Normalize(axis);
    }
}

void ShapeModule::GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, bool onEdge)
{
    // Picks a triangle with a chance proportional to its area by walking the running sum: for
    // areas 6, 3 and 1 a target of 7 passes 6 and stops at 9, the second triangle.
    const float target = m_Random.RandomInRange(0.0f, m_TotalTriangleArea);
    // The total was summed in index-buffer order and the walk adds in sorted order, so rounding
    // can leave the sum just short of the target; the largest triangle is then used.
    size_t picked = 0;
    float sum = 0.0f;
    for (size_t t = 0; t < m_Triangles.size(); ++t)
    {
        sum += m_Triangles[t].area;
        if (sum >= target)
        {
            picked = t;
            break;
        }
    }
    const MeshTriangleData& triangle = m_Triangles[picked];

    const float u2 = m_Random.GetFloat();
    const float u3 = m_Random.GetFloat();
    float a = u2, b = u3;
    // Two draws cover a unit square, and the half beyond the diagonal is folded back onto the
    // triangle, which keeps the points uniform: 0.8 and 0.6 become a = 0.2 and b = 0.4, leaving c
    // = 0.4.
    if (a + b > 1.0f)
    {
        a = 1.0f - u2;
        b = 1.0f - u3;
    }
    float c = 1.0f - a - b;
    if (onEdge)
    {
        // The corner picked by the draw gives its weight to the other two
        // in halves: the point moves onto the opposite edge.
        float* weights[3] = {&a, &b, &c};
        const uint32_t corner = m_Random.Get() % 3;
        // Read before the weights change. The sum stays 1: weights 0.2, 0.4, 0.4 with corner 0
        // become 0, 0.5, 0.5.
        const float half = *weights[corner] * 0.5f;
        *weights[(corner + 1) % 3] += half;
        *weights[(corner + 2) % 3] += half;
        *weights[corner] = 0.0f;
    }

    const ParticleSystemEmitterMeshVertex& v1 = m_Vertices[triangle.indices[0]];
    const ParticleSystemEmitterMeshVertex& v2 = m_Vertices[triangle.indices[1]];
    const ParticleSystemEmitterMeshVertex& v3 = m_Vertices[triangle.indices[2]];
    position = v1.position * a + v2.position * b + v3.position * c;
    // Not unit length after blending; StoreEmitted normalises it.
    normal = v1.normal * a + v2.normal * b + v3.normal * c;
    color = ColorRGBA32(BlendChannel(a, b, c, v1.color.r, v2.color.r, v3.color.r), BlendChannel(a, b, c, v1.color.g, v2.color.g, v3.color.g),
                        BlendChannel(a, b, c, v1.color.b, v2.color.b, v3.color.b), BlendChannel(a, b, c, v1.color.a, v2.color.a, v3.color.a));
}

void ShapeModule::StartMesh(const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t fromIndex)
{
    // Vertex placement too needs triangles: a mesh without any emits nothing.
    if (!m_HasMesh || m_Vertices.empty() || m_Triangles.empty())
        return;
    const size_t count = particles.array_size();
    const uint32_t vertexCount = uint32_t(m_Vertices.size());
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f position, normal;
        ColorRGBA32 color;
        if (m_PlacementMode == kVertex)
        {
            // Each vertex is equally likely whatever the area around it, so densely modelled parts
            // emit more. The copy holds all vertices of the mesh, including those that no triangle
            // of the first sub-mesh uses.
            const ParticleSystemEmitterMeshVertex& vertex = m_Vertices[m_Random.Get() % vertexCount];
            position = vertex.position;
            normal = vertex.normal;
            color = vertex.color;
        }
        else
        {
            GetPositionMesh(position, normal, color, m_PlacementMode == kEdge);
        }
        StoreEmitted(state, particles, i, matrix, position, normal, m_RandomDirection);
        particles.color[i] = particles.color[i] * color;
    }
}

void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState& state, ParticleSystemParticles& particles,
                        const Matrix4x4f& matrix, size_t fromIndex, float)
{
    if (m_Type == kMesh)
    {
        StartMesh(state, particles, matrix, fromIndex);
        return;
    }
    // Degrees to radians: 25 gives about 0.436, so s is about 0.42 and c about 0.91.
    const float angle = m_Angle / 360.0f * 2.0f * kPI;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f p, d;
        bool randomDirection = m_RandomDirection;
        switch (m_Type)
        {
            case kSphere:
            case kHemiSphere:
            {
                const float z = m_Random.RandomInRange(-1.0f, 1.0f);
                const float phi = m_Random.RandomInRange(0.0f, kTwoPI);
                // Volume grows with the cube of the radius, hence the cube root: a draw of 0.125
                // gives 0.5, and half the radius holds an eighth of the ball.
                const float rho = std::pow(m_Random.GetFloat(), 0.33333334f);
                const float q = std::sqrt(1.0f - z * z);
                p = Vector3f(q * std::cos(phi), q * std::sin(phi), z) * (m_Radius * rho);
                if (m_Type == kHemiSphere)
                    p.z = std::fabs(p.z);
                // Heads away from the centre; StoreEmitted brings it to unit length, so the radius
                // does not affect the speed.
                d = p;
                break;
            }
            case kSphereShell:
            case kHemiSphereShell:
            {
                p = RandomUnitVector() * m_Radius;
                if (m_Type == kHemiSphereShell)
                    p.z = std::fabs(p.z);
                d = p;
                break;
            }
            case kCone:
            {
                const Vector3f base = RandomDiscPoint();
                // Taking the base point as heading makes the lean grow from the axis outwards: at
                // 25 degrees a particle on the rim leans 25, one at half the radius about 13. With
                // random directions the lean no longer depends on where the particle starts.
                const Vector3f heading = m_RandomDirection ? RandomDiscPoint() : base;
                d = Vector3f(heading.x * s, heading.y * s, c);
                p = Vector3f(m_Radius * base.x, m_Radius * base.y, 0.0f);
                randomDirection = false; // the cone's own random heading stays inside the cone
                break;
            }
            case kBox:
            {
                const float x = m_Random.RandomInRange(-m_BoxX * 0.5f, m_BoxX * 0.5f);
                const float y = m_Random.RandomInRange(-m_BoxY * 0.5f, m_BoxY * 0.5f);
                const float z = m_Random.RandomInRange(-m_BoxZ * 0.5f, m_BoxZ * 0.5f);
                p = Vector3f(x, y, z);
                d = Vector3f::zAxis;
                break;
            }
            case kConeShell:
            {
                const Vector3f rim = RandomRimPoint();
                // The random heading comes from the disc, not the rim, so it can point anywhere
                // inside the cone while the start point stays on the rim.
                const Vector3f heading = m_RandomDirection ? RandomDiscPoint() : rim;
                d = Vector3f(heading.x * s, heading.y * s, c);
                p = Vector3f(m_Radius * rim.x, m_Radius * rim.y, 0.0f);
                randomDirection = false;
                break;
            }
            case kConeVolume:
            case kConeVolumeShell:
            {
                const Vector3f base = m_Type == kConeVolume ? RandomDiscPoint() : RandomRimPoint();
                d = Vector3f(base.x * s, base.y * s, c);
                // The distance is measured along the particle's own heading. With random
                // directions StoreEmitted replaces only the direction, so the point still lies in
                // the cone.
                const float distance = m_Random.GetFloat() * m_Length;
                p = Vector3f(m_Radius * base.x, m_Radius * base.y, 0.0f) + NormalizeOrZero(d) * distance;
                break;
            }
            default:
                return; // stored types are clamped to the shapes above
        }
        StoreEmitted(state, particles, i, matrix, p, d, randomDirection);
    }
}

void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f distanceRange) const
{
    const float r = m_Radius;
    const float angle = m_Angle / 360.0f * 2.0f * kPI;
    const float s = std::sin(angle);
    Vector3f lo, hi;
    switch (m_Type)
    {
        case kSphere:
        case kSphereShell:
            lo = Vector3f(-r, -r, -r);
            hi = Vector3f(r, r, r);
            break;
        case kHemiSphere:
        case kHemiSphereShell:
            lo = Vector3f(-r, -r, 0.0f);
            hi = Vector3f(r, r, r);
            break;
        case kCone:
        case kConeShell:
            lo = Vector3f(-r, -r, 0.0f);
            hi = Vector3f(r, r, 0.0f);
            break;
        case kBox:
            hi = Vector3f(m_BoxX, m_BoxY, m_BoxZ) * 0.5f;
            lo = -hi;
            break;
        case kMesh:
            lo = m_HasMesh ? m_MeshBounds.GetMin() : Vector3f::zero;
            hi = m_HasMesh ? m_MeshBounds.GetMax() : Vector3f::zero;
            break;
        default: // the cone volumes
        {
            // Sideways reach of a rim particle moved the full length: radius 1, length 5 and 30
            // degrees give 1 + 2.5 = 3.5.
            const float l = r + m_Length * s;
            lo = Vector3f(-l, -l, 0.0f);
            hi = Vector3f(l, l, m_Length * std::cos(angle));
            break;
        }
    }
    // Only the start offsets take the emitter scale, as in StoreEmitted; the directions below stay
    // unscaled.
    lo = Scale(lo, emitterScale);
    hi = Scale(hi, emitterScale);

    // Limits of a unit heading inside the cone: sideways at most the sine of the angle, and along
    // z up to 1, which is reached on the axis.
    const Vector3f coneLo(-s, -s, 0.0f), coneHi(s, s, 1.0f);
    Vector3f dlo, dhi;
    // These two keep their random headings inside the cone in Start, so they skip the
    // all-directions case.
    const bool cone = m_Type == kCone || m_Type == kConeShell;
    if (m_RandomDirection && !cone)
    {
        dlo = Vector3f(-1.0f, -1.0f, -1.0f);
        dhi = Vector3f(1.0f, 1.0f, 1.0f);
        // A random heading can face any way, so a negative distance reaches as far as a positive
        // one and only its size counts.
        distanceRange = Vector2f(std::fabs(distanceRange.x), std::fabs(distanceRange.y));
    }
    else if (cone || m_Type == kConeVolume || m_Type == kConeVolumeShell)
    {
        dlo = coneLo;
        dhi = coneHi;
    }
    else if (m_Type == kHemiSphere || m_Type == kHemiSphereShell)
    {
        dlo = Vector3f(-1.0f, -1.0f, 0.0f);
        dhi = Vector3f(1.0f, 1.0f, 1.0f);
    }
    else if (m_Type == kBox)
    {
        // Box particles head along z alone, so travel adds nothing in x and y.
        dlo = Vector3f::zero;
        dhi = Vector3f::zAxis;
    }
    else
    {
        dlo = Vector3f(-1.0f, -1.0f, -1.0f);
        dhi = Vector3f(1.0f, 1.0f, 1.0f);
    }

    const float d0 = distanceRange.x, d1 = distanceRange.y;
    Vector3f outMin, outMax;
    for (int k = 0; k < 3; ++k)
    {
        outMin[k] = std::min(std::min(dhi[k] * d0, dlo[k] * d0), std::min(lo[k] + dlo[k] * d1, lo[k]));
        outMax[k] = std::max(std::max(dhi[k] * d0, dlo[k] * d0), std::max(hi[k] + dhi[k] * d1, hi[k]));
    }
    // Overwrites what the caller passed in rather than growing it, and applies no matrix: the box
    // stays in the emitter's own axes.
    bounds = MinMaxAABB(outMin, outMax);
}
