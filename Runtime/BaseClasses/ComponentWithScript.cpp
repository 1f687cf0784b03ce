#include "Runtime/BaseClasses/ComponentWithScript.h"

#include "Runtime/BaseClasses/GameObject.h"

namespace
{
ComponentRunsScriptCall* gComponentRunsScript = nullptr;
}

void SetComponentRunsScriptCall(ComponentRunsScriptCall* call)
{
    gComponentRunsScript = call;
}

Tovix::Component* GetComponentWithScript(const Tovix::GameObject& go, int classID, const Object* script)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Object::ClassDerivesFrom(go.GetComponentClassIDAtIndex(i), classID))
            continue;
        Tovix::Component& component = go.GetComponentAtIndex(i);
        if (script == nullptr)
            return &component;
        if (gComponentRunsScript != nullptr && gComponentRunsScript(component, script))
            return &component;
    }
    return nullptr;
}
