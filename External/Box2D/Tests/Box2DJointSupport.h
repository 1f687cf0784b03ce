/*
 * Turns a joint kind into a filled-in definition and hands it to the world, so one loop can cover
 * the kinds. Most definitions derive local anchors, lengths or offsets from where the bodies stand
 * at that moment, so bodies must be placed before the joint is made. The fixture class holds the
 * world and the mass owners its bodies point to, and GoogleTest builds it afresh for each test.
 */
#pragma once
// Scenes for the joint tests: a joint of every kind from one call, a world,
// dynamic bodies of a given mass, and joint creation that returns the kind's
// own class.

#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2FrictionJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2GearJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2MotorJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2MouseJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2PulleyJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RopeJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2WeldJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2WheelJoint.h"

#include <deque>

namespace Box2DTest
{
// A gear is among these, so a loop over them has to supply two existing joints when it reaches
// kGear.
inline const b2JointType kAllKinds[] = {b2JointType::kRevolute, b2JointType::kPrismatic, b2JointType::kDistance,
                                 b2JointType::kPulley,   b2JointType::kMouse,     b2JointType::kGear,
                                 b2JointType::kWheel,    b2JointType::kWeld,      b2JointType::kFriction,
                                 b2JointType::kRope,     b2JointType::kMotor};

// The enum value is the index, unchecked, so the names must stay in enum order: 0 gives "none" and
// 11 gives "motor".
inline const char* KindName(b2JointType type)
{
    static const char* const names[] = {"none",  "revolute", "prismatic", "distance", "pulley", "mouse",
                                        "gear",  "wheel",    "weld",      "friction", "rope",   "motor"};
    return names[int32(type)];
}

// A joint of the kind between a and b, with motors, limits and springs on and
// values that tell the fields apart. A gear couples joint1 and joint2.
inline b2Joint* MakeJoint(b2World* world, b2JointType type, b2Body* a, b2Body* b, b2Joint* joint1 = nullptr,
                   b2Joint* joint2 = nullptr)
{
    switch (type)
    {
    case b2JointType::kRevolute:
    {
        b2RevoluteJointDef def;
        def.Initialize(a, b, b2Vec2(1.5f, 0.5f));
        // Initialize takes the current angle between the bodies as zero, so the joint starts
        // inside its limits of -0.5 to 0.75 radians.
        def.enableLimit = true;
        def.lowerAngle = -0.5f;
        def.upperAngle = 0.75f;
        def.enableMotor = true;
        def.motorSpeed = 1.5f;
        def.maxMotorTorque = 20.0f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kPrismatic:
    {
        b2PrismaticJointDef def;
        def.Initialize(a, b, b2Vec2(2.0f, 0.5f), b2Vec2(1.0f, 1.0f));
        def.enableLimit = true;
        def.lowerTranslation = -1.0f;
        def.upperTranslation = 2.5f;
        def.enableMotor = true;
        def.motorSpeed = -0.5f;
        def.maxMotorForce = 30.0f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kDistance:
    {
        b2DistanceJointDef def;
        // The rest length comes from the two world anchors, which lie (1.75, -2.75) apart: about
        // 3.26.
        def.Initialize(a, b, b2Vec2(1.25f, 2.0f), b2Vec2(3.0f, -0.75f));
        def.frequencyHz = 4.0f;
        def.dampingRatio = 0.5f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kPulley:
    {
        b2PulleyJointDef def;
        // The two lengths come out as 6 - 2.25 = 3.75 and 6 + 1 = 7; with ratio 1.5 the joint
        // keeps 3.75 + 1.5 * 7 = 14.25 constant.
        def.Initialize(a, b, b2Vec2(1.0f, 6.0f), b2Vec2(3.0f, 6.0f), b2Vec2(1.0f, 2.25f), b2Vec2(3.0f, -1.0f),
                       1.5f);
        return world->CreateJoint(&def);
    }
    case b2JointType::kMouse:
    {
        b2MouseJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        // A world point: the joint grips whichever point of b lies here at creation, so it starts
        // with no error to pull out.
        def.target.Set(3.25f, -0.5f);
        def.maxForce = 100.0f;
        def.frequencyHz = 5.0f;
        def.dampingRatio = 0.75f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kGear:
    {
        b2GearJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        // The gear works on the second body of each of these joints, and both joints must outlive
        // it.
        def.joint1 = joint1;
        def.joint2 = joint2;
        def.ratio = 2.5f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kWheel:
    {
        b2WheelJointDef def;
        def.Initialize(a, b, b2Vec2(3.0f, -1.0f), b2Vec2(0.0f, 1.0f));
        def.enableMotor = true;
        def.motorSpeed = 4.0f;
        def.maxMotorTorque = 12.0f;
        def.frequencyHz = 3.0f;
        def.dampingRatio = 0.25f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kWeld:
    {
        b2WeldJointDef def;
        def.Initialize(a, b, b2Vec2(2.0f, 0.5f));
        def.frequencyHz = 6.0f;
        def.dampingRatio = 0.125f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kFriction:
    {
        b2FrictionJointDef def;
        def.Initialize(a, b, b2Vec2(2.0f, 0.5f));
        def.maxForce = 7.5f;
        def.maxTorque = 2.25f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kRope:
    {
        b2RopeJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA.Set(0.25f, 0.0f);
        def.localAnchorB.Set(-0.25f, 0.125f);
        def.maxLength = 4.5f;
        return world->CreateJoint(&def);
    }
    case b2JointType::kMotor:
    {
        b2MotorJointDef def;
        // Takes the present offset and angle of b relative to a as the target, so the motor starts
        // with nothing to correct.
        def.Initialize(a, b);
        def.maxForce = 50.0f;
        def.maxTorque = 5.0f;
        def.correctionFactor = 0.25f;
        return world->CreateJoint(&def);
    }
    default:
        return nullptr;
    }
}

class JointSceneTest : public SolverTest
{
protected:
    // A dynamic box of half-size 0.25 and the given mass.
    b2Body* AddDynamic(b2Vec2 position, float mass = 1.0f, float angle = 0.0f)
    {
        owners.emplace_back(mass);
        b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, position, &owners.back(), angle);
        AddBoxShape(body, 0.25f, 0.25f);
        return body;
    }

    b2Body* AddStatic(b2Vec2 position = b2Vec2(0.0f, 0.0f))
    {
        return AddBody(world.get(), b2BodyType::kStatic, position);
    }

    // The cast is unchecked, so JointClass, which the caller names, must be the class that belongs
    // to the deduced DefClass.
    template <class JointClass, class DefClass>
    JointClass* Create(const DefClass& def)
    {
        return static_cast<JointClass*>(world->CreateJoint(&def));
    }

    std::unique_ptr<b2World> world = MakeWorld();
    // Bodies keep pointers to these elements. A deque leaves them in place when emplace_back adds
    // another; a vector could reallocate and leave earlier bodies pointing at freed memory.
    std::deque<TestBodyOwner> owners;
};
}
