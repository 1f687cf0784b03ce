#pragma once
// The kit's character controllers: an upright capsule that moves by sweeps
// against the scene instead of by forces. A move steps up by the step
// offset, slides along what it meets sideways (walls are vertical planes to
// it), comes down again and lands where the ground is walkable; what it
// touched is told to the controller's hit report. Its body in the scene is a
// kinematic capsule placed after each move: rigid bodies are blocked by it,
// never pushed. Main thread.

#include "External/PhysicsKit/NxTypes.h"
#include "External/PhysicsKit/NxUserInterfaces.h"

#include <vector>

class NxScene;
class NxActor;
class NxShape;
class NxController;

struct NxExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

enum NxHeightFieldAxis
{
    NX_X = 0,
    NX_Y = 1,
    NX_Z = 2
};

enum NxCCTInteractionFlag
{
    NXIF_INTERACTION_INCLUDE = 0,
    NXIF_INTERACTION_EXCLUDE = 1,
    NXIF_INTERACTION_USE_FILTER = 2
};

enum NxCapsuleClimbingMode
{
    CLIMB_EASY = 0,
    CLIMB_CONSTRAINED = 1
};

// The flag word of a move.
enum NxControllerFlag
{
    NXCC_COLLISION_SIDES = 1,
    NXCC_COLLISION_UP = 2,
    NXCC_COLLISION_DOWN = 4
};

enum NxControllerAction
{
    NX_ACTION_NONE = 0,
    NX_ACTION_PUSH = 1
};

struct NxControllerShapeHit
{
    NxController* controller = nullptr;
    NxShape* shape = nullptr;
    NxExtendedVec3 worldPos;
    NxVec3 worldNormal;
    unsigned id = 0;
    NxVec3 dir;         // unit direction of the sweep that hit
    float length = 0.0f; // length of that sweep
};

struct NxControllersHit
{
    NxController* controller = nullptr;
    NxController* other = nullptr;
};

class NxUserControllerHitReport
{
public:
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
    virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;

protected:
    ~NxUserControllerHitReport() {}
};

// Position is the capsule's centre; height is the cylinder between the cap
// centres; slopeLimit is the cosine of the steepest walkable slope; the
// skin width keeps the capsule that far from what it touches.
struct NxCapsuleControllerDesc
{
    NxExtendedVec3 position;
    NxHeightFieldAxis upDirection = NX_Y;
    float slopeLimit = 0.707f;
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    NxUserControllerHitReport* callback = nullptr;
    NxCCTInteractionFlag interactionFlag = NXIF_INTERACTION_INCLUDE;
    void* userData = nullptr;
    float radius = 0.0f;
    float height = 0.0f;
    NxCapsuleClimbingMode climbingMode = CLIMB_EASY;

    // Finite values, positive radius and height, non-negative skin width and
    // step offset, slope limit in [0, 1], the Y axis up.
    bool isValid() const;
};

class NxController
{
public:
    // Moves by the displacement against the shapes of the active groups
    // (bit g for group g); a displacement shorter than minDist is not made.
    // collisionFlags receives NxControllerFlag bits.
    void move(const NxVec3& displacement, unsigned activeGroups, float minDist, unsigned& collisionFlags, float sharpness = 1.0f,
              const void* groupsMask = nullptr);
    bool setPosition(const NxExtendedVec3& position);
    const NxExtendedVec3& getPosition() const { return m_Position; }
    const NxExtendedVec3& getFilteredPosition() const { return m_Position; }
    const NxExtendedVec3& getDebugPosition() const { return m_Position; }
    NxActor* getActor() const { return m_Actor; }
    void setStepOffset(float offset);
    float getStepOffset() const { return m_Desc.stepOffset; }
    // Whether rigid bodies meet the controller's capsule.
    void setCollision(bool enabled);
    bool getCollision() const { return m_Collision; }
    // Nothing is cached between moves: a no-op.
    void reportSceneChanged() {}
    bool setRadius(float radius);
    float getRadius() const { return m_Desc.radius; }
    bool setHeight(float height);
    float getHeight() const { return m_Desc.height; }
    float getSkinWidth() const { return m_Desc.skinWidth; }
    float getSlopeLimit() const { return m_Desc.slopeLimit; }
    NxScene& getScene() const { return *m_Scene; }
    void* userData = nullptr;

    // The kit's own.
    NxController(NxScene& scene, const NxCapsuleControllerDesc& desc);
    ~NxController();
    void sceneGone() { m_Actor = nullptr; }

private:
    struct Pass;
    void PlaceActor();
    void RunPass(Pass& pass, const NxVec3& side, float up, float stepUp, unsigned groups) const;

    NxScene* m_Scene;
    NxActor* m_Actor;
    NxCapsuleControllerDesc m_Desc;
    NxExtendedVec3 m_Position;
    bool m_Collision = true;
};

class NxControllerManager
{
public:
    NxController* createController(NxScene* scene, const NxCapsuleControllerDesc& desc); // null when invalid
    void releaseController(NxController& controller);
    int getNbControllers() const { return int(m_Controllers.size()); }
    NxController* getController(int index) const { return m_Controllers[size_t(index)]; }
    void purgeControllers();

    // The kit's own.
    explicit NxControllerManager(NxUserAllocator* allocator) : m_Allocator(allocator) {}
    ~NxControllerManager();
    void sceneGone(NxScene& scene);

private:
    NxUserAllocator* m_Allocator;
    std::vector<NxController*> m_Controllers;
};

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
// A scene goes: the controllers in it lose their actors (kit-internal).
void NxControllersSceneGone(NxScene& scene);
