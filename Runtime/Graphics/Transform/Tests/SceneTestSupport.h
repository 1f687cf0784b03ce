#pragma once
// A small scene for tests: game objects with a transform and, when asked, a
// listening component (of a class with no message handlers of its own, given
// the transform messages' handlers here) that records what it receives.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include <functional>
#include <string>
#include <vector>

struct ReceivedMessage
{
    int receiver; // instance ID of the game object
    std::string message;
    int mask;     // the transform-changed mask; -1 for other messages
    int component = 0; // instance ID of the listening component
};

inline std::vector<ReceivedMessage>& ReceivedMessages()
{
    static std::vector<ReceivedMessage> messages;
    return messages;
}

// Run by a listener after recording a message: what a script in that handler
// would do (destroy, add, move). Tests set it and clear it.
inline std::function<void(Tovix::Component& receiver, const std::string& message)>& ListenerAction()
{
    static std::function<void(Tovix::Component&, const std::string&)> action;
    return action;
}

inline void RecordMessage(void* receiver, int messageID, MessageData& data)
{
    Tovix::Component* component = static_cast<Tovix::Component*>(receiver);
    const char* name = Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID);
    const int mask = messageID == kTransformChanged.messageID ? data.GetData<int>() : -1;
    ReceivedMessages().push_back({component->GetGameObject().GetInstanceID(), name, mask, component->GetInstanceID()});
    if (ListenerAction())
        ListenerAction()(*component, name);
}

// The class of the listening component: it registers no message handlers, so
// nothing of its own answers the recorded messages.
inline constexpr int kListenerClassID = ClassID(WorldParticleCollider);

// Set by a static initialiser of a test file: more handlers to register
// before the handler table is built.
inline void (*&SceneTestExtraHandlers())()
{
    static void (*extra)() = nullptr;
    return extra;
}

inline void StartSceneForTests()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    BaseObjectManager::StaticInitialize();
    RegisterAvailableModules();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Tovix::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    const int listener = kListenerClassID;
    Tovix::GameObject::RegisterMessageHandler(listener, kTransformChanged, &RecordMessage, kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kTransformParentChanged, &RecordMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kBeforeTransformParentChanged, &RecordMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kTransformChildrenChanged, &RecordMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kLayerChanged, &RecordMessage, kNoParameter);
    if (SceneTestExtraHandlers())
        SceneTestExtraHandlers()();
    Tovix::GameObject::InitializeMessageHandlers();
}

// An active game object with a reset transform under `parent` (local values kept).
inline Tovix::GameObject& NewGameObject(const char* name, Transform* parent = nullptr, bool listener = false)
{
    StartSceneForTests();
    Tovix::GameObject* go = static_cast<Tovix::GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    go->AddComponentInternal(transform);
    if (listener)
        go->AddComponentInternal(static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    go->Activate();
    if (parent)
        transform->SetParent(parent, kLocalPositionStays);
    return *go;
}

// Destroys a game object's whole hierarchy, leaves first.
inline void DestroyHierarchy(Tovix::GameObject& root)
{
    std::vector<Tovix::GameObject*> order;
    std::vector<Tovix::GameObject*> stack{&root};
    while (!stack.empty())
    {
        Tovix::GameObject* go = stack.back();
        stack.pop_back();
        order.push_back(go);
        Transform& t = go->GetTransform();
        for (int i = 0; i < t.GetChildrenCount(); ++i)
            stack.push_back(t.GetChild(i).GetGameObjectPtr());
    }
    if (Transform* father = root.GetTransform().GetParent())
        father->ClearChild(&root.GetTransform());
    for (size_t i = order.size(); i-- > 0;)
    {
        Tovix::GameObject* go = order[i];
        go->WillDestroyGameObject();
        while (go->GetComponentCount() > 0)
        {
            Tovix::Component* component = go->GetComponentPtrAtIndex(go->GetComponentCount() - 1);
            go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
            DestroySingleObject(component);
        }
        DestroySingleObject(go);
    }
}
