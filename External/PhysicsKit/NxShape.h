#pragma once
// A shape of an actor: a box, a sphere, a capsule, a wheel, a convex mesh, a
// triangle mesh or a height field, one child of the actor's Bullet compound.
// Its local pose is relative to the actor's frame. Mesh and height-field
// shapes hold a reference on their mesh or field while they live.

#include "External/PhysicsKit/NxQueries.h"
#include "External/PhysicsKit/NxTypes.h"
#include "External/PhysicsKit/NxWheel.h"

class NxActor;
class NxCCDSkeleton;
class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;
class btCollisionShape;
class btCollisionObject;
class btTransform;

enum NxShapeType
{
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4, // a ray wheel of the radius; no collision geometry
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7
};

enum NxMeshShapeFlag
{
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 // contacts on internal edges take the face normal
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1,
    NX_TRIGGER_ON_LEAVE = 2,
    NX_TRIGGER_ON_STAY = 4,
    NX_TRIGGER_ENABLE = 7,
    NX_SF_DISABLE_RAYCASTING = 64,
    NX_SF_DYNAMIC_DYNAMIC_CCD = 0x2000
};

enum NxCapsuleShapeFlag
{
    NX_SWEPT_SHAPE = 1 // a segment: collides by a ray along its axis
};

struct NxShapeDesc
{
    explicit NxShapeDesc(NxShapeType t) : type(t) {}

    NxShapeType type;
    NxPose localPose;
    unsigned shapeFlags = 0;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    void* userData = nullptr;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    // Box half extents; sphere and capsule radius; capsule height between the
    // two hemisphere centres, along the shape's y axis.
    NxVec3 dimensions{1.0f, 1.0f, 1.0f};
    float radius = 1.0f;
    float height = 1.0f;
    unsigned capsuleFlags = 0;
    NxWheelDesc wheel; // wheel shapes
    // Mesh shapes: the mesh and NxMeshShapeFlag bits.
    NxTriangleMesh* meshData = nullptr;
    NxConvexMesh* convexMesh = nullptr;
    unsigned meshFlags = 0;
    // Height-field shapes: sample (row, column) sits at (row x rowScale,
    // height x heightScale, column x columnScale) in the shape's frame; a
    // triangle's material is materialIndexHighBits | the sample's 7 bits.
    NxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    NxMaterialIndex materialIndexHighBits = 0;
    NxMaterialIndex holeMaterial = 0; // collides like any other: Bullet has no holes

    // Bullet checks nothing: finite pose with a unit rotation, finite
    // non-negative box extents and capsule height, finite positive radius;
    // a mesh for mesh shapes; a field, finite non-zero scales and material
    // high bits without any of their low seven bits for height fields.
    bool isValid() const;
};

class NxShape
{
public:
    NxShapeType getType() const { return m_Type; }
    NxActor& getActor() const { return *m_Actor; }
    void* userData = nullptr;

    NxPose getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const NxPose& pose);
    NxPose getGlobalPose() const;
    // Moves the actor so that this shape lands on the pose (static actors).
    void setGlobalPose(const NxPose& pose);
    void getWorldBounds(NxBounds3& bounds) const;

    unsigned getFlags() const { return m_Flags; }
    void setFlag(unsigned flag, bool value);
    bool getFlag(unsigned flag) const { return (m_Flags & flag) == flag; }
    NxCollisionGroup getGroup() const { return m_Group; }
    void setGroup(NxCollisionGroup group);
    NxMaterialIndex getMaterial() const { return m_Material; }
    void setMaterial(NxMaterialIndex index) { m_Material = index; }
    NxCCDSkeleton* getCCDSkeleton() const { return m_CCDSkeleton; }
    void setCCDSkeleton(NxCCDSkeleton* skeleton);

    // Box.
    NxVec3 getDimensions() const;
    void setDimensions(const NxVec3& halfExtents);
    // Sphere and capsule.
    float getRadius() const;
    void setRadius(float radius);
    // Capsule.
    unsigned getCapsuleFlags() const { return m_CapsuleFlags; }
    float getHeight() const;
    void setHeight(float height);

    // Volume of the shape at its size (mass from shapes; 0 for wheels,
    // triangle meshes and height fields).
    float getVolume() const;

    // Mesh shapes.
    NxTriangleMesh* getTriangleMesh() const { return m_TriangleMesh; }
    NxConvexMesh* getConvexMesh() const { return m_ConvexMesh; }
    unsigned getMeshFlags() const { return m_MeshFlags; }
    // A triangle of a triangle-mesh shape in world space; false without it.
    bool getWorldTriangle(unsigned faceID, NxVec3 corners[3]) const;
    // Height-field shapes.
    NxHeightField* getHeightField() const { return m_HeightField; }
    float getHeightScale() const { return m_HeightScale; }
    float getRowScale() const { return m_RowScale; }
    float getColumnScale() const { return m_ColumnScale; }
    NxMaterialIndex getMaterialIndexHighBits() const { return m_MaterialHighBits; }
    // The material of a contact at a world point: the shape's, or for a
    // height field the high bits with the nearest sample's 7 bits.
    NxMaterialIndex getMaterialAt(const NxVec3& worldPoint) const;

    // Wheel shapes (nothing, or 0, for other shapes).
    bool isWheel() const { return m_Wheel != nullptr; }
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const;
    void setSuspension(const NxSpringDesc& spring);
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function);
    void setLateralTireForceFunction(const NxTireFunctionDesc& function);
    void setInverseWheelMass(float inverseMass);
    void setMotorTorque(float torque);
    float getMotorTorque() const;
    void setBrakeTorque(float torque);
    float getBrakeTorque() const;
    void setSteerAngle(float radians);
    float getSteerAngle() const;
    void setAxleSpeed(float radiansPerSecond);
    float getAxleSpeed() const;
    // The ground the wheel stands on after the last step (null in the air).
    NxShape* getContact(NxWheelContactData& contact) const;
    NxWheelState* wheelState() const { return m_Wheel; }

    // This shape alone. The ray: false without a hit within maxDist. Safe on
    // any thread while the scene does not change.
    bool raycast(const NxRay& ray, float maxDist, unsigned hintFlags, NxRaycastHit& hit, bool firstHit) const;
    bool checkOverlapSphere(const NxSphere& sphere) const;

    // The kit's own.
    NxShape(NxActor& actor, const NxShapeDesc& desc);
    ~NxShape();
    btCollisionShape* bulletShape() const { return m_Shape; }
    // A copy of the Bullet shape that belongs to no actor: the probe that
    // trigger scans and queries move around.
    btCollisionShape* makeBulletCopy() const;
    // Bullet centres a height field on its bounds: the Bullet shape sits at
    // this offset in the shape's frame (identity for other shapes).
    btTransform bulletOffset() const;
    btTransform bulletGlobalPose() const;
    // A collision object over this shape alone, for Bullet's internal-edge
    // adjustment of mesh contacts (null for other shapes).
    btCollisionObject* edgeProbe() const { return m_EdgeProbe; }
    void heightFieldChanged() { RebuildBulletShape(); }

private:
    void RebuildBulletShape();
    btCollisionShape* MakeBulletShape() const;

    NxActor* m_Actor;
    NxShapeType m_Type;
    NxPose m_LocalPose;
    unsigned m_Flags;
    NxCollisionGroup m_Group;
    NxMaterialIndex m_Material;
    NxCCDSkeleton* m_CCDSkeleton;
    NxVec3 m_Dimensions;
    float m_Radius;
    float m_Height;
    unsigned m_CapsuleFlags;
    NxTriangleMesh* m_TriangleMesh;
    NxConvexMesh* m_ConvexMesh;
    unsigned m_MeshFlags;
    NxHeightField* m_HeightField;
    float m_HeightScale, m_RowScale, m_ColumnScale;
    NxMaterialIndex m_MaterialHighBits;
    btCollisionShape* m_Shape;
    btCollisionObject* m_EdgeProbe;
    NxWheelState* m_Wheel;
};
