/*
 * Keeps the 2D physics settings in ranges the solver can work with and copies them from the member
 * fields into Box2D's global variables and the current world. The fields are the master copy, with
 * angles in degrees, and UpdateBox2DProperties rewrites its globals from them as a set.
 * CheckConsistency repairs the fields and AwakeFromLoad pushes them, while a tunable's setter
 * clamps, stores and pushes in one call. Class initialisation and cleanup tie the physics manager,
 * and the world's recreation on scene unload, to this class. The layer matrix stays in the object,
 * with one mask per layer.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include "External/Box2D/Box2D/Common/b2Settings.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTunableMinimum = 0.0001f;
// A matrix row with all 32 bits set: the layer collides with every layer.
const UInt32 kAllLayers = 0xFFFFFFFFu;

// The lower bound keeps a tunable above zero, so 0 and -5 both become 0.0001. Callers deal with
// NaN and infinity before they come here.
float ClampTunable(float value) { return physics2d::Clamp(value, kTunableMinimum, physics2d::kGeneralLimit); }
int ClampIterations(int iterations) { return iterations < 1 ? 1 : iterations; }

// The defaults, which stored values the solver cannot hold also take.
const Vector2f kDefaultGravity(0.0f, -9.81f);
const float kDefaultVelocityThreshold = 1.0f;
const float kDefaultMaxLinearCorrection = 0.2f;
// In degrees, like the rotation speed and the angular sleep tolerance below. UpdateBox2DProperties
// converts them, so 8 reaches the solver as about 0.14 radians.
const float kDefaultMaxAngularCorrection = 8.0f;
const float kDefaultMaxTranslationSpeed = 100.0f;
const float kDefaultMaxRotationSpeed = 360.0f;
const float kDefaultMinPenetrationForPenalty = 0.01f;
const float kDefaultBaumgarteScale = 0.2f;
const float kDefaultBaumgarteTimeOfImpactScale = 0.75f;
const float kDefaultTimeToSleep = 0.5f;
const float kDefaultLinearSleepTolerance = 0.01f;
const float kDefaultAngularSleepTolerance = 2.0f;

// Bounds a count on both sides: 0 becomes 1 and 5000 becomes 100. The int() makes a temporary of
// the constant, because std::min takes references and could otherwise require a definition of the
// static member.
int StoredIterations(int iterations) { return std::min(ClampIterations(iterations), int(Physics2DSettings::kMaxSolverIterations)); }
} // namespace

// InitializeDefaults also writes the solver's globals, so merely constructing this object changes
// Box2D's state.
Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    InitializeDefaults();
}

Physics2DSettings::~Physics2DSettings() {}

void Physics2DSettings::InitializeClass()
{
    // A value stored under the first name is read into the field transferred under the second, so
    // the second string must stay equal to the one used in Transfer.
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GlobalCallbacks::Get().didUnloadScene.Register(&RecreatePhysicsWorld2D);
    InitializePhysics2DManager();
}

void Physics2DSettings::CleanupClass()
{
    // Unregistered before the manager is cleaned up, so that a scene unload cannot ask for a new
    // world afterwards.
    GlobalCallbacks::Get().didUnloadScene.Unregister(&RecreatePhysicsWorld2D);
    CleanupPhysics2DManager();
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    InitializeDefaults();
}

// Gravity is only stored here; UpdateBox2DGravity is what carries it to the world.
void Physics2DSettings::InitializeDefaults()
{
    m_Gravity = kDefaultGravity;
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = kDefaultVelocityThreshold;
    m_MaxLinearCorrection = kDefaultMaxLinearCorrection;
    m_MaxAngularCorrection = kDefaultMaxAngularCorrection;
    m_MaxTranslationSpeed = kDefaultMaxTranslationSpeed;
    m_MaxRotationSpeed = kDefaultMaxRotationSpeed;
    m_MinPenetrationForPenalty = kDefaultMinPenetrationForPenalty;
    m_BaumgarteScale = kDefaultBaumgarteScale;
    m_BaumgarteTimeOfImpactScale = kDefaultBaumgarteTimeOfImpactScale;
    m_TimeToSleep = kDefaultTimeToSleep;
    m_LinearSleepTolerance = kDefaultLinearSleepTolerance;
    m_AngularSleepTolerance = kDefaultAngularSleepTolerance;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // Has to follow the assignments, since it copies the fields as they stand.
    UpdateBox2DProperties();
    NormalizeLayerCollisionMatrix();
}

void Physics2DSettings::NormalizeLayerCollisionMatrix()
{
    // Resizing touches the end of the matrix only: rows already there keep their masks. An empty
    // matrix gets 32 full rows, one with 30 rows gains rows 30 and 31, and rows past the 32nd are
    // cut.
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
}

// Each tunable goes through two steps: FiniteOr swaps NaN or infinity for the default, then the
// clamp brings a finite number into range. A time to sleep of NaN thus becomes 0.5, while one of
// -3 becomes 0.0001. Only the fields change here, not the solver's globals.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Gravity is replaced as a whole, not clamped per component, so a bad x also resets y.
    if (!IsFinite(m_Gravity) || MaxAbsComponent(m_Gravity) > physics2d::kGeneralLimit)
        m_Gravity = kDefaultGravity;
    m_VelocityIterations = StoredIterations(m_VelocityIterations);
    m_PositionIterations = StoredIterations(m_PositionIterations);
    m_VelocityThreshold = ClampTunable(physics2d::FiniteOr(m_VelocityThreshold, kDefaultVelocityThreshold));
    m_MaxLinearCorrection = ClampTunable(physics2d::FiniteOr(m_MaxLinearCorrection, kDefaultMaxLinearCorrection));
    m_MaxAngularCorrection = ClampTunable(physics2d::FiniteOr(m_MaxAngularCorrection, kDefaultMaxAngularCorrection));
    m_MaxTranslationSpeed = ClampTunable(physics2d::FiniteOr(m_MaxTranslationSpeed, kDefaultMaxTranslationSpeed));
    m_MaxRotationSpeed = ClampTunable(physics2d::FiniteOr(m_MaxRotationSpeed, kDefaultMaxRotationSpeed));
    // The upper bound is 1 here instead of the general limit, and the setter uses the same range.
    m_MinPenetrationForPenalty = physics2d::Clamp(physics2d::FiniteOr(m_MinPenetrationForPenalty, kDefaultMinPenetrationForPenalty),
                                                  kTunableMinimum, 1.0f);
    m_BaumgarteScale = ClampTunable(physics2d::FiniteOr(m_BaumgarteScale, kDefaultBaumgarteScale));
    m_BaumgarteTimeOfImpactScale = ClampTunable(physics2d::FiniteOr(m_BaumgarteTimeOfImpactScale, kDefaultBaumgarteTimeOfImpactScale));
    m_TimeToSleep = ClampTunable(physics2d::FiniteOr(m_TimeToSleep, kDefaultTimeToSleep));
    m_LinearSleepTolerance = ClampTunable(physics2d::FiniteOr(m_LinearSleepTolerance, kDefaultLinearSleepTolerance));
    m_AngularSleepTolerance = ClampTunable(physics2d::FiniteOr(m_AngularSleepTolerance, kDefaultAngularSleepTolerance));
}

// Pushes the fields without clamping them, so they should have been through CheckConsistency by
// now.
void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NormalizeLayerCollisionMatrix();
    UpdateBox2DGravity();
    UpdateBox2DProperties();
}

void Physics2DSettings::UpdateBox2DGravity()
{
    // Without a world the value simply stays in m_Gravity until a later call can deliver it.
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // A NaN component counts as not zero.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so they would hang in place under the new gravity
    // unless woken. Static and kinematic bodies and those with a gravity scale of 0 do not react
    // to gravity and are left asleep.
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2BodyType::kDynamic && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwakeState(true);
}

// These are globals of the Box2D library, not members of a world, so no world is needed and a
// change applies to all simulation that reads them. Each squared value must be written together
// with its plain partner, or the two limits would disagree.
void Physics2DSettings::UpdateBox2DProperties()
{
    const float toRadians = physics2d::kDegreesToRadians;
    b2_velocityThreshold = m_VelocityThreshold;
    b2_maxLinearCorrection = m_MaxLinearCorrection;
    b2_maxAngularCorrection = m_MaxAngularCorrection * toRadians;
    b2_maxTranslation = m_MaxTranslationSpeed;
    b2_maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    b2_maxRotation = m_MaxRotationSpeed * toRadians;
    // Squared after the conversion, so it is in radians: 360 degrees gives about 6.283, and 39.48
    // here.
    b2_maxRotationSquared = b2_maxRotation * b2_maxRotation;
    b2_polygonRadius = m_MinPenetrationForPenalty;
    b2_baumgarte = m_BaumgarteScale;
    b2_toiBaugarte = m_BaumgarteTimeOfImpactScale;
    b2_timeToSleep = m_TimeToSleep;
    b2_linearSleepTolerance = m_LinearSleepTolerance;
    b2_angularSleepTolerance = m_AngularSleepTolerance * toRadians;
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    // A gravity the solver cannot hold keeps the old one.
    if (!IsFinite(gravity))
        return;
    m_Gravity = gravity;
    UpdateBox2DGravity();
}

// Nothing is pushed, because Box2D takes iteration counts as arguments of a step and not from a
// global.
void Physics2DSettings::SetVelocityIterations(int iterations) { m_VelocityIterations = ClampIterations(iterations); }
void Physics2DSettings::SetPositionIterations(int iterations) { m_PositionIterations = ClampIterations(iterations); }

// A NaN or infinite value keeps the old one, since the clamps keep a NaN.
#define PHYSICS2D_TUNABLE_SETTER(setter, field, clamp) \
    void Physics2DSettings::setter(float value)        \
    {                                                  \
        if (!IsFinite(value))                          \
            return;                                    \
        field = clamp;                                 \
        UpdateBox2DProperties();                       \
    }
// The clamp expressions are pasted into the setter's body and refer to its parameter, so they
// depend on the name value in the macro.
PHYSICS2D_TUNABLE_SETTER(SetVelocityThreshold, m_VelocityThreshold, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetMaxLinearCorrection, m_MaxLinearCorrection, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetMaxAngularCorrection, m_MaxAngularCorrection, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetMaxTranslationSpeed, m_MaxTranslationSpeed, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetMaxRotationSpeed, m_MaxRotationSpeed, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetMinPenetrationForPenalty, m_MinPenetrationForPenalty,
                         physics2d::Clamp(value, kTunableMinimum, 1.0f))
PHYSICS2D_TUNABLE_SETTER(SetBaumgarteScale, m_BaumgarteScale, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetBaumgarteTOIScale, m_BaumgarteTimeOfImpactScale, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetTimeToSleep, m_TimeToSleep, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetLinearSleepTolerance, m_LinearSleepTolerance, ClampTunable(value))
PHYSICS2D_TUNABLE_SETTER(SetAngularSleepTolerance, m_AngularSleepTolerance, ClampTunable(value))
#undef PHYSICS2D_TUNABLE_SETTER

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // Tested before any shift or index: shifting a 32-bit value by 32 or more is undefined, and so
    // is indexing past the last row.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("Failed IgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return;
    }
    if (ignore)
    {
        // Both rows change together, so the order of the two layers does not matter. Ignoring 8
        // and 10 clears bit 10 (0x400) in row 8 and bit 8 (0x100) in row 10; for a layer paired
        // with itself, both lines touch the same bit.
        m_LayerCollisionMatrix[size_t(layer1)] &= ~(1u << layer2);
        m_LayerCollisionMatrix[size_t(layer2)] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[size_t(layer1)] |= 1u << layer2;
        m_LayerCollisionMatrix[size_t(layer2)] |= 1u << layer1;
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    // A set bit means the pair collides, so a clear bit means it is ignored. One row is enough,
    // since IgnoreLayerCollision writes both.
    return (m_LayerCollisionMatrix[size_t(layer1)] & (1u << layer2)) == 0;
}

Physics2DSettings& GetPhysics2DSettings()
{
    // The cast is unchecked: only the context slot says that this manager is a Physics2DSettings.
    return static_cast<Physics2DSettings&>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)
IMPLEMENT_CLASS_HAS_INIT(Physics2DSettings)
