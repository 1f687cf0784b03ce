#pragma once
// Message dispatch tables. Every class has a MessageForwarder with one handler
// per message it handles; the MessageHandler folds the forwarders into a bit
// matrix (class x message) so that deciding whether a component receives a
// message is one bit read. Built on the main thread at start-up, read-only after.

#include "Runtime/BaseClasses/DynamicBitset.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include <vector>

class Object;

class MessageForwarder
{
public:
    typedef void (*MessagePtr)(void* receiver, int messageID, MessageData& data);
    typedef bool (*CanHandleMessagePtr)(void* receiver, int messageID, MessageData& data);

    void RegisterMessageCallback(int messageID, MessagePtr handler, int parameterClassID);
    void RegisterAllMessagesCallback(MessagePtr handler, CanHandleMessagePtr canHandle);
    // Inherits the base's handlers (and catch-all) where this class has none of its own.
    void AddBaseMessages(const MessageForwarder& base);

    void HandleMessage(void* receiver, int messageID, MessageData& data);
    bool HasMessageCallback(const MessageIdentifier& identifier) const;
    bool WillHandleMessage(void* receiver, const MessageIdentifier& identifier) const;
    int GetExpectedParameter(int messageID) const;
    size_t GetHandlerCount() const { return m_SupportedMessages.size(); }

private:
    MessagePtr GetHandler(int messageID) const;

    std::vector<MessagePtr> m_SupportedMessages;
    std::vector<int> m_SupportedMessagesParameter;
    MessagePtr m_GeneralMessage = nullptr;
    CanHandleMessagePtr m_CanHandleGeneralMessage = nullptr;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandler
{
public:
    void InitializeMessageIdentifiers();
    // After every class registered its handlers and inherited its bases'.
    void Initialize(const MessageForwarders& forwarders);

    // Class IDs and message IDs outside the tables are not handled (they may come from file data).
    bool HasMessageCallback(int classID, int messageID) const
    {
        if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
            return false;
        return m_SupportedMessages.test(size_t(classID) + size_t(m_ClassCount) * size_t(messageID));
    }
    // Switches delivery of a message to one class on or off (a module that
    // writes transforms itself keeps its own writes from echoing back).
    // Classes and messages outside the tables are ignored.
    void SetMessageSupported(int classID, int messageID, bool supported)
    {
        if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
            return;
        m_SupportedMessages.set(size_t(classID) + size_t(m_ClassCount) * size_t(messageID), supported);
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;
    // Switches a class's handling of a message off and on again (a class
    // with its bit cleared does not receive the message). Only classes that
    // have a handler may be switched on.
    void SetMessageHandled(int classID, int messageID, bool handled)
    {
        if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
            return;
        m_SupportedMessages.set(size_t(classID) + size_t(m_ClassCount) * size_t(messageID), handled);
    }
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data);

    int MessageNameToID(const std::string& name) const;
    const char* MessageIDToName(int messageID) const;
    int MessageIDToParameter(int messageID) const;
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    dynamic_bitset m_SupportedMessages;
    MessageForwarders m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};
