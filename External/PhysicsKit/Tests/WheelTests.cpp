// The kit's ray wheels: what they refuse, and a car on four of them.
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxWheel.h"
#include "External/PhysicsKit/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
// Checks ray wheels in three ways: that a bad wheel descriptor is refused, that a four-wheeled car
// rests, drives and brakes as simple mechanics predicts, and that a wheel copes with free air and
// extreme torque. One helper supplies a valid wheel descriptor, which the refusal test spoils a
// field at a time and the car uses at its four corners. The fixture makes a fresh SDK, scene and
// flat ground for each test. Tests set torques on the wheel shapes, wake the car and then step,
// since the results show only after simulation.
const float kWheelStep = 0.02f;
const float kMass = 1500.0f;
const float kGravity = 9.81f;
const float kWheelRadius = 0.4f;
const float kTravel = 0.3f;
const float kSpring = 35000.0f;

// The baseline for all the tests. Both tyre curves have their extremum at slip 1 and their
// asymptote at slip 2; the refusal test depends on these exact values.
NxShapeDesc WheelDesc(const NxVec3& position)
{
    NxShapeDesc wheel(NX_SHAPE_WHEEL);
    wheel.radius = kWheelRadius;
    wheel.localPose.p = position;
    wheel.materialIndex = 2;
    wheel.wheel.suspensionTravel = kTravel;
    wheel.wheel.suspension = NxSpringDesc{kSpring, 4500.0f, 0.0f};
    wheel.wheel.longitudalTireForceFunction = NxTireFunctionDesc{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    wheel.wheel.lateralTireForceFunction = NxTireFunctionDesc{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    wheel.wheel.inverseWheelMass = 1.0f;
    wheel.wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
    return wheel;
}

class Wheels : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(nullptr, sdk);
        sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
        NxSceneDesc desc;
        desc.gravity = NxVec3{0.0f, -kGravity, 0.0f};
        scene = sdk->createScene(desc);
        NxShapeDesc ground(NX_SHAPE_BOX);
        // Half extents around y -0.5 put the ground's surface at y 0, from which the car's heights
        // are worked out.
        ground.dimensions = NxVec3{500.0f, 0.5f, 500.0f};
        NxActorDesc groundDesc;
        groundDesc.globalPose.p = NxVec3{0.0f, -0.5f, 0.0f};
        groundDesc.shapes.push_back(&ground);
        scene->createActor(groundDesc);
    }
    void TearDown() override { sdk->release(); }

    // A 4 x 1 x 2 m body of 1,500 kg; the wheels' suspension tops at its
    // bottom corners, just touching the ground fully extended.
    NxActor* Car()
    {
        NxShapeDesc chassis(NX_SHAPE_BOX);
        chassis.dimensions = NxVec3{1.0f, 0.5f, 2.0f};
        NxShapeDesc wheels[4] = {WheelDesc({-0.8f, -0.5f, 1.5f}), WheelDesc({0.8f, -0.5f, 1.5f}), WheelDesc({-0.8f, -0.5f, -1.5f}),
                                 WheelDesc({0.8f, -0.5f, -1.5f})};
        NxBodyDesc body;
        NxActorDesc desc;
        // 0.5 + 0.3 + 0.4 = 1.2: half the chassis, the full travel and the wheel's radius. The car
        // starts with no load on its springs and sinks from there.
        desc.globalPose.p = NxVec3{0.0f, 0.5f + kTravel + kWheelRadius, 0.0f};
        desc.body = &body;
        // This order fixes the indices the tests use: 0 is the chassis and 1 to 4 are the wheels,
        // with 1 at x -0.8, z 1.5. Loops over the wheels therefore start at 1.
        desc.shapes = {&chassis, &wheels[0], &wheels[1], &wheels[2], &wheels[3]};
        NxActor* car = scene->createActor(desc);
        if (car != nullptr)
            car->updateMassFromShapes(0.0f, kMass);
        return car;
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(kWheelStep);
    }

    QuietStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
} // namespace

TEST_F(Wheels, TheKitRefusesWheelsOutsideTheirRules)
{
    NxBodyDesc body;
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(NxShapeDesc&);
    } cases[] = {
        {"equal extremum and asymptote slips", [](NxShapeDesc& d) { d.wheel.lateralTireForceFunction.asymptoteSlip = 1.0f; }},
        {"a zero extremum slip", [](NxShapeDesc& d) { d.wheel.longitudalTireForceFunction.extremumSlip = 0.0f; }},
        {"a negative stiffness", [](NxShapeDesc& d) { d.wheel.longitudalTireForceFunction.stiffnessFactor = -1.0f; }},
        {"a zero asymptote value", [](NxShapeDesc& d) { d.wheel.lateralTireForceFunction.asymptoteValue = 0.0f; }},
        {"a negative spring", [](NxShapeDesc& d) { d.wheel.suspension.spring = -1.0f; }},
        {"a negative damper", [](NxShapeDesc& d) { d.wheel.suspension.damper = -1.0f; }},
        {"a negative travel", [](NxShapeDesc& d) { d.wheel.suspensionTravel = -0.1f; }},
        {"an inverse mass of 0", [](NxShapeDesc& d) { d.wheel.inverseWheelMass = 0.0f; }},
        {"a NaN radius", [](NxShapeDesc& d) { d.radius = NAN; }},
        {"a zero radius", [](NxShapeDesc& d) { d.radius = 0.0f; }},
        {"a NaN spring", [](NxShapeDesc& d) { d.wheel.suspension.spring = NAN; }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so each descriptor has exactly one bad field and a refusal can
        // be put down to it.
        NxShapeDesc wheel = WheelDesc({0, 0, 0});
        c.spoil(wheel);
        EXPECT_FALSE(wheel.isValid()) << c.what;
    }
    // The unspoiled descriptor must pass; otherwise the refusals above would prove nothing.
    EXPECT_TRUE(WheelDesc({0, 0, 0}).isValid());
}

TEST_F(Wheels, ACarSettlesWhereItsSpringsCarryItsWeight)
{
    NxActor* car = Car();
    ASSERT_NE(nullptr, car);
    Step(300);
    // Each spring carries a quarter: compressed by m g / (4 k).
    const float compression = kMass * kGravity / (4.0f * kSpring);
    // With these figures the compression is 14715 / 140000, about 0.105, which is well inside the
    // travel of 0.3, so the springs and not an end stop carry the car.
    for (int i = 1; i < 5; ++i)
    {
        NxWheelContactData contact;
        // Null means that the wheel has no ground under it, so each of the four must be in
        // contact.
        ASSERT_NE(nullptr, car->getShapes()[i]->getContact(contact)) << i;
        // contactPosition is how far the suspension is still extended, about 0.195 here, so the
        // travel minus it is the compression. The tolerance is 1 percent of that, roughly a
        // millimetre.
        EXPECT_NEAR(compression, kTravel - contact.contactPosition, 0.01f * compression) << i;
        EXPECT_NEAR(1.0f, contact.contactNormal.y, 1e-4f);
    }
    // The starting height of 1.2 less the compression, so about 1.095.
    EXPECT_NEAR(0.5f + kTravel - compression + kWheelRadius, car->getGlobalPosition().y, 0.01f * compression);
    EXPECT_NEAR(0.0f, car->getLinearVelocity().x, 1e-3f);
    EXPECT_NEAR(0.0f, car->getLinearVelocity().z, 1e-3f);
}

TEST_F(Wheels, AMotorDrivesTheCarAndBrakesBringItToRest)
{
    NxActor* car = Car();
    ASSERT_NE(nullptr, car);
    // Two seconds for the car to sink onto its springs, so that the wheels have load and grip
    // before they are driven.
    Step(100);
    for (int i = 1; i < 5; ++i)
        car->getShapes()[i]->setMotorTorque(400.0f);
    car->wakeUp(); // as the wheel collider's setters do
    Step(100);
    const float speed = car->getLinearVelocity().z;
    // 400 at a radius of 0.4 is a push of 1000 per wheel, or 4000 on 1500 kg. That is about 2.7
    // m/s² for two seconds, some 5 m/s, so the limit of 1 leaves ample room for slip and wheel
    // inertia.
    EXPECT_GT(speed, 1.0f) << "the wheels roll along their z axis";
    EXPECT_GT(car->getShapes()[1]->getAxleSpeed(), 0.0f);
    for (int i = 1; i < 5; ++i)
    {
        // The motor is set back to 0 first, so the brakes have only the car's motion to stop.
        car->getShapes()[i]->setMotorTorque(0.0f);
        car->getShapes()[i]->setBrakeTorque(3000.0f);
    }
    car->wakeUp();
    Step(250);
    EXPECT_NEAR(0.0f, car->getLinearVelocity().z, 0.05f);
    EXPECT_NEAR(0.0f, car->getShapes()[1]->getAxleSpeed(), 0.5f);
}

TEST_F(Wheels, AWheelInTheAirHasNoContactAndKeepsSpinning)
{
    NxActor* car = Car();
    ASSERT_NE(nullptr, car);
    // Far above the ground: the lowest point of a fully extended wheel is at 20 - 0.5 - 0.3 - 0.4
    // = 18.8.
    car->setGlobalPosition(NxVec3{0.0f, 20.0f, 0.0f});
    car->getShapes()[1]->setAxleSpeed(6.0f);
    Step(1);
    NxWheelContactData contact;
    EXPECT_EQ(nullptr, car->getShapes()[1]->getContact(contact));
    // With no contact, motor or brake the speed must come through the step unchanged, not merely
    // close to 6.
    EXPECT_FLOAT_EQ(6.0f, car->getShapes()[1]->getAxleSpeed());
    // A wheel is no solid: rays pass it, and it adds no mass.
    NxRaycastHit hit;
    NxShape* hitShape = scene->raycastClosestShape(NxRay{NxVec3{-0.8f, 30.0f, 1.5f}, NxVec3{0, -1, 0}}, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f);
    EXPECT_EQ(car->getShapes()[0], hitShape);
    EXPECT_FLOAT_EQ(kMass, car->getMass());
}

// The largest torque a float holds, in the air and on the ground, then
// reversed: the axle stays within its range and turns back.
TEST_F(Wheels, TheAxleStaysFiniteUnderTheLargestTorqueAndTurnsBack)
{
    NxActor* car = Car();
    ASSERT_NE(nullptr, car);
    // One second, so that the car's wheel is pressed on the ground when the torque arrives.
    Step(50);
    NxBodyDesc body;
    NxShapeDesc wheel = WheelDesc({0, 0, 0});
    NxActorDesc desc;
    desc.globalPose.p = NxVec3{20.0f, 50.0f, 0.0f};
    desc.body = &body;
    desc.shapes = {&wheel};
    NxActor* loose = scene->createActor(desc);
    ASSERT_NE(nullptr, loose);
    // Keeps the single wheel up at y 50 through both passes, so it stays the case without ground
    // contact.
    loose->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    NxShape* wheels[] = {car->getShapes()[1], loose->getShapes()[0]};
    // Multiplying FLT_MAX by any factor above 1 gives infinity, and infinity minus infinity gives
    // NaN, so one unguarded step could spoil the axle speed for good. The second pass starts from
    // whatever speed the first one left.
    for (const float torque : {FLT_MAX, -FLT_MAX})
    {
        for (NxShape* w : wheels)
            w->setMotorTorque(torque);
        car->wakeUp(); // as the wheel collider's setters do
        loose->wakeUp();
        Step(25);
        for (NxShape* w : wheels)
        {
            const float speed = w->getAxleSpeed();
            EXPECT_TRUE(std::isfinite(speed)) << torque;
            EXPECT_LE(std::fabs(speed), NX_MAX_AXLE_SPEED) << torque;
            // Positive torque must leave the axle turning forwards. After the reversal, 25 steps
            // must be enough to bring it down from the speed reached before, so that it is no
            // longer positive.
            EXPECT_EQ(torque > 0.0f, speed > 0.0f) << torque << ": the reversal turns it back";
        }
        // The grounded wheel passes its tyre force to the chassis, so a bad value there would show
        // in the car's pose or velocity even if the axle looked right.
        EXPECT_TRUE(NxIsFinite(car->getGlobalPose()));
        EXPECT_TRUE(NxIsFinite(car->getLinearVelocity()));
    }
}
