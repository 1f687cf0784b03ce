#pragma once
// The kit's SDK for the benchmarks: one per process, its output dropped.
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/Tests/KitTestSupport.h"

inline NxPhysicsSDK& SDK()
{
    static QuietStream stream;
    static NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
    return *sdk;
}
