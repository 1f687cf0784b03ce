#pragma once
// The kit's output for tests that do not look at it.
#include "External/PhysicsKit/NxUserInterfaces.h"

class QuietStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode, const char*, const char*, int) override {}
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
};

