#include "Runtime/Misc/ScriptObjectDestruction.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace
{
void CollectBehavioursOf(const Tovix::GameObject& go, std::vector<int>& out)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Object::ClassDerivesFrom(go.GetComponentClassIDAtIndex(i), ClassID(Behaviour)))
            if (const Tovix::Component* component = go.GetComponentPtrAtIndex(i))
                out.push_back(component->GetInstanceID());
}

// Each OnDisable may destroy or add anything: the behaviours are collected
// first, by ID, and each is disabled only while it still exists.
void DisableEach(const std::vector<int>& behaviours)
{
    for (int id : behaviours)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(object)->SetEnabled(false);
    }
}
} // namespace

void Scripting::DestroyObjectFromScripting(PPtr<Object> reference, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    // By ID from here on: the OnDisable calls below may destroy the object
    // itself, and the delayed destroy must then find nothing rather than
    // whatever took its memory.
    const int instanceID = reference.GetInstanceID();
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        if (object->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(ClassID(GameObject)))
        {
            // The game object's own behaviours and its children's; one level
            // only: the children's own children keep theirs.
            const Tovix::GameObject& go = *static_cast<Tovix::GameObject*>(object);
            std::vector<int> behaviours;
            CollectBehavioursOf(go, behaviours);
            if (Transform* transform = go.QueryComponentTransform())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Tovix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        CollectBehavioursOf(*child, behaviours);
            DisableEach(behaviours);
        }
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}

void Scripting::DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    DestroyObjectHighLevel(object, false);
}

void Scripting::UnloadAssetFromScripting(Object* object)
{
    if (object != nullptr)
        UnloadObject(object);
}
