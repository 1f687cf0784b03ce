#include "Runtime/Camera/CulledObjectDestruction.h"

namespace
{
// Constant-initialised: installed from another file's static initialiser.
CulledObjectDestructionCalls gCalls;
} // namespace

void SetCulledObjectDestructionCalls(const CulledObjectDestructionCalls& calls)
{
    gCalls = calls;
}

CulledObjectDestructionBracket::CulledObjectDestructionBracket(int heldInstanceID)
{
    if (gCalls.begin != nullptr)
        gCalls.begin(heldInstanceID);
}

CulledObjectDestructionBracket::~CulledObjectDestructionBracket()
{
    if (gCalls.end != nullptr)
        gCalls.end();
}
