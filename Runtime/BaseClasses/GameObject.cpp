/*
 * Keeps a game object's component list, its state in the hierarchy and the delivery of messages to
 * its components in step. Changes to the list advance one global generation counter, which message
 * walks compare to notice edits made by the handlers they call. Activation runs as a pass over the
 * subtree: states are recomputed from the top down, components are deactivated or queued from the
 * bottom up, and the queue is woken afterwards. Transforms, behaviour restarts and batch awakes
 * are reached through installed function pointers.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/BaseClasses/GameObjectHooks.h"
#include "Runtime/BaseClasses/ComponentListGeneration.h"
#include "Runtime/BaseClasses/TransferConstantString.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <vector>

namespace
{
// Constant-initialised: the installers run from other files' static initialisers.
GameObjectHierarchyCalls gHierarchy;
// One counter serves all game objects, so a change to another object's list also looks like a
// change to a walk in progress. Starting at 1 keeps 0 free as a value no current generation has.
std::atomic<uint64_t> gComponentListGeneration{1};
RestartBehaviourCall* gRestartBehaviour = nullptr;
GameObjectConsistencyCheck* gConsistencyCheck = nullptr;

Tovix::GameObject* ParentGameObject(const Transform* transform)
{
    return transform != nullptr ? gHierarchy.parentGameObject(*transform) : nullptr;
}

int ChildCount(const Transform& transform)
{
    return gHierarchy.childCount(transform);
}

Tovix::GameObject* ChildGameObject(const Transform& transform, int index)
{
    return gHierarchy.childGameObject(transform, index);
}
} // namespace

uint64_t GetComponentListGeneration()
{
    return gComponentListGeneration.load(std::memory_order_relaxed);
}

void AdvanceComponentListGeneration()
{
    gComponentListGeneration.fetch_add(1, std::memory_order_relaxed);
}

void SetGameObjectHierarchyCalls(const GameObjectHierarchyCalls& calls)
{
    gHierarchy = calls;
}

void SetRestartBehaviourCall(RestartBehaviourCall* call)
{
    gRestartBehaviour = call;
}

void SetGameObjectConsistencyCheck(GameObjectConsistencyCheck* check)
{
    gConsistencyCheck = check;
}

namespace
{
ActivationAwakeCall* gActivationAwake = nullptr;
}

void SetActivationAwakeCall(ActivationAwakeCall* call)
{
    gActivationAwake = call;
}

// The components an activation pass wakes, woken after the pass as every
// batch is (see SetActivationAwakeCall), each found again by ID: an earlier
// awake may destroy a later one.
class ActivationAwakeQueue
{
public:
    void Add(Object& obj) { m_Objects.push_back(obj.GetInstanceID()); }
    void AwakeFromLoad(AwakeFromLoadMode mode)
    {
        if (gActivationAwake != nullptr)
        {
            gActivationAwake(m_Objects, mode);
            return;
        }
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (Object* obj = Object::IDToPointer(m_Objects[i]))
                obj->AwakeFromLoad(mode);
    }

private:
    std::vector<int> m_Objects;
};

namespace Tovix
{
GameObject::DestroyGOCallbackFunction* GameObject::s_GameObjectDestroyedCallback = nullptr;
GameObject::SetGONameFunction* GameObject::s_SetGONameCallback = nullptr;
MessageForwarders* GameObject::s_RegisteredMessageForwarders = nullptr;
MessageHandler* GameObject::s_MessageHandler = nullptr;

static GameObjectManager* gGameObjectManager = nullptr;

GameObjectManager& GetGameObjectManager() { return *gGameObjectManager; }

void GameObjectManager::StaticInitialize()
{
    if (gGameObjectManager == nullptr)
        gGameObjectManager = new GameObjectManager();
}

void GameObjectManager::StaticDestroy()
{
    delete gGameObjectManager; // the lists unlink every node
    gGameObjectManager = nullptr;
}

// m_ActiveCached holds 0 or 1 for a computed hierarchy state and 255 for one not computed yet.
// Starting at 255 makes the first activation pass count as a change whatever the state turns out
// to be, unless IsActive has filled the cache earlier.
GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Layer(0), m_Tag(0), m_IsActive(false), m_ActiveCached(255),
      m_IsDestroying(false), m_IsActivating(false), m_SupportedMessages(0), m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();
    m_Name.cleanup();
}

// ---- Component list ---------------------------------------------------------

void GameObject::AddComponentInternal(Component* component)
{
    // The entry goes in first and the back link second, both before the awake, so a script woken
    // here already finds the component through its game object and the game object through the
    // component.
    m_Component.push_back(ComponentPair{component->GetClassID(), ImmediatePtr<Component>(component)});
    AdvanceComponentListGeneration();
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    // The awake and the message run scripts, which may destroy the component
    // or this game object: each step goes on only with what still exists.
    const int selfID = GetInstanceID();
    // Both IDs are taken beforehand, because after the awake neither object may be touched until
    // its ID is seen to lead to the same address.
    const int componentID = component->GetInstanceID();
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    if (Object::IDToPointer(selfID) != this)
        return;
    if (Object::IDToPointer(componentID) == component)
    {
        MessageData data;
        data.SetData(component, ClassID(Component));
        SendMessageAny(kDidAddComponent, data);
        if (Object::IDToPointer(selfID) != this)
            return;
    }
    SetSupportedMessagesDirty();
}

// Links both ways but runs nothing: no awake, no kDidAddComponent, no hide flags and no new
// message mask. A caller that needs the mask gets it from the game object's own AwakeFromLoad or
// from SetSupportedMessagesDirty.
void GameObject::AddComponentInternal(GameObject& go, Component& component)
{
    const bool pushed = push_allocation_root(&go, false);
    go.m_Component.push_back(ComponentPair{component.GetClassID(), ImmediatePtr<Component>(&component)});
    AdvanceComponentListGeneration();
    if (pushed)
        pop_allocation_root();
    component.SetGameObjectInternal(&go);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Read before the erase, which shifts later entries down and would leave another component at
    // this index. The index is not checked and has to be below GetComponentCount.
    Component* component = m_Component[size_t(index)].component;
    m_Component.erase(m_Component.begin() + index);
    AdvanceComponentListGeneration();
    if (component)
        component->SetGameObjectInternal(nullptr);
    SetSupportedMessagesDirty();
}

// Does nothing for a component without a game object, or one its game object doesn't list. The
// message mask stays as it was, unlike in RemoveComponentAtIndex.
void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
        return;
    int index = go->GetComponentIndex(&component);
    if (index < 0)
        return;
    go->m_Component.erase(go->m_Component.begin() + index);
    AdvanceComponentListGeneration();
    component.SetGameObjectInternal(nullptr);
}

// Replaces the link of an existing entry without touching the component's back link. When the ID
// leads to no object, the entry gets the class ID of Component itself, so it can't be taken for a
// transform.
void GameObject::SetComponentAtIndexInternal(PPtr<Component> component, int index)
{
    const int instanceID = component.GetInstanceID();
    Object* obj = PPtrToObject(instanceID);
    ComponentPair& entry = m_Component[size_t(index)];
    entry.classID = obj ? obj->GetClassID() : ClassID(Component);
    entry.component.SetInstanceID(instanceID);
    AdvanceComponentListGeneration();
}

void GameObject::SwapComponents(int a, int b)
{
    std::swap(m_Component[size_t(a)], m_Component[size_t(b)]);
    AdvanceComponentListGeneration();
    for (int index : {a, b})
    {
        Component* component = GetComponentPtrAtIndex(index);
        if (component && component->IsDerivedFrom(ClassID(Behaviour)) && gRestartBehaviour != nullptr)
            gRestartBehaviour(*component);
    }
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return int(i);
    return -1;
}

// Picks the entry by its stored class ID, so links of other classes need not be resolved. The
// first transform entry decides: if its link is null the answer is null, without looking further.
Transform* GameObject::QueryComponentTransform() const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (classID == ClassID(Transform) || classID == ClassID(RectTransform))
        {
            Component* component = m_Component[i].component.Get();
            return component != nullptr && gHierarchy.asTransform != nullptr ? gHierarchy.asTransform(*component) : nullptr;
        }
    }
    return nullptr;
}

Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Object::ClassDerivesFrom(m_Component[i].classID, classID))
            return m_Component[i].component;
    return nullptr;
}

Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].classID == classID)
            return m_Component[i].component;
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        count += Object::ClassDerivesFrom(m_Component[i].classID, classID) ? 1 : 0;
    return count;
}

// ---- Activation -------------------------------------------------------------

bool GameObject::IsActive() const
{
    // Iterative: the uncached part of the chain is walked once, then filled in
    // top-down, so a deep hierarchy cannot overflow the stack.
    if (m_ActiveCached != 255)
        return m_ActiveCached != 0;
    // Example: C under B under A, none cached and only A switched off. C and B stay on the pending
    // list, A gets 0 and leaves it, then B and C are filled with 0. An ancestor already cached
    // ends the climb earlier and passes its state down; running off the top leaves the result
    // true.
    const GameObject* go = this;
    bool active = true;
    std::vector<const GameObject*> pending;
    while (go != nullptr && go->m_ActiveCached == 255)
    {
        pending.push_back(go);
        const bool own = go->m_IsActive && !go->IsPersistent();
        if (!own)
        {
            active = false;
            go->m_ActiveCached = 0;
            pending.pop_back();
            break;
        }
        go = ParentGameObject(go->QueryComponentTransform());
        if (go != nullptr && go->m_ActiveCached != 255)
            active = go->m_ActiveCached != 0;
    }
    for (size_t i = pending.size(); i-- > 0;)
        pending[i]->m_ActiveCached = active ? 1 : 0;
    return m_ActiveCached != 0;
}

// Reads only the stored flags up the parent chain. A persistent object that is switched on, with
// all its ancestors, gives true here and false when IsActive computes it; the cache is neither
// read nor written.
bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    for (const GameObject* go = this; go != nullptr;)
    {
        if (!go->m_IsActive)
            return false;
        go = ParentGameObject(go->QueryComponentTransform());
    }
    return true;
}

// Recomputes the cached state and tells whether it differs from the old one. IsActive consults the
// parent's cache, so the parent has to be entered first, or its outdated state would be taken
// over. Old 1 and new 0 give changed true, old 0 and new 0 give false, and an old 255 counts as
// changed because there is no earlier state to compare with.
bool GameObject::EnterActivation(bool& changed, bool& state)
{
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return false;
    }
    m_IsActivating = true;
    const uint8_t old = m_ActiveCached;
    if (old == 255)
    {
        state = IsActive();
        changed = true;
    }
    else
    {
        m_ActiveCached = 255;
        state = IsActive();
        changed = (old != 0) != state;
    }
    return true;
}

// An unchanged state leaves the components alone, so a child that is itself switched off, with 0
// already cached, notices nothing when its parent is switched on.
void GameObject::LeaveActivation(bool changed, bool state, DeactivateOperation operation, ActivationAwakeQueue& queue)
{
    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (state)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
                component->Deactivate(operation);
        }
        if (state)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }
    // Cleared only after the last Deactivate, so none of those calls can start a second pass on
    // this game object.
    m_IsActivating = false;
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, ActivationAwakeQueue& queue)
{
    // Post-order with an explicit stack, so that a deep hierarchy costs no
    // native stack: a game object's own state on entering, its children in
    // child order, then its components. The game objects on the stack are
    // in the pass, which refuses their destruction and their re-parenting,
    // so holding them across the OnDisable calls of their children is safe;
    // the child count is read again after each child.
    struct Open
    {
        GameObject* go;
        Transform* transform;
        int nextChild;
        bool changed;
        bool state;
    };
    std::vector<Open> open;
    const auto enter = [&open](GameObject& go) {
        Open entry{&go, nullptr, 0, false, false};
        if (!go.EnterActivation(entry.changed, entry.state))
            return;
        entry.transform = go.QueryComponentTransform();
        open.push_back(entry);
    };
    enter(*this);
    while (!open.empty())
    {
        // For R with children A and B the order is: enter R, enter A, leave A, enter B, leave B,
        // leave R. So states are computed downwards, while the components of A and B are handled
        // before those of R.
        Open& top = open.back();
        if (top.transform != nullptr && top.nextChild < ChildCount(*top.transform))
        {
            GameObject* child = ChildGameObject(*top.transform, top.nextChild++);
            if (child != nullptr)
                enter(*child); // may move `top`
            continue;
        }
        const Open done = top;
        open.pop_back();
        done.go->LeaveActivation(done.changed, done.state, operation, queue);
    }
}

// Waking after the pass means m_IsActivating is already cleared on each game object this pass
// entered, so an awake may switch them again. The queue is local and holds IDs, so it outlasts the
// destruction of this game object.
void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    ActivationAwakeQueue queue;
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad);
}

namespace
{
const ProfilerInformation gActivateSample("GameObject.Activate", kProfilerScripts);
const ProfilerInformation gDeactivateSample("GameObject.Deactivate", kProfilerScripts);
} // namespace

void GameObject::Activate()
{
    // The early test also fills m_ActiveCached, which gives the pass an old state to compare with.
    // Under an inactive parent the flag is stored and the pass runs, but old 0 and new 0 wake
    // nothing; the parent's own activation wakes the components later.
    if (IsActive())
        return;
    ProfilerScope sample(gActivateSample, this);
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    ProfilerScope sample(gDeactivateSample, this);
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::SetSelfActive(bool state)
{
    if (state)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::MarkActiveRecursively(bool state)
{
    // Every game object of the hierarchy; the order does not matter, as
    // nothing runs between the marks.
    std::vector<GameObject*> open{this};
    while (!open.empty())
    {
        GameObject* go = open.back();
        open.pop_back();
        go->m_IsActive = state;
        if (Transform* transform = go->QueryComponentTransform())
            for (int i = 0; i < ChildCount(*transform); ++i)
                if (GameObject* child = ChildGameObject(*transform, i))
                    open.push_back(child);
    }
}

// All flags are set before the single pass, so each game object is judged against the final flags
// of its ancestors instead of changing state step by step.
void GameObject::SetActiveRecursivelyDeprecated(bool state)
{
    MarkActiveRecursively(state);
    ActivateAwakeRecursively(kNormalDeactivate);
}

// With the cache at 255 no state was computed under the old parent, so there is nothing to
// correct. Otherwise the pass recomputes the subtree; moving from an active parent to an inactive
// one deactivates the components.
void GameObject::TransformParentHasChanged()
{
    if (m_ActiveCached == 255)
        return;
    ActivateAwakeRecursively(kNormalDeactivate);
}

// ---- Layer, tag, name, flags ------------------------------------------------

namespace
{
const char* const kLayerRangeError =
    "A game object can only be in one layer. The layer needs to be in the range [0...31]";
}

void GameObject::SetLayer(int layer)
{
    // The cast covers negative values too: -1 becomes 4294967295 and fails the same test. Staying
    // below 32 keeps the shift in GetLayerMask defined.
    if (unsigned(layer) >= 32u)
    {
        ErrorString(kLayerRangeError);
        return;
    }
    m_Layer = UInt32(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(UInt32 tag)
{
    m_Tag = UInt16(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags & 0xF);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            component->SetHideFlags(flags);
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name, GetMemoryLabel());
    if (s_SetGONameCallback)
        s_SetGONameCallback(this);
}

void GameObject::CheckConsistency()
{
    Object::CheckConsistency();
    if (gConsistencyCheck != nullptr)
        gConsistencyCheck(*this);
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

// ---- Life cycle ---------------------------------------------------------------

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The message mask and the list membership aren't stored with the object, so both are built
    // anew after a load. UpdateActiveGONode asks IsActive, which fills the cache as well.
    AdvanceComponentListGeneration();
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    if (s_SetGONameCallback)
        s_SetGONameCallback(this);
}

void GameObject::WillDestroyGameObject()
{
    // Set before any callback runs, so that from here on SetSupportedMessagesDirty leaves the mask
    // at 0 and notifies no component.
    m_IsDestroying = true;
    // OnDestroy scripts run here; one may destroy the father, and with it
    // this game object.
    const int selfID = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
        {
            component->WillDestroyComponent();
            if (Object::IDToPointer(selfID) != this)
                return;
        }
}

void GameObject::InvokeDestroyedCallback(GameObject* go)
{
    if (s_GameObjectDestroyedCallback)
        s_GameObjectDestroyedCallback(go);
}

// Rebuilds the mask at once by combining the bits of the components: 1 and 4 give 5.
// SupportedMessagesDidChange is called only when the result differs from the old mask, so
// repeating the call without a change notifies no one.
void GameObject::SetSupportedMessagesDirty()
{
    const int old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    int messages = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            messages |= component->CalculateSupportedMessages();
    m_SupportedMessages = messages;
    if (messages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            component->SupportedMessagesDidChange(messages);
}

int GameObject::GetSupportedMessagesRecalculate()
{
    SetSupportedMessagesDirty();
    return m_SupportedMessages;
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (gGameObjectManager == nullptr || !IsActive())
        return;
    if (m_Tag == 0)
        gGameObjectManager->m_ActiveNodes.push_back(m_ActiveGONode);
    else
        gGameObjectManager->m_TaggedNodes.push_back(m_ActiveGONode);
}

// ---- Messages -----------------------------------------------------------------

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return;
    const int messageID = message.messageID;
    // By index over the live list, so that a component a handler adds is told
    // in the same walk. A handler may also destroy this game object (the walk
    // ends) or remove components: then the walk starts over and passes those
    // already told, so that no one is skipped or told twice.
    const int selfID = GetInstanceID();
    uint64_t generation = GetComponentListGeneration();
    const size_t kInline = 16;
    // The first 16 told IDs stay on the stack, so recording them needs no heap allocation. With 18
    // told, the first 16 lie in inlineTold and the last two in moreTold[0] and moreTold[1].
    int inlineTold[kInline];
    std::vector<int> moreTold;
    size_t toldCount = 0;
    bool startedOver = false;
    auto wasTold = [&](int id) {
        for (size_t k = 0; k < toldCount; ++k)
            if ((k < kInline ? inlineTold[k] : moreTold[k - kInline]) == id)
                return true;
        return false;
    };
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!handler->HasMessageCallback(classID, messageID))
            continue;
        Component* component = m_Component[i].component;
        if (component == nullptr)
            continue;
        const int componentID = component->GetInstanceID();
        if (startedOver && wasTold(componentID))
            continue;
        // Recorded before the call: if the handler changes the list, the restarted walk has to
        // know that this component was told.
        if (toldCount < kInline)
            inlineTold[toldCount] = componentID;
        else
            moreTold.push_back(componentID);
        ++toldCount;
        const bool pushed = push_allocation_root(nullptr, true);
        handler->HandleMessage(component, classID, messageID, data);
        if (pushed)
            pop_allocation_root();
        if (Object::IDToPointer(selfID) != this)
            return;
        // Example: in A, B, C the handler of A removes A. B moves to index 0 and going on at 1
        // would skip it; starting over tells B, then C. A change in another game object's list
        // also starts the walk over, which costs time but tells no one twice.
        if (GetComponentListGeneration() != generation)
        {
            generation = GetComponentListGeneration();
            startedOver = true;
            i = size_t(-1); // from the first entry again
        }
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!handler->HasMessageCallback(classID, message.messageID))
            continue;
        Component* component = m_Component[i].component;
        if (component && handler->WillHandleMessage(component, classID, message.messageID))
            return true;
    }
    return false;
}

// Computed once and kept, so the component classes have to be registered before the first call;
// ones added later don't raise the result.
int GameObject::GetHighestGOComponentClassID()
{
    static int highest = -1;
    if (highest < 0)
    {
        std::vector<SInt32> classes;
        Object::FindAllDerivedClasses(ClassID(Component), classes, false);
        highest = 0;
        for (SInt32 id : classes)
            highest = std::max(highest, int(id));
    }
    return highest;
}

// The table is indexed by class ID and grows on demand: a highest component ID of 50 and a classID
// of 80 give 81 entries. Later growth can move the entries, so the returned reference is good only
// for immediate use.
static MessageForwarder& ForwarderFor(int classID, MessageForwarders*& table)
{
    if (table == nullptr)
        table = new MessageForwarders();
    const size_t size = size_t(std::max(GameObject::GetHighestGOComponentClassID(), classID) + 1);
    if (table->size() < size)
        table->resize(size);
    return (*table)[size_t(classID)];
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message,
                                        MessageForwarder::MessagePtr handler, int parameterClassID)
{
    ForwarderFor(classID, s_RegisteredMessageForwarders).RegisterMessageCallback(message.messageID, handler, parameterClassID);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageForwarder::MessagePtr handler,
                                            MessageForwarder::CanHandleMessagePtr canHandle)
{
    ForwarderFor(classID, s_RegisteredMessageForwarders).RegisterAllMessagesCallback(handler, canHandle);
}

void GameObject::InitializeMessageIdentifiers()
{
    if (s_MessageHandler == nullptr)
        s_MessageHandler = new MessageHandler();
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = new MessageForwarders();
    s_MessageHandler->InitializeMessageIdentifiers();
}

// Needs the classes and their handlers registered beforehand: it sizes the table by the highest
// class ID, adds the messages of superclasses to each class and passes the result to the message
// handler.
void GameObject::InitializeMessageHandlers()
{
    if (s_MessageHandler == nullptr)
        InitializeMessageIdentifiers();
    std::vector<SInt32> classes;
    Object::FindAllDerivedClasses(ClassID(Object), classes, false);
    int highest = 0;
    for (SInt32 id : classes)
        highest = std::max(highest, int(id));
    MessageForwarders& table = *s_RegisteredMessageForwarders;
    table.resize(size_t(highest + 1));
    for (size_t classID = 0; classID < table.size(); ++classID)
    {
        if (Object::ClassIDToRTTI(int(classID)) == nullptr)
            continue;
        // Climbs from the nearest superclass to the last one with an ID above 0, so nearer classes
        // are added before more distant ones.
        for (int base = Object::GetSuperClassID(int(classID)); base > 0; base = Object::GetSuperClassID(base))
            if (size_t(base) < table.size())
                table[classID].AddBaseMessages(table[size_t(base)]);
    }
    s_MessageHandler->Initialize(table);
    // Clearing alone would keep the storage, so shrink_to_fit asks for its release. The emptied
    // table object itself stays until CleanupClass.
    table.clear();
    table.shrink_to_fit();
}

void GameObject::InitializeClass()
{
    GameObjectManager::StaticInitialize();
}

// The pointers are nulled after deletion, so a late SendMessageAny or WillHandleMessage finds no
// handler and returns, and UpdateActiveGONode finds no manager.
void GameObject::CleanupClass()
{
    GameObjectManager::StaticDestroy();
    delete s_MessageHandler;
    s_MessageHandler = nullptr;
    delete s_RegisteredMessageForwarders;
    s_RegisteredMessageForwarders = nullptr;
}

// Type version 4. The component list is a hierarchy link: copies (0x4000)
// leave it out and get their lists from the cloning code.
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if (!transfer.IsCopySerialized())
    {
        transfer.Transfer(m_Component, "m_Component", kHierarchyLinkMetaFlags);
        AdvanceComponentListGeneration();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    TransferConstantString(m_Name, "m_Name", kNoTransferFlags, GetMemoryLabel(), transfer);
    // Culling masks and physics shift by the layer: a damaged file must not
    // carry one past 31 into the scene.
    if (transfer.IsReading() && m_Layer >= 32u)
    {
        ErrorStringObject(kLayerRangeError, GetInstanceID());
        m_Layer = 0;
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Older assets stored no meaningful active flag: they load active.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)
} // namespace Tovix

using Tovix::GameObject;
IMPLEMENT_CLASS_HAS_INIT(GameObject)
