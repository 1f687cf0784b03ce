#pragma once
// The kit's SDK for the benchmarks: one per process, its output dropped.
#include "External/PhysicsKit/NxPhysicsSDK.h"

class QuietStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode, const char*, const char*, int) override {}
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
};

inline NxPhysicsSDK& SDK()
{
    static QuietStream stream;
    static NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
    return *sdk;
}
