/*
 * Passes the start and end of each bracket to two installed function pointers, skipping whichever
 * is null.
 */
#include "Runtime/Camera/CulledObjectDestruction.h"

#include "Runtime/BaseClasses/BaseObject.h"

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

CulledObjectDestructionHolds::CulledObjectDestructionHolds(std::initializer_list<const Object*> objects)
{
    // The bracket cannot be copied, so emplace builds it inside its slot. A null takes no slot:
    // {a, null, b} fills slots 0 and 1.
    for (const Object* object : objects)
        if (object != nullptr && m_Count < kMaxHeld)
            m_Holds[m_Count++].emplace(object->GetInstanceID());
}
