#pragma once
// Engine messages: named notifications a game object sends to its components.
// Each is one static MessageIdentifier; at start-up the messages without the
// notification bit get dense IDs, the positions of their names in byte-wise
// sorted order (MessageHandler::InitializeMessageIdentifiers).

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include <cstdint>
#include <list>
#include <map>
#include <string>

// Parameter types that are not classes.
enum MessageParameterType
{
    kNoParameter = 0,
    kIntParameter = 100000,
    kBoolParameter = 100001,
    kFloatParameter = 100002,
    kScriptObjectParameter = 100003,
    kCollisionParameter = 100004,
    kVelocityParameter = 100005,
    kAnimatorMoveParameter = 100006,
    kCollision2DParameter = 100007
};

struct MessageIdentifier
{
    enum Options
    {
        kScriptMessage = 1,          // script components may receive it through their catch-all
        kNotificationMessage = 2,    // left out of the message tables; keeps ID -1
        kSkipDisabledBehaviours = 4  // not delivered to disabled script components
    };

    const char* messageName;
    const char* scriptParamName;
    int messageID;
    int parameterClassId;
    int options;

    // Static identifiers register themselves; copies (the handler's table) do not.
    MessageIdentifier(const char* name, int options, int parameterClassID = 0, const char* parameterClassName = nullptr);
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;

    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    typedef std::list<MessageIdentifier*> RegisteredMessages;
    typedef std::map<const char*, MessageIdentifier, NameLess> SortedMessages;

    static RegisteredMessages& GetRegisteredMessages();
    // The registered identifiers whose notification bit equals the argument, by name;
    // a second definition of a name is checked against the first and dropped.
    static SortedMessages GetSortedMessages(bool notificationMessages);
    static void Cleanup();
};

// The data handed to a message handler.
struct MessageData
{
    int type = 0;                          // 0, a class ID or a MessageParameterType
    intptr_t data = 0;                     // int, bool, float bits, or a pointer
    ScriptingObjectPtr scriptData = nullptr; // for kScriptObjectParameter

    template<class T> void SetData(T value, int parameterType)
    {
        type = parameterType;
        data = 0;
        static_assert(sizeof(T) <= sizeof(data), "message data is one word");
        __builtin_memcpy(&data, &value, sizeof(T));
    }
    template<class T> T GetData() const
    {
        T value;
        __builtin_memcpy(&value, &data, sizeof(T));
        return value;
    }
};

#define TOVIX_MESSAGE(identifier, name, options, parameter, parameterName) extern MessageIdentifier identifier;
#include "Runtime/BaseClasses/MessageIdentifiers.def"
#undef TOVIX_MESSAGE
