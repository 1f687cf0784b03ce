#pragma once
// The kit's mesh families. Cooking and the mesh, convex and height-field
// shapes come with the collision meshes; until then these are the names the
// engine's interfaces pass around.

#include <cstddef>
#include <cstdint>

// A byte stream of cooked data.
class NxStream
{
public:
    virtual size_t readBuffer(void* buffer, size_t size) const = 0;
    virtual size_t storeBuffer(const void* buffer, size_t size) = 0;

protected:
    ~NxStream() {}
};

class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;

struct NxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    const void* samples = nullptr;
    uint32_t sampleStride = 0;
};

// A closed triangle mesh in a shape's own frame: 12-byte points and three
// 32-bit indices per triangle.
struct NxSimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

// The continuous-collision stand-in of a shape: Bullet sweeps a sphere, so
// the skeleton keeps the radius of the largest sphere around its origin
// that its points allow (the distance of the nearest point).
class NxCCDSkeleton
{
public:
    explicit NxCCDSkeleton(float radius) : m_Radius(radius) {}
    float getSweptSphereRadius() const { return m_Radius; }

private:
    float m_Radius;
};
