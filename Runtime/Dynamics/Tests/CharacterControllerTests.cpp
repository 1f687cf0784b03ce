// The character controller component: its defaults, sizes sent to the kit,
// moves against colliders, vertical speed and its stored form.
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxController.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>

using namespace PhysicsTest;

namespace
{
// Centre height of a default controller (height 2, radius 0.3, skin 0.08)
// standing on y = 0.
const float kStanding = 1.08f;

// The object is placed before the component is added, so the kit controller is created at that
// position. The caller destroys it through its game object.
CharacterController& Character(const Vector3f& position)
{
    return Add<CharacterController>(Placed("Character", position));
}

// A time manager for the test's frames: the controller's velocity and simple
// moves read the frame's delta time. Without one the delta is 0.
class Frames
{
public:
    // dt is the length of every frame the test simulates; nothing advances by itself, so each Move
    // or SimpleMove counts as one frame of dt seconds.
    explicit Frames(float dt)
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetDeltaTimeHack(dt);
    }
    ~Frames() { Stop(); }
    // A test may call this early to go on without frame time, and the destructor calls it again.
    // The null check makes the second call do nothing, and the manager leaves the context before
    // it is destroyed.
    void Stop()
    {
        if (m_Time == nullptr)
            return;
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        m_Time = nullptr;
    }

private:
    TimeManager* m_Time;
};

// A character controller's stored form in a given version.
struct StoredController
{
    // The values differ from a new component's, such as height 3 against 2, so a read that skipped
    // a field would show. The version is changed by the test to produce old data.
    int version = 2;
    PPtr<Tovix::GameObject> gameObject;
    float height = 3.0f, radius = 0.7f, slopeLimit = 60.0f, stepOffset = 0.4f, skinWidth = 0.1f, minMoveDistance = 0.01f;
    Vector3f center{0.0f, 1.0f, 0.0f};
    static const char* GetTypeString() { return "CharacterController"; }
    template<class T> void Transfer(T& transfer)
    {
        // The version is set before any field is transferred. The order below is also the order of
        // the bytes in the streamed form, so it has to follow the component's own.
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

// A controller on no game object, holding only what Reset gives it. It serves the tests of the
// stored form, which need its fields and no kit controller.
CharacterController& Loose()
{
    StartPhysics();
    CharacterController* controller =
        static_cast<CharacterController*>(Object::Produce(ClassID(CharacterController), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    return *controller;
}
} // namespace

TEST(CharacterController, ANewComponentHasItsDefaultsAndIsNoTrigger)
{
    StartPhysics();
    CharacterController& controller = Character(Vector3f(0, 5, 0));
    EXPECT_EQ(2.0f, controller.GetHeight());
    EXPECT_EQ(0.3f, controller.GetRadius());
    EXPECT_EQ(45.0f, controller.GetSlopeLimit());
    EXPECT_EQ(0.3f, controller.GetStepOffset());
    EXPECT_EQ(0.08f, controller.GetSkinWidth());
    EXPECT_EQ(0.0f, controller.GetMinMoveDistance());
    EXPECT_EQ(0.0f, controller.GetCenter().x);
    EXPECT_TRUE(controller.GetDetectCollisions());
    ASSERT_NE(nullptr, controller.GetController());
    ASSERT_NE(nullptr, controller.GetShape());
    // userData leads from a kit shape back to its component, so a shape met in the kit can be
    // traced to this controller.
    EXPECT_EQ(&controller, controller.GetShape()->userData);

    LogCapture log;
    // The request is refused with a message, and the state checked below stays false.
    controller.SetIsTrigger(true);
    EXPECT_NE(std::string::npos, log.Stop().find("A Character Controller cannot be a trigger."));
    EXPECT_FALSE(controller.GetIsTrigger());
    DestroyHierarchy(controller.GetGameObject());
}

TEST(CharacterController, ScaleSetsTheKitsRadiusAndHeightWithTheirFloors)
{
    StartPhysics();
    // The radius grows with the larger of the x and z scales, taken without sign. The height sent
    // to the kit leaves out the two round ends: 2 times the y scale, less twice the scaled radius.
    // For (-2, 2, 1) the radius is 0.5 * 2 = 1 and the height 4 - 2 = 2.
    struct Case
    {
        Vector3f scale;
        float radius, height;
        // Rows that leave this out use 0.5; the last one replaces it to send a NaN through the
        // same path.
        float setRadius = 0.5f;
    } cases[] = {
        {Vector3f(1, 1, 1), 0.5f, 1.0f},
        {Vector3f(2, 1, 3), 1.5f, 0.00001f}, // 2 - 3 is below the floor
        {Vector3f(-2, 2, 1), 1.0f, 2.0f},
        {Vector3f(1, 1, 1), 0.00001f, 0.00001f, std::nanf("")}, // a NaN radius takes the floors
    };
    for (const Case& c : cases)
    {
        Tovix::GameObject& go = Placed("Scaled", Vector3f(0, 5, 0));
        go.GetTransform().SetLocalScale(c.scale);
        CharacterController& controller = Add<CharacterController>(go);
        controller.SetRadius(c.setRadius);
        controller.SetHeight(2.0f);
        float r, h;
        controller.GetGlobalExtents(r, h);
        // The tolerance is a tenth of the 0.00001 floor, so a result of 0 would not pass for the
        // floor.
        EXPECT_NEAR(c.radius, r, 1e-6f);
        EXPECT_NEAR(c.height, h, 1e-6f);
        // The kit's own values are compared too, since the setters must pass the new size on to a
        // controller that already exists.
        EXPECT_NEAR(c.radius, controller.GetController()->getRadius(), 1e-6f);
        EXPECT_NEAR(c.height, controller.GetController()->getHeight(), 1e-6f);
        DestroyHierarchy(go);
    }
}

TEST(CharacterController, MovesAgainstCollidersAndMovesItsTransform)
{
    Ground();
    Tovix::GameObject& wall = Placed("Wall", Vector3f(3, 1, 0));
    // The wall is 1 wide around x = 3, so the face the controller meets is at x = 2.5.
    Add<BoxCollider>(wall).SetSize(Vector3f(1, 2, 10));
    CharacterController& controller = Character(Vector3f(0, kStanding + 0.01f, 0));
    Frames frames(0.02f);
    // 4 is the flag for contact below. The controller starts 0.01 above its standing height, so
    // most of the 0.5 is cut off by the ground.
    EXPECT_EQ(4u, controller.Move(Vector3f(0, -0.5f, 0)));
    EXPECT_TRUE(controller.IsGrounded());
    Transform& t = controller.GetGameObject().GetTransform();
    EXPECT_NEAR(kStanding, t.GetPosition().y, 3e-3f);

    unsigned flags = 0;
    // Sixty steps of 0.1 would reach x = 6, well past the wall. The small downward part keeps the
    // controller pressed to the ground, so the flag for contact below is still set in the last
    // step.
    for (int i = 0; i < 60; ++i)
        flags = controller.Move(Vector3f(0.1f, -0.01f, 0));
    // 5 is 1 for contact at the side plus 4 for contact below.
    EXPECT_EQ(5u, flags) << "against the wall and on the ground";
    // It stops with its radius and skin, 0.3 + 0.08 = 0.38, between its centre and the wall: x =
    // 2.12.
    EXPECT_NEAR(2.5f - 0.38f, t.GetPosition().x, 0.01f);
    EXPECT_NEAR(0.0f, controller.GetVelocity().x, 0.01f) << "blocked: no speed";
    DestroyHierarchy(controller.GetGameObject());
    DestroyHierarchy(wall);
}

TEST(CharacterController, VerticalSpeedFallsLandsAndResetsOnTeleports)
{
    Ground();
    CharacterController& controller = Character(Vector3f(0, 3, 0));
    Frames frames(0.02f);
    bool grounded = false;
    // The fall of 1.92 takes about 0.63 s, or some 31 frames, under usual gravity. The limit of
    // 100 only ends the loop if it never lands.
    for (int i = 0; i < 100 && !grounded; ++i)
        grounded = controller.SimpleMove(Vector3f(0, 0, 0));
    ASSERT_TRUE(grounded);
    EXPECT_EQ(0.0f, controller.GetVerticalSpeed()) << "landing clears the fall";
    EXPECT_NEAR(kStanding, controller.GetGameObject().GetTransform().GetPosition().y, 0.01f);

    // Grounded, the argument's x and z move it; y never does.
    controller.SimpleMove(Vector3f(1, 50, 0));
    // A simple move takes a speed, not a distance: 1 m/s over a frame of 0.02 s gives 0.02. The 50
    // in y leaves no trace.
    EXPECT_NEAR(0.02f, controller.GetGameObject().GetTransform().GetPosition().x, 1e-3f);

    // A teleport from a script resets the fall and moves the kit controller.
    for (int i = 0; i < 3; ++i)
        controller.SimpleMove(Vector3f(1, 0, 0));
    controller.GetGameObject().GetTransform().SetPosition(Vector3f(5, 10, 0));
    EXPECT_EQ(0.0f, controller.GetVerticalSpeed());
    // The kit controller keeps a position of its own, so it has to follow the transform, or the
    // next move would start from the old place.
    EXPECT_NEAR(10.0, controller.GetController()->getPosition().y, 1e-5);
    // In the air the last grounded speed carries on and the argument is ignored.
    EXPECT_EQ(0u, controller.Move(Vector3f(0, 0, 0)));
    controller.SimpleMove(Vector3f(0, 0, 7));
    // The kept speed of 1 m/s adds 0.02 to x, while the 7 given for z has no effect.
    EXPECT_NEAR(5.0f + 0.02f, controller.GetGameObject().GetTransform().GetPosition().x, 1e-3f);
    EXPECT_NEAR(0.0f, controller.GetGameObject().GetTransform().GetPosition().z, 1e-5f);
    DestroyHierarchy(controller.GetGameObject());
}

// The speed a simple move keeps for the air is always finite, and a frame
// never carries the controller further than Move takes: a NaN speed counts
// as none and the controller falls as it would.
TEST(CharacterController, ASimpleMoveKeepsAFiniteSpeedForTheAir)
{
    // lands is false for 3e38 because that speed carries the controller far away sideways; that
    // row checks only that the numbers stay finite and bounded.
    struct Case
    {
        const char* what;
        float speed;
        bool lands;
    } cases[] = {{"1 m/s", 1.0f, true}, {"NaN", std::nanf(""), true}, {"3e38 m/s", 3e38f, false}};
    for (const Case& c : cases)
    {
        Tovix::GameObject& ground = Ground();
        CharacterController& controller = Character(Vector3f(0, kStanding + 0.01f, 0));
        Frames frames(0.02f);
        // It has to be on the ground first, as only a grounded simple move takes its argument and
        // keeps it for the air.
        controller.Move(Vector3f(0, -5, 0));
        ASSERT_TRUE(controller.IsGrounded()) << c.what;
        controller.SimpleMove(Vector3f(c.speed, 0, 0));
        // Lifting it by 1 puts it in the air, where the frames below run on the kept speed; their
        // own argument is zero.
        controller.Move(Vector3f(0, 1, 0));
        // 300 frames are 6 s, while a fall from 1 m takes under half a second, so there is ample
        // time to land.
        for (int f = 0; f < 300; ++f)
        {
            const float x = controller.GetGameObject().GetTransform().GetPosition().x;
            controller.SimpleMove(Vector3f(0, 0, 0));
            const Vector3f now = controller.GetGameObject().GetTransform().GetPosition();
            ASSERT_TRUE(IsFinite(now)) << c.what << ", frame " << f;
            // The sideways step of each frame is limited separately, since a huge but finite jump
            // would pass the check above.
            ASSERT_LE(std::fabs(now.x - x), kMaxColliderExtent) << c.what << ", frame " << f;
        }
        EXPECT_TRUE(IsFinite(controller.GetVelocity())) << c.what;
        if (c.lands)
        {
            EXPECT_TRUE(controller.IsGrounded()) << c.what;
            EXPECT_NEAR(kStanding, controller.GetGameObject().GetTransform().GetPosition().y, 0.01f) << c.what;
        }
        DestroyHierarchy(controller.GetGameObject());
        DestroyHierarchy(ground);
    }
}

TEST(CharacterController, AMoveWithNoTimePassedKeepsTheVelocity)
{
    Ground();
    CharacterController& controller = Character(Vector3f(0, kStanding + 0.01f, 0));
    Frames frames(0.02f);
    controller.Move(Vector3f(0.1f, -0.01f, 0));
    const Vector3f before = controller.GetVelocity();
    // Velocity is the distance moved over the frame's time: 0.1 / 0.02 = 5.
    EXPECT_NEAR(5.0f, before.x, 0.01f);
    frames.Stop(); // no frame time at all
    controller.Move(Vector3f(0.1f, 0, 0));
    // With a delta of 0 there is no speed to work out, as the division would have no finite
    // result, so the last velocity stays.
    EXPECT_EQ(before.x, controller.GetVelocity().x);
    EXPECT_NEAR(0.2f, controller.GetGameObject().GetTransform().GetPosition().x, 1e-3f) << "it still moved";
    DestroyHierarchy(controller.GetGameObject());
}

TEST(CharacterController, RootMotionMovesWithWeightedGravityAndTurns)
{
    Ground();
    CharacterController& controller = Character(Vector3f(0, kStanding + 0.01f, 0));
    Frames frames(0.02f);
    controller.Move(Vector3f(0, -0.1f, 0));
    // The rotation is a turn of 45 degrees about y: its y and w are the sine and cosine of 22.5
    // degrees. The weight of 1 hands the vertical movement to gravity, so the 0.5 rise in the
    // delta must not appear.
    RootMotionData motion{Vector3f(0.1f, 0.5f, 0), Normalize(Quaternionf(0, 0.38268343f, 0, 0.92387953f)), 1.0f, 0};
    MessageData data;
    // The message carries only the address of motion, so the struct must outlive the send. The
    // controller answers through it by setting didApply, which is checked below.
    data.SetData(&motion, kAnimatorMoveParameter);
    controller.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_EQ(1, motion.didApply);
    const Transform& t = controller.GetGameObject().GetTransform();
    EXPECT_NEAR(0.1f, t.GetPosition().x, 1e-3f);
    EXPECT_NEAR(kStanding, t.GetPosition().y, 0.01f) << "full gravity weight: the delta's rise is not used";
    EXPECT_NEAR(0.38268343f, t.GetRotation().y, 1e-5f);

    // A NaN weight uses the delta's own vertical: the character still moves.
    RootMotionData nanWeight{Vector3f(0.1f, 0.0f, 0), Quaternionf(0, 0, 0, 1), std::nanf(""), 0};
    data.SetData(&nanWeight, kAnimatorMoveParameter);
    controller.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    // The second delta adds its 0.1 to the first. A NaN weight that got into the movement would
    // make the position NaN and fail both this check and the next.
    EXPECT_NEAR(0.2f, t.GetPosition().x, 1e-3f);
    EXPECT_TRUE(IsFinite(t.GetPosition()));
    DestroyHierarchy(controller.GetGameObject());
}

TEST(CharacterController, DisabledItHasNoKitControllerAndMovesNothing)
{
    StartPhysics();
    CharacterController& controller = Character(Vector3f(0, 5, 0));
    // Counted with the controller present, so the kit's actor for it must be the one that goes
    // when it is disabled.
    const int actors = GetDynamicsScene()->getNbActors();
    controller.SetEnabled(false);
    EXPECT_EQ(nullptr, controller.GetController());
    EXPECT_EQ(actors - 1, GetDynamicsScene()->getNbActors());
    // Without a kit controller a move reports no contacts and leaves the transform alone instead
    // of failing.
    EXPECT_EQ(0u, controller.Move(Vector3f(1, 0, 0)));
    EXPECT_EQ(0.0f, controller.GetGameObject().GetTransform().GetPosition().x);
    controller.SetEnabled(true);
    EXPECT_NE(nullptr, controller.GetController());
    DestroyHierarchy(controller.GetGameObject());
}

TEST(CharacterController, StoredFormRoundTripsAndOldSlopeLimitsAreLowered)
{
    StoredController stored;
    CharacterController& read = Loose();
    // The bytes are written from the plain struct, not by the component, so a mistake made in both
    // its reading and its writing cannot hide.
    ReadStreamedObject(read, [&] {
        std::vector<std::uint8_t> bytes;
        MemoryCacheWriter sink(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        SerializeTraits<StoredController>::Transfer(stored, writer);
        // The writer is cached, so this has to run before bytes is returned, or its last part
        // could be left out.
        writer.GetCachedWriter().CompleteWriting();
        return bytes;
    }());
    EXPECT_EQ(3.0f, read.GetHeight());
    EXPECT_EQ(0.7f, read.GetRadius());
    EXPECT_EQ(0.4f, read.GetStepOffset());
    EXPECT_EQ(0.01f, read.GetMinMoveDistance());
    EXPECT_EQ(1.0f, read.GetCenter().y);
    CharacterController& copy = Loose();
    ReadStreamedObject(copy, WriteStreamedObject(read));
    // Comparing the written bytes covers every stored field at once, including those not checked
    // by name above.
    EXPECT_EQ(WriteStreamedObject(read), WriteStreamedObject(copy));

    for (int version : {1, 2})
    {
        stored.version = version;
        CharacterController& old = Loose();
        ReadTolerantly(old, Store(stored));
        // The stored 60 comes back as 45 from version 1 and unchanged from version 2.
        EXPECT_EQ(version == 1 ? 45.0f : 60.0f, old.GetSlopeLimit()) << version;
        // 45 is also a new component's slope limit, so the height of 3 is what proves that the old
        // data was read at all.
        EXPECT_EQ(3.0f, old.GetHeight());
    }
}
