#pragma once
// One touching pair of a step as scripts receive it: the two parties (rigid
// body and collider each; null for a static actor, or an actor without
// shapes), what happened, the forces and the points. Party 0 and party 1
// see the record from their own side (ConvertContactToMono).

#include "Runtime/Math/Vector3.h"

#include <vector>

class Collider;
class Rigidbody;

struct ContactPoint
{
    Collider* collider[2] = {nullptr, nullptr}; // of party 0 and 1; null for a deleted shape
    Vector3f point;
    Vector3f normal; // points from party 1 towards party 0
};

class Collision
{
public:
    enum Events
    {
        kStartTouching = 2,
        kStopTouching = 4,
        kTouching = 8
    };
    int events = 0;
    unsigned char receiver = 0; // the party a message goes to: 0 or 1
    Rigidbody* rigidbody[2] = {nullptr, nullptr};
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    Vector3f relativeVelocity; // party 0's velocity minus party 1's
    std::vector<ContactPoint> contacts;
};
