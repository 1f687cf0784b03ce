#pragma once
// Component: everything attached to a game object. It holds the link to its
// game object and the four operations through which the game object drives it.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"

struct MessageIdentifier;
struct MessageData;

// Why a component is deactivated.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kDestroyingComponentDeactivate = 2,
    kDestroyingGameObjectDeactivate = 3
};

namespace Tovix
{
class GameObject;

class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // A component has no name of its own: it names its game object.
    const char* GetName() const override;
    void SetName(const char* name) override;

    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}

    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    // The stored link's ID, without resolving it.
    int GetGameObjectInstanceID() const;
    // Only the game object's list operations set the link.
    void SetGameObjectInternal(GameObject* go);

    // To every component of the own game object; nothing when detached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

private:
    ImmediatePtr<GameObject> m_GameObject;
};

// In the header: every component class's Transfer starts with it. The
// game-object link is a hierarchy link: copies (0x4000) leave it out.
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.IsCopySerialized())
        transfer.Transfer(m_GameObject, "m_GameObject", kHierarchyLinkMetaFlags);
}
} // namespace Tovix

// To one object of any class, when its class handles the message.
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data);
bool CheckMessageDataType(int messageID, const MessageData& data);
