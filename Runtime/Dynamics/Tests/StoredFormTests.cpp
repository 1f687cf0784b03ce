// The stored forms of the physics classes: written byte-exact in the field
// order of the files, read back unchanged, and the older layouts and field
// names of earlier files read into today's fields.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "External/PhysicsKit/NxMaterial.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>

using namespace PhysicsTest;

namespace
{
typedef std::vector<std::uint8_t> Bytes;

template<class T>
T& Fresh()
{
    // Physics is started before the object is produced, and Reset runs before the reference goes
    // back, so a test can read a stored form straight into the result.
    StartPhysics();
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return *object;
}

// Written, read into a fresh object, written again: the same bytes.
template<class T>
void ExpectRoundTrip(T& object)
{
    // Both byte vectors come from the class's own writer, so equality shows that its reading and
    // writing agree but says nothing about the order of the fields. That order is pinned
    // separately by comparing a Rigidbody with the layout spelled out in StoredRigidbody.
    const Bytes first = WriteStreamedObject(object);
    T& copy = Fresh<T>();
    ReadStreamedObject(copy, first);
    EXPECT_EQ(first, WriteStreamedObject(copy)) << T::GetClassStringStatic();
}

// Stands for the part that stored components have in common. The derived layouts call TransferBase
// right after SetVersion, so the game object reference comes ahead of their own fields. A member
// template cannot be virtual, so each derived Transfer has to make that call itself.
struct StoredComponent
{
    PPtr<Tovix::GameObject> gameObject;
    template<class T> void TransferBase(T& transfer) { transfer.Transfer(gameObject, "m_GameObject"); }
};

// Version 1 boxes stored half extents.
struct BoxV1 : StoredComponent
{
    PPtr<PhysicMaterial> material;
    bool isTrigger = true;
    bool enabled = true;
    // Half sizes that differ per axis, so a swapped axis or a missed doubling shows: 0.5, 1.0 and
    // 1.5 must come back as a size of 1, 2 and 3.
    Vector3f extents{0.5f, 1.0f, 1.5f};
    Vector3f center{0.0f, 2.0f, 0.0f};
    // Gives the name of the class whose stored form is imitated, not the name of this struct.
    static const char* GetTypeString() { return "BoxCollider"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        TransferBase(transfer);
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        // Closes the run of one-byte flags before the floats start.
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

// Rigid bodies in a given version: 1 froze rotation with one flag.
struct StoredRigidbody : StoredComponent
{
    // Selects the layout in Transfer. Left at 2 it gives the form that the body is expected to
    // write back byte for byte; the test of older layouts sets it to 1.
    int version = 2;
    // These differ from the defaults 1, 0 and 0.05 that the non-finite test expects, so a value
    // that was not read would not pass for one that was.
    float mass = 2.0f, drag = 0.5f, angularDrag = 0.25f;
    bool useGravity = false, isKinematic = true;
    uint8_t interpolate = 2;
    bool freezeRotation = true;
    // Makes 18: one bit inside the rotation mask 112 and one outside it. Version 1 does not write
    // this field.
    int constraints = 2 | 16;
    int collisionDetection = 1;
    static const char* GetTypeString() { return "Rigidbody"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        TransferBase(transfer);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        // The two versions differ in position as well as in type. The version 1 flag sits among
        // the small fields before Align, while the version 2 mask is an int after it. Moving
        // either across Align would change the bytes.
        if (version == 1)
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
        if (version != 1)
            transfer.Transfer(constraints, "m_Constraints");
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
};

struct OldMaterial
{
    std::string name = "Bouncy";
    // The bounciness of 2 lies above the kit's limit of 1 on purpose, so that the stored value and
    // the value handed to the kit can be told apart.
    float dynamicFriction = 0.1f, staticFriction = 0.2f, bouncyness = 2.0f;
    // The bounce mode uses the kit's numbering: the 1 stored here must be read as 2 by the script
    // getter.
    int frictionCombine = 3, bounceCombine = 1;
    Vector3f direction{0.0f, 1.0f, 0.0f};
    float dynamicFriction2 = 0.3f, staticFriction2 = 0.4f;
    static const char* GetTypeString() { return "PhysicMaterial"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        transfer.Transfer(bouncyness, "bouncyness");
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
        transfer.Transfer(direction, "frictionDirection2");
        transfer.Transfer(dynamicFriction2, "dynamicFriction2");
        transfer.Transfer(staticFriction2, "staticFriction2");
    }
};

struct OldManager
{
    Vector3f gravity{0.0f, -20.0f, 0.0f};
    PPtr<PhysicMaterial> material;
    float bounce = 3.0f, sleep = 0.25f, sleepAngular = 0.5f, maxAngular = 9.0f, penalty = 0.02f;
    // Above the accepted range, so reading it must bring it down to 100.
    int iterations = 250;
    bool raycastsHitTriggers = false;
    // 32 rows with the low four bits cleared, a pattern that cannot be mistaken for a row in which
    // all bits are set.
    std::vector<unsigned> matrix = std::vector<unsigned>(32, 0xFFFFFFF0u);
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(material, "m_DefaultMaterial");
        // The key is spelled as the stored files have it. Correcting the spelling here would make
        // the test store a different field name.
        transfer.Transfer(bounce, "m_BounceTreshold");
        transfer.Transfer(sleep, "m_SleepVelocity");
        transfer.Transfer(sleepAngular, "m_SleepAngularVelocity");
        transfer.Transfer(maxAngular, "m_MaxAngularVelocity");
        transfer.Transfer(penalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(iterations, "m_SolverIterationCount");
        transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// Writes only the field data, by running the struct's own Transfer on a binary writer. The tests
// call it with version 2 bodies, whose layout ReadStreamedObject can take directly; the older
// layouts go through Store and ReadTolerantly.
Bytes StreamOf(StoredRigidbody& stored)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    stored.Transfer(writer);
    // The writer works through a cache, so the bytes are returned only after writing has been
    // completed and has reported success.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}
} // namespace

// The copy starts from the same Reset as the original, so a field left at its default would match
// even if reading skipped it. Values are therefore set first, such as a mass of 3 against the
// default 1 and a radius of 0.75 against 0.5.
TEST(StoredForm, EveryClassRoundTripsByteExact)
{
    PhysicsManager& manager = Fresh<PhysicsManager>();
    manager.SetBounceThreshold(1.5f);
    manager.SetSleepVelocity(0.15f);
    manager.SetSleepAngularVelocity(0.3f);
    manager.SetMaxAngularVelocity(9.0f);
    manager.IgnoreCollision(3, 8, true);
    ExpectRoundTrip(manager);

    PhysicMaterial& material = Fresh<PhysicMaterial>();
    material.SetName("Ice");
    material.SetBounciness(0.3f);
    material.SetFrictionCombine(2);
    material.SetFrictionDirection2(Vector3f(0.0f, 0.0f, 2.0f));
    ExpectRoundTrip(material);

    BoxCollider& box = Fresh<BoxCollider>();
    box.SetSize(Vector3f(1.0f, 2.0f, 3.0f));
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    box.SetIsTrigger(true);
    ExpectRoundTrip(box);

    SphereCollider& sphere = Fresh<SphereCollider>();
    sphere.SetRadius(0.75f);
    ExpectRoundTrip(sphere);

    CapsuleCollider& capsule = Fresh<CapsuleCollider>();
    capsule.SetHeight(3.0f);
    capsule.SetDirection(2);
    ExpectRoundTrip(capsule);

    Rigidbody& body = Fresh<Rigidbody>();
    body.SetMass(3.0f);
    body.SetConstraints(Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotationZ);
    body.SetInterpolation(Rigidbody::kExtrapolate);
    ExpectRoundTrip(body);
}

TEST(StoredForm, RigidbodyVersion2IsWrittenInTheFilesFieldOrder)
{
    StoredRigidbody stored;
    Rigidbody& body = Fresh<Rigidbody>();
    ReadStreamedObject(body, StreamOf(stored));
    // The expected bytes come from StoredRigidbody, not from the class, so a field that Rigidbody
    // both writes and reads in the wrong place fails here although it would survive a round trip.
    EXPECT_EQ(StreamOf(stored), WriteStreamedObject(body));
    EXPECT_EQ(2 | 16, body.GetConstraints());
    EXPECT_EQ(1, body.GetCollisionDetectionMode());
    EXPECT_EQ(2, body.GetInterpolation());
}

TEST(StoredForm, OlderLayoutsAndNamesAreRead)
{
    BoxV1 oldBox;
    BoxCollider& box = Fresh<BoxCollider>();
    ReadTolerantly(box, Store(oldBox));
    EXPECT_EQ(1.0f, box.GetSize().x);
    EXPECT_EQ(2.0f, box.GetSize().y);
    EXPECT_EQ(3.0f, box.GetSize().z);
    EXPECT_EQ(2.0f, box.GetCenter().y);
    EXPECT_TRUE(box.GetIsTrigger());

    // Both flag values are needed: true alone would also pass if the rotation bits were set for
    // any version 1 body.
    for (bool freeze : {true, false})
    {
        StoredRigidbody oldBody;
        oldBody.version = 1;
        oldBody.freezeRotation = freeze;
        Rigidbody& body = Fresh<Rigidbody>();
        ReadTolerantly(body, Store(oldBody));
        // 112 is 16 + 32 + 64, the three rotation bits. With the flag off the mask must be 0, not
        // the struct's 18, because version 1 stores no mask.
        EXPECT_EQ(freeze ? 112 : 0, body.GetConstraints()) << freeze;
        EXPECT_EQ(1, body.GetCollisionDetectionMode());
    }

    OldMaterial oldMaterial;
    PhysicMaterial& material = Fresh<PhysicMaterial>();
    ReadTolerantly(material, Store(oldMaterial));
    // Read before AwakeFromLoad to show that loading keeps the 2; the limit applies only to what
    // the kit material receives afterwards.
    EXPECT_EQ(2.0f, material.GetBounciness()); // stored unchanged
    material.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1.0f, material.GetKitMaterial()->getRestitution()); // the kit gets at most 1
    EXPECT_EQ(2, material.GetBounceCombine()); // kit minimum is script 2

    OldManager oldManager;
    PhysicsManager& manager = Fresh<PhysicsManager>();
    ReadTolerantly(manager, Store(oldManager));
    EXPECT_FLOAT_EQ(3.0f, manager.GetBounceThreshold());
    EXPECT_FLOAT_EQ(0.25f, manager.GetSleepVelocity());
    EXPECT_FLOAT_EQ(0.02f, manager.GetMinPenetrationForPenalty());
    EXPECT_EQ(100, manager.GetSolverIterationCount());
    EXPECT_FALSE(manager.GetRaycastsHitTriggers());
    // Row 4 stands for the matrix and must hold the stored pattern with its low four bits clear.
    EXPECT_EQ(0xFFFFFFF0u, manager.GetLayerCollisionMatrix()[4]);
}

namespace
{
// A sphere stored with the values given.
struct StoredSphere : StoredComponent
{
    PPtr<PhysicMaterial> material;
    bool isTrigger = false, enabled = true;
    float radius = 0.0f;
    Vector3f center;
    static const char* GetTypeString() { return "SphereCollider"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        TransferBase(transfer);
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(center, "m_Center");
    }
};
} // namespace

// Stored values the simulation cannot hold (NaN, infinite) take the defaults
// when loaded, before anything reaches the kit.
TEST(StoredForm, NonFiniteStoredValuesTakeTheDefaults)
{
    // NaN compares unequal to everything, itself included, so the EXPECT_EQ checks below cannot
    // pass while a NaN is still in the field.
    const float nan = std::nanf("");
    const float inf = INFINITY;

    StoredRigidbody stored;
    stored.mass = nan;
    stored.drag = nan;
    stored.angularDrag = nan;
    Rigidbody& body = Fresh<Rigidbody>();
    // The body is checked right after reading, with no further call, whereas the collider and the
    // manager below get an explicit CheckConsistency first.
    ReadStreamedObject(body, StreamOf(stored));
    EXPECT_EQ(1.0f, body.GetMass());
    EXPECT_EQ(0.0f, body.GetDrag());
    EXPECT_EQ(0.05f, body.GetAngularDrag());

    StoredSphere sphere;
    // An infinite radius falls back to the default 0.5. A finite but huge one is treated
    // differently: the repair tests expect 3e38 to be limited to 1e6.
    sphere.radius = inf;
    sphere.center = Vector3f(nan, 0.0f, 0.0f);
    SphereCollider& collider = Fresh<SphereCollider>();
    ReadTolerantly(collider, Store(sphere));
    collider.CheckConsistency();
    EXPECT_EQ(0.5f, collider.GetRadius());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), collider.GetCenter());

    OldManager oldManager;
    // Only y is bad, yet the expected result is the complete default vector (0, -9.81, 0).
    oldManager.gravity = Vector3f(0.0f, nan, 0.0f);
    PhysicsManager& manager = Fresh<PhysicsManager>();
    ReadTolerantly(manager, Store(oldManager));
    manager.CheckConsistency();
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), manager.GetGravity());
}
