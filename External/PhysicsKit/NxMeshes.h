#pragma once
// The kit's mesh families: cooking of triangle and convex meshes into a byte
// stream, the meshes the SDK makes from such a stream, height fields, and the
// continuous-collision skeletons.
//
// Cooked data is the kit's own format: a magic word, a version, the flags,
// the counts, the points (three floats each) and, for triangle meshes, three
// 16-bit or 32-bit indices per triangle. Meshes and height fields are
// reference-counted by the shapes that use them: releasing one while a shape
// still uses it takes effect when the last such shape goes.

#include <cstddef>
#include <cstdint>
#include <vector>

class NxShape;
class NxPhysicsSDK;
class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

// A byte stream of cooked data. readBuffer gives the whole request or
// nothing (returning the bytes copied); reads and writes keep their own
// positions, so a stream written by cooking is read from its start.
class NxStream
{
public:
    virtual size_t readBuffer(void* buffer, size_t size) const = 0;
    virtual size_t storeBuffer(const void* buffer, size_t size) = 0;

protected:
    ~NxStream() {}
};

enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1,     // reverse the winding of every triangle
    NX_MF_16_BIT_INDICES = 2,  // the triangles' indices are 16 bits
    NX_MF_HARDWARE_MESH = 4
};

enum NxConvexFlags
{
    NX_CF_FLIPNORMALS = 1,
    NX_CF_16_BIT_INDICES = 2,
    NX_CF_COMPUTE_CONVEX = 4 // the hull is computed from the points
};

enum { NX_NOT_HEIGHTFIELD = 255 };

// A closed triangle mesh in a shape's own frame: 12-byte points and three
// indices per triangle (32-bit unless flag 16-bit indices).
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

struct NxTriangleMeshDesc : NxSimpleTriangleMesh
{
    uint32_t materialIndexStride = 0;
    const void* materialIndices = nullptr;
    uint32_t heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    float heightFieldVerticalExtent = 0.0f;
    float convexEdgeThreshold = 0.001f;
};

struct NxConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

// Cooking: true when the stream received the cooked mesh. A triangle mesh
// needs points and triangles whose indices lie within the points; a convex
// mesh needs a point set whose hull has a volume.
bool NxInitCooking();
void NxCloseCooking();
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);

// A triangle mesh made by the SDK from cooked data: the welded points and
// the triangles (winding already reversed where the cooked flag said so).
class NxTriangleMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t getNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const float* getVertices() const { return m_Points.data(); }
    const int32_t* getTriangles() const { return m_Indices.data(); }
    uint32_t getFlags() const { return m_Flags; }
    int getReferenceCount() const { return m_References; }

    // The kit's own.
    NxTriangleMesh(std::vector<float>&& points, std::vector<int32_t>&& indices, uint32_t flags);
    ~NxTriangleMesh();
    btBvhTriangleMeshShape* bulletShape() const { return m_Shape; }
    // The internal-edge data of smooth sphere contacts, made on first use.
    btTriangleInfoMap* internalEdgeInfo();
    void addReference() { ++m_References; }
    // True when the mesh was released and this was its last user.
    bool removeReference() { return --m_References == 0 && m_Released; }
    bool markReleased() { m_Released = true; return m_References == 0; }
    NxPhysicsSDK* owner = nullptr;

private:
    std::vector<float> m_Points;
    std::vector<int32_t> m_Indices;
    uint32_t m_Flags;
    btTriangleIndexVertexArray* m_Array;
    btBvhTriangleMeshShape* m_Shape;
    btTriangleInfoMap* m_EdgeInfo = nullptr;
    int m_References = 0;
    bool m_Released = false;
};

// A convex mesh: the points of a hull and its triangles (outward winding).
class NxConvexMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t getNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const float* getVertices() const { return m_Points.data(); }
    const int32_t* getTriangles() const { return m_Triangles.data(); }
    int getReferenceCount() const { return m_References; }
    // Volume of the hull at the shape's scale 1.
    float getVolume() const { return m_Volume; }

    // The kit's own.
    NxConvexMesh(std::vector<float>&& points, std::vector<int32_t>&& triangles);
    void addReference() { ++m_References; }
    bool removeReference() { return --m_References == 0 && m_Released; }
    bool markReleased() { m_Released = true; return m_References == 0; }
    NxPhysicsSDK* owner = nullptr;

private:
    std::vector<float> m_Points;
    std::vector<int32_t> m_Triangles;
    float m_Volume = 0.0f;
    int m_References = 0;
    bool m_Released = false;
};

// The SDK's reading of cooked data: null when the stream does not hold a
// whole, consistent mesh of the kind.
NxTriangleMesh* NxReadCookedTriangleMesh(const NxStream& stream);
NxConvexMesh* NxReadCookedConvexMesh(const NxStream& stream);

// ---- Height fields -------------------------------------------------------------

enum NxHeightFieldFormat
{
    NX_HF_S16_TM = 1 // NxHeightFieldSample: 16-bit height, two 7-bit materials, tessellation flag
};

enum NxHeightFieldFlags
{
    NX_HF_NO_BOUNDARY_EDGES = 1
};

// One sample of a height field, four bytes.
struct NxHeightFieldSample
{
    int16_t height;
    uint8_t materialIndex0 : 7;
    uint8_t tessFlag : 1;
    uint8_t materialIndex1 : 7;
    uint8_t unused : 1;
};

// Sample (row, column) at row * nbColumns + column; rows run along the
// shape's x axis and columns along its z axis.
struct NxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    NxHeightFieldFormat format = NX_HF_S16_TM;
    uint32_t sampleStride = 4;
    const void* samples = nullptr;
    float verticalExtent = 0.0f;
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;

    void setToDefault() { *this = NxHeightFieldDesc(); }
    // At least 2 x 2 samples, a known format, a stride of a whole sample,
    // samples present, finite extents.
    bool isValid() const;
};

class NxHeightField
{
public:
    // Replaces every sample (the size may change); false, keeping the old
    // samples, for an invalid descriptor.
    bool loadFromDesc(const NxHeightFieldDesc& desc);
    bool saveToDesc(NxHeightFieldDesc& desc) const; // samples point into the field
    // Replaces a block of samples; the block is clipped to the field.
    // rowStride is the distance in bytes between rows of the source.
    bool updateBlock(int row, int column, int rows, int columns, int rowStride, const void* samples);

    uint32_t getNbRows() const { return m_Desc.nbRows; }
    uint32_t getNbColumns() const { return m_Desc.nbColumns; }
    NxHeightFieldFormat getFormat() const { return m_Desc.format; }
    uint32_t getSampleStride() const { return 4; }
    float getVerticalExtent() const { return m_Desc.verticalExtent; }
    float getThickness() const { return m_Desc.thickness; }
    float getConvexEdgeThreshold() const { return m_Desc.convexEdgeThreshold; }
    uint32_t getFlags() const { return m_Desc.flags; }
    NxHeightFieldSample getSample(uint32_t row, uint32_t column) const;
    int getReferenceCount() const { return int(m_Users.size()); }

    // The kit's own. Bullet's field is indexed with its x (our rows) fastest.
    explicit NxHeightField(const NxHeightFieldDesc& desc);
    const int16_t* bulletHeights() const { return m_Heights.data(); }
    int16_t minHeight() const { return m_Min; }
    int16_t maxHeight() const { return m_Max; }
    void addUser(NxShape& shape);
    bool removeUser(NxShape& shape); // true when released and this was the last user
    bool markReleased() { m_Released = true; return m_Users.empty(); }
    NxPhysicsSDK* owner = nullptr;

private:
    void CopySamples(const NxHeightFieldDesc& desc);
    void UpdateRange();
    void RebuildUsers();

    NxHeightFieldDesc m_Desc; // samples point at m_Samples
    std::vector<NxHeightFieldSample> m_Samples;
    std::vector<int16_t> m_Heights;
    int16_t m_Min = 0;
    int16_t m_Max = 0;
    std::vector<NxShape*> m_Users;
    bool m_Released = false;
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
