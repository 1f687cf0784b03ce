/*
 * Ties a manager's lifetime to the manager context: the base destructor empties each slot that
 * still points to the dying manager, so a later lookup finds null. Both derived kinds report their
 * class name as their object name.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode)
    : Object(label, mode)
{
}

// A destroyed manager leaves no dangling slot behind.
GameManager::~GameManager()
{
    // Slots are compared by pointer, so one already taken over by another manager keeps its new
    // occupant.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (GetManagerPtrFromContext(slot) == this)
            SetManagerPtrInContext(slot, nullptr);
}

GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode)
    : GameManager(label, mode)
{
}

GlobalGameManager::~GlobalGameManager() {}

const char* GlobalGameManager::GetName() const
{
    return GetClassName().c_str();
}

LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode)
    : GameManager(label, mode)
{
}

LevelGameManager::~LevelGameManager() {}

const char* LevelGameManager::GetName() const
{
    return GetClassName().c_str();
}

IMPLEMENT_ABSTRACT_CLASS(GameManager)
IMPLEMENT_ABSTRACT_CLASS(GlobalGameManager)
IMPLEMENT_ABSTRACT_CLASS(LevelGameManager)
