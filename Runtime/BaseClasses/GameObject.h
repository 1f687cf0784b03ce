#pragma once
#include <cstdint>
// GameObject: the carrier of components. It owns the ordered component list
// (the transform first), a layer, a tag, a name and its own active flag; whether
// it is active in the hierarchy also depends on its transform's ancestors.
//
// Every walk over the component list goes by index and re-reads the length
// after each callback, so callbacks may add or remove components.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/IntrusiveList.h"
#include <vector>

class Transform;
class ActivationAwakeQueue;

namespace Tovix
{
class GameObjectManager;

class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Stored as a "pair" of "first" (the class ID) and "second" (the link).
    struct ComponentPair
    {
        int classID;
        ImmediatePtr<Component> component;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    typedef std::vector<ComponentPair> Container;

    // ---- Component list
    void AddComponentInternal(Component* component);
    static void AddComponentInternal(GameObject& go, Component& component);
    void RemoveComponentAtIndex(int index);
    static void RemoveComponentFromGameObjectInternal(Component& component);
    void SetComponentAtIndexInternal(PPtr<Component> component, int index);
    void SwapComponents(int a, int b);

    int GetComponentCount() const { return int(m_Component.size()); }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[size_t(index)].component; }
    Component& GetComponentAtIndex(int index) const { return *GetComponentPtrAtIndex(index); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[size_t(index)].classID; }
    int GetComponentIndex(const Component* component) const;
    const Container& GetComponentContainerInternal() const { return m_Component; }

    Transform* QueryComponentTransform() const;
    Component* QueryComponentImplementation(int classID) const;
    Component* QueryComponentExactTypeImplementation(int classID) const;
    int CountDerivedComponents(int classID) const;
    template<class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic())); }
    Transform& GetTransform() const { return *QueryComponentTransform(); }

    // ---- Activation
    bool IsActive() const;
    bool IsActiveIgnoreImplicitPrefab() const;
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetSelfActive(bool state);
    void SetActiveRecursivelyDeprecated(bool state);
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    void TransformParentHasChanged();
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }

    // ---- Layer, tag, name, flags
    int GetLayer() const { return int(m_Layer); }
    UInt32 GetLayerMask() const { return 1u << m_Layer; }
    void SetLayer(int layer);
    UInt32 GetTag() const { return m_Tag; }
    void SetTag(UInt32 tag);
    void SetHideFlags(int flags) override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void Reset() override;
    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }

    // ---- Life cycle
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs a damaged component list (see Runtime/Misc/GameObjectConsistency.h).
    void CheckConsistency() override;
    void WillDestroyGameObject();
    void SetSupportedMessagesDirty();
    int GetSupportedMessages() const { return m_SupportedMessages; }
    int GetSupportedMessagesRecalculate();
    void InvalidateSupportedMessages() { m_SupportedMessages = 0; }
    void UpdateActiveGONode();

    // ---- Messages
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    template<class T> void SendMessage(const MessageIdentifier& message, T value, int parameterType)
    {
        MessageData data;
        data.SetData(value, parameterType);
        SendMessageAny(message, data);
    }
    bool WillHandleMessage(const MessageIdentifier& message);

    static void RegisterMessageHandler(int classID, const MessageIdentifier& message,
                                       MessageForwarder::MessagePtr handler, int parameterClassID);
    static void RegisterAllMessagesHandler(int classID, MessageForwarder::MessagePtr handler,
                                           MessageForwarder::CanHandleMessagePtr canHandle);
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static MessageHandler& GetMessageHandler() { return *s_MessageHandler; }
    static MessageHandler* GetMessageHandlerPtr() { return s_MessageHandler; }
    static int GetHighestGOComponentClassID();

    // ---- Hooks and class
    typedef void DestroyGOCallbackFunction(GameObject* go);
    typedef void SetGONameFunction(GameObject* go);
    static void RegisterDestroyedCallback(DestroyGOCallbackFunction* callback) { s_GameObjectDestroyedCallback = callback; }
    static void RegisterSetGONameCallback(SetGONameFunction* callback) { s_SetGONameCallback = callback; }
    static void InvokeDestroyedCallback(GameObject* go);
    static void InitializeClass();
    static void CleanupClass();

    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

private:
    friend class GameObjectManager;
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, ActivationAwakeQueue& queue);
    // The activation pass's step on entering this game object (false when
    // it is already in a pass) and on leaving it, after its children.
    bool EnterActivation(bool& changed, bool& state);
    void LeaveActivation(bool changed, bool state, DeactivateOperation operation, ActivationAwakeQueue& queue);
    void MarkActiveRecursively(bool state);

    Container m_Component;
    UInt32 m_Layer;
    UInt16 m_Tag;
    bool m_IsActive;
    mutable uint8_t m_ActiveCached;
    bool m_IsDestroying;
    bool m_IsActivating;
    int m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;

    static DestroyGOCallbackFunction* s_GameObjectDestroyedCallback;
    static SetGONameFunction* s_SetGONameCallback;
    static MessageForwarders* s_RegisteredMessageForwarders;
    static MessageHandler* s_MessageHandler;
};

// The lists of active game objects: tagged ones and untagged ones.
class GameObjectManager
{
public:
    List<GameObject> m_TaggedNodes;
    List<GameObject> m_ActiveNodes;

    static void StaticInitialize();
    static void StaticDestroy();
};

GameObjectManager& GetGameObjectManager();

inline GameObject* Component::GetGameObjectPtr() const { return m_GameObject; }
inline int Component::GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
inline void Component::SetGameObjectInternal(GameObject* go) { m_GameObject = go; }
} // namespace Tovix

// A game object's components of one class, resolved.
template<class T> T* GetComponentPtr(const Tovix::GameObject& go) { return go.QueryComponent<T>(); }
