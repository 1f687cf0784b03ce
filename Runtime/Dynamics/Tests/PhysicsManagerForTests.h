#pragma once
// The physics manager in its slot, made and awoken once for a test or
// benchmark program that has started the object model.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"

inline PhysicsManager& EnsurePhysicsManagerForTests()
{
    if (PhysicsManager* existing = GetPhysicsManagerPtr())
        return *existing;
    PhysicsManager* manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *manager;
}
