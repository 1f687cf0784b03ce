#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RegisterAllClasses.h"

void StartObjectModelForTests()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    BaseObjectManager::StaticInitialize();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Object::CallInitializeClass();
}

void DestroyAllObjectsForTests()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Object), &objects, false);
    for (Object* obj : objects)
        UnloadObject(obj);
}
