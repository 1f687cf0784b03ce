#pragma once
// Scenes for the joint tests: a world, dynamic bodies of a given mass, and
// joint creation that returns the kind's own class.

#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2Joint.h"

#include <deque>

namespace Box2DTest
{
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

    template <class JointClass, class DefClass>
    JointClass* Create(const DefClass& def)
    {
        return static_cast<JointClass*>(world->CreateJoint(&def));
    }

    std::unique_ptr<b2World> world = MakeWorld();
    std::deque<TestBodyOwner> owners;
};
}
