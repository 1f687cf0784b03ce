#pragma once
// The kit's output for tests that do not print it: errors are kept.
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxUserInterfaces.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class QuietStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode, const char* message, const char*, int) override { errors.push_back(message); }
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
    // How many errors contain text.
    int Count(const char* text) const
    {
        int count = 0;
        for (const std::string& error : errors)
            count += error.find(text) != std::string::npos;
        return count;
    }
    std::vector<std::string> errors;
};


// A stream over a byte vector, with the kit's all-or-nothing reads.
class VectorStream : public NxStream
{
public:
    size_t readBuffer(void* buffer, size_t size) const override
    {
        if (position + size > bytes.size())
            return 0;
        std::memcpy(buffer, bytes.data() + position, size);
        position += size;
        return size;
    }
    size_t storeBuffer(const void* buffer, size_t size) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + size);
        return size;
    }
    void Dword(uint32_t v) { storeBuffer(&v, 4); }
    void Float(float v) { storeBuffer(&v, 4); }

    std::vector<uint8_t> bytes;
    mutable size_t position = 0;
};
