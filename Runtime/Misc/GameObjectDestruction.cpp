#include "Runtime/Misc/GameObjectDestruction.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CulledObjectDestruction.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <string>
#include <vector>

using Tovix::Component;
using Tovix::GameObject;

namespace
{
const char* const kMultipleTimes = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogRefusal(const std::string& message, const Object& obj)
{
    ErrorStringObject(message.c_str(), obj.GetInstanceID());
}

bool StillExists(int instanceID, const Object* obj) { return Object::IDToPointer(instanceID) == obj; }

// Tells the hierarchy, in pre-order, that it is about to be destroyed.
// OnDestroy scripts run here and may destroy a father that is not yet being
// destroyed, and with it this game object, or a sibling: every game object
// waiting on the explicit stack (a deep chain costs no native stack) is held
// by ID with its father's ID, and is skipped once either is gone.
void PreDestroyRecursive(GameObject& root, unsigned& count)
{
    struct Waiting
    {
        int instanceID;
        int fatherID;
        const GameObject* father;
    };
    std::vector<Waiting> waiting;
    const auto visit = [&](GameObject& go) {
        if (go.IsActivating())
        {
            LogRefusal(kGameObjectActivating, go);
            return;
        }
        // One already on its way out (a destruction of its own under way) was
        // told once; its children are still walked.
        const int instanceID = go.GetInstanceID();
        if (!go.IsDestroying())
        {
            GameObject::InvokeDestroyedCallback(&go);
            go.WillDestroyGameObject();
            if (!StillExists(instanceID, &go))
                return;
        }
        count += unsigned(go.GetComponentCount()) + 1;
        if (Transform* transform = go.QueryComponentTransform())
            for (int i = transform->GetChildrenCount(); i-- > 0;)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    waiting.push_back({child->GetInstanceID(), instanceID, &go});
    };
    visit(root);
    while (!waiting.empty())
    {
        const Waiting next = waiting.back();
        waiting.pop_back();
        if (!StillExists(next.fatherID, next.father))
            continue;
        if (Object* child = Object::IDToPointer(next.instanceID))
            visit(*static_cast<GameObject*>(child));
    }
}

void AddToBatch(Object& obj, BatchDelete& batch)
{
    if (obj.IsPersistent())
        if (IPersistentManager* persistent = GetPersistentManagerInterface())
            persistent->MakeObjectUnpersistent(obj.GetInstanceID(), 1);
    batch.Add(&obj);
}

// Queues the hierarchy for deletion, children before their father
// (post-order, with an explicit stack so that a deep chain costs no native
// stack). A game object still in an activation pass leaves its father and
// stays.
void DestroyGameObjectRecursive(GameObject& root, BatchDelete& batch)
{
    struct Open
    {
        GameObject* go;
        Transform* transform;
        int nextChild;
    };
    std::vector<Open> open{{&root, root.QueryComponentTransform(), 0}};
    while (!open.empty())
    {
        Open& top = open.back();
        if (top.transform != nullptr && top.nextChild < top.transform->GetChildrenCount())
        {
            GameObject& child = top.transform->GetChild(top.nextChild++).GetGameObject();
            open.push_back({&child, child.QueryComponentTransform(), 0}); // may move `top`
            continue;
        }
        GameObject& go = *top.go;
        open.pop_back();
        if (go.IsActivating())
        {
            if (Transform* transform = go.QueryComponentTransform())
                transform->RemoveFromParent(true);
            LogRefusal(kGameObjectActivating, go);
            continue;
        }
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (Component* component = go.GetComponentPtrAtIndex(i))
                AddToBatch(*component, batch);
        AddToBatch(go, batch);
    }
}

// The game objects below `transform` found in an activation pass (not below
// one of them), by instance ID, in pre-order.
std::vector<int> ActivatingDescendants(Transform& transform)
{
    std::vector<int> found;
    std::vector<Transform*> open;
    for (int i = transform.GetChildrenCount() - 1; i >= 0; --i)
        open.push_back(&transform.GetChild(i));
    while (!open.empty())
    {
        Transform* each = open.back();
        open.pop_back();
        GameObject* go = each->GetGameObjectPtr();
        if (go != nullptr && go->IsActivating())
        {
            found.push_back(go->GetInstanceID());
            continue;
        }
        for (int i = each->GetChildrenCount() - 1; i >= 0; --i)
            open.push_back(&each->GetChild(i));
    }
    return found;
}

// The collection leaves a game object in an activation pass alive, detached
// from its father as a root of its own. Detaching tells scripts, which may destroy or move what a
// collection holds (and shifts the father's children under its index): so it
// is done before the collection starts, each looked up again by ID.
void DetachActivatingDescendants(Transform& transform)
{
    for (int instanceID : ActivatingDescendants(transform))
    {
        Object* obj = Object::IDToPointer(instanceID);
        GameObject* go = obj != nullptr && obj->GetClassID() == ClassID(GameObject) ? static_cast<GameObject*>(obj) : nullptr;
        Transform* each = go != nullptr ? go->QueryComponentTransform() : nullptr;
        if (each == nullptr || each->GetParent() == nullptr)
            continue;
        each->RemoveFromParent(true);
        if (Object::IDToPointer(instanceID) == go)
            LogRefusal(kGameObjectActivating, *go);
    }
}

void DestroyComponentHighLevel(Component& component, bool force)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        LogRefusal("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", component);
        return;
    }
    if (go->IsDestroying())
    {
        LogRefusal(kMultipleTimes, component);
        return;
    }
    if (go->IsActivating())
    {
        LogRefusal("Cannot destroy Component while GameObject is being activated or deactivated.", component);
        return;
    }
    std::string error;
    if (!force && !CanRemoveComponent(component, &error))
    {
        LogRefusal(error, component);
        return;
    }
    if (component.GetClassID() == ClassID(RectTransform))
    {
        LogRefusal(std::string("Can't destroy RectTransform component of '") + go->GetName() +
                       "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                   component);
        return;
    }
    const int instanceID = component.GetInstanceID();
    if (go->IsActive())
    {
        component.Deactivate(kDestroyingComponentDeactivate);
        if (!StillExists(instanceID, &component))
            return;
    }
    component.WillDestroyComponent();
    if (!StillExists(instanceID, &component))
        return;
    const int index = go->GetComponentIndex(&component);
    if (index == -1)
        ErrorStringObject("Component Removing internal failure", instanceID);
    else
        go->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

bool ParentIsActivating(GameObject& go)
{
    Transform* transform = go.QueryComponentTransform();
    Transform* parent = transform ? transform->GetParent() : nullptr;
    return parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsActivating();
}

void DelayedDestroyCallback(Object* obj, void*)
{
    DestroyObjectHighLevel(obj, false);
}

struct QueuedDestruction
{
    int instanceID;
    bool force;
};

int s_CulledDestructionDelay = 0;
std::vector<QueuedDestruction> s_QueuedDestructions;
std::vector<int> s_HeldObjects; // one per open bracket, 0 for none

// What a camera's cull results may point at, and what the open brackets hold.
bool IsCulledObject(const Object& obj)
{
    if (obj.IsDerivedFrom(ClassID(Renderer)) || obj.IsDerivedFrom(ClassID(Light)))
        return true;
    const int instanceID = obj.GetInstanceID();
    return instanceID != 0 && std::find(s_HeldObjects.begin(), s_HeldObjects.end(), instanceID) != s_HeldObjects.end();
}

bool HierarchyHoldsCulledObject(GameObject& root)
{
    std::vector<GameObject*> open{&root};
    while (!open.empty())
    {
        GameObject& go = *open.back();
        open.pop_back();
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (const Component* component = go.GetComponentPtrAtIndex(i))
                if (IsCulledObject(*component))
                    return true;
        if (Transform* transform = go.QueryComponentTransform())
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                open.push_back(&transform->GetChild(i).GetGameObject());
    }
    return false;
}

bool MustWaitForCameraRender(Object& obj)
{
    if (s_CulledDestructionDelay == 0)
        return false;
    if (obj.GetClassID() == ClassID(GameObject))
        return HierarchyHoldsCulledObject(static_cast<GameObject&>(obj));
    return IsCulledObject(obj);
}
} // namespace

void BeginDelayingCulledObjectDestruction(int heldInstanceID)
{
    ++s_CulledDestructionDelay;
    s_HeldObjects.push_back(heldInstanceID);
}

void EndDelayingCulledObjectDestruction()
{
    if (s_CulledDestructionDelay <= 0)
        return;
    s_HeldObjects.pop_back();
    if (--s_CulledDestructionDelay > 0)
        return;
    // Taken in turns: a destruction's callbacks may render a camera of their
    // own, whose end performs what it queued; anything left is taken next.
    while (!s_QueuedDestructions.empty())
    {
        std::vector<QueuedDestruction> queued;
        queued.swap(s_QueuedDestructions);
        for (const QueuedDestruction& entry : queued)
            if (Object* obj = Object::IDToPointer(entry.instanceID))
                DestroyObjectHighLevel(obj, entry.force);
    }
}

bool IsDelayingCulledObjectDestruction()
{
    return s_CulledDestructionDelay > 0;
}

// Cameras bracket their cull and render with these (the scene sits below).
static CulledObjectDestructionCalls MakeCulledObjectDestructionCalls()
{
    CulledObjectDestructionCalls calls;
    calls.begin = &BeginDelayingCulledObjectDestruction;
    calls.end = &EndDelayingCulledObjectDestruction;
    return calls;
}

static const bool sCulledObjectDestructionInstalled = (SetCulledObjectDestructionCalls(MakeCulledObjectDestructionCalls()), true);

void DestroyGameObjectHierarchy(GameObject& go)
{
    go.Deactivate(kDestroyingGameObjectDeactivate);
    unsigned count = 0;
    // OnDestroy and the removal's messages run scripts, which may destroy
    // the father and with it this whole hierarchy: then nothing is left.
    const int instanceID = go.GetInstanceID();
    PreDestroyRecursive(go, count);
    if (!StillExists(instanceID, &go))
        return;
    if (Transform* transform = go.QueryComponentTransform())
        if (transform->GetParent() != nullptr)
            transform->RemoveFromParent(true);
    if (!StillExists(instanceID, &go))
        return;
    if (Transform* transform = go.QueryComponentTransform())
        DetachActivatingDescendants(*transform);
    if (!StillExists(instanceID, &go))
        return;
    BatchDelete batch = CreateBatchDelete(count);
    DestroyGameObjectRecursive(go, batch);
    CommitBatchDelete(batch);
}

void DestroyTransformComponentAndChildHierarchy(Transform& transform)
{
    unsigned count = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        GameObject& child = transform.GetChild(i).GetGameObject();
        child.Deactivate(kDestroyingGameObjectDeactivate);
        PreDestroyRecursive(child, count);
    }
    const int instanceID = transform.GetInstanceID();
    transform.RemoveFromParent(true);
    if (!StillExists(instanceID, &transform))
        return;
    DetachActivatingDescendants(transform);
    if (!StillExists(instanceID, &transform))
        return;
    BatchDelete batch = CreateBatchDelete(count);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        DestroyGameObjectRecursive(transform.GetChild(i).GetGameObject(), batch);
    CommitBatchDelete(batch);
}

void DestroyObjectHighLevel(Object* obj, bool force)
{
    if (obj == nullptr)
        return;
    if (MustWaitForCameraRender(*obj))
    {
        s_QueuedDestructions.push_back({obj->GetInstanceID(), force});
        return;
    }
    if (obj->IsDerivedFrom(ClassID(Component)))
    {
        DestroyComponentHighLevel(*static_cast<Component*>(obj), force);
        return;
    }
    if (obj->GetClassID() == ClassID(GameObject))
    {
        GameObject& go = *static_cast<GameObject*>(obj);
        if (GetDisableImmediateDestruction())
            LogRefusal("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", go);
        else if (go.IsDestroying())
            LogRefusal(kMultipleTimes, go);
        else if (go.IsActivating() || ParentIsActivating(go))
            LogRefusal(kGameObjectActivating, go);
        else
            DestroyGameObjectHierarchy(go);
        return;
    }
    if (obj->IsDerivedFrom(ClassID(AssetBundle)))
    {
        LogRefusal("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.", *obj);
        return;
    }
    DestroySingleObject(obj);
}

void DestroyObjectDelayed(Object* obj, float delay)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(obj), delay, nullptr, 0.0f, nullptr,
                kRunFixedFrameRate | kRunDynamicFrameRate);
}

void UnloadGameObjectHierarchy(GameObject& go)
{
    // Resolved before the lock: resolving may load. In breadth-first order,
    // so that deleting from the back frees every game object after all of
    // its descendants, without a stack frame per level.
    std::vector<GameObject*> order{&go};
    for (size_t i = 0; i < order.size(); ++i)
    {
        for (int c = 0; c < order[i]->GetComponentCount(); ++c)
            order[i]->GetComponentPtrAtIndex(c);
        if (Transform* transform = order[i]->QueryComponentTransform())
            for (int k = 0; k < transform->GetChildrenCount(); ++k)
                order.push_back(&transform->GetChild(k).GetGameObject());
    }
    LockObjectCreation();
    std::vector<Component*> components;
    for (size_t i = order.size(); i-- > 0;)
    {
        GameObject& each = *order[i];
        components.clear();
        for (int c = 0; c < each.GetComponentCount(); ++c)
            components.push_back(each.GetComponentPtrAtIndex(c));
        for (Component* component : components)
            if (component != nullptr)
                delete_object_internal(component);
        delete_object_internal(&each);
    }
    UnlockObjectCreation();
}

void UnloadGameObjectAndComponents(GameObject& go)
{
    LockObjectCreation();
    for (const GameObject::ComponentPair& entry : go.GetComponentContainerInternal())
        if (Object* component = Object::IDToPointerNoThreadCheck(entry.component.GetInstanceID()))
            delete_object_internal(component);
    delete_object_internal(&go);
    UnlockObjectCreation();
}
