/*
 * Starts the object model for tests in a fixed order, classes before the manager context that
 * looks up their IDs, and destroys leftover objects between tests. The started state lasts for the
 * whole process.
 */
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RegisterAllClasses.h"

void StartObjectModelForTests()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    BaseObjectManager::StaticInitialize();
    RegisterAvailableModules();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Object::CallInitializeClass();
}

void StartObjectModelWithMessagesForTests(void (*extraHandlers)())
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Tovix::GameObject::InitializeMessageIdentifiers();
    StartObjectModelForTests();
    if (extraHandlers != nullptr)
        extraHandlers();
    Tovix::GameObject::InitializeMessageHandlers();
}

void DestroyAllObjectsForTests()
{
    // The objects are collected before the first is destroyed, because destruction changes the map
    // that the search walks.
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Object), &objects, false);
    for (Object* obj : objects)
        UnloadObject(obj);
}
