#include "Runtime/BaseClasses/Component.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ComponentListGeneration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace Tovix
{
Component::Component(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

Component::~Component() {}

void Component::AwakeFromLoad(AwakeFromLoadMode)
{
    // Its game-object link may have been read anew.
    AdvanceComponentListGeneration();
    (void)m_GameObject.Get();
}

const char* Component::GetName() const
{
    GameObject* go = m_GameObject;
    return go ? go->GetName() : GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* go = m_GameObject)
        go->SetName(name);
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* go = m_GameObject)
        go->SendMessageAny(message, data);
}

void Component::CheckConsistency()
{
    GameObject* go = m_GameObject;
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (go->GetComponentPtrAtIndex(i) == this)
            return;
    std::string message = "CheckConsistency: GameObject does not reference component " + GetClassName() + ". Fixing.";
    ErrorStringObject(message.c_str(), go->GetInstanceID());
    GameObject::AddComponentInternal(*go, *this);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)
} // namespace Tovix

using Tovix::Component;
IMPLEMENT_CLASS(Component)

void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr();
    if (handler == nullptr || !handler->HasMessageCallback(target.GetClassID(), message.messageID))
        return;
    // What the handler allocates is not charged to the current root.
    const bool pushed = push_allocation_root(nullptr, true);
    handler->HandleMessage(&target, target.GetClassID(), message.messageID, data);
    if (pushed)
        pop_allocation_root();
}

bool CheckMessageDataType(int messageID, const MessageData& data)
{
    MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr();
    return handler != nullptr && handler->MessageIDToParameter(messageID) == data.type;
}
