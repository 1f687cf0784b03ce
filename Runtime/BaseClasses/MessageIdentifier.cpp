/*
 * Collects every message identifier in one shared list as its constructor runs, and produces from
 * that list a name-sorted table with one entry per name. The constructors run during static
 * initialisation, so the list has to be filled before the table is asked for.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Utilities/LogAssert.h"
#include <cstring>

namespace
{
// A plain pointer set to null at compile time, so it is valid before the first identifier's
// constructor runs.
MessageIdentifier::RegisteredMessages* gRegisteredMessages = nullptr;
}

// Compares the text, not the addresses, so equal names in separate literals count as one key.
bool MessageIdentifier::NameLess::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;
}

// Keeps the name pointers and its own address without copying, so the strings and the identifier
// must outlive the list.
MessageIdentifier::MessageIdentifier(const char* name, int options_, int parameterClassID, const char* parameterClassName)
    : messageName(name)
    , scriptParamName(parameterClassName)
    , messageID(-1)
    , parameterClassId(parameterClassID)
    , options(options_)
{
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    if (gRegisteredMessages == nullptr)
        gRegisteredMessages = new RegisteredMessages();
    return *gRegisteredMessages;
}

// Frees only the list, not the identifiers. A later GetRegisteredMessages starts an empty one, and
// existing identifiers do not register again.
void MessageIdentifier::Cleanup()
{
    delete gRegisteredMessages;
    gRegisteredMessages = nullptr;
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notificationMessages)
{
    SortedMessages sorted;
    for (MessageIdentifier* identifier : GetRegisteredMessages())
    {
        if (((identifier->options & kNotificationMessage) != 0) != notificationMessages)
            continue;
        // insert leaves an existing entry alone, so the definition registered first wins and later
        // ones are only compared with it.
        std::pair<SortedMessages::iterator, bool> inserted = sorted.insert(std::make_pair(identifier->messageName, *identifier));
        if (inserted.second)
            continue;
        const MessageIdentifier& first = inserted.first->second;
        const std::string name = identifier->messageName;
        const std::string conflict = "There are conflicting definitions of the message: " + name +
                                     ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterClassId != identifier->parameterClassId)
            ErrorString(conflict.c_str());
        if (first.scriptParamName != identifier->scriptParamName)
            ErrorString(conflict.c_str());
        // Both definitions passed the same filter, so the notification bit cannot be what differs.
        if (first.options != identifier->options)
            ErrorString(("There are conflicting options of the message: " + name).c_str());
    }
    return sorted;
}

// Defined here, in registration order, so that any use of the message system
// links them in and their registration runs in this order.
#define TOVIX_MESSAGE(identifier, name, options, parameter, parameterName) \
    MessageIdentifier identifier(name, options, parameter, parameterName);
#include "Runtime/BaseClasses/MessageIdentifiers.def"
#undef TOVIX_MESSAGE
