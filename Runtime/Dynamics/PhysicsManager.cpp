/*
 * Creates and tears down the physics kit's SDK and its scenes, and carries the manager's settings
 * into them. The SDK and scene pointers are globals shared by all methods here; a null SDK means
 * physics could not start, and the setters and scene work then skip the kit. InitializeClass must
 * run first, since it makes the scenes and fills the player loop slots. Settings the manager
 * stores itself reach the scene through AwakeFromLoad, which RecreateScene calls again after
 * swapping in a fresh scene. Skinned cloths live in scenes of their own, which GetClothingScene
 * hands out and SkinnedClothUpdate steps on jobs each frame.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The kit's memory: the engine's "Physics" label, 16-byte aligned.
typedef NxEngineAllocator NovodexAllocator;

// The kit's output: errors with the kit's file and line; its debug warnings dropped.
class ErrorStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override
    {
        if (code == NXE_DB_WARNING)
            return;
        DebugStringToFile(message, 0, file, line, kLogModeError);
    }
    NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override
    {
        // The assertion is logged and the kit told to carry on, so a failed kit assertion does not
        // stop the program here.
        DebugStringToFile(message, 0, file, line, kLogModeAssert);
        return NX_AR_CONTINUE;
    }
    // The kit gives no source position with a print, so this file and line stand in for it.
    void print(const char* message) override { DebugStringToFile(message, 0, __FILE__, __LINE__, kLogModeLog); }
};

NovodexAllocator gAllocator;
ErrorStream gErrorStream;
NxPhysicsSDK* gPhysicsSDK = nullptr;
// Set whenever gPhysicsSDK is, apart from the moment in RecreateScene between releasing the old
// scene and making the new one. Code that has tested the SDK may therefore use the scene without a
// second test.
NxScene* gPhysicsScene = nullptr;
NxScene* gInactivePhysicsScene = nullptr;
// A null slot has no scene yet or had its empty scene released; GetClothingScene fills it again on
// demand.
NxScene* gClothingScenes[PhysicsManager::kMaxClothingScenes] = {};
NxActor* gNULLActor = nullptr;

ProfilerInformation gUpdateSkinnedCloth("Physics.UpdateSkinnedCloth", kProfilerPhysics);

const float kDefaultSkinWidth = 0.01f;
const float kWakeCounter = 0.4f;

// Also applied to the skinned-cloth scenes. The gravity is only a start value: AwakeFromLoad
// replaces it in the main scene, SimulateClothingScene in a cloth scene on each step.
void SetupMainSceneDefaults(NxScene& scene)
{
    scene.setGravity(NxVec3{0.0f, -9.81f, 0.0f});
    scene.setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
}

// Runs at start-up and again from RecreateScene, so whatever a fresh main scene needs whichever
// manager is loaded belongs here.
void CreateDynamicsScene()
{
    NxSceneDesc desc;
    desc.maxTimestep = 1.0f / 60.0f;
    desc.maxIter = 8;
    // Made once and kept across renewals, so the shared actor that GetNULLActor puts in it
    // outlives a replaced main scene.
    if (gInactivePhysicsScene == nullptr)
        gInactivePhysicsScene = gPhysicsSDK->createScene(desc);
    gPhysicsScene = gPhysicsSDK->createScene(desc);
    SetupMainSceneDefaults(*gPhysicsScene);

    // Actor groups name the collision messages a game object wants: 0 none,
    // 1 enter and exit, 2 enter, exit and stay.
    const unsigned startEnd = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH;
    // A pair reports what the more demanding of its two groups asks for: 0 with 1 gives enter and
    // exit, 1 with 2 adds stay. Both orders of a pair are set.
    gPhysicsScene->setActorGroupPairFlags(0, 0, 0);
    gPhysicsScene->setActorGroupPairFlags(0, 1, startEnd);
    gPhysicsScene->setActorGroupPairFlags(1, 0, startEnd);
    gPhysicsScene->setActorGroupPairFlags(1, 1, startEnd);
    for (int other = 0; other < 3; ++other)
    {
        gPhysicsScene->setActorGroupPairFlags(2, NxActorGroup(other), startEnd | NX_NOTIFY_ON_TOUCH);
        gPhysicsScene->setActorGroupPairFlags(NxActorGroup(other), 2, startEnd | NX_NOTIFY_ON_TOUCH);
    }
    // Holds only until a manager awakes: SetupCollisionLayerMatrix then writes this pair too, from
    // bit 3 of word 3.
    gPhysicsScene->setGroupCollisionFlag(3, 3, false);
    CreateReports(*gPhysicsScene);

    // Material 1 is the hole material of height fields, material 2 that of wheels.
    NxMaterialDesc material;
    material.dynamicFriction = 0.0f;
    material.staticFriction = 0.0f;
    material.restitution = 0.0f;
    // The index comes from the order of creation. Material 0 exists with the scene, so these two
    // calls must come before any PhysicMaterial makes its kit material, or the fixed indices 1 and
    // 2 would go to others.
    gPhysicsScene->createMaterial(material);
    material.flags = NX_MF_DISABLE_FRICTION;
    gPhysicsScene->createMaterial(material);
}

// Tells whether the last transferred field was present in the data. Only the safe binary reader
// can find a field absent, so for the other transfers the answer is a compile-time true.
template<class TransferFunction> bool FieldWasRead(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeBinaryRead())
        return transfer.DidReadLastProperty();
    else
        return true;
}

// Releases the kit material of each loaded PhysicMaterial. With a list, the descriptions are kept
// for RecreateKitMaterial; with null they are dropped, as at shutdown.
void ReleaseAllMaterialKitObjects(std::vector<std::pair<PhysicMaterial*, NxMaterialDesc>>* saved)
{
    std::vector<PhysicMaterial*> materials;
    Object::FindObjectsOfType(materials);
    for (PhysicMaterial* object : materials)
    {
        PhysicMaterial& material = *object;
        NxMaterialDesc desc;
        // The release stands first in the condition because it must happen even when nothing is
        // saved; swapping the two tests would skip it at shutdown.
        if (material.ReleaseKitMaterial(&desc) && saved != nullptr)
            saved->push_back(std::make_pair(&material, desc));
    }
}
} // namespace

NxPhysicsSDK* GetDynamicsSDK() { return gPhysicsSDK; }
NxScene* GetDynamicsScene() { return gPhysicsScene; }
NxScene* GetInactiveDynamicsScene() { return gInactivePhysicsScene; }

PhysicsManager& GetPhysicsManager()
{
    return static_cast<PhysicsManager&>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

// Null while no manager is loaded, which the loop callbacks and RecreateScene rely on; the
// reference form above has no such answer.
PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

// ---- Class life --------------------------------------------------------------

void PhysicsManager::InitializeClass()
{
    // Lets data stored under the misspelt name load into the field that Transfer calls
    // m_BounceThreshold.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    PhysXRaycast::InitializeClass();
    InitializePhysicsModule();
    // On failure the method returns before any scene, loop slot or unload callback is set up, and
    // the null pointer tells the other methods to leave the kit alone.
    gPhysicsSDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &gAllocator, &gErrorStream);
    if (gPhysicsSDK == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    gPhysicsSDK->setParameter(NX_IMPROVED_SPRING_SOLVER, 0.0f);
    CreateDynamicsScene();
    CharacterController::CreateControllerManager();

    // The slots run only while a manager is loaded: a game without physics settings has none.
    gPlayerLoopCallbacks.PhysicsFixedUpdate = [] { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->FixedUpdate(); };
    gPlayerLoopCallbacks.PhysicsUpdate = [] { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->Update(); };
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = [] { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->RefreshWhenPaused(); };
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = [] { if (PhysicsManager* m = GetPhysicsManagerPtr()) m->SkinnedClothUpdate(); };
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = [] {
        if (PhysicsManager* m = GetPhysicsManagerPtr())
            m->ResetInterpolatedTransformPosition();
    };
    // Renewal is tied to unloading because only then can the main scene be empty of actors,
    // shapes, joints and cloths.
    GlobalCallbacks::Get().didUnloadScene.Register(&PhysicsManager::RecreateScene);
}

// Undoes InitializeClass. The loop slots go first so that no update can reach a scene being
// released; the SDK goes last because the scenes are released through it.
void PhysicsManager::CleanupClass()
{
    PhysXRaycast::CleanupClass();
    CleanupPhysicsModule();
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = nullptr;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = nullptr;
    GlobalCallbacks::Get().didUnloadScene.Unregister(&PhysicsManager::RecreateScene);
    if (gPhysicsSDK == nullptr)
        return;
    CharacterController::CleanupControllerManager();
    // Kit materials belong to the main scene, so they are released while it still exists.
    ReleaseAllMaterialKitObjects(nullptr);
    for (NxScene*& scene : gClothingScenes)
        if (scene != nullptr)
        {
            gPhysicsSDK->releaseScene(*scene);
            scene = nullptr;
        }
    CleanupReports(*gPhysicsScene);
    gPhysicsSDK->releaseScene(*gPhysicsScene);
    gPhysicsSDK->releaseScene(*gInactivePhysicsScene);
    gPhysicsScene = gInactivePhysicsScene = nullptr;
    // The actor lived in the inactive scene released above; clearing the pointer lets GetNULLActor
    // make a new one after another start.
    gNULLActor = nullptr;
    gPhysicsSDK->release();
    gPhysicsSDK = nullptr;
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Gravity(0.0f, -9.81f, 0.0f)
    , m_RaycastsHitTriggers(true)
    , m_TransformMessageEnabled(true)
    , m_CachedDefaultMaterial(nullptr)
    , m_SolverIterationCount(6)
    , m_SkinnedClothTimeStep(0.0f)
    , m_LayerCollisionMatrix(kLayerCount, 0xFFFFFFFFu)
{
    const int processors = systeminfo::GetProcessorCount();
    // One processor gets a single cloth scene; otherwise four per processor up to the array's
    // size, so four processors ask for 16. The count never exceeds kMaxClothingScenes, which also
    // bounds the job array in SkinnedClothUpdate.
    m_ClothingSceneSlots = processors < 2 ? 1 : std::min(4 * processors, int(kMaxClothingScenes));
    if (gPhysicsSDK != nullptr)
    {
        gPhysicsSDK->setParameter(NX_SKIN_WIDTH, kDefaultSkinWidth);
        gPhysicsSDK->setParameter(NX_CONTINUOUS_CD, 1.0f);
        gPhysicsSDK->setParameter(NX_CCD_EPSILON, 0.01f);
        // No default material has been loaded yet, so this gives material 0 the fallback friction
        // until AwakeFromLoad runs.
        SetupDefaultMaterial();
    }
    // Gathered once, since SetColliderTransformMessages needs the concrete collider classes each
    // time it switches their messages.
    std::vector<SInt32> classes;
    Object::FindAllDerivedClasses(ClassID(Collider), classes, false);
    m_ColliderClasses.assign(classes.begin(), classes.end());
}

// The manager owns the nodes of the interpolation list.
PhysicsManager::~PhysicsManager()
{
    for (InterpolatedBody* node : m_InterpolatedBodies)
        delete node;
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (gPhysicsSDK == nullptr)
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    gPhysicsSDK->setParameter(NX_SKIN_WIDTH, kDefaultSkinWidth);
}

void PhysicsManager::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component replaces the whole vector: a NaN in x also resets y and z.
    if (!IsFinite(m_Gravity) || MaxAbsComponent(m_Gravity) > kMaxPhysicsGravity)
        m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
}

// Pushes the stored settings into the current main scene. It serves a load and a renewal alike,
// because a new scene knows nothing of this manager's gravity, layers or default material.
void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (gPhysicsSDK == nullptr)
        return;
    gPhysicsScene->setGravity(ToNx(m_Gravity));
    SetupCollisionLayerMatrix();
    // Material 0 is shared by the whole scene, so only the manager registered in the context may
    // write it.
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == this)
        SetupDefaultMaterial();
}

// ---- Stored form -------------------------------------------------------------

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    // Must stay ahead of the return below: a remap pass visits object references only, and this is
    // the one such field here.
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    // The kit holds these; without an SDK they are read and dropped.
    float bounce = gPhysicsSDK != nullptr ? GetBounceThreshold() : 0.0f;
    // Each local starts with the kit's current value. That is what a write stores, and what stays
    // in force when a read finds no such field.
    float sleep = gPhysicsSDK != nullptr ? GetSleepVelocity() : 0.0f;
    float sleepAngular = gPhysicsSDK != nullptr ? GetSleepAngularVelocity() : 0.0f;
    float maxAngular = gPhysicsSDK != nullptr ? GetMaxAngularVelocity() : 0.0f;
    float skinWidth = GetMinPenetrationForPenalty();
    int iterations = m_SolverIterationCount;

    transfer.Transfer(bounce, "m_BounceThreshold");
    // Goes through the setter because the kit keeps the value in another form, and only when the
    // field was read.
    if (transfer.IsReading() && FieldWasRead(transfer))
        SetBounceThreshold(bounce);
    transfer.Transfer(sleep, "m_SleepVelocity");
    if (transfer.IsReading() && FieldWasRead(transfer))
        SetSleepVelocity(sleep);
    transfer.Transfer(sleepAngular, "m_SleepAngularVelocity");
    if (transfer.IsReading() && FieldWasRead(transfer))
        SetSleepAngularVelocity(sleepAngular);
    transfer.Transfer(maxAngular, "m_MaxAngularVelocity");
    if (transfer.IsReading() && FieldWasRead(transfer))
        SetMaxAngularVelocity(maxAngular);
    transfer.Transfer(skinWidth, "m_MinPenetrationForPenalty");
    if (transfer.IsReading() && FieldWasRead(transfer))
        SetMinPenetrationForPenalty(skinWidth);
    transfer.Transfer(iterations, "m_SolverIterationCount");
    // The setter clamps, so a stored count of 0 becomes 1.
    if (transfer.IsReading() && FieldWasRead(transfer))
        SetSolverIterationCount(iterations);
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    // The bool before this takes a single byte; padding brings the matrix back to an aligned
    // position in the stream.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
IMPLEMENT_CLASS_HAS_INIT(PhysicsManager)

// ---- Settings ----------------------------------------------------------------

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // Setting the same gravity again must not wake every sleeping body.
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    if (gPhysicsSDK == nullptr)
        return;
    gPhysicsScene->setGravity(ToNx(gravity));
    // A sleeping body is not moved by the solver, so without this it would stay at rest under the
    // new gravity.
    WakeUpScene();
}

void PhysicsManager::WakeUpScene()
{
    if (gPhysicsScene == nullptr)
        return;
    // Static actors cannot sleep, so the loop passes over them.
    NxActor* const* actors = gPhysicsScene->getActors();
    for (int i = 0; i < gPhysicsScene->getNbActors(); ++i)
        if (actors[i]->isDynamic())
            actors[i]->wakeUp(kWakeCounter);
}

void PhysicsManager::SetBounceThreshold(float v)
{
    // The kit holds this as a negative velocity: 2 is stored as -2, and the getter turns the sign
    // back.
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->setParameter(NX_BOUNCE_THRESHOLD, -v);
}

float PhysicsManager::GetBounceThreshold() const
{
    return gPhysicsSDK != nullptr ? -gPhysicsSDK->getParameter(NX_BOUNCE_THRESHOLD) : 0.0f;
}

void PhysicsManager::SetSleepVelocity(float v)
{
    // The kit compares squared speeds: 0.15 is stored as 0.0225 and the getter takes the root. The
    // sign is lost, so -0.15 reads back as 0.15.
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, v * v);
}

float PhysicsManager::GetSleepVelocity() const
{
    return gPhysicsSDK != nullptr ? std::sqrt(gPhysicsSDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)) : 0.0f;
}

void PhysicsManager::SetSleepAngularVelocity(float v)
{
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, v * v);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    return gPhysicsSDK != nullptr ? std::sqrt(gPhysicsSDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)) : 0.0f;
}

void PhysicsManager::SetMaxAngularVelocity(float v)
{
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->setParameter(NX_MAX_ANGULAR_VELOCITY, v);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return gPhysicsSDK != nullptr ? gPhysicsSDK->getParameter(NX_MAX_ANGULAR_VELOCITY) : 0.0f;
}

// The same kit parameter as the skin width set by the constructor and Reset.
void PhysicsManager::SetMinPenetrationForPenalty(float v)
{
    if (gPhysicsSDK != nullptr)
        gPhysicsSDK->setParameter(NX_SKIN_WIDTH, v);
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return gPhysicsSDK != nullptr ? gPhysicsSDK->getParameter(NX_SKIN_WIDTH) : 1.0f;
}

void PhysicsManager::SetSolverIterationCount(int n)
{
    // Kept in the manager, not the kit. 0 becomes 1 and 250 becomes 100; without an SDK the old
    // count stays.
    if (gPhysicsSDK != nullptr)
        m_SolverIterationCount = std::clamp(n, 1, 100);
}

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    // The kit stores the flag on a pair of shapes, and a collider has none until it is activated.
    if (a.GetShape() == nullptr || b.GetShape() == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    gPhysicsScene->setShapePairFlags(*a.GetShape(), *b.GetShape(), ignore ? NX_IGNORE_PAIR : 0);
}

static bool CheckLayers(int layer1, int layer2)
{
    // A layer is both a word index and a bit number in a 32-bit word, so a value outside 0 to 31
    // would make the shifts and indexing undefined.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", 31).c_str());
        return false;
    }
    return true;
}

// A set matrix bit means the layers collide, the reverse of the ignore argument. The kit and the
// matrix are changed together, so the choice survives a scene renewal.
void PhysicsManager::IgnoreCollision(int layer1, int layer2, bool ignore)
{
    if (!CheckLayers(layer1, layer2))
        return;
    if (gPhysicsScene != nullptr)
        gPhysicsScene->setGroupCollisionFlag(NxCollisionGroup(layer1), NxCollisionGroup(layer2), !ignore);
    // A matrix loaded with too few words is filled up first; the added words have all bits set, so
    // those layers collide by default.
    m_LayerCollisionMatrix.resize(std::max<size_t>(m_LayerCollisionMatrix.size(), kLayerCount), 0xFFFFFFFFu);
    if (ignore)
    {
        // Both halves are written to keep the matrix symmetric: ignoring 2 and 5 clears bit 5 of
        // word 2 and bit 2 of word 5.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    // Asks the kit, not the matrix. False can mean that the layers collide, that a number was out
    // of range or that there is no scene.
    if (!CheckLayers(layer1, layer2) || gPhysicsScene == nullptr)
        return false;
    return !gPhysicsScene->getGroupCollisionFlag(NxCollisionGroup(layer1), NxCollisionGroup(layer2));
}

// Only bit j of word i with i <= j reaches the kit: the kit's flags are symmetric.
void PhysicsManager::SetupCollisionLayerMatrix()
{
    if (gPhysicsScene == nullptr)
        return;
    m_LayerCollisionMatrix.resize(std::max<size_t>(m_LayerCollisionMatrix.size(), kLayerCount), 0xFFFFFFFFu);
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            gPhysicsScene->setGroupCollisionFlag(NxCollisionGroup(i), NxCollisionGroup(j), (m_LayerCollisionMatrix[i] >> j) & 1u);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    SetupDefaultMaterial();
}

// Writes into the existing material 0 instead of making a new one, because shapes without a
// material refer to it by index.
void PhysicsManager::SetupDefaultMaterial()
{
    if (gPhysicsScene == nullptr)
        return;
    // Null when no default was chosen or the referenced object cannot be found; the fallback below
    // then overwrites whatever an earlier default left in material 0.
    PhysicMaterial* material = m_DefaultMaterial;
    if (material != nullptr)
    {
        m_CachedDefaultMaterial = material;
        material->CopyMaterialToDefault();
        return;
    }
    m_CachedDefaultMaterial = nullptr;
    NxMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0.0f;
    gPhysicsScene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

void PhysicsManager::GetPerformanceStats(PhysicsStats& stats)
{
    stats = PhysicsStats();
    if (gPhysicsScene == nullptr)
        return;
    NxSceneStats kit;
    gPhysicsScene->getStats(kit);
    stats.activeRigidbodies = kit.numDynamicActorsInAwakeGroups;
    // The kit counts only all and awake actors, so 10 dynamic actors with 4 awake give 6 sleeping.
    stats.sleepingRigidbodies = kit.numDynamicActors - kit.numDynamicActorsInAwakeGroups;
    stats.numberOfShapePairs = kit.numPairs;
    stats.numberOfStaticColliders = kit.numStaticShapes;
    stats.numberOfDynamicColliders = kit.numDynamicShapes;
}

// Made on first use and shared by all callers. The body description makes it a dynamic actor;
// CleanupClass drops it with its scene.
NxActor* PhysicsManager::GetNULLActor()
{
    if (gNULLActor == nullptr && gInactivePhysicsScene != nullptr)
    {
        NxBodyDesc body;
        NxActorDesc desc;
        desc.body = &body;
        gNULLActor = gInactivePhysicsScene->createActor(desc);
    }
    return gNULLActor;
}

void PhysicsManager::SetColliderTransformMessages(bool enabled, bool includeRigidbody)
{
    MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr();
    if (handler != nullptr)
    {
        for (int classID : m_ColliderClasses)
            handler->SetMessageHandled(classID, kTransformChanged.messageID, enabled);
        if (includeRigidbody)
            handler->SetMessageHandled(ClassID(Rigidbody), kTransformChanged.messageID, enabled);
    }
    // Recorded even when there is no message handler yet.
    m_TransformMessageEnabled = enabled;
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    SetColliderTransformMessages(enabled, false);
}

// ---- Scene renewal -----------------------------------------------------------

void PhysicsManager::RecreateScene()
{
    // Anything left in the main scene makes the method return with nothing touched, cloth scenes
    // included.
    if (gPhysicsSDK == nullptr)
        return;
    // A cloth kept across the load (DontDestroyOnLoad) lives in the main scene
    // too: the scene stays with it, as with a kept actor or joint.
    if (gPhysicsScene->getNbActors() != 0 || gPhysicsScene->getNbStaticShapes() != 0 || gPhysicsScene->getNbJoints() != 0 ||
        gPhysicsScene->getNbCloths() != 0)
        return;
    std::vector<std::pair<PhysicMaterial*, NxMaterialDesc>> saved;
    // Must come before the scene is released, as the kit materials live in it and their values
    // would go with it.
    ReleaseAllMaterialKitObjects(&saved);
    // A skinned-cloth scene still holding cloths stays: its cloths live on
    // (a character kept across the load) and would point into a released scene.
    for (NxScene*& scene : gClothingScenes)
        if (scene != nullptr && scene->getNbCloths() == 0)
        {
            gPhysicsSDK->releaseScene(*scene);
            scene = nullptr;
        }
    gPhysicsSDK->releaseScene(*gPhysicsScene);
    gPhysicsScene = nullptr;
    CreateDynamicsScene();
    for (auto& entry : saved)
    {
        // CreateDynamicsScene has already taken indices 1 and 2 in the new scene, so these follow
        // it.
        entry.first->RecreateKitMaterial(entry.second);
        entry.first->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Comes last, putting gravity, layer flags and material 0 into the new scene.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ---- Skinned-cloth scenes ----------------------------------------------------

NxScene* PhysicsManager::GetClothingScene()
{
    if (gPhysicsSDK == nullptr)
        return nullptr;
    // A scene without cloths is taken at once, else the one whose cloths
    // hold the fewest particles.
    NxScene* best = nullptr;
    // Starts at the maximum so that the first occupied scene is always taken as a candidate.
    uint64_t least = std::numeric_limits<uint64_t>::max();
    for (int i = 0; i < m_ClothingSceneSlots; ++i)
    {
        NxScene*& slot = gClothingScenes[i];
        if (slot == nullptr)
        {
            NxSceneDesc desc;
            desc.maxTimestep = 1.0f / 60.0f;
            desc.maxIter = 8;
            slot = gPhysicsSDK->createScene(desc);
            SetupMainSceneDefaults(*slot);
        }
        if (slot->getNbCloths() == 0)
            return slot;
        uint64_t particles = 0;
        for (int c = 0; c < slot->getNbCloths(); ++c)
            particles += slot->getCloths()[c]->getNumberOfParticles();
        // The strict comparison keeps the earlier slot on a tie: with 900, 400 and 400 particles
        // the second is chosen.
        if (particles < least)
        {
            least = particles;
            best = slot;
        }
        // No later scene can hold fewer than zero particles.
        if (particles == 0)
            break;
    }
    return best;
}

namespace
{
// Holds copies of the manager's values, so a job need not read the manager from its thread.
struct ClothingSceneJob
{
    NxScene* scene;
    Vector3f gravity;
    float ratio; // the fixed step over the cloth step
    float step;
};

// One skinned-cloth scene's frame, on a job thread: it touches only its
// scene, its cloths and the renderers' buffers they were handed.
void* SimulateClothingScene(void* data)
{
    const ClothingSceneJob& job = *static_cast<const ClothingSceneJob*>(data);
    NxScene& scene = *job.scene;
    // Scaling by the ratio gives each cloth step the velocity gain of one fixed step: with a fixed
    // step of 0.02 and a cloth step of 0.01 the ratio is 2, and 9.81 * 2 * 0.01 equals 9.81 *
    // 0.02.
    scene.setGravity(ToNx(job.gravity * job.ratio));
    const int count = scene.getNbCloths();
    NxCloth* const* cloths = scene.getCloths();
    for (int i = 0; i < count; ++i)
        cloths[i]->setExternalAcceleration(ToNx(FromNx(cloths[i]->getExternalAcceleration()) * job.ratio));
    scene.simulate(job.step);
    scene.flushStream();
    // Blocks until the step is finished; the buffers may be read back only after this.
    scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
    // userData is a void pointer, so it is first cast to the Cloth base; the dynamic cast then
    // passes over cloths that are not skinned.
    for (int i = 0; i < count; ++i)
        if (Tovix::SkinnedCloth* cloth = dynamic_cast<Tovix::SkinnedCloth*>(static_cast<Tovix::Cloth*>(cloths[i]->userData)))
            cloth->ReadBackSkinnedBuffers();
    return nullptr;
}
} // namespace

// The cloth step moves by a hundredth of the difference each frame: a step of 0.02 and a frame of
// 0.03 give 0.0201, so one slow frame hardly disturbs the cloth. A step of zero takes the frame's
// time whole.
void PhysicsManager::SkinnedClothUpdate()
{
    ProfilerScope sample(gUpdateSkinnedCloth);
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : TimeManager::kDefaultFixedDeltaTime;
    const float fixedDeltaTime = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedDeltaTime;
    // The cloth step follows the frame's delta time, smoothed.
    m_SkinnedClothTimeStep = m_SkinnedClothTimeStep == 0.0f ? deltaTime : 0.99f * m_SkinnedClothTimeStep + 0.01f * deltaTime;
    if (gPhysicsSDK == nullptr || m_ClothingSceneSlots == 0)
        return;

    std::vector<SkinnedMeshRenderer*> renderers;
    // Fills the list of renderers whose cloths are uploaded at the end, and must run before the
    // jobs so that they simulate this frame's skinning.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &renderers);

    // The jobs point into this local array, so the method may not return before the group has
    // finished.
    ClothingSceneJob jobs[kMaxClothingScenes];
    int jobCount = 0;
    for (int i = 0; i < m_ClothingSceneSlots; ++i)
    {
        NxScene*& slot = gClothingScenes[i];
        if (slot == nullptr)
            continue;
        // Scenes whose last cloth is gone are released here, before any job starts.
        if (slot->getNbCloths() == 0)
        {
            gPhysicsSDK->releaseScene(*slot);
            slot = nullptr;
            continue;
        }
        jobs[jobCount++] = ClothingSceneJob{slot, m_Gravity, fixedDeltaTime / m_SkinnedClothTimeStep, m_SkinnedClothTimeStep};
    }

    if (jobCount > 0)
    {
        NxInstallThreadSafeProfileHooks();
        JobScheduler* scheduler = GetJobScheduler();
        // A negative group means there is no scheduler or no group to be had. Each scene is then
        // simulated on this thread, as is a single job the scheduler refuses.
        const JobScheduler::JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(m_ClothingSceneSlots) : -1;
        for (int j = 0; j < jobCount; ++j)
            if (group < 0 || !scheduler->SubmitJob(group, &SimulateClothingScene, &jobs[j], nullptr))
                SimulateClothingScene(&jobs[j]);
        if (group >= 0)
            scheduler->WaitForGroup(group);
    }
    // Needs the buffers the jobs read back, so it follows the wait.
    SkinnedMeshRenderer::UploadSkinnedClothes(renderers);
}
