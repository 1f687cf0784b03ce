#pragma once
// What the kit's user implements: its memory and its output.

#include <cstddef>

// Every allocation the kit (and Bullet behind it) makes goes through the
// allocator given to the first NxCreatePhysicsSDK; it must outlive every kit
// object. Blocks are 16-byte aligned.
class NxUserAllocator
{
public:
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;

protected:
    ~NxUserAllocator() {}
};

enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208
};

enum NxAssertResponse
{
    NX_AR_CONTINUE,
    NX_AR_IGNORE,
    NX_AR_BREAKPOINT
};

class NxUserOutputStream
{
public:
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;

protected:
    ~NxUserOutputStream() {}
};
