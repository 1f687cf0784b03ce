#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

namespace
{
// As at runtime start-up: the memory manager is set up on the main thread
// before any engine thread starts.
class EngineMemoryEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        GetMemoryManager();
        MemoryManager::StaticInitialize();
    }
};

testing::Environment* const gEngineMemory = testing::AddGlobalTestEnvironment(new EngineMemoryEnvironment);
} // namespace
