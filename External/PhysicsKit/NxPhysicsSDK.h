#pragma once
// The kit's root object. Create it with NxCreatePhysicsSDK before any other
// kit or Bullet object: the first call routes every Bullet allocation to its
// allocator, once for the life of the process.
//
// Ownership: the SDK owns its scenes and meshes; a scene owns its actors,
// shapes, joints, cloths and materials. Every create has its release, and a
// release of something that is not (or no longer) the owner's is ignored.
// Pointers handed out dangle after their release. Units: meters, kilograms,
// seconds, radians.

#include "External/PhysicsKit/NxUserInterfaces.h"

#include <vector>

class NxScene;
struct NxSceneDesc;
class NxCCDSkeleton;
struct NxSimpleTriangleMesh;
class NxStream;
class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;
struct NxHeightFieldDesc;
class NxClothMesh;

// The kit version the engine asks for.
enum { NX_PHYSICS_SDK_VERSION = 0x02080300 };

enum NxParameter
{
    NX_SKIN_WIDTH = 1,                   // contact threshold; twice the linear slop
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,             // negative: no restitution below -value
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_CCD_EPSILON = 73,
    NX_IMPROVED_SPRING_SOLVER = 98,
    NX_PARAMS_NUM_VALUES = 99
};

// The descriptor's words in the kit's field order; kept, not interpreted.
struct NxPhysicsSDKDesc
{
    unsigned words[7] = {65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};
};

class NxPhysicsSDK
{
public:
    // False (with an error) for an unknown parameter or a value that is not
    // finite: the parameter keeps its value. Every scene picks up a change.
    bool setParameter(NxParameter parameter, float value);
    // 0 for an unknown parameter.
    float getParameter(NxParameter parameter) const;

    // The descriptor is copied, not retained. The scene is the SDK's until
    // releaseScene (which releases everything in it) or release().
    NxScene* createScene(const NxSceneDesc& desc);
    void releaseScene(NxScene& scene);
    int getNbScenes() const { return int(m_Scenes.size()); }

    // Null for a mesh without points.
    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh);
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton);

    // Meshes from cooked data: null (with an error) when the stream does not
    // read back. Releasing a mesh that shapes still use takes effect when the
    // last of them goes.
    NxTriangleMesh* createTriangleMesh(const NxStream& stream);
    void releaseTriangleMesh(NxTriangleMesh& mesh);
    int getNbTriangleMeshes() const { return int(m_TriangleMeshes.size()); }
    NxConvexMesh* createConvexMesh(const NxStream& stream);
    void releaseConvexMesh(NxConvexMesh& mesh);
    int getNbConvexMeshes() const { return int(m_ConvexMeshes.size()); }
    NxHeightField* createHeightField(const NxHeightFieldDesc& desc); // null when invalid
    void releaseHeightField(NxHeightField& field);
    int getNbHeightFields() const { return int(m_HeightFields.size()); }
    // Cloth meshes live until released and their last cloth goes.
    NxClothMesh* createClothMesh(const NxStream& stream);
    void releaseClothMesh(NxClothMesh& mesh);
    int getNbClothMeshes() const { return int(m_ClothMeshes.size()); }

    // Releases the scenes left, then the meshes (used or not), then the SDK:
    // every kit pointer dangles afterwards. The allocator stays installed.
    void release();

    // The kit's own.
    NxPhysicsSDK(NxUserOutputStream* output, const NxPhysicsSDKDesc& desc);
    ~NxPhysicsSDK();
    void reportError(NxErrorCode code, const char* message, const char* file, int line) const;
    // A released mesh's last user went.
    void destroyTriangleMesh(NxTriangleMesh& mesh);
    void destroyConvexMesh(NxConvexMesh& mesh);
    void destroyHeightField(NxHeightField& field);
    void destroyClothMesh(NxClothMesh& mesh);

private:
    NxUserOutputStream* m_Output;
    NxPhysicsSDKDesc m_Desc;
    float m_Parameters[NX_PARAMS_NUM_VALUES];
    std::vector<NxScene*> m_Scenes;
    std::vector<NxTriangleMesh*> m_TriangleMeshes;
    std::vector<NxConvexMesh*> m_ConvexMeshes;
    std::vector<NxHeightField*> m_HeightFields;
    std::vector<NxClothMesh*> m_ClothMeshes;
};

// Null when the version is not the kit's (the error goes to the stream).
// Neither the allocator nor the output stream is owned: the allocator must
// outlive every kit and Bullet block (it is installed once, by the first call,
// and later calls' allocators are not used), the stream must outlive the SDK;
// a null stream drops the kit's errors.
NxPhysicsSDK* NxCreatePhysicsSDK(unsigned version, NxUserAllocator* allocator, NxUserOutputStream* output,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc());

// The engine's allocator for the kit: the "Physics" label, 16-byte aligned.
class NxEngineAllocator : public NxUserAllocator
{
public:
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
};

// The kit's allocation, for the kit's and Bullet's blocks.
void* NxKitAlloc(size_t size);
void NxKitFree(void* memory);

// Bullet's built-in profiler keeps one global tree of zones, which scenes
// stepping on several threads would corrupt: replaces its enter and leave
// hooks by ones that do nothing. Call before scenes step off the main thread.
void NxInstallThreadSafeProfileHooks();
