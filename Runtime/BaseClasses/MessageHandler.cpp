/*
 * Builds the tables that route a message to a class's handler function, then answers queries and
 * dispatches from them. InitializeMessageIdentifiers has to run first, since it gives the
 * registered identifiers the IDs under which handlers are filed. Once the forwarders are filled,
 * Initialize copies them and condenses them into one bit per class and message. Dispatch goes
 * through the class's forwarder, which picks the handler of that ID or falls back to the
 * catch-all.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <cstdio>

// ---- MessageForwarder ----------------------------------------------------

void MessageForwarder::RegisterMessageCallback(int messageID, MessagePtr handler, int parameterClassID)
{
    // Identifiers start at -1 until InitializeMessageIdentifiers numbers them; a registration made
    // before that is dropped here without an error.
    if (messageID < 0)
        return;
    // Both vectors grow together, so one index fits both. ID 5 on an empty table gives six
    // entries, with 0 to 4 null, meaning no handler.
    if (m_SupportedMessages.size() < size_t(messageID) + 1)
    {
        m_SupportedMessages.resize(size_t(messageID) + 1, nullptr);
        m_SupportedMessagesParameter.resize(size_t(messageID) + 1, 0);
    }
    m_SupportedMessages[size_t(messageID)] = handler;
    m_SupportedMessagesParameter[size_t(messageID)] = parameterClassID;
}

void MessageForwarder::RegisterAllMessagesCallback(MessagePtr handler, CanHandleMessagePtr canHandle)
{
    m_GeneralMessage = handler;
    m_CanHandleGeneralMessage = canHandle;
}

// The base has to be complete, its own bases included, because only what it holds now is copied.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    const size_t count = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(count, nullptr);
    m_SupportedMessagesParameter.resize(count, 0);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); ++i)
    {
        if (m_SupportedMessages[i] == nullptr && base.m_SupportedMessages[i] != nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameter[i] = base.m_SupportedMessagesParameter[i];
        }
    }
    // Handler and query are taken as a pair, so a class's own catch-all is not paired with the
    // base's query.
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

MessageForwarder::MessagePtr MessageForwarder::GetHandler(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_SupportedMessages.size())
        return nullptr;
    return m_SupportedMessages[size_t(messageID)];
}

// The catch-all gets any ID without a handler, with no test of kScriptMessage here; the two query
// methods apply that test.
void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data)
{
    if (MessagePtr handler = GetHandler(messageID))
        handler(receiver, messageID, data);
    else if (m_GeneralMessage != nullptr)
        m_GeneralMessage(receiver, messageID, data);
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    if (m_GeneralMessage != nullptr)
        return (identifier.options & MessageIdentifier::kScriptMessage) != 0;
    return false;
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    if (m_GeneralMessage != nullptr && (identifier.options & MessageIdentifier::kScriptMessage) != 0)
    {
        // Without a query function the answer is no, although HasMessageCallback says yes for the
        // same message.
        if (m_CanHandleGeneralMessage == nullptr)
            return false;
        MessageData empty;
        return m_CanHandleGeneralMessage(receiver, identifier.messageID, empty);
    }
    return false;
}

int MessageForwarder::GetExpectedParameter(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_SupportedMessagesParameter.size())
        return 0;
    return m_SupportedMessagesParameter[size_t(messageID)];
}

// ---- MessageHandler ------------------------------------------------------

void MessageHandler::InitializeMessageIdentifiers()
{
    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    int index = 0;
    for (auto& entry : sorted)
    {
        m_MessageNameToIndex[entry.first] = index;
        MessageIdentifier copy = entry.second;
        copy.messageID = index;
        m_MessageIDToIdentifier.push_back(copy);
        ++index;
    }
    // Matches by name, so a second definition that GetSortedMessages dropped gets the same ID as
    // the first.
    for (MessageIdentifier* identifier : MessageIdentifier::GetRegisteredMessages())
    {
        std::map<std::string, int>::const_iterator it = m_MessageNameToIndex.find(identifier->messageName);
        if (it != m_MessageNameToIndex.end())
            identifier->messageID = it->second;
    }
}

void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarders = forwarders;
    m_MessageCount = int(m_MessageNameToIndex.size());
    m_ClassCount = int(m_Forwarders.size());
    // Emptying first lets the second resize fill every bit anew, so nothing from an earlier run
    // remains.
    m_SupportedMessages.resize(0);
    m_SupportedMessages.resize(size_t(m_ClassCount) * size_t(m_MessageCount), false);
    for (int c = 0; c < m_ClassCount; ++c)
    {
        const MessageForwarder& forwarder = m_Forwarders[size_t(c)];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = m_MessageIDToIdentifier[size_t(m)];
            bool supported = forwarder.HasMessageCallback(message);
            const int expected = forwarder.GetExpectedParameter(m);
            // An expected parameter of 0 passes for any message; another value must equal the
            // message's own, or the bit stays clear and HasMessageCallback reports false.
            if (size_t(m) < forwarder.GetHandlerCount() && expected != 0 && expected != message.parameterClassId)
            {
                char text[512];
                std::snprintf(text, sizeof(text),
                              "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                              message.messageName, c, expected, message.parameterClassId);
                ErrorString(text);
                supported = false;
            }
            // Classes vary fastest: with 3 classes, class 1 and message 2 use bit 1 + 3 * 2 = 7.
            // The header's inline accessors compute the same index.
            m_SupportedMessages.set(size_t(c) + size_t(m_ClassCount) * size_t(m), supported);
        }
    }
}

bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    // The casts turn -1 into 4294967295, so one compare rejects negative and too large IDs alike.
    if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
        return false;
    return m_Forwarders[size_t(classID)].WillHandleMessage(receiver, m_MessageIDToIdentifier[size_t(messageID)]);
}

// Does not read the bit matrix: a cleared bit takes effect only where the caller asks
// HasMessageCallback first.
void MessageHandler::HandleMessage(void* receiver, int classID, int messageID, MessageData& data)
{
    if (unsigned(classID) >= unsigned(m_ClassCount))
        return;
    m_Forwarders[size_t(classID)].HandleMessage(receiver, messageID, data);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    std::map<std::string, int>::const_iterator it = m_MessageNameToIndex.find(name);
    return it != m_MessageNameToIndex.end() ? it->second : -1;
}

// The ID must lie in 0 to GetMessageCount() - 1, here and in the two look-ups below; filter out
// the -1 of MessageNameToID beforehand.
const char* MessageHandler::MessageIDToName(int messageID) const
{
    return m_MessageIDToIdentifier[size_t(messageID)].messageName;
}

int MessageHandler::MessageIDToParameter(int messageID) const
{
    return m_MessageIDToIdentifier[size_t(messageID)].parameterClassId;
}

MessageIdentifier MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    return m_MessageIDToIdentifier[size_t(messageID)];
}
