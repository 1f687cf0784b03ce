/*
 * Answers hierarchy and tag queries over live game objects, broadcasts a message to the active
 * ones, and builds display names. Downward searches share one pre-order walk and one class test,
 * and differ in the active filter and in exact against derived matching; upward searches climb the
 * transform parents. The main-camera lookup builds on the tag scan. Result vectors are appended to
 * and not cleared, so one vector can gather several searches.
 */
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include <set>
#include <vector>

using Tovix::Component;
using Tovix::GameObject;

namespace
{
enum { kMainCameraTag = 5 };

// Constant-initialised: installed from another file's static initialiser.
ScriptClassNameCall* gScriptClassName = nullptr;

bool Matches(int componentClassID, int classID, bool exact)
{
    return exact ? componentClassID == classID : Object::ClassDerivesFrom(componentClassID, classID);
}

void CollectMatching(const GameObject& go, int classID, bool exact, std::vector<Component*>& out)
{
    // The class ID is tested first, so a pointer is fetched only for a matching component; a null
    // pointer is skipped.
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Matches(go.GetComponentClassIDAtIndex(i), classID, exact))
            if (Component* component = go.GetComponentPtrAtIndex(i))
                out.push_back(component);
}

// Depth first, pre-order: the game object, then each child's subtree in
// child order. An explicit stack of the children still to visit (the next
// one last), so that a deep chain costs no native stack.
template<class Visit>
void ForEachInPreOrder(const GameObject& root, Visit visit)
{
    // The searches run often, mostly on small trees: one stack per thread is
    // reused (the walk calls nothing that searches again, but a nested
    // search takes a stack of its own).
    thread_local std::vector<Transform*> reused;
    thread_local bool reusedInUse = false;
    std::vector<Transform*> own;
    // Read before the flag is set below: a nested search on this thread finds it true, works on
    // `own`, and leaves the flag for the outer walk to clear.
    const bool reuse = !reusedInUse;
    std::vector<Transform*>& open = reuse ? reused : own;
    reusedInUse = true;
    open.clear();
    // Pushed from the last index down, so child 0 ends on top. With children A, B, C the stack
    // holds C, B, A: A is popped first and its children land above B, so A's subtree is finished
    // before B.
    const auto pushChildren = [&open](const GameObject& go) {
        if (Transform* transform = go.QueryComponentTransform())
            for (int i = transform->GetChildrenCount(); i-- > 0;)
                open.push_back(&transform->GetChild(i));
    };
    visit(root);
    pushChildren(root);
    while (!open.empty())
    {
        Transform* transform = open.back();
        open.pop_back();
        // Children are pushed only through the game object, so a transform without one is passed
        // over together with its subtree.
        if (GameObject* go = transform->GetGameObjectPtr())
        {
            visit(*go);
            pushChildren(*go);
        }
    }
    if (reuse)
    {
        reusedInUse = false;
        // clear() would keep the capacity; swapping with an empty vector gives the memory back.
        if (reused.capacity() > 4096) // what a deep walk took is not kept
            std::vector<Transform*>().swap(reused);
    }
}

Component* FindAncestor(const GameObject& go, int classID, bool exact)
{
    // The climb starts at the game object itself, and without a transform it finds nothing. The
    // `continue` below still steps to the parent, so a level without a game object does not end
    // the search.
    for (Transform* transform = go.QueryComponentTransform(); transform != nullptr; transform = transform->GetParent())
    {
        const GameObject* level = transform->GetGameObjectPtr();
        if (level == nullptr)
            continue;
        Component* found = exact ? level->QueryComponentExactTypeImplementation(classID) : level->QueryComponentImplementation(classID);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}
} // namespace

void GetComponentsInChildren(const GameObject& go, bool includeInactive, int classID, std::vector<Component*>& out)
{
    // An inactive game object loses only its own components: the walk goes on into its children,
    // and each is tested by itself.
    ForEachInPreOrder(go, [&](const GameObject& each) {
        if (includeInactive || each.IsActive())
            CollectMatching(each, classID, false, out);
    });
}

template<bool kExact>
void GetComponentsInChildrenImpl(const GameObject& go, int classID, std::vector<Component*>& out)
{
    ForEachInPreOrder(go, [&](const GameObject& each) { CollectMatching(each, classID, kExact, out); });
}
// The template's body is in this source file, so callers elsewhere can link only to the two forms
// instantiated here.
template void GetComponentsInChildrenImpl<false>(const GameObject&, int, std::vector<Component*>&);
template void GetComponentsInChildrenImpl<true>(const GameObject&, int, std::vector<Component*>&);

Component* FindAncestorComponentImpl(const GameObject& go, int classID) { return FindAncestor(go, classID, false); }
Component* FindAncestorComponentExactTypeImpl(const GameObject& go, int classID) { return FindAncestor(go, classID, true); }

void FindGameObjectsWithTag(UInt32 tag, std::vector<GameObject*>& out)
{
    List<GameObject>& tagged = Tovix::GetGameObjectManager().m_TaggedNodes;
    for (ListNode<GameObject>* node = tagged.front(); node != tagged.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == tag)
            out.push_back(node->GetData());
}

GameObject* FindGameObjectWithTag(UInt32 tag)
{
    List<GameObject>& tagged = Tovix::GetGameObjectManager().m_TaggedNodes;
    for (ListNode<GameObject>* node = tagged.front(); node != tagged.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    return nullptr;
}

Object* FindMainCamera()
{
    std::vector<GameObject*> candidates;
    FindGameObjectsWithTag(kMainCameraTag, candidates);
    for (GameObject* go : candidates)
    {
        // The exact-type lookup is what the unchecked cast to Behaviour relies on. A tagged object
        // with no camera, or a disabled one, is passed over for the next in list order.
        Component* camera = go->QueryComponentExactTypeImplementation(ClassID(Camera));
        if (camera != nullptr && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> all;
    Object::FindObjectsOfType(ClassID(GameObject), &all, false);
    // IDs are kept instead of pointers because a receiver may destroy objects still waiting for
    // their turn; the set also gives the ascending order.
    std::set<int> active;
    for (Object* obj : all)
        if (static_cast<GameObject*>(obj)->IsActive())
            active.insert(obj->GetInstanceID());
    for (int instanceID : active)
    {
        // Looked up afresh just before sending: a destroyed object comes back null, and the second
        // active test drops one that an earlier receiver switched off.
        GameObject* go = static_cast<GameObject*>(Object::IDToPointer(instanceID));
        if (go != nullptr && go->IsActive())
            go->SendMessageAny(message, data);
    }
}

void SetScriptClassNameCall(ScriptClassNameCall* call)
{
    gScriptClassName = call;
}

std::string GetComponentOrScriptName(const Component& component)
{
    // A script class Mover gives "Mover (Script)"; without the installed call the engine class
    // name is used.
    if (component.GetClassID() == ClassID(DazuRavodorud) && gScriptClassName != nullptr)
        return gScriptClassName(component, false) + " (Script)";
    return component.GetClassName();
}

std::string TovixObjectToString(const Object* obj)
{
    if (obj == nullptr)
        return "null";
    // An object "Door" with script Game.Mover gives "Door (Game.Mover)", while a Light named "Sun"
    // gives "Sun (TovixEngine.Light)".
    if (obj->GetClassID() == ClassID(DazuRavodorud) && gScriptClassName != nullptr)
        return std::string(obj->GetName()) + " (" + gScriptClassName(*obj, true) + ")";
    return std::string(obj->GetName()) + " (TovixEngine." + obj->GetClassName() + ")";
}

void SmartResetObject(Object& obj)
{
    obj.Reset();
    obj.SmartReset();
    // Comes last, so that it works on the values both resets have left.
    obj.AwakeFromLoad(kDefaultAwakeFromLoad);
}
