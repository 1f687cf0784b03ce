// The program runs as the player does: the engine heaps are set up before
// any engine thread starts (they count each label's bytes), and the
// generation system goes, its thread joined, before the statics it uses.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"

#include <gtest/gtest.h>

namespace
{
class ProceduralTestEnvironment : public testing::Environment
{
public:
    void SetUp() override { MemoryManager::StaticInitialize(); }
    void TearDown() override { SubstanceArchive::CleanupClass(); }
};

testing::Environment* const g_ProceduralTestEnvironment = testing::AddGlobalTestEnvironment(new ProceduralTestEnvironment);
} // namespace
