/*
 * Keeps the two sides of the hierarchy, a transform's father link and the father's ordered child
 * list, in step while transforms are attached, detached and reordered, and finds transforms by
 * walking those links. SetParent and RemoveFromParent announce the change, relink both sides, then
 * notify; the sibling setters permute the father's list and send kSiblingOrderChanged. The path
 * lookups call one another, from a scene-wide search to a relative one and back for an absolute
 * path, and share one nesting counter.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/RectTransformHooks.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// One set of hooks, built on the first call and handed out by reference, so that what one caller
// stores in it is seen by the others. A hook may be unset: SetParent tests each one before calling
// it.
RectTransformHooks& GetRectTransformHooks()
{
    static RectTransformHooks hooks;
    return hooks;
}

namespace
{
// A transform without a game object counts as not being destroyed.
bool IsGameObjectDestroying(const Transform& t)
{
    Tovix::GameObject* go = t.GetGameObjectPtr();
    return go && go->IsDestroying();
}

// Null is accepted and gives false, so a root, or a move to the scene root, passes the check in
// SetParent.
bool IsGameObjectActivating(const Transform* t)
{
    Tovix::GameObject* go = t ? t->GetGameObjectPtr() : nullptr;
    return go && go->IsActivating();
}

// Takes null so that the result of FindLoadedTransform can be passed straight in: a destroyed
// receiver is skipped.
void SendToGameObject(Transform* t, const MessageIdentifier& message)
{
    if (Tovix::GameObject* go = t ? t->GetGameObjectPtr() : nullptr)
    {
        MessageData data;
        go->SendMessageAny(message, data);
    }
}
} // namespace

// Linear search of the child list. The iterator is valid until the list next changes, so callers
// search again after an erase.
Transform::TransformComList::iterator Transform::Find(const Transform* child)
{
    return std::find_if(m_Children.begin(), m_Children.end(),
                        [child](const ImmediatePtr<Transform>& entry) { return entry.Get() == child; });
}

// Returns false with the links untouched by this call when the move is refused, and true once the
// links are changed, even if a receiver destroys this transform afterwards. A null newFather makes
// it a root. Passing the present father is allowed and moves this transform to the end of the
// child list.
bool Transform::SetParent(Transform* newFather, SetParentOption option)
{
    if (IsGameObjectDestroying(*this))
        return false;
    if (newFather && IsGameObjectDestroying(*newFather))
        return false;
    if (IsGameObjectActivating(m_Father) || IsGameObjectActivating(newFather))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    // A transform never becomes its own ancestor: that would make every walk
    // up the father links loop forever.
    if (newFather && IsChildOrSameTransform(*newFather, *this))
        return false;

    // Receivers may destroy this transform, either father or anything else:
    // everything used after a message is found again by its ID.
    const int selfID = GetInstanceID();
    // 0 stands for no father, here and in oldFatherID below.
    const int newFatherID = newFather ? newFather->GetInstanceID() : 0;
    SendBeforeParentingChanged();
    if (FindLoadedTransform(selfID) == nullptr)
        return false;
    if (newFather && (newFather = FindLoadedTransform(newFatherID)) == nullptr)
        return false;
    // The receivers may also have moved it: refuse what is now a cycle or a
    // father on its way out.
    if (IsGameObjectDestroying(*this) || (newFather && (IsGameObjectDestroying(*newFather) || IsChildOrSameTransform(*newFather, *this))))
        return false;
    // Read after the message, since a receiver may have given this transform another father in the
    // meantime.
    Transform* oldFather = m_Father;
    const int oldFatherID = oldFather ? oldFather->GetInstanceID() : 0;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    // The world values walk the father links, so they must be taken before the links change;
    // afterwards they would be computed through the new father.
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();
    const bool isRect = GetClassID() == ClassID(RectTransform);
    RectTransformHooks& hooks = GetRectTransformHooks();
    Vector3f rectPosition(0.0f, 0.0f, 0.0f);
    Rectf rect;
    if (isRect && hooks.getWorldSpace)
        hooks.getWorldSpace(*this, rectPosition, rect);

    // Both sides change together with no message in between, so no receiver sees a child list that
    // disagrees with the father link.
    if (oldFather)
    {
        TransformComList::iterator it = oldFather->Find(this);
        if (it != oldFather->m_Children.end())
            oldFather->m_Children.erase(it);
    }
    if (newFather)
        newFather->m_Children.push_back(ImmediatePtr<Transform>(this));
    m_Father = newFather;

    // The option is tested as a bit: kWorldPositionStays is 1 and passes, kLocalPositionStays is 2
    // and leaves the local values as they were, which moves the transform in the world.
    if (option & kWorldPositionStays)
    {
        // The setters work against the new father, so this must follow the relinking. Position and
        // rotation come first, then the combined matrix, which also carries the scale. Neither
        // notifies; the single SendTransformChanged below covers both.
        SetPositionAndRotationSafeWithoutNotification(worldPosition, worldRotation);
        SetWorldRotationAndScaleWithoutNotification(worldRotationAndScale);
        if (isRect && hooks.setWorldSpace)
            hooks.setWorldSpace(*this, rectPosition, rect);
        SendTransformChanged(kParentingChanged);
    }
    else
        SendTransformChanged(kParentingChanged | kPositionChanged | kRotationChanged | kScaleChanged);

    // The change is made: from here on a destroyed party is only left out.
    if (oldFatherID != 0)
        SendToGameObject(FindLoadedTransform(oldFatherID), kTransformChildrenChanged);
    if (newFatherID != 0)
        SendToGameObject(FindLoadedTransform(newFatherID), kTransformChildrenChanged);
    // The receivers above may have read world values and so filled caches again; the subtree is
    // cleared once more.
    if (Transform* self = FindLoadedTransform(selfID))
        self->SetCacheDirty();
    return true;
}

// Makes this transform a root and keeps its local values, which from then on are its world values.
// Without sendMessages, or without a game object, the links change silently and just the caches
// are cleared.
void Transform::RemoveFromParent(bool sendMessages)
{
    const Transform* initialFather = m_Father;
    if (initialFather == nullptr)
        return;
    const int selfID = GetInstanceID();
    const int fatherID = initialFather->GetInstanceID();
    const bool notify = sendMessages && GetGameObjectPtr() != nullptr;
    if (notify)
    {
        // A receiver may destroy this transform or its father.
        SendBeforeParentingChanged();
        if (FindLoadedTransform(selfID) == nullptr)
            return;
    }
    // Looked up by ID because a receiver may have destroyed the father; initialFather must not be
    // used past the message.
    Transform* father = FindLoadedTransform(fatherID);
    if (father == nullptr)
        return;
    TransformComList& siblings = father->m_Children;
    // The last child is taken off without a search, which keeps removing children from the back
    // cheap.
    if (!siblings.empty() && siblings.back().Get() == this)
        siblings.pop_back();
    else
    {
        TransformComList::iterator it = father->Find(this);
        if (it != siblings.end())
            siblings.erase(it);
    }
    // Out of the father's list, it no longer names the father: the receivers
    // below may destroy the father, and a game object the destruction leaves
    // alive stays as a root.
    m_Father = nullptr;
    // Needed in the silent case too: matrices cached in the subtree were computed through the
    // former father.
    SetCacheDirty();
    if (notify)
    {
        SendTransformChanged(kParentingChanged);
        SendToGameObject(FindLoadedTransform(fatherID), kTransformChildrenChanged);
    }
}

// Does nothing, and sends nothing, for a root, a single child or a transform already in front.
void Transform::SetAsFirstSibling()
{
    Transform* father = m_Father;
    if (father == nullptr || father->m_Children.size() < 2 || father->m_Children.front().Get() == this)
        return;
    TransformComList::iterator it = father->Find(this);
    if (it == father->m_Children.end())
        return;
    father->m_Children.erase(it);
    father->m_Children.insert(father->m_Children.begin(), ImmediatePtr<Transform>(this));
    SendTransformChanged(kSiblingOrderChanged);
}

void Transform::SetAsLastSibling()
{
    Transform* father = m_Father;
    if (father == nullptr || father->m_Children.size() < 2 || father->m_Children.back().Get() == this)
        return;
    TransformComList::iterator it = father->Find(this);
    if (it == father->m_Children.end())
        return;
    father->m_Children.erase(it);
    father->m_Children.push_back(ImmediatePtr<Transform>(this));
    SendTransformChanged(kSiblingOrderChanged);
}

// Index is the place wanted in the final list; values out of range are clamped to the first or
// last place.
void Transform::SetSiblingIndex(int index)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    if (index <= 0)
        return SetAsFirstSibling();
    if (index >= father->GetChildrenCount() - 1)
        return SetAsLastSibling();
    TransformComList::iterator it = father->Find(this);
    if (it == father->m_Children.end())
        return;
    father->m_Children.erase(it);
    // The erase comes first, so index needs no correction. With children A B C D, moving A to 2
    // leaves B C D, and inserting at 2 gives B C A D.
    father->m_Children.insert(father->m_Children.begin() + index, ImmediatePtr<Transform>(this));
    SendTransformChanged(kSiblingOrderChanged);
}

// Places this transform directly behind other in the father's list. Null means the front; an other
// that is not a sibling means the end.
void Transform::MoveAfter(Transform* other)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    if (other == nullptr)
        return SetAsFirstSibling();
    // Covers other being this transform itself, which could not be found again after the erase,
    // and other being a descendant.
    if (IsChildOrSameTransform(*other, *this))
        return;
    if (father->m_Children.size() < 2)
        return;
    TransformComList::iterator it = father->Find(this);
    if (it == father->m_Children.end())
        return;
    father->m_Children.erase(it);
    // Searched after the erase, which shifts the entries. With A B C, moving A after C leaves B C,
    // finds C at 1 and inserts at 2: B C A.
    TransformComList::iterator at = father->Find(other);
    if (at == father->m_Children.end())
        father->m_Children.push_back(ImmediatePtr<Transform>(this));
    else
        father->m_Children.insert(at + 1, ImmediatePtr<Transform>(this));
    SendTransformChanged(kSiblingOrderChanged);
}

// Removes the list entry alone: the child's father link stays, no message is sent and no cache is
// cleared.
void Transform::ClearChild(Transform* child)
{
    TransformComList::iterator it = Find(child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

// The counterpart of ClearChild: cuts the children's father links and leaves the list as it is. A
// listed child that names another father keeps its link.
void Transform::ClearChildrenParentPointer()
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            if (child->m_Father.Get() == this)
                child->m_Father = nullptr;
}

// Gives 0 for a root and also for a transform its father does not list, so 0 alone does not prove
// a first child.
int Transform::GetOrder() const
{
    Transform* father = m_Father;
    if (father == nullptr)
        return 0;
    for (size_t i = 0; i < father->m_Children.size(); ++i)
        if (father->m_Children[i].Get() == this)
            return int(i);
    return 0;
}

Transform* Transform::FindPreviousSibling() const
{
    Transform* father = m_Father;
    if (father == nullptr)
        return nullptr;
    // Starts at 1 because the first child has no previous sibling; it falls through to null.
    for (size_t i = 1; i < father->m_Children.size(); ++i)
        if (father->m_Children[i].Get() == this)
            return father->m_Children[i - 1];
    return nullptr;
}

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (Transform* father = t->GetParent())
        t = father;
    return *t;
}

// Costs one step per level and relies on the father links being free of loops, which SetParent
// upholds by calling this before it links.
bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor)
{
    for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

int GetTransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

static const char* NameOf(const Transform& t)
{
    Tovix::GameObject* go = t.GetGameObjectPtr();
    return go ? go->GetName() : "";
}

// Depth-first search that tests top itself first. The explicit stack keeps a deep hierarchy from
// using up the call stack.
Transform* FindTransformWithName(Transform* top, const char* name)
{
    if (top == nullptr)
        return nullptr;
    std::vector<Transform*> stack{top};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        if (std::strcmp(NameOf(*t), name) == 0)
            return t;
        // A child link that cannot be resolved is absent.
        const Transform::TransformComList& children = t->GetChildrenInternal();
        // Pushed in reverse so that the first child is popped first; among equal names the one
        // earliest in hierarchy order wins.
        for (size_t i = children.size(); i-- > 0;)
            if (Transform* child = children[i])
                stack.push_back(child);
    }
    return nullptr;
}

// The root's own name is left out: for c under b under a, root a gives "b/c". With a null root, or
// one that is not an ancestor, the path runs from the topmost transform: "a/b/c".
std::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    if (&transform == root)
        return std::string();
    std::string path = NameOf(transform);
    for (const Transform* t = transform.GetParent(); t != nullptr && t != root; t = t->GetParent())
        path = std::string(NameOf(*t)) + "/" + path;
    return path;
}

void AppendTransformPath(std::string& path, const char* name)
{
    // No separator before the first name, since a leading slash would make the path absolute in
    // the lookups below.
    if (path.empty())
        path = name;
    else
    {
        path += '/';
        path += name;
    }
}

namespace
{
// Depth of FindRelativeTransformWithPath calls now running, including those reached through an
// absolute path. It is shared without a lock, in line with main-thread use.
int gPathNesting = 0;

// Lowers the count on each way out of the lookup, early returns included.
struct PathNestingScope
{
    PathNestingScope() { ++gPathNesting; }
    ~PathNestingScope() { --gPathNesting; }
};

// The segment is a piece of a longer path and not null-terminated, so the length is compared first
// and bounds the memcmp.
bool NameMatches(const char* name, const char* segment, size_t length)
{
    return std::strlen(name) == length && std::memcmp(name, segment, length) == 0;
}

// Tries one game object as the start of the path. The start itself may be inactive when more path
// follows; the transform finally returned must belong to an active game object.
Transform* FindActiveTransformWithPathImpl(const char* path, Tovix::GameObject& go, bool rootOnly)
{
    const char* name = go.GetName();
    const size_t length = std::strlen(name);
    // The name must end where the path segment ends: for "Car", the path "Car/Wheel" has '/' at 3
    // and goes on with "Wheel", while "Carpet" has 'p' there and is refused.
    if (std::strncmp(path, name, length) != 0 || (path[length] != '/' && path[length] != '\0'))
        return nullptr;
    Transform* transform = go.QueryComponentTransform();
    if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
        return nullptr;
    const char* rest = path[length] == '/' ? path + length + 1 : path + length;
    if (*rest == '\0')
        return go.IsActive() ? transform : nullptr;
    Transform* found = FindRelativeTransformWithPath(*transform, rest);
    return found && found->GetGameObjectPtr() && found->GetGameObject().IsActive() ? found : nullptr;
}
} // namespace

// Consumes one segment per call and recurses on the rest. An empty rest yields the transform
// reached, so "a/" finds the same as "a". Inactive transforms are found too.
Transform* FindRelativeTransformWithPath(Transform& transform, const char* path)
{
    // Each segment costs a level of recursion, so a very long path ends as not found instead of
    // overflowing the stack.
    if (gPathNesting >= 2000)
        return nullptr;
    PathNestingScope scope;
    if (*path == '\0')
        return &transform;
    // ".." climbs to the father and gives null above a root. A segment that merely begins with two
    // dots, such as "..x", falls through and is matched as a child name.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return transform.GetParent();
        if (path[2] == '/')
        {
            Transform* father = transform.GetParent();
            return father ? FindRelativeTransformWithPath(*father, path + 3) : nullptr;
        }
    }
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);
    const char* slash = std::strchr(path, '/');
    const size_t length = slash ? size_t(slash - path) : std::strlen(path);
    for (const ImmediatePtr<Transform>& link : transform.GetChildrenInternal())
    {
        Transform* child = link; // null for a link that cannot be resolved
        if (child == nullptr || !NameMatches(NameOf(*child), path, length))
            continue;
        if (slash == nullptr)
            return child;
        // Siblings may share a name: when the rest of the path is missing below this one, the next
        // sibling of that name is tried.
        if (Transform* found = FindRelativeTransformWithPath(*child, slash + 1))
            return found;
    }
    return nullptr;
}

// A leading slash restricts the first segment to root transforms; without it, a listed game object
// at whatever depth can match the first segment.
Transform* FindActiveTransformWithPath(const char* path)
{
    bool rootOnly = false;
    if (*path == '/')
    {
        rootOnly = true;
        ++path;
    }
    if (*path == '\0')
        return nullptr;
    Tovix::GameObjectManager& manager = Tovix::GetGameObjectManager();
    // Tagged objects are searched before the others, so on equal paths a tagged one wins.
    for (List<Tovix::GameObject>* list : {&manager.m_TaggedNodes, &manager.m_ActiveNodes})
        for (ListNode<Tovix::GameObject>* node = list->front(); node != list->end(); node = node->GetNext())
            if (Transform* found = FindActiveTransformWithPathImpl(path, *node->GetData(), rootOnly))
                return found;
    return nullptr;
}
