#pragma once
// The vertices of particles: four per particle for the billboard,
// stretched, horizontal and vertical modes (in view space), and a copy of a
// mesh per particle for mesh particles (in the system's space), written
// straight into a dynamic vertex buffer chunk.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ChannelAssigns;
class Mesh;
class ParticleSystemParticles;
struct ParticleSystemParticlesTempData;

enum ParticleSystemRenderMode
{
    kParticleSystemRenderBillboard = 0,
    kParticleSystemRenderStretched = 1,
    kParticleSystemRenderHorizontalBillboard = 2,
    kParticleSystemRenderVerticalBillboard = 3,
    kParticleSystemRenderMesh = 4
};

enum ParticleSystemSortMode
{
    kParticleSystemSortNone = 0,
    kParticleSystemSortByDistance = 1,
    kParticleSystemSortOldestInFront = 2,
    kParticleSystemSortYoungestInFront = 3
};

enum { kParticleSystemMaxMeshes = 4, kMaxParticlesPerQuadChunk = 5333, kParticleQuadChannelMask = 0x2F };

// One corner of a particle's quad: 52 bytes.
struct ParticleSystemVertex
{
    Vector3f position; // view space
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    float tangent[4]; // the next frame's coordinate, the blend towards it, 0
};
static_assert(sizeof(ParticleSystemVertex) == 52, "the quad vertex is 52 bytes");

// The renderer's settings as the geometry reads them, in the renderer's
// member order, followed by its cached meshes.
struct ParticleSystemRendererData
{
    int renderMode = kParticleSystemRenderBillboard;
    int sortMode = kParticleSystemSortNone;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    Mesh* cachedMesh[kParticleSystemMaxMeshes] = {};
};

// The per-draw constants.
struct ParticleSystemGeomConstInputData
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity; // in view space
    const void* renderer = nullptr;
    const uint16_t* meshIndices[kParticleSystemMaxMeshes] = {};
    int meshIndexCount[kParticleSystemMaxMeshes] = {};
    int numTilesX = 1, numTilesY = 1;
    float sizeClampScale = 0.0f, sizeClampOffset = 0.0f;
    float animNumFrames = 1.0f;
    float animUScale = 1.0f, animVScale = 1.0f;
    Vector3f xSpan, ySpan;
    bool usesSheetIndex = false;
    float normalCornerFactor = 0.0f;
    Vector3f normalFacingVector;
};

// Quads of particles first .. first + count - 1 (modes 0 to 3; any other
// mode writes nothing). S: system space to view space; I: the inverse view.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& renderer, const Matrix4x4f& S,
                           const Matrix4x4f& I, const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp,
                           ParticleSystemVertex* vertices, size_t first, size_t count, int renderMode);

// The mesh a particle draws: the first of count meshes whose share of 0..1
// holds the particle's generator value.
int ChooseParticleMesh(uint32_t randomSeed, int count);
// The generator value behind the choice.
float ParticleMeshRandomValue(uint32_t randomSeed);

// Mesh particles: draws every particle as its chosen mesh in chunks of at
// most 65535 vertices, with the world matrix systemMatrix under the view
// savedView.
void DrawMeshParticles(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& renderer,
                       const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, const ChannelAssigns& channels,
                       const Matrix4x4f& savedView, const Matrix4x4f& systemMatrix);
