/*
 * Repairs a game object's component list so that its entries are live, unique and owned by it, and
 * sees to its transform. CheckGameObjectConsistency mends the entries first, then cuts a looping
 * parent chain, then has EnsureUniqueTransform settle on one transform at the front. Surplus
 * transforms are folded into the survivor by MergeTransformComponents before they are destroyed,
 * so their place in the hierarchy is handed on. Most repairs in the entry loop log an error
 * against the object.
 */
#include "Runtime/Misc/GameObjectConsistency.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/RectTransformHooks.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <set>
#include <string>

using Tovix::Component;
using Tovix::GameObject;

namespace
{
void LogFor(const GameObject& go, const std::string& message)
{
    ErrorStringObject(message.c_str(), go.GetInstanceID());
}

bool IsTransformClass(int classID) { return classID == ClassID(Transform) || classID == ClassID(RectTransform); }

void AddMissingTransform(GameObject& go)
{
    LogFor(go, "Transform component could not be found on game object. Adding one!");
    AddComponentUnchecked(go, ClassID(Transform), nullptr); // moves itself to the front
}

// The pointer is fetched first because the index names another entry after the removal. The entry
// leaves the list before the component is destroyed, so the list never holds a dead one.
void RemoveAndDestroy(GameObject& go, int index)
{
    Component* component = go.GetComponentPtrAtIndex(index);
    go.RemoveComponentAtIndex(index);
    DestroySingleObject(component);
}

// A parent chain that comes back on itself would make every upward walk hang:
// cut the link that closes the loop.
void BreakParentCycle(GameObject& go)
{
    Transform* transform = go.QueryComponentTransform();
    std::set<Transform*> visited;
    for (Transform* current = transform; current != nullptr; current = current->GetParent())
    {
        // Inserted before the parent is tested, so a transform that is its own parent is caught in
        // the first step. With A under B, B under C and C under A, the walk from A reaches C,
        // finds A visited and detaches C.
        visited.insert(current);
        Transform* father = current->GetParent();
        if (father != nullptr && visited.count(father) != 0)
        {
            LogFor(go, "Transform parent links of game object '" + std::string(go.GetName()) + "' form a cycle. Detaching '" +
                           (current->GetGameObjectPtr() ? current->GetGameObject().GetName() : "") + "' from its parent!");
            // Both sides of the link are cut: the parent's child entry and the child's parent
            // pointer.
            father->ClearChild(current);
            current->SetFatherInternal(nullptr);
            return;
        }
    }
}
} // namespace

// Puts target in source's place: its parent, its slot among the siblings, its children and, with
// withValues, its local position, rotation and scale. Source ends up without parent or children
// but is not destroyed here. With source under P and target under source, the result is target
// directly under P.
void Tovix::MergeTransformComponents(Transform& target, Transform& source, bool withValues)
{
    // The target never hangs below the transform that merges into it (which
    // is about to go), nor below itself or its own subtree: either would make
    // every upward walk endless.
    if (target.GetParent() == &source)
        target.SetFatherInternal(nullptr);
    if (Transform* father = source.GetParent())
    {
        source.SetFatherInternal(nullptr);
        auto& siblings = father->GetChildrenInternalMutable();
        auto it = std::find(siblings.begin(), siblings.end(), &source);
        // Target keeps a parent it already has, and it cannot go under a father that is target
        // itself or lies below it. In both cases source's entry is just removed from the siblings.
        if (target.GetParent() != nullptr || IsChildOrSameTransform(*father, target))
        {
            if (it != siblings.end())
                siblings.erase(it);
        }
        else
        {
            // Overwriting the slot keeps the sibling order, which erasing and appending would not.
            if (it != siblings.end())
                *it = &target;
            target.SetFatherInternal(father);
        }
    }
    auto& targetChildren = target.GetChildrenInternalMutable();
    for (Transform* child : source.GetChildrenInternal())
    {
        // Skips empty entries and children target already lists, so no child is entered twice.
        if (child == nullptr || std::find(targetChildren.begin(), targetChildren.end(), child) != targetChildren.end())
            continue;
        if (IsChildOrSameTransform(target, *child))
        {
            // The target itself or one of its ancestors: it stays where it is.
            if (child->GetParent() == &source)
                child->SetFatherInternal(nullptr);
            continue;
        }
        child->SetFatherInternal(&target);
        targetChildren.push_back(child);
    }
    // Leaves source with an empty list, so destroying it later cannot reach the children that now
    // belong to target.
    auto& sourceChildren = source.GetChildrenInternalMutable();
    std::remove_reference_t<decltype(sourceChildren)>().swap(sourceChildren);
    if (withValues)
    {
        target.SetLocalPositionOnCompareWithoutNotification(source.GetLocalPosition());
        target.SetLocalRotationOnCompareWithoutNotification(source.GetLocalRotation());
        target.SetLocalScaleOnCompareWithoutNotification(source.GetLocalScale());
        // Comes after all three values are in place.
        target.RecalculateTransformType();
    }
    // A rect transform lays itself out again over what it took in.
    RectTransformHooks& hooks = GetRectTransformHooks();
    if (target.GetClassID() == ClassID(RectTransform) && hooks.dirtyRect != nullptr)
        hooks.dirtyRect(target);
}

// Leaves one transform at index 0. The first one found is kept for a start, and later ones are
// merged into it or replace it. Between two classes the RectTransform wins, unless it came first
// and addedPlainTransform says the plain one is meant to replace it.
void EnsureUniqueTransform(GameObject& go, bool addedPlainTransform, bool repairPersistent)
{
    if (go.GetComponentCount() == 0)
    {
        AddMissingTransform(go);
        return;
    }
    int keptIndex = -1;
    bool converted = false;
    // The index moves on only past entries that stay; after a removal the next entry slides into
    // the same position.
    for (int i = 0; i < go.GetComponentCount();)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr || !IsTransformClass(component->GetClassID()))
        {
            ++i;
            continue;
        }
        if (keptIndex < 0)
        {
            keptIndex = i++;
            continue;
        }
        // A persistent object with several transforms is left as it is unless repairPersistent is
        // set, and its order is not changed either.
        if (!repairPersistent && go.IsPersistent())
            return;
        Transform& kept = *static_cast<Transform*>(go.GetComponentPtrAtIndex(keptIndex));
        Transform& extra = *static_cast<Transform*>(component);
        // Transforms of the same class, and any found after a conversion, give up their hierarchy
        // links but not their values: the kept one's values stand.
        if (converted || extra.GetClassID() == kept.GetClassID())
        {
            Tovix::MergeTransformComponents(kept, extra, false);
            RemoveAndDestroy(go, i);
        }
        else if (kept.GetClassID() == ClassID(RectTransform) && !addedPlainTransform)
        {
            // The classes differ, so the survivor takes over the values of the transform it
            // replaces.
            Tovix::MergeTransformComponents(kept, extra, true);
            RemoveAndDestroy(go, i);
            converted = true;
        }
        else
        {
            Tovix::MergeTransformComponents(extra, kept, true);
            RemoveAndDestroy(go, keptIndex);
            converted = true;
            // The removed entry lay before i, so the survivor moved down by one. With a Transform,
            // a mesh filter and a RectTransform at 0, 1 and 2, removing 0 puts the RectTransform
            // at 1, and the scan goes on at 2.
            keptIndex = i - 1;
            i = keptIndex + 1;
        }
    }
    if (keptIndex < 0)
    {
        AddMissingTransform(go);
        return;
    }
    if (keptIndex != 0)
        go.SwapComponents(0, keptIndex);
}

// The entries are mended first because the later steps work on the components themselves. The
// index advances only when an entry is kept.
void CheckGameObjectConsistency(GameObject& go)
{
    std::set<const Component*> listed;
    for (int i = 0; i < go.GetComponentCount();)
    {
        // The stored class and ID are taken from the entry while it exists; they are all there is
        // to report when the component cannot be loaded.
        const int storedClassID = go.GetComponentClassIDAtIndex(i);
        const int storedID = go.GetComponentContainerInternal()[size_t(i)].component.GetInstanceID();
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr)
        {
            // An entry refused for its class has been reported as such.
            if (!WasReferenceRefused(storedID))
                LogFor(go, "Component " + Object::ClassIDToString(storedClassID) + " could not be loaded when loading game object. Cleaning up!");
            go.RemoveComponentAtIndex(i);
            continue;
        }
        // A second entry of one component would have it destroyed twice.
        if (!listed.insert(component).second)
        {
            LogFor(go, "Component (" + component->GetClassName() + ") is listed twice on game object '" +
                           std::string(go.GetName()) + "'. Removing the second entry!");
            go.RemoveComponentAtIndex(i);
            component->SetGameObjectInternal(&go); // the first entry keeps it
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner != nullptr && owner != &go)
        {
            LogFor(go, "Failed to load component (" + component->GetClassName() + ")! Removing it!");
            component->SetHideFlags(13);
            go.RemoveComponentAtIndex(i);
            component->SetGameObjectInternal(owner); // the other game object keeps its component
            continue;
        }
        if (owner == nullptr)
        {
            // Asked before the next line overwrites the component's broken reference.
            const bool reported = WasReferenceRefused(component->GetGameObjectInstanceID());
            component->SetGameObjectInternal(&go);
            if (!reported)
                LogFor(go, "Component (" + component->GetClassName() + ") has a broken GameObject reference. Fixing!");
        }
        // The entry's class ID answers every class query: it must be the component's own.
        if (storedClassID != component->GetClassID())
        {
            LogFor(go, "Component entry of class " + Object::ClassIDToString(storedClassID) + " holds a " +
                           component->GetClassName() + ". Fixing!");
            // Storing the component again renews the entry, including its class ID.
            go.SetComponentAtIndexInternal(PPtr<Component>(component), i);
        }
        ++i;
    }
    // Must come before the transforms are merged: merging checks ancestry up the parent links,
    // which would not end in a loop.
    BreakParentCycle(go);
    // No plain transform has just been added, so a RectTransform wins over a plain one, and
    // persistent objects keep any extra transforms.
    EnsureUniqueTransform(go, false, false);
}
