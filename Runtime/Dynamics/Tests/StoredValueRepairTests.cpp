// Stored physics values a file cannot be trusted with: one float of an
// object's stored form is changed to NaN, an infinity or a huge value and the
// form read into a fresh object, as a load does; the repaired value is what
// the getter then reads. Values that are in range are kept.
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace PhysicsTest;
using Tovix::HingeJoint;
using Tovix::InteractiveCloth;

namespace
{
typedef std::vector<std::uint8_t> StoredBytes;

const float kStoredNaN = std::nanf("");
const float kStoredInf = INFINITY;

template<class T>
T& Produced()
{
    StartPhysics();
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return *object;
}

// The stored form of source with the one float that holds marker changed to
// stored, read into a fresh object (and repaired, as after a load).
template<class T>
T& ReadWithChangedFloat(T& source, float marker, float stored)
{
    // The source is written anew on each call and only the byte copy is changed, so one source can
    // serve a whole table of rows.
    StoredBytes bytes = WriteStreamedObject(source);
    std::uint8_t pattern[4];
    // The search compares bit patterns, not float values, so the setter must have stored the
    // marker exactly as given. A marker that a setter limits or rounds would not be found.
    std::memcpy(pattern, &marker, 4);
    std::vector<size_t> found;
    // Steps one byte at a time, so the search needs no knowledge of where fields are aligned.
    // Writing the bound as i + 4 <= size avoids the unsigned wraparound that size - 4 would give
    // for a stream shorter than four bytes.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], pattern, 4) == 0)
            found.push_back(i);
    // A failure here does not stop the test. With no match the bytes are read back unchanged, and
    // with several only the first is replaced, so the value check that follows means something
    // only if this one passed.
    EXPECT_EQ(1u, found.size()) << "marker " << marker << " must be stored exactly once";
    if (!found.empty())
        std::memcpy(&bytes[found[0]], &stored, 4);
    T& copy = Produced<T>();
    // No repair function is called after this, so the value the getter returns shows what reading
    // alone has done.
    ReadStreamedObject(copy, bytes);
    return copy;
}

// One case for one stored float. The marker finds the field in the bytes, so it must be the value
// the source holds there and must occur nowhere else in its stored form.
template<class T>
struct RepairRow
{
    const char* field;
    float marker; // the value source holds in the field
    float stored;
    float expected;
    // Takes the loaded object and returns a plain float, so the value stays usable after
    // ExpectRepairs has destroyed that object.
    std::function<float(const T&)> read;
};

// Runs the rows one by one, with a newly loaded object for each, so a repair in one row cannot
// influence the next. The source must keep its marker values until the last row is done.
template<class T>
void ExpectRepairs(T& source, const std::vector<RepairRow<T>>& rows)
{
    for (const RepairRow<T>& row : rows)
    {
        T& loaded = ReadWithChangedFloat(source, row.marker, row.stored);
        const float value = row.read(loaded);
        // NaN is not equal to itself, so an expected NaN needs its own test. Infinities do compare
        // equal and go through EXPECT_EQ, as the break force rows rely on.
        if (std::isnan(row.expected))
            EXPECT_TRUE(std::isnan(value)) << row.field << " stored as " << row.stored;
        else
            EXPECT_EQ(row.expected, value) << row.field << " stored as " << row.stored;
        // Comes after the value has been copied out, because the reference is dead from here on.
        DestroySingleObject(&loaded);
    }
}
} // namespace

TEST(StoredValueRepair, HingeJointFramesDrivesAndLimits)
{
    // The components of a vector get different markers too, so a row can damage anchor.y alone and
    // leave x and z as they were.
    HingeJoint& source = Produced<HingeJoint>();
    source.SetAnchor(Vector3f(0.101f, 0.102f, 0.103f));
    source.SetConnectedAnchor(Vector3f(0.111f, 0.112f, 0.113f));
    source.SetAxis(Vector3f(0.121f, 0.122f, 0.123f));
    source.SetBreakForce(0.131f);
    source.SetBreakTorque(0.132f);
    JointSpring spring;
    spring.spring = 0.141f;
    spring.damper = 0.142f;
    spring.targetPosition = 0.143f;
    source.SetSpring(spring);
    JointMotor motor;
    motor.targetVelocity = 0.151f;
    motor.force = 0.152f;
    source.SetMotor(motor);
    // Each limit is repaired on its own: a NaN max is expected to become 0 even though min still
    // holds 0.161, so max is not lifted to min.
    JointLimits limits;
    limits.min = 0.161f;
    limits.max = 0.162f;
    limits.minBounce = 0.163f;
    limits.maxBounce = 0.164f;
    source.SetLimits(limits);

    using R = RepairRow<HingeJoint>;
    // For the frames, drives and limits NaN becomes 0 and an oversized value stops at the nearest
    // bound, so an anchor of -3e38 gives -1e6 and limits.min of minus infinity gives -360. Break
    // force and torque differ: plus infinity is a valid setting there and is kept, and NaN or
    // minus infinity turns into it. The in-range rows guard against a repair that replaces good
    // values.
    const std::vector<R> rows = {
        {"anchor.x", 0.101f, kStoredNaN, 0.0f, [](const HingeJoint& j) { return j.GetAnchor().x; }},
        {"anchor.y", 0.102f, kStoredInf, 1e6f, [](const HingeJoint& j) { return j.GetAnchor().y; }},
        {"anchor.z", 0.103f, -3e38f, -1e6f, [](const HingeJoint& j) { return j.GetAnchor().z; }},
        {"anchor.z in range", 0.103f, -5.0f, -5.0f, [](const HingeJoint& j) { return j.GetAnchor().z; }},
        {"connectedAnchor.x", 0.111f, -kStoredInf, -1e6f, [](const HingeJoint& j) { return j.GetConnectedAnchor().x; }},
        {"axis.y", 0.122f, kStoredNaN, 0.0f, [](const HingeJoint& j) { return j.GetAxis().y; }},
        {"axis.x", 0.121f, 3e38f, 1e6f, [](const HingeJoint& j) { return j.GetAxis().x; }},
        {"breakForce NaN", 0.131f, kStoredNaN, kStoredInf, [](const HingeJoint& j) { return j.GetBreakForce(); }},
        {"breakForce +inf (unbreakable)", 0.131f, kStoredInf, kStoredInf, [](const HingeJoint& j) { return j.GetBreakForce(); }},
        {"breakTorque -inf", 0.132f, -kStoredInf, kStoredInf, [](const HingeJoint& j) { return j.GetBreakTorque(); }},
        {"spring.spring +inf", 0.141f, kStoredInf, 1e15f, [](const HingeJoint& j) { return j.GetSpring().spring; }},
        {"spring.spring -inf", 0.141f, -kStoredInf, 0.0f, [](const HingeJoint& j) { return j.GetSpring().spring; }},
        {"spring.damper", 0.142f, kStoredNaN, 0.0f, [](const HingeJoint& j) { return j.GetSpring().damper; }},
        {"spring.targetPosition", 0.143f, kStoredInf, 1e6f, [](const HingeJoint& j) { return j.GetSpring().targetPosition; }},
        {"motor.targetVelocity", 0.151f, -kStoredInf, -1e6f, [](const HingeJoint& j) { return j.GetMotor().targetVelocity; }},
        {"motor.force", 0.152f, kStoredNaN, 0.0f, [](const HingeJoint& j) { return j.GetMotor().force; }},
        {"limits.min", 0.161f, -kStoredInf, -360.0f, [](const HingeJoint& j) { return j.GetLimits().min; }},
        {"limits.max", 0.162f, kStoredNaN, 0.0f, [](const HingeJoint& j) { return j.GetLimits().max; }},
        {"limits.max in range", 0.162f, 90.0f, 90.0f, [](const HingeJoint& j) { return j.GetLimits().max; }},
        {"limits.minBounce", 0.163f, kStoredInf, 1.0f, [](const HingeJoint& j) { return j.GetLimits().minBounce; }},
        {"limits.maxBounce", 0.164f, kStoredNaN, 0.0f, [](const HingeJoint& j) { return j.GetLimits().maxBounce; }},
    };
    ExpectRepairs(source, rows);
}

TEST(StoredValueRepair, InteractiveClothSettings)
{
    // The markers are small positive fractions, inside the ranges the rows below imply, so the
    // setters have no cause to alter them before the search.
    InteractiveCloth& source = Produced<InteractiveCloth>();
    source.SetBendingStiffness(0.201f);
    source.SetStretchingStiffness(0.202f);
    source.SetDamping(0.203f);
    source.SetThickness(0.204f);
    source.SetFriction(0.205f);
    source.SetDensity(0.206f);
    source.SetPressure(0.207f);
    source.SetCollisionResponse(0.208f);
    source.SetTearFactor(0.209f);
    source.SetAttachmentTearFactor(0.211f);
    source.SetAttachmentResponse(0.212f);

    using R = RepairRow<InteractiveCloth>;
    using C = const InteractiveCloth&;
    // The result depends on the field as well as on the bad value. NaN gives that field's default,
    // for example 0 for bending but 1 for stretching stiffness. Minus infinity gives 0 for
    // pressure, yet 0.2 for thickness and 1 for stretching stiffness, the latter being the same
    // value as for NaN. Upper bounds differ as well: 1 for friction, 1e6 for thickness and 1e9 for
    // density.
    const std::vector<R> rows = {
        {"bendingStiffness", 0.201f, kStoredInf, 1.0f, [](C c) { return c.GetBendingStiffness(); }},
        {"bendingStiffness", 0.201f, kStoredNaN, 0.0f, [](C c) { return c.GetBendingStiffness(); }},
        {"stretchingStiffness", 0.202f, kStoredNaN, 1.0f, [](C c) { return c.GetStretchingStiffness(); }},
        {"stretchingStiffness", 0.202f, -kStoredInf, 1.0f, [](C c) { return c.GetStretchingStiffness(); }},
        {"damping", 0.203f, kStoredNaN, 0.0f, [](C c) { return c.GetDamping(); }},
        {"thickness", 0.204f, -kStoredInf, 0.2f, [](C c) { return c.GetThickness(); }},
        {"thickness", 0.204f, 3e38f, 1e6f, [](C c) { return c.GetThickness(); }},
        {"friction", 0.205f, kStoredNaN, 0.5f, [](C c) { return c.GetFriction(); }},
        {"friction", 0.205f, kStoredInf, 1.0f, [](C c) { return c.GetFriction(); }},
        {"density", 0.206f, kStoredNaN, 1.0f, [](C c) { return c.GetDensity(); }},
        {"density", 0.206f, 3e38f, 1e9f, [](C c) { return c.GetDensity(); }},
        {"density in range", 0.206f, 50.0f, 50.0f, [](C c) { return c.GetDensity(); }},
        {"pressure", 0.207f, kStoredInf, 1e6f, [](C c) { return c.GetPressure(); }},
        {"pressure", 0.207f, -kStoredInf, 0.0f, [](C c) { return c.GetPressure(); }},
        {"collisionResponse", 0.208f, kStoredNaN, 0.0f, [](C c) { return c.GetCollisionResponse(); }},
        {"tearFactor", 0.209f, kStoredInf, 1e6f, [](C c) { return c.GetTearFactor(); }},
        {"attachmentTearFactor", 0.211f, kStoredNaN, 0.5f, [](C c) { return c.GetAttachmentTearFactor(); }},
        {"attachmentResponse", 0.212f, kStoredInf, 1.0f, [](C c) { return c.GetAttachmentResponse(); }},
    };
    ExpectRepairs(source, rows);
}

TEST(StoredValueRepair, CharacterControllerShapeAndCentre)
{
    CharacterController& source = Produced<CharacterController>();
    source.SetRadius(0.301f);
    // The height of 0.302 is less than twice the radius of 0.301. The test needs both stored as
    // given, since an adjusted height would no longer match its marker.
    source.SetHeight(0.302f);
    source.SetSlopeLimit(0.303f);
    source.SetStepOffset(0.304f);
    source.SetSkinWidth(0.305f);
    source.SetMinMoveDistance(0.306f);
    source.SetCenter(Vector3f(0.307f, 0.308f, 0.309f));

    using R = RepairRow<CharacterController>;
    using C = const CharacterController&;
    // For the slope limit, infinity is treated like NaN and gives 45, while an infinite skin width
    // is limited to 1e6. A height of minus infinity becomes -1e6, so the sign survives and only
    // the magnitude is limited.
    const std::vector<R> rows = {
        {"radius", 0.301f, kStoredNaN, 0.3f, [](C c) { return c.GetRadius(); }},
        {"radius", 0.301f, 3e38f, 1e6f, [](C c) { return c.GetRadius(); }},
        {"height", 0.302f, -kStoredInf, -1e6f, [](C c) { return c.GetHeight(); }},
        {"slopeLimit", 0.303f, kStoredInf, 45.0f, [](C c) { return c.GetSlopeLimit(); }},
        {"slopeLimit", 0.303f, kStoredNaN, 45.0f, [](C c) { return c.GetSlopeLimit(); }},
        {"stepOffset", 0.304f, kStoredNaN, 0.3f, [](C c) { return c.GetStepOffset(); }},
        {"skinWidth", 0.305f, kStoredInf, 1e6f, [](C c) { return c.GetSkinWidth(); }},
        {"minMoveDistance", 0.306f, kStoredNaN, 0.0f, [](C c) { return c.GetMinMoveDistance(); }},
        {"center.x", 0.307f, kStoredNaN, 0.0f, [](C c) { return c.GetCenter().x; }},
        {"center.z", 0.309f, -kStoredInf, -1e6f, [](C c) { return c.GetCenter().z; }},
        {"center.y in range", 0.308f, 0.5f, 0.5f, [](C c) { return c.GetCenter().y; }},
    };
    ExpectRepairs(source, rows);
}

TEST(StoredValueRepair, PrimitiveColliderSizesAndCentresStayWithinTheExtent)
{
    BoxCollider& box = Produced<BoxCollider>();
    box.SetSize(Vector3f(0.401f, 0.402f, 0.403f));
    box.SetCenter(Vector3f(0.404f, 0.405f, 0.406f));
    using B = const BoxCollider&;
    // Negative sizes stay negative: -3e38 is limited to -1e6, not to 0. A centre is handled in two
    // ways: a huge component is limited by itself, while a NaN in one component brings back the
    // default for the whole vector, unlike the joint's anchor and axis, where other components are
    // kept.
    ExpectRepairs(box, std::vector<RepairRow<BoxCollider>>{
                           {"size.x", 0.401f, 3e38f, 1e6f, [](B b) { return b.GetSize().x; }},
                           {"size.z", 0.403f, -3e38f, -1e6f, [](B b) { return b.GetSize().z; }},
                           {"size.y in range", 0.402f, 4.0f, 4.0f, [](B b) { return b.GetSize().y; }},
                           {"center.y", 0.405f, -3e38f, -1e6f, [](B b) { return b.GetCenter().y; }},
                           {"center.x NaN (the whole default)", 0.404f, kStoredNaN, 0.0f, [](B b) { return b.GetCenter().x; }},
                       });

    SphereCollider& sphere = Produced<SphereCollider>();
    sphere.SetRadius(0.411f);
    sphere.SetCenter(Vector3f(0.412f, 0.413f, 0.414f));
    using S = const SphereCollider&;
    // The radius follows the same rule as the box sizes, with its sign kept and its magnitude held
    // to 1e6.
    ExpectRepairs(sphere, std::vector<RepairRow<SphereCollider>>{
                              {"radius", 0.411f, 3e38f, 1e6f, [](S s) { return s.GetRadius(); }},
                              {"radius", 0.411f, -3e38f, -1e6f, [](S s) { return s.GetRadius(); }},
                              {"center.z", 0.414f, 3e38f, 1e6f, [](S s) { return s.GetCenter().z; }},
                          });
}

// The sizes a body's inertia is computed from: a huge stored box or sphere
// no longer gives it NaN.
TEST(StoredValueRepair, HugeStoredShapesLeaveTheBodyInertiaFinite)
{
    // Both shapes take the same path through one loop, with a new game object for each turn.
    for (bool sphere : {false, true})
    {
        Tovix::GameObject& go = Placed("Body", Vector3f(0.0f, 0.0f, 0.0f));
        Collider* collider = nullptr;
        if (sphere)
        {
            SphereCollider& s = Produced<SphereCollider>();
            s.SetRadius(0.421f);
            // What gets attached is the repaired copy, not the source. Inertia grows with the
            // square of a size: 3e38 squared overflows a float to infinity, whereas the limited
            // 1e6 squared is only 1e12.
            collider = &ReadWithChangedFloat(s, 0.421f, 3e38f);
        }
        else
        {
            BoxCollider& b = Produced<BoxCollider>();
            // The two sizes of 1 may repeat, since only the marker 0.422 has to be unique in the
            // stored bytes.
            b.SetSize(Vector3f(0.422f, 1.0f, 1.0f));
            collider = &ReadWithChangedFloat(b, 0.422f, -3e38f);
        }
        // The collider was produced without a game object, so it is attached first and woken
        // afterwards. The body is added last, when the repaired shape is already in place for its
        // inertia.
        go.AddComponentInternal(collider);
        collider->AwakeFromLoad(kActivateAwakeFromLoad);
        Rigidbody& body = Add<Rigidbody>(go);
        // The simulation is stepped before the tensor is read, so the check covers the inertia the
        // body has in use and not only its state right after being added.
        Step(2);
        EXPECT_TRUE(IsFinite(body.GetInertiaTensor())) << (sphere ? "sphere" : "box");
        // Clears the object away before the next turn places another one at the same position,
        // where the two shapes would overlap.
        DestroyHierarchy(go);
    }
}
