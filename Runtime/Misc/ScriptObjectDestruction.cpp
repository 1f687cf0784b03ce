#include "Runtime/Misc/ScriptObjectDestruction.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void DisableBehavioursOf(Tovix::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Object::ClassDerivesFrom(go.GetComponentClassIDAtIndex(i), ClassID(Behaviour)))
            static_cast<Behaviour&>(go.GetComponentAtIndex(i)).SetEnabled(false);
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
    Object* object = PPtrToObject(reference.GetInstanceID());
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        if (object->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(ClassID(GameObject)))
        {
            Tovix::GameObject& go = *static_cast<Tovix::GameObject*>(object);
            DisableBehavioursOf(go);
            // One level only: the children's own children keep theirs.
            if (Transform* transform = go.QueryComponentTransform())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Tovix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehavioursOf(*child);
        }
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
