// Collisions and hit lists as scripts receive them: the managed classes'
// layout, the receiver's point of view, and references that survive a
// collection of the managed heap.
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

using namespace PhysicsTest;

namespace
{
const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// T must match the managed field's type exactly: Mono copies as many bytes as the field has, so a
// smaller T would be overrun. Reference fields are read as MonoObject* or MonoArray*.
template<class T> T Field(MonoObject* object, MonoClass* klass, const char* name)
{
    T value{};
    mono_field_get_value(object, mono_class_get_field_from_name(klass, name), &value);
    return value;
}

// A value-type element of an array: its field at the class's offset.
template<class T> T ElementField(MonoArray* array, MonoClass* klass, int index, const char* name)
{
    const int size = mono_class_array_element_size(klass);
    const char* element = mono_array_addr_with_size(array, size, uintptr_t(index));
    // Mono counts a field's offset from the start of a boxed object, whose header is two pointers,
    // but array elements are stored unboxed. On a 64-bit platform 16 is therefore taken off.
    const int offset = int(mono_field_get_offset(mono_class_get_field_from_name(klass, name))) - int(2 * sizeof(void*));
    T value;
    std::memcpy(&value, element + offset, sizeof(T));
    return value;
}

// No object maps to id 0, so the expectations can compare ids without treating null references
// separately.
int InstanceIDOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}
} // namespace

TEST(PhysicsScripting, ManagedElementsHaveTheSizesOfThisPlatform)
{
    // These stop the test before a missing class is handed to Mono, which would dereference it.
    ASSERT_NE(nullptr, Common().raycastHit);
    ASSERT_NE(nullptr, Common().contactPoint);
    ASSERT_NE(nullptr, Common().collision);
    // With 8-byte references: not the 44 and 32 of a 32-bit layout.
    EXPECT_EQ(48, mono_class_array_element_size(Common().raycastHit));
    EXPECT_EQ(40, mono_class_array_element_size(Common().contactPoint));
}

// The wheel's ground hit is written at these places (the seven values, then
// the collider at the next pointer boundary).
TEST(PhysicsScripting, TheWheelHitRecordHasTheLayoutTheCallWrites)
{
    MonoClass* hit = mono_class_from_name(GetMonoManager().GetImage(0), "TovixEngine", "WheelHit");
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(72, mono_class_value_size(hit, nullptr));
    // The header is taken off as in ElementField. The reference starts at 64 and takes 8 bytes,
    // which gives the 72 above, so it is the last field of the record.
    EXPECT_EQ(64, int(mono_field_get_offset(mono_class_get_field_from_name(hit, "m_Collider"))) - int(2 * sizeof(void*)));
}

TEST(PhysicsScripting, EachPartySeesTheOtherPartyAndNormalsTowardsItself)
{
    Tovix::GameObject& ground = Placed("Ground", Vector3f(0, -0.5f, 0));
    BoxCollider& groundCollider = Add<BoxCollider>(ground);
    Rigidbody& ball = Crate(Vector3f(0, 0.5f, 0));
    Collider& ballCollider = *ball.GetGameObject().QueryComponent<BoxCollider>();

    // The collision is filled in by hand and no step runs. The ground has a collider but no rigid
    // body, so slot 1 of rigidbody is left unset.
    Collision collision;
    collision.events = Collision::kStartTouching;
    collision.rigidbody[0] = &ball;
    collision.collider[0] = &ballCollider;
    collision.collider[1] = &groundCollider;
    collision.relativeVelocity = Vector3f(0, -2, 0);
    ContactPoint contact;
    contact.collider[0] = &ballCollider;
    contact.collider[1] = &groundCollider;
    contact.point = Vector3f(0.25f, 0, 0);
    contact.normal = Vector3f(0, 1, 0); // from the ground to the ball
    // Two equal contacts check the array's length and also the distance from one element to the
    // next.
    collision.contacts = {contact, contact};

    MonoClass* klass = Common().collision;
    MonoClass* point = Common().contactPoint;
    // One value changes sign for each receiver. Stored are velocity y = -2 and normal y = 1:
    // receiver 0 sees the velocity negated (2) and the normal as stored (1), while receiver 1 sees
    // the velocity as stored (-2) and the normal negated (-1).
    struct Case
    {
        unsigned char receiver;
        Object* otherBody;
        Collider* self;
        Collider* other;
        float velocityY, normalY;
    } cases[] = {{0, nullptr, &ballCollider, &groundCollider, 2.0f, 1.0f}, {1, &ball, &groundCollider, &ballCollider, -2.0f, -1.0f}};
    for (const Case& c : cases)
    {
        // The same native collision is converted for both receivers, so a conversion that changed
        // its input would spoil the second case.
        collision.receiver = c.receiver;
        MonoObject* managed = ConvertContactToMono(&collision);
        ASSERT_NE(nullptr, managed);
        EXPECT_EQ(c.velocityY, Field<Vector3f>(managed, klass, "m_RelativeVelocity").y) << int(c.receiver);
        EXPECT_EQ(c.otherBody != nullptr ? c.otherBody->GetInstanceID() : 0, InstanceIDOf(Field<MonoObject*>(managed, klass, "m_Rigidbody")));
        EXPECT_EQ(c.other->GetInstanceID(), InstanceIDOf(Field<MonoObject*>(managed, klass, "m_Collider")));
        MonoArray* contacts = Field<MonoArray*>(managed, klass, "m_Contacts");
        // Must hold before the loop, which reads elements by address and without a bounds check.
        ASSERT_EQ(2u, mono_array_length(contacts));
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(c.normalY, ElementField<Vector3f>(contacts, point, i, "m_Normal").y);
            EXPECT_EQ(0.25f, ElementField<Vector3f>(contacts, point, i, "m_Point").x);
            EXPECT_EQ(c.self->GetInstanceID(), InstanceIDOf(ElementField<MonoObject*>(contacts, point, i, "m_ThisCollider")));
            EXPECT_EQ(c.other->GetInstanceID(), InstanceIDOf(ElementField<MonoObject*>(contacts, point, i, "m_OtherCollider")));
        }
    }
    EXPECT_EQ(nullptr, ConvertContactToMono(nullptr));

    // What a script's OnCollisionEnter (Collision) receives: the module's
    // conversion (the script component asks the installed module).
    ASSERT_NE(nullptr, GetIPhysics());
    collision.receiver = 1;
    MonoObject* throughModule = GetIPhysics()->ConvertContactToMono(&collision);
    ASSERT_NE(nullptr, throughModule);
    // Field() looks names up in klass, so the object has to be exactly that class for the next
    // read to mean anything.
    EXPECT_EQ(klass, mono_object_get_class(throughModule));
    EXPECT_EQ(ballCollider.GetInstanceID(), InstanceIDOf(Field<MonoObject*>(throughModule, klass, "m_Collider")));
}

TEST(PhysicsScripting, HitArraysKeepTheirCollidersAcrossACollection)
{
    std::vector<BoxCollider*> colliders;
    std::vector<RaycastHit> hits;
    for (int i = 0; i < 64; ++i)
    {
        colliders.push_back(&Add<BoxCollider>(Placed("Box", Vector3f(float(i) * 3.0f, 0, 0))));
        RaycastHit hit;
        // The values grow with the index, so an element written to the wrong place or with the
        // wrong stride shows up as another index's value.
        hit.point = Vector3f(float(i), 1, 2);
        hit.normal = Vector3f(0, 1, 0);
        hit.faceID = uint32_t(i);
        hit.distance = 0.5f * float(i);
        hit.barycentricCoordinate = Vector2f(0.25f, 0.5f);
        hit.collider = colliders.back();
        hits.push_back(hit);
    }
    // One empty reference among the filled ones: it must stay null in the managed array and not
    // disturb its neighbours.
    hits[7].collider = nullptr;
    MonoArray* array = ConvertNativeRaycastHitsToManaged(hits);
    ASSERT_NE(nullptr, array);
    // The handle keeps the array alive but does not pin it, so the collector is still free to move
    // it.
    const uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), false);
    // Garbage meanwhile, then a full collection that may move young objects.
    for (int i = 0; i < 20000; ++i)
        mono_object_new(mono_domain_get(), Common().collision);
    mono_gc_collect(mono_gc_max_generation());
    // The old pointer may be stale after the collection, so the array is fetched again through the
    // handle before anything is read.
    array = reinterpret_cast<MonoArray*>(mono_gchandle_get_target(handle));
    MonoClass* klass = Common().raycastHit;
    ASSERT_EQ(hits.size(), mono_array_length(array));
    for (int i = 0; i < int(hits.size()); ++i)
    {
        const int expected = i == 7 ? 0 : colliders[size_t(i)]->GetInstanceID();
        // The id is read through the reference inside the element, so this fails if the collector
        // did not keep that reference up to date.
        EXPECT_EQ(expected, InstanceIDOf(ElementField<MonoObject*>(array, klass, i, "m_Collider"))) << i;
        EXPECT_EQ(float(i), ElementField<Vector3f>(array, klass, i, "m_Point").x);
        EXPECT_EQ(i, ElementField<int>(array, klass, i, "m_FaceID"));
        EXPECT_EQ(0.5f * float(i), ElementField<float>(array, klass, i, "m_Distance"));
        EXPECT_EQ(0.5f, ElementField<Vector2f>(array, klass, i, "m_UV").y);
    }
    mono_gchandle_free(handle);
    // No hits give an array of length 0, not null, so a caller can take its length without a
    // check.
    EXPECT_EQ(0u, mono_array_length(ConvertNativeRaycastHitsToManaged({})));
}

int main(int argc, char** argv)
{
    // GoogleTest goes first because it removes its own flags from argc and argv before they are
    // passed on to the managed runtime.
    testing::InitGoogleTest(&argc, argv);
    if (!StartTestManagedRuntime(TOVIX_TEST_DATA_DIR, argc, argv))
        return 1;
    StartPhysics();
    MonoManager* manager = LoadTestScriptAssembly(TOVIX_TEST_DATA_DIR, "ScriptComponentTests.dll");
    // Returning 1 makes a failed setup count as a failed run; going on would run the tests without
    // their managed classes.
    if (manager == nullptr)
        return 1;
    // The result is kept because the script manager and then the runtime have to be shut down
    // after the last test and before the process ends.
    const int result = RUN_ALL_TESTS();
    manager->MainThreadCleanup();
    CleanupMono();
    return result;
}
