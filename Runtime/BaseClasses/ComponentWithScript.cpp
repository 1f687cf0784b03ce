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
    const int scriptClassID = ClassID(DazuRavodorud);
    const bool scriptComponents = classID == scriptClassID;
    // Only script components are told apart by their script; without one,
    // no script component is meant.
    if (scriptComponents && (script == nullptr || gComponentRunsScript == nullptr))
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Object::ClassDerivesFrom(go.GetComponentClassIDAtIndex(i), classID))
            continue;
        Tovix::Component& component = go.GetComponentAtIndex(i);
        if (!scriptComponents || gComponentRunsScript(component, script))
            return &component;
    }
    return nullptr;
}
