/*
 * Translates between the engine's query values and the kit's: distances on the way in, hit records
 * on the way out. It also works out texture coordinates for a hit afterwards, from the collider,
 * face and barycentric values that the hit record keeps. Mesh colliders are handled here, terrain
 * through a hook set at run time.
 */
#include "Runtime/Dynamics/RaycastHit.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <cfloat>
#include <limits>
#include <vector>

namespace
{
const float kInfiniteSweep = 1000000.0f;

Collider* ColliderOf(const NxShape* shape)
{
    // A shape without user data yields a null collider, which CalculateRaycastTexcoord accepts.
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}
} // namespace

float RayQueryDistance(float distance)
{
    // Only positive infinity is replaced; finite values pass unchanged, and so does NaN, since its
    // comparison is false.
    return distance >= std::numeric_limits<float>::infinity() ? FLT_MAX : distance;
}

// A finite distance past the infinite one sweeps as far as it: Bullet's sweep
// of a far longer motion finds nothing at all.
float SweepQueryDistance(float distance)
{
    return distance > kInfiniteSweep ? kInfiniteSweep : distance;
}

void NxToRaycastHit(const NxRaycastHit& hit, RaycastHit& out)
{
    out.point = FromNx(hit.worldImpact);
    out.normal = FromNx(hit.worldNormal);
    out.faceID = hit.faceID;
    out.distance = hit.distance;
    out.barycentricCoordinate = Vector2f(hit.u, hit.v);
    out.collider = ColliderOf(hit.shape);
}

void NxToRaycastHit(const NxSweepQueryHit& hit, float sweptDistance, RaycastHit& out)
{
    out.point = FromNx(hit.point);
    out.normal = FromNx(hit.normal);
    out.faceID = hit.faceID;
    // The kit reports a fraction of the sweep: t 0.25 over 8 units is a distance of 2. The caller
    // must therefore pass the length really swept, after any limit by SweepQueryDistance.
    out.distance = hit.t * sweptDistance;
    out.barycentricCoordinate = Vector2f(0.0f, 0.0f);
    out.collider = ColliderOf(hit.hitShape);
}

namespace
{
TerrainTexcoordFunction* gTerrainTexcoord = nullptr;

Vector2f MeshTexcoord(const MeshCollider& collider, const Vector2f& barycentric, uint32_t faceID, int channel)
{
    const Mesh* mesh = collider.GetSharedMesh();
    uint32_t corners[3];
    if (mesh == nullptr || !mesh->ExtractTriangle(faceID, corners))
        return Vector2f(0.0f, 0.0f);
    const uint32_t channels = mesh->GetAvailableChannels();
    int uvIndex = -1;
    // Channel 1 falls back to the first set when the mesh has no second one; any other channel
    // number uses the first set too.
    if (channel == 1 && (channels & (1u << kShaderChannelTexCoord1)) != 0)
        uvIndex = 1;
    else if ((channels & (1u << kShaderChannelTexCoord0)) != 0)
        uvIndex = 0;
    if (uvIndex < 0)
        return Vector2f(0.0f, 0.0f);
    // The whole UV array is copied for a single lookup, so the cost grows with the mesh's vertex
    // count.
    std::vector<Vector2f> uvs(mesh->GetVertexCount());
    mesh->ExtractUvArray(uvIndex, uvs.data());
    for (uint32_t corner : corners)
        if (corner >= uvs.size())
            return Vector2f(0.0f, 0.0f);
    const float u = barycentric.x, v = barycentric.y;
    // The first corner gets what u and v leave over: u 0.25 and v 0.5 give weights 0.25, 0.25 and
    // 0.5.
    return uvs[corners[0]] * (1.0f - u - v) + uvs[corners[1]] * u + uvs[corners[2]] * v;
}
} // namespace

// There is one hook for the whole program; a new one replaces the last, and null makes terrain
// hits return (0, 0).
void SetTerrainTexcoordHook(TerrainTexcoordFunction* hook)
{
    gTerrainTexcoord = hook;
}

Vector2f CalculateRaycastTexcoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point, uint32_t faceID, int channel)
{
    if (collider == nullptr)
        return Vector2f(0.0f, 0.0f);
    if (const MeshCollider* mesh = dynamic_cast<const MeshCollider*>(collider))
        return MeshTexcoord(*mesh, barycentric, faceID, channel);
    if (collider->GetClassID() == ClassID(TerrainCollider) && gTerrainTexcoord != nullptr)
        return gTerrainTexcoord(*collider, point);
    return Vector2f(0.0f, 0.0f);
}
