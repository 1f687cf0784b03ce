// The 3D physics calls as scripts make them: their registration, the
// main-thread rule and its one exception, missing objects, the direction
// rule of rays, hit lists, layer checks, materials, motors, constant forces,
// controllers, wheels and terrain colliders.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Made records each game object in objects, and TearDown destroys what is listed there. A test
// that destroys one of them itself must clear the list, or TearDown would destroy it a second
// time.
class PhysicsBindings : public testing::Test
{
protected:
    void SetUp() override { EnsurePhysicsManagerForTests(); }
    void TearDown() override
    {
        for (Tovix::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        objects.clear();
    }

    // The position is set before the caller adds a component, so a collider or body is created
    // where the test wants it, not at the origin first.
    Tovix::GameObject& Made(const char* name, const Vector3f& position)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        objects.push_back(&go);
        go.GetTransform().SetPosition(position);
        return go;
    }
    // T names its own class id, and the component is created from that id, which is what makes the
    // static_cast hold. The caller gets a reference; the game object keeps the component and takes
    // it along when destroyed.
    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }
    // The box comes without a Rigidbody, so it stays where it was put unless the test adds one.
    BoxCollider& Box(const char* name, const Vector3f& position)
    {
        return Add<BoxCollider>(Made(name, position));
    }
    // Fixed steps as the player runs them: the fixed behaviours, then physics.
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            GetPhysicsManager().FixedUpdate();
        }
    }

    std::vector<Tovix::GameObject*> objects;
};

// The expected text is built with the engine's own formatter, so a change of its wording needs no
// change here. Only the exception's type is spelled out.
std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}

TEST_F(PhysicsBindings, EveryCallOfTheBuiltClassesIsRegisteredOnce)
{
    const char* classes[] = {"Physics",        "Rigidbody",       "Joint",           "HingeJoint",          "SpringJoint",
                             "CharacterJoint", "ConfigurableJoint", "ConstantForce",  "Collider",            "BoxCollider",
                             "SphereCollider", "MeshCollider",    "CapsuleCollider", "RaycastCollider",     "WheelCollider",
                             "RaycastHit",     "PhysicMaterial",  "CharacterController", "TerrainCollider", "Cloth",
                             "InteractiveCloth"};
    // The counts pair with classes by index: Physics, at 0, must have 27 calls. Adding or removing
    // a binding means changing the number at the same place.
    const int expected[] = {27, 62, 16, 14, 8, 16, 56, 8, 12, 4, 4, 6, 8, 4, 23, 1, 17, 17, 2, 20, 20};
    for (size_t c = 0; c < sizeof(classes) / sizeof(classes[0]); ++c)
    {
        // The closing "::" makes the class name match whole. Without it "TovixEngine.Cloth" would
        // also count the calls of ClothRenderer.
        const std::string prefix = std::string("TovixEngine.") + classes[c] + "::";
        int count = 0;
        for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
            count += std::strncmp(call.name, prefix.c_str(), prefix.size()) == 0;
        EXPECT_EQ(expected[c], count) << classes[c];
    }
}

TEST_F(PhysicsBindings, OnlyGravityMayBeReadOffTheMainThread)
{
    Rigidbody& body = Add<Rigidbody>(Made("Body", Vector3f(0, 5, 0)));
    {
        // Each half has its own collector, so the message of the refused drag read cannot be
        // counted where the gravity read must log nothing.
        LogCollector log;
        EXPECT_EQ(NotOnMainThread("get_drag"), CallProbeText("DragOnOtherThread", {WrapperOf(&body)}));
        EXPECT_NE(std::string::npos, log.Text().find("get_drag can only be called from the main thread."));
    }
    // -7 differs from the usual -9.81, so "ok -7" shows that the other thread read the manager's
    // present value.
    GetPhysicsManager().SetGravity(Vector3f(0, -7, 0));
    {
        LogCollector log;
        EXPECT_EQ("ok -7", CallProbeText("GravityOnOtherThread", {}));
        EXPECT_EQ(0, log.Count());
    }
    // Gravity belongs to the physics manager, which outlives this test, so it is put back for the
    // tests that follow.
    GetPhysicsManager().SetGravity(Vector3f(0, -9.81f, 0));
}

TEST_F(PhysicsBindings, AGoneBodyRaisesButAZeroSweepAnswersFirst)
{
    Tovix::GameObject& go = Made("Gone", Vector3f(0, 5, 0));
    Rigidbody& body = Add<Rigidbody>(go);
    // The wrapper must be fetched before the destruction. It outlives the native body, which is
    // the state a script holding an old reference is in.
    MonoObject* wrapper = WrapperOf(&body);
    DestroyObjectHighLevel(&go);
    // The object is already destroyed, so the list is emptied to keep TearDown from touching it.
    objects.clear();
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("DragOf", {wrapper}).substr(0, 31));
    // 34 characters are the 3 of "ok|" and the 31 of the exception's type and separator. The first
    // sweep answers without needing the body; the second needs it and raises.
    EXPECT_EQ("ok|System.NullReferenceException: ", CallProbeText("SweepsOf", {wrapper}).substr(0, 34));
}

TEST_F(PhysicsBindings, RaysTakeTheirDirectionsUnitAndListEveryHit)
{
    Box("Target", Vector3f(0, 0, 0));
    // Three rays, each ended by a semicolon: two misses with no collider and distance 0, then a
    // hit on Target at 9.5.
    EXPECT_EQ("False:null:0;False:null:0;True:Target:9.5;", CallProbeText("RaysAlongZ", {}));

    Box("Low", Vector3f(10, 0, 0));
    Box("Middle", Vector3f(10, 2, 0));
    Box("High", Vector3f(10, 4, 0));
    float x = 10.0f;
    const std::string hits = CallProbeText("RaysDown", {&x});
    EXPECT_EQ("0|", hits.substr(0, 2)) << "a zero direction gives an empty list, not null";
    // The names are looked up one by one because the order of the hits is not part of what is
    // checked.
    for (const char* name : {"Low;", "Middle;", "High;"})
        EXPECT_NE(std::string::npos, hits.find(name)) << hits;
}

TEST_F(PhysicsBindings, CapsuleSweepsReportAtMost128Hits)
{
    // The 200 boxes stand 0.05 apart, from y = 0 to 9.95, and overlap. There are more of them than
    // the 128 expected, so the result comes from the cap and not from the number of boxes.
    for (int i = 0; i < 200; ++i)
        Box("Stacked", Vector3f(30, float(i) * 0.05f, 0));
    float x = 30.0f;
    EXPECT_EQ(128, CallProbeValue<int>("CapsuleHits", {&x}));
}

TEST_F(PhysicsBindings, LayersOutOfRangeAreReportedAndPenaltiesReadZero)
{
    LogCollector log;
    EXPECT_EQ("False|0", CallProbeText("LayerChecks", {}));
    int found = 0;
    // Each search starts one character past the last match, so the same message is not found
    // twice. Two are expected from the one probe call.
    for (size_t at = log.Text().find("layer numbers must be between 0 and 31"); at != std::string::npos;
         at = log.Text().find("layer numbers must be between 0 and 31", at + 1))
        ++found;
    EXPECT_EQ(2, found);
}

TEST_F(PhysicsBindings, MaterialsAreInstancedOncePerCollider)
{
    BoxCollider& box = Box("Padded", Vector3f(0, -20, 0));
    PhysicMaterial* shared = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault));
    shared->Reset();
    shared->AwakeFromLoad(kDefaultAwakeFromLoad);
    shared->SetName("Ice");
    box.SetMaterial(PPtr<PhysicMaterial>(shared));
    // The first name is the shared material's and the second that of the collider's own instance,
    // marked by the suffix.
    EXPECT_EQ("Ice|Ice (Instance)|True|True|True", CallProbeText("MaterialsOf", {WrapperOf(&box)}));
    // The shared material keeps its name, so the suffix went to a separate object and other
    // colliders using this material would not see the change.
    EXPECT_STREQ("Ice", shared->GetName());
    EXPECT_EQ("Rubber|0.75", CallProbeText("NewMaterial", {}));
}

TEST_F(PhysicsBindings, AMotorsFreeSpinCrossesAsSixteenBits)
{
    Tovix::GameObject& go = Made("Hinged", Vector3f(0, -30, 0));
    Tovix::HingeJoint& hinge = Add<Tovix::HingeJoint>(go);
    // -1 has all bits set, so it shows a wrong width or sign at the border: sixteen bits read
    // without their sign would come back as 65535.
    EXPECT_EQ(-1, CallProbeValue<int>("FreeSpinRoundTrip", {WrapperOf(&hinge)}));
    // The native side is read as well, since two mistakes that cancel out could still give the
    // script its -1 back.
    EXPECT_EQ(-1, hinge.GetMotor().freeSpin);
}

TEST_F(PhysicsBindings, AConstantForceActsOnlyAtTheNextFixedStep)
{
    Tovix::GameObject& go = Made("Pushed", Vector3f(0, -40, 0));
    Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    // With gravity off, the force is the only thing that can give the body vertical speed, so a
    // value above 0 after the step must come from it.
    body.SetUseGravity(false);
    ConstantForce& force = Add<ConstantForce>(go);
    // This answer is taken before any fixed step has run; the effect on the body is looked for
    // only after Step.
    EXPECT_EQ("50|0", CallProbeText("ForceOf", {WrapperOf(&force)}));
    Step(1);
    EXPECT_GT(CallProbeValue<float>("VelocityYOf", {WrapperOf(&body)}), 0.0f);
}

TEST_F(PhysicsBindings, ControllersMoveAndWheelsInTheAirLeaveTheirHit)
{
    // The floor is 1 high around y = -50.5, so its top is at -50. A default controller stands 1.08
    // above it, at -48.92, and the walker starts 0.02 higher.
    Box("Floor", Vector3f(0, -50.5f, 0)).SetSize(Vector3f(20, 1, 20));
    CharacterController& controller = Add<CharacterController>(Made("Walker", Vector3f(0, -48.9f, 0)));
    EXPECT_EQ("4|True", CallProbeText("ControllerMoves", {WrapperOf(&controller)}));

    // At y = 60 the car is 110 above the floor's top, so the wheel has nothing within reach and
    // reports no ground.
    Tovix::GameObject& car = Made("Car", Vector3f(0, 60, 0));
    Add<Rigidbody>(car);
    WheelCollider& wheel = Add<WheelCollider>(car);
    EXPECT_EQ("False|null", CallProbeText("GroundHitOf", {WrapperOf(&wheel)}));
    EXPECT_EQ("0,0", CallProbeText("TexCoordWithoutCollider", {}));
}

TEST_F(PhysicsBindings, ATerrainColliderTakesTheTerrainDataAScriptGivesIt)
{
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    data->SetName("Hills");
    TerrainCollider& collider = Add<TerrainCollider>(Made("Ground", Vector3f(0, 0, 0)));
    // The name shows that the terrain data arrived; the null is the state after the script has
    // taken it away again.
    EXPECT_EQ("Hills|null", CallProbeText("TerrainDataOf", {WrapperOf(&collider), WrapperOf(data)}));
    // The native reference is empty too, so destroying the data below leaves no collider pointing
    // at it.
    EXPECT_EQ(nullptr, collider.GetTerrainData());
    DestroySingleObject(data);
}

TEST_F(PhysicsBindings, ClothSettingsPassThroughAndItsPositionsComeAsACopy)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetName("Sheet");
    // Four corners of a unit square at y = 30, joined by two triangles that share the edge from 1
    // to 2. The height makes a vertex easy to recognise in the probe's text.
    const Vector3f corners[] = {Vector3f(0, 30, 0), Vector3f(1, 30, 0), Vector3f(0, 30, 1), Vector3f(1, 30, 1)};
    const Vector3f up[] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    const uint16_t triangles[] = {0, 2, 1, 1, 2, 3};
    mesh->SetVertices(corners, 4);
    mesh->SetNormals(up, 4);
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    // The sheet's object stays at the origin, so the cloth's vertices keep the mesh's height of
    // 30.
    Tovix::InteractiveCloth& cloth = Add<Tovix::InteractiveCloth>(Made("Sheet", Vector3f(0, 0, 0)));
    cloth.SetMesh(PPtr<Mesh>(mesh));
    // The vertices read below come from a running cloth, so the test stops here if setting the
    // mesh did not create one.
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ("0.25|0.5|False|4|30|4|False|Sheet", CallProbeText("ClothOf", {WrapperOf(&cloth)}));
    EXPECT_EQ(30.0f, cloth.GetVertices()[0].y) << "the script changed its copy only";
    // The cloth goes before the mesh it was made from. This is the only object on the list, so
    // clearing it afterwards loses nothing.
    DestroyObjectHighLevel(&cloth.GetGameObject());
    objects.clear();
    DestroySingleObject(mesh);
}
// Finite values far out of range from a script: refused past a declared
// range, or taken the way their unit length or capped size says.
TEST_F(PhysicsBindings, FiniteExtremesAreRefusedOrTakenAsTheirUnitOrCappedSize)
{
    // Simple moves read the frame's delta time, so the controller rows need a time manager with a
    // real frame length, here 0.02 s.
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetDeltaTimeHack(0.02f);
    // With size 2 the near face is at x = 5 - 1 = 4. That is the distance the Raycast rows expect,
    // whatever the length of the direction given.
    BoxCollider& target = Box("Target", Vector3f(5, 0, 0));
    target.SetSize(Vector3f(2, 2, 2));
    Tovix::GameObject& flying = Made("Flying", Vector3f(0, 100, 0));
    Add<BoxCollider>(flying);
    Rigidbody& body = Add<Rigidbody>(flying);
    body.SetUseGravity(false);
    Box("Floor", Vector3f(0, -50.5f, 0)).SetSize(Vector3f(20, 1, 20));
    CharacterController& controller = Add<CharacterController>(Made("Walker", Vector3f(0, -48.9f, 0)));
    // This sets the walker on the floor 0.02 below it. A simple move takes its argument only when
    // grounded, so in the air the SimpleMove rows would prove nothing.
    controller.Move(Vector3f(0, -1, 0));
    Tovix::GameObject& car = Made("Car", Vector3f(0, 60, 0));
    Add<Rigidbody>(car);
    WheelCollider& wheel = Add<WheelCollider>(car);
    Tovix::SkinnedCloth& cloth = Add<Tovix::SkinnedCloth>(Made("Cape", Vector3f(0, 0, 30)));
    Tovix::InteractiveCloth& sheet = Add<Tovix::InteractiveCloth>(Made("Sheet", Vector3f(0, 0, 40)));
    Tovix::GameObject& swinging = Made("Swinging", Vector3f(0, 0, 50));
    Add<Rigidbody>(swinging);
    Tovix::HingeJoint& hinge = Add<Tovix::HingeJoint>(swinging);
    Tovix::GameObject& limb = Made("Limb", Vector3f(0, 0, 60));
    Add<Rigidbody>(limb);
    Tovix::CharacterJoint& twist = Add<Tovix::CharacterJoint>(limb);
    const std::string range = "System.ArgumentOutOfRangeException|";
    // expected holds the outcome, either "ok" or the exception's type, then the state read back
    // afterwards. The row's text selects the case in the probe. 2e19 is chosen because its square,
    // 4e38, exceeds the largest float of about 3.4e38, while that of 1e19 still fits.
    struct Case
    {
        const char* row;
        Tovix::Component* subject;
        std::string expected;
    } cases[] = {
        {"velocity 1e7", &body, "ok|10000000"},
        {"velocity 1e8", &body, range + "10000000"},
        {"velocity MaxValue", &body, range + "10000000"},
        {"angularVelocity 3e38", &body, range + "0"},
        {"drag -3e38", &body, range + "0"},
        {"position 3e38", &body, range + "True"},
        {"rotation 2e19", &body, "ok|1,0"},
        {"MoveRotation 3e38", &body, "ok|1,0"},
        {"Raycast 1e19", &body, "ok|True:4"},
        {"Raycast 2e19", &body, "ok|True:4"},
        {"Raycast 3e38", &body, "ok|True:4"},
        {"Collider.Raycast 2e19", &target, "ok|True|False"},
        {"CapsuleCast radius 10", &body, "ok|True:0"},
        {"CapsuleCast radius 2e19", &body, range + "False:0"},
        {"SimpleMove NaN", &controller, "System.ArgumentException|0"},
        {"SimpleMove 3e38", &controller, range + "0"},
        {"motorTorque MaxValue", &wheel, range + "0"},
        {"brakeTorque -MaxValue", &wheel, range + "0"},
        {"SetEnabledFading -0.04", &cloth, range + "True"},
        {"InteractiveCloth.pressure 3e38", &sheet, range + "0"},
        {"Physics.minPenetrationForPenalty 3e38", &body, range + "True"},
        {"HingeJoint.spring targetPosition 3e38", &hinge, range + "0"},
        {"CharacterJoint.lowTwistLimit bounciness 2", &twist, range + "0"},
    };
    // The rows share their subjects, so order matters: 1e7 is accepted first, and the two refused
    // velocities after it must still read 10000000.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CallProbeText("Extreme", {ManagedString(c.row), WrapperOf(c.subject)})) << c.row;
    // The context lets go of the manager before it is destroyed, so nothing can fetch a dead one
    // in between or in a later test.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
}

TEST_F(PhysicsBindings, SkinnedClothTakesOnlyAsManyCoefficientsAsItHoldsVertices)
{
    int registered = 0;
    // 26 is the length of "TovixEngine.SkinnedCloth::" and has to change along with that text.
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        registered += std::strncmp(call.name, "TovixEngine.SkinnedCloth::", 26) == 0;
    EXPECT_EQ(7, registered);

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Vector3f> points, up(9, Vector3f(0, 1, 0));
    // A 3 by 3 grid in the xz plane, row by row: i = 5 gives x = 2, z = 1. The 24 indices make two
    // triangles for each of its four squares.
    for (int i = 0; i < 9; ++i)
        points.push_back(Vector3f(float(i % 3), 0, float(i / 3)));
    const uint16_t triangles[] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8};
    mesh->SetVertices(points.data(), 9);
    mesh->SetNormals(up.data(), 9);
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(triangles, 24, 0, kPrimitiveTriangles);
    Tovix::GameObject& go = Made("Cape", Vector3f(0, 0, 0));
    // The cloth is given no mesh of its own; its vertices come from this renderer, so the mesh is
    // set before the cloth is added.
    Add<SkinnedMeshRenderer>(go).SetMesh(mesh);
    Tovix::SkinnedCloth& cloth = Add<Tovix::SkinnedCloth>(go);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    {
        LogCollector log;
        // The leading 9 equals the number of vertices, the only count of coefficients the cloth
        // accepts.
        EXPECT_EQ("9|0.05|0.25|2|3|True", CallProbeText("SkinnedClothOf", {WrapperOf(&cloth)}));
        // Two refusals are logged, and neither may change what the cloth holds, which the reads
        // below confirm.
        EXPECT_EQ(2, log.Count());
        EXPECT_NE(std::string::npos, log.Text().find("Number of coefficients must match number of vertices!"));
    }
    // Coefficient 0 carries the value the script changed, while coefficient 1 still has its
    // distance of 0.05: the accepted array was stored entry by entry.
    EXPECT_EQ(0.125f, cloth.GetCoefficients()[0].collisionSphereDistance);
    EXPECT_EQ(0.05f, cloth.GetCoefficients()[1].maxDistance);
    EXPECT_EQ(0.0f, cloth.GetTargetFade()) << "fading out";
    DestroyObjectHighLevel(&go);
    objects.clear();
    DestroySingleObject(mesh);
}
} // namespace
