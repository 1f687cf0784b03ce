#pragma once
// Cloth: a triangle mesh of particles simulated as a Bullet soft body in a
// scene. The kit writes its results after every step into the caller's
// receive buffers (positions, normals, indices, parent indices and counts).
// Tearing splits particles into the spare room of those buffers.

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxTypes.h"

#include <vector>

class NxScene;
class NxShape;
class NxStream;
class btSoftBody;
struct btSoftBodyWorldInfo;

enum NxClothFlag
{
    NX_CLF_PRESSURE = 1,
    NX_CLF_STATIC = 2,
    NX_CLF_DISABLE_COLLISION = 4,
    NX_CLF_SELFCOLLISION = 8,
    NX_CLF_GRAVITY = 0x20,
    NX_CLF_BENDING = 0x40,
    NX_CLF_DAMPING = 0x100,
    NX_CLF_COLLISION_TWOWAY = 0x200,
    NX_CLF_TEARABLE = 0x1000
};

enum NxClothMeshFlag
{
    NX_CLOTH_MESH_16_BIT_INDICES = 2,
    NX_CLOTH_MESH_TEARABLE = 256
};

enum NxClothAttachmentFlag
{
    NX_CLOTH_ATTACHMENT_TWOWAY = 1,
    NX_CLOTH_ATTACHMENT_TEARABLE = 2
};

enum NxMeshDataFlag
{
    NX_MDF_16_BIT_INDICES = 1
};

struct NxClothMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 6;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

// True when the stream received the mesh: points finite, indices within them.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);

class NxClothMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Points.size()); }
    uint32_t getNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const NxVec3* getVertices() const { return m_Points.data(); }
    const uint32_t* getTriangles() const { return m_Indices.data(); }
    uint32_t getFlags() const { return m_Flags; }
    int getReferenceCount() const { return m_References; }

    // The kit's own.
    NxClothMesh(std::vector<NxVec3>&& points, std::vector<uint32_t>&& indices, uint32_t flags)
        : m_Points(std::move(points)), m_Indices(std::move(indices)), m_Flags(flags) {}
    void addReference() { ++m_References; }
    bool removeReference() { return --m_References == 0 && m_Released; }
    bool markReleased() { m_Released = true; return m_References == 0; }

private:
    std::vector<NxVec3> m_Points;
    std::vector<uint32_t> m_Indices;
    uint32_t m_Flags;
    int m_References = 0;
    bool m_Released = false;
};

// Null when the stream does not hold a whole cloth mesh.
NxClothMesh* NxReadCookedClothMesh(const NxStream& stream);

// Where the kit writes a cloth's results after each step. Null pointers are
// skipped; counts are written where their pointers are set.
struct NxMeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 12;
    uint32_t verticesNormalByteStride = 12;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 2;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 2;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0;
};

struct NxClothDesc
{
    NxClothMesh* clothMesh = nullptr;
    NxPose globalPose;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.01f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float attachmentTearFactor = 1.5f;
    uint32_t solverIterations = 5;
    NxVec3 externalAcceleration;
    float wakeUpCounter = 0.4f;
    NxMeshData meshData;
    NxCollisionGroup collisionGroup = 0;
    uint32_t flags = NX_CLF_GRAVITY;
    void* userData = nullptr;

    void setToDefault() { *this = NxClothDesc(); }
    // A mesh, positive density and thickness, stiffnesses in (0, 1], a tear
    // factor above 1 when tearable, receive buffers that hold the mesh.
    bool isValid() const;
};

// Per-particle limits of a cloth that follows constraint positions (16 bytes).
struct NxClothConstrainCoefficients
{
    float maxDistance;
    float maxDistanceBias;
    float collisionSphereRadius;
    float collisionSphereDistance;
};

class NxCloth
{
public:
    NxScene& getScene() const { return *m_Scene; }
    NxClothMesh* getClothMesh() const { return m_Mesh; }
    uint32_t getNumberOfParticles() const;
    void* userData = nullptr;

    uint32_t getFlags() const { return m_Flags; }
    void setFlags(uint32_t flags);
    void setBendingStiffness(float value);
    float getBendingStiffness() const { return m_Desc.bendingStiffness; }
    void setStretchingStiffness(float value);
    float getStretchingStiffness() const { return m_Desc.stretchingStiffness; }
    void setDampingCoefficient(float value);
    float getDampingCoefficient() const { return m_Desc.dampingCoefficient; }
    void setThickness(float value);
    float getThickness() const { return m_Desc.thickness; }
    void setSelfCollisionThickness(float value) { m_Desc.selfCollisionThickness = value; }
    void setFriction(float value);
    float getFriction() const { return m_Desc.friction; }
    void setPressure(float value);
    float getPressure() const { return m_Desc.pressure; }
    void setTearFactor(float value) { m_Desc.tearFactor = value; }
    float getTearFactor() const { return m_Desc.tearFactor; }
    void setCollisionResponseCoefficient(float value) { m_Desc.collisionResponseCoefficient = value; }
    float getCollisionResponseCoefficient() const { return m_Desc.collisionResponseCoefficient; }
    void setAttachmentTearFactor(float value) { m_Desc.attachmentTearFactor = value; }
    float getAttachmentTearFactor() const { return m_Desc.attachmentTearFactor; }
    void setAttachmentResponseCoefficient(float value) { m_Desc.attachmentResponseCoefficient = value; }
    float getAttachmentResponseCoefficient() const { return m_Desc.attachmentResponseCoefficient; }
    float getDensity() const { return m_Desc.density; }
    void setExternalAcceleration(const NxVec3& acceleration) { m_Desc.externalAcceleration = acceleration; }
    NxVec3 getExternalAcceleration() const { return m_Desc.externalAcceleration; }
    NxCollisionGroup getGroup() const { return m_Desc.collisionGroup; }

    bool isSleeping() const;
    void putToSleep();
    void wakeUp(float wakeCounter = 0.4f);

    // Fastens the particles inside the shape to its actor.
    void attachToShape(const NxShape* shape, uint32_t attachmentFlags);
    void detachFromShape(const NxShape* shape);
    int getNbAttachedParticles() const;
    // Every particle within the radius of the position.
    void addDirectedForceAtPos(const NxVec3& position, const NxVec3& force, float radius, NxForceMode mode);

    // Followed cloth: after each step every particle is kept within its
    // maximum distance of its constraint position and out of its backstop.
    void setPositions(const void* positions, uint32_t stride);
    void setConstrainPositions(const void* positions, uint32_t stride);
    void setConstrainNormals(const void* normals, uint32_t stride);
    void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, uint32_t stride);

    // The kit's own.
    NxCloth(NxScene& scene, const NxClothDesc& desc);
    ~NxCloth();
    void beforeStep(float dt);
    // True when a particle had to be put back (see recoverNonFiniteParticles).
    bool afterStep(float dt);
    // True the first time only: one report per cloth.
    bool firstRecovery();
    // Rigid bodies this cloth's contacts pushed, with the share of the push
    // they keep (0 one-way, the response coefficient two-way).
    void collectPushedBodies(std::vector<std::pair<const void*, float>>& bodies) const;
    btSoftBody* softBody() const { return m_Body; }
    void actorReleased(const NxActor& actor);
    void writeMeshData();

private:
    void applyMaterials();
    void applyCollisionFlags();
    bool tearOnce();
    void releaseTornAttachments();
    void applyConstraints(float dt);
    bool recoverNonFiniteParticles();
    void removeAnchor(int i);

    NxScene* m_Scene;
    NxClothMesh* m_Mesh;
    NxClothDesc m_Desc;
    uint32_t m_Flags;
    btSoftBodyWorldInfo* m_WorldInfo;
    btSoftBody* m_Body;
    std::vector<uint32_t> m_Parents;
    std::vector<NxVec3> m_ConstrainPositions;
    std::vector<NxVec3> m_ConstrainNormals;
    std::vector<NxClothConstrainCoefficients> m_Coefficients;
    struct Attachment
    {
        const NxShape* shape;
        uint32_t flags;
    };
    std::vector<Attachment> m_Attachments;
    std::vector<Attachment> m_AnchorShapes; // per Bullet anchor, in its order
    bool m_Recovered = false;
};
