/*
 * Builds one small world and compares the C++ source text printed by its Dump call with a stored
 * copy, character by character. The scene function creates bodies, fixtures and a joint in a fixed
 * order, and that order decides the indices in the text, because the dump lists the newest object
 * first. The world is not stepped, so the positions and velocities in the text are the ones set in
 * the scene. A change to a value or to the order of creation in the scene therefore needs the
 * matching change in the stored text.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"

using namespace Box2DTest;

namespace
{
class DumpTest : public SolverTest
{
};

// A ground with an edge and a chain, a box and a circle on a hinge.
void BuildScene(b2World* world)
{
    // Created first, so it comes last in the dump, as bodies[2]; the box becomes bodies[1] and the
    // wheel bodies[0].
    b2Body* ground = AddBody(world, b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    AddEdgeShape(ground, b2Vec2(-10.0f, 0.0f), b2Vec2(10.0f, 0.0f), FixtureSettings{0.0f, 0.6f});
    // The chain is a local that is gone before the world is dumped, so the vertices in the text
    // must come from the fixture's own copy.
    b2ChainShape chain;
    const b2Vec2 points[] = {b2Vec2(-1.0f, 2.0f), b2Vec2(0.0f, 2.5f), b2Vec2(1.0f, 2.0f)};
    // An open chain of three points: both neighbour flags are expected as bool(0) in the text.
    chain.CreateChain(points, 3);
    AddShape(ground, chain, FixtureSettings{0.0f});

    // Nearly every field gets a value of its own, so that a field dropped or swapped in the dump
    // changes the text. Fractions such as 0.125 and 1.25 are exact in binary and print without
    // rounding noise.
    b2BodyDef def;
    def.type = b2BodyType::kDynamic;
    def.position.Set(0.5f, 1.25f);
    def.angle = 0.5f;
    def.linearVelocity.Set(1.0f, -2.0f);
    def.angularVelocity = 0.25f;
    def.linearDamping = 0.125f;
    def.bullet = true;
    def.gravityScale = 2.0f;
    b2Body* box = world->CreateBody(&def);
    // The values are density, friction and restitution, in that order. 0.4f is not exact in
    // binary, so the text expects 4.000000059604645e-01 for it.
    FixtureSettings boxSettings{2.0f, 0.4f, 0.1f};
    // The sizes are half extents: 0.5 and 0.25 give the corners at plus and minus 0.5 and 0.25 in
    // the text.
    b2Fixture* boxFixture = AddBoxShape(box, 0.5f, 0.25f, boxSettings);
    // Set after the fixture exists, so the dump has to read the fixture's present filter. The
    // other fixtures keep 1, 65535 and 0.
    b2Filter filter;
    filter.categoryBits = 2;
    filter.maskBits = 5;
    filter.groupIndex = -3;
    boxFixture->SetFilterData(filter);

    b2Body* wheel = AddBody(world, b2BodyType::kDynamic, b2Vec2(3.0f, 1.0f));
    // The fourth setting makes this fixture a sensor, the one place where the text has isSensor as
    // bool(1).
    AddCircleShape(wheel, 0.75f, FixtureSettings{1.0f, 0.2f, 0.0f, true});
    b2RevoluteJointDef hinge;
    // The anchor is a world point that is turned into each body's own frame, so both bodies must
    // be in place first. Seen from the box at (0.5, 1.25), turned by 0.5, the offset (1.5, -0.25)
    // becomes about (1.197, -0.939); seen from the wheel it is (-1, 0). The reference angle is 0 -
    // 0.5 = -0.5.
    hinge.Initialize(box, wheel, b2Vec2(2.0f, 1.0f));
    hinge.enableLimit = true;
    hinge.lowerAngle = -0.5f;
    hinge.upperAngle = 0.75f;
    hinge.enableMotor = true;
    hinge.motorSpeed = 3.0f;
    hinge.maxMotorTorque = 10.0f;
    world->CreateJoint(&hinge);
}

// The literal starts right after the opening parenthesis and ends with a newline, and both count
// in the comparison, as does all indentation. Fixtures too are listed newest first, so the
// ground's chain precedes its edge. Several flags appear as raw bits, such as bool(4) or bool(32);
// any nonzero value converts to true, but the number itself is part of the expected text. Fifteen
// decimals are more than a float needs to be read back exactly.
const char kGoldenDump[] = R"(b2Vec2 g(0.000000000000000e+00f, -1.000000000000000e+01f);
m_world->SetGravity(g);
b2Body** bodies = (b2Body**)b2Alloc(3 * sizeof(b2Body*));
b2Joint** joints = (b2Joint**)b2Alloc(1 * sizeof(b2Joint*));
{
  b2BodyDef bd;
  bd.type = b2BodyType(2);
  bd.position.Set(3.000000000000000e+00f, 1.000000000000000e+00f);
  bd.angle = 0.000000000000000e+00f;
  bd.linearVelocity.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
  bd.angularVelocity = 0.000000000000000e+00f;
  bd.linearDamping = 0.000000000000000e+00f;
  bd.angularDamping = 0.000000000000000e+00f;
  bd.allowSleep = bool(4);
  bd.awake = bool(2);
  bd.fixedRotation = bool(0);
  bd.bullet = bool(0);
  bd.active = bool(32);
  bd.gravityScale = 1.000000000000000e+00f;
  bodies[0] = m_world->CreateBody(&bd);

  {
    b2FixtureDef fd;
    fd.friction = 2.000000029802322e-01f;
    fd.restitution = 0.000000000000000e+00f;
    fd.density = 1.000000000000000e+00f;
    fd.isSensor = bool(1);
    fd.filter.categoryBits = uint16(1);
    fd.filter.maskBits = uint16(65535);
    fd.filter.groupIndex = int16(0);
    b2CircleShape shape;
    shape.m_radius = 7.500000000000000e-01f;
    shape.m_p.Set(0.000000000000000e+00f, 0.000000000000000e+00f);

    fd.shape = &shape;

    bodies[0]->CreateFixture(&fd);
  }
}
{
  b2BodyDef bd;
  bd.type = b2BodyType(2);
  bd.position.Set(5.000000000000000e-01f, 1.250000000000000e+00f);
  bd.angle = 5.000000000000000e-01f;
  bd.linearVelocity.Set(1.000000000000000e+00f, -2.000000000000000e+00f);
  bd.angularVelocity = 2.500000000000000e-01f;
  bd.linearDamping = 1.250000000000000e-01f;
  bd.angularDamping = 0.000000000000000e+00f;
  bd.allowSleep = bool(4);
  bd.awake = bool(2);
  bd.fixedRotation = bool(0);
  bd.bullet = bool(8);
  bd.active = bool(32);
  bd.gravityScale = 2.000000000000000e+00f;
  bodies[1] = m_world->CreateBody(&bd);

  {
    b2FixtureDef fd;
    fd.friction = 4.000000059604645e-01f;
    fd.restitution = 1.000000014901161e-01f;
    fd.density = 2.000000000000000e+00f;
    fd.isSensor = bool(0);
    fd.filter.categoryBits = uint16(2);
    fd.filter.maskBits = uint16(5);
    fd.filter.groupIndex = int16(-3);
    b2PolygonShape shape;
    b2Vec2 vs[8];
    vs[0].Set(-5.000000000000000e-01f, -2.500000000000000e-01f);
    vs[1].Set(5.000000000000000e-01f, -2.500000000000000e-01f);
    vs[2].Set(5.000000000000000e-01f, 2.500000000000000e-01f);
    vs[3].Set(-5.000000000000000e-01f, 2.500000000000000e-01f);
    shape.Set(vs, 4);

    fd.shape = &shape;

    bodies[1]->CreateFixture(&fd);
  }
}
{
  b2BodyDef bd;
  bd.type = b2BodyType(0);
  bd.position.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
  bd.angle = 0.000000000000000e+00f;
  bd.linearVelocity.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
  bd.angularVelocity = 0.000000000000000e+00f;
  bd.linearDamping = 0.000000000000000e+00f;
  bd.angularDamping = 0.000000000000000e+00f;
  bd.allowSleep = bool(4);
  bd.awake = bool(2);
  bd.fixedRotation = bool(0);
  bd.bullet = bool(0);
  bd.active = bool(32);
  bd.gravityScale = 1.000000000000000e+00f;
  bodies[2] = m_world->CreateBody(&bd);

  {
    b2FixtureDef fd;
    fd.friction = 2.000000029802322e-01f;
    fd.restitution = 0.000000000000000e+00f;
    fd.density = 0.000000000000000e+00f;
    fd.isSensor = bool(0);
    fd.filter.categoryBits = uint16(1);
    fd.filter.maskBits = uint16(65535);
    fd.filter.groupIndex = int16(0);
    b2ChainShape shape;
    b2Vec2 vs[3];
    vs[0].Set(-1.000000000000000e+00f, 2.000000000000000e+00f);
    vs[1].Set(0.000000000000000e+00f, 2.500000000000000e+00f);
    vs[2].Set(1.000000000000000e+00f, 2.000000000000000e+00f);
    shape.CreateChain(vs, 3);
    shape.m_prevVertex.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
    shape.m_nextVertex.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
    shape.m_hasPrevVertex = bool(0);
    shape.m_hasNextVertex = bool(0);

    fd.shape = &shape;

    bodies[2]->CreateFixture(&fd);
  }
  {
    b2FixtureDef fd;
    fd.friction = 6.000000238418579e-01f;
    fd.restitution = 0.000000000000000e+00f;
    fd.density = 0.000000000000000e+00f;
    fd.isSensor = bool(0);
    fd.filter.categoryBits = uint16(1);
    fd.filter.maskBits = uint16(65535);
    fd.filter.groupIndex = int16(0);
    b2EdgeShape shape;
    shape.m_radius = 9.999999776482582e-03f;
    shape.m_vertex0.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
    shape.m_vertex1.Set(-1.000000000000000e+01f, 0.000000000000000e+00f);
    shape.m_vertex2.Set(1.000000000000000e+01f, 0.000000000000000e+00f);
    shape.m_vertex3.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
    shape.m_hasVertex0 = bool(0);
    shape.m_hasVertex3 = bool(0);

    fd.shape = &shape;

    bodies[2]->CreateFixture(&fd);
  }
}
{
  b2RevoluteJointDef jd;
  jd.bodyA = bodies[1];
  jd.bodyB = bodies[0];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(1.196517467498779e+00f, -9.385339617729187e-01f);
  jd.localAnchorB.Set(-1.000000000000000e+00f, 0.000000000000000e+00f);
  jd.referenceAngle = -5.000000000000000e-01f;
  jd.enableLimit = bool(1);
  jd.lowerAngle = -5.000000000000000e-01f;
  jd.upperAngle = 7.500000000000000e-01f;
  jd.enableMotor = bool(1);
  jd.motorSpeed = 3.000000000000000e+00f;
  jd.maxMotorTorque = 1.000000000000000e+01f;
  joints[0] = m_world->CreateJoint(&jd);
}
b2Free(joints);
b2Free(bodies);
joints = NULL;
bodies = NULL;
)";

TEST_F(DumpTest, TheWorldDumpsSourceTextThatRebuildsIt)
{
    // The world lives inside the captured call, so whatever is printed while it is built, dumped
    // or destroyed ends up in the text and must match as well.
    std::string text = CaptureStdout([] {
        b2World world(b2Vec2(0.0f, -10.0f));
        BuildScene(&world);
        world.Dump();
    });
    // Compares contents, since one side is a std::string. The dumped source is not compiled here;
    // that it rebuilds the scene rests on the stored text being right.
    EXPECT_EQ(text, kGoldenDump);
}
}
