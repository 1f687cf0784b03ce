/*
 * Checks the message system from the numbering of messages, through the table of which class
 * handles which message, to the choice between own, inherited and catch-all handlers. The tests
 * share one handler whose identifiers are initialized once per process, and that must happen
 * before a message ID is used. Callbacks are registered in forwarders first; a table is then built
 * from them, or a message is sent through them directly. The test handlers only append to a global
 * list, so the calls and their order can be compared.
 */
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <fstream>
#include <sstream>

namespace
{
// Tests that never use the returned handler still call this, because the global identifiers have
// no assigned IDs before it has run.
MessageHandler& StartedHandler()
{
    static MessageHandler handler;
    static bool started = false;
    if (!started)
    {
        StartObjectModelForTests();
        handler.InitializeMessageIdentifiers();
        started = true;
    }
    return handler;
}

// An entry joins the handler's name and the message ID, as in "A4". The list outlives a test, so
// it is cleared before use.
std::vector<std::string> gMessageCalls;
void HandlerA(void*, int messageID, MessageData&) { gMessageCalls.push_back("A" + std::to_string(messageID)); }
void HandlerB(void*, int messageID, MessageData&) { gMessageCalls.push_back("B" + std::to_string(messageID)); }
void CatchAll(void*, int messageID, MessageData&) { gMessageCalls.push_back("all" + std::to_string(messageID)); }
bool CanHandleAll(void*, int, MessageData&) { return true; }
} // namespace

// Every message's assigned ID, options and parameter, against the stored list.
TEST(Messages, DumpMatchesGoldenMessageTable)
{
    StartedHandler();
    // Sorting a copy leaves the registered list in its own order.
    std::vector<const MessageIdentifier*> messages(MessageIdentifier::GetRegisteredMessages().begin(),
                                                   MessageIdentifier::GetRegisteredMessages().end());
    std::sort(messages.begin(), messages.end(), [](const MessageIdentifier* a, const MessageIdentifier* b) {
        return a->messageID < b->messageID;
    });
    std::ostringstream dump;
    dump << "# id name options parameter parameter-class-name\n";
    // A null parameter name is written as "-", which keeps five columns and avoids streaming a
    // null pointer.
    for (const MessageIdentifier* m : messages)
        dump << m->messageID << ' ' << m->messageName << ' ' << m->options << ' ' << m->parameterClassId << ' '
             << (m->scriptParamName ? m->scriptParamName : "-") << '\n';
    std::ifstream file(TOVIX_BASECLASSES_TEST_DATA "/MessageTable.golden");
    // If the stored list cannot be opened, this text stays empty and the comparison fails, since
    // the dump has at least its header line.
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(61u, messages.size());
    EXPECT_EQ(golden.str(), dump.str());
}

TEST(Messages, NameLookups)
{
    MessageHandler& handler = StartedHandler();
    // 0 is a valid ID, so an unknown name has to be told by -1 and not by zero.
    EXPECT_EQ(0, handler.MessageNameToID("ForceRecreateCollider"));
    EXPECT_EQ(59, handler.MessageNameToID("ShiftLightmapIndex"));
    EXPECT_EQ(-1, handler.MessageNameToID("OnDestroyedComponent"));
    EXPECT_EQ(-1, handler.MessageNameToID("NoSuchMessage"));
    EXPECT_STREQ("OnApplicationFocus", handler.MessageIDToName(4));
    EXPECT_EQ(kBoolParameter, handler.MessageIDToParameter(4));
    EXPECT_EQ(4, handler.MessageIDToMessageIdentifier(4).messageID);
}

TEST(Messages, SupportMatrix)
{
    MessageHandler& handler = StartedHandler();
    // The index is the class ID: four entries cover classes 0 to 3, and class 0 stays without
    // handlers.
    MessageForwarders forwarders(4);
    // Class 1: its own handler; class 2: a wrong parameter type; class 3: only a catch-all.
    forwarders[1].RegisterMessageCallback(kEnterTrigger.messageID, HandlerA, ClassID(Collider));
    // Collider2D is class 53 while the message carries a Collider, class 56; these are the numbers
    // in the logged text.
    forwarders[2].RegisterMessageCallback(kEnterTrigger.messageID, HandlerA, ClassID(Collider2D));
    forwarders[3].RegisterAllMessagesCallback(CatchAll, CanHandleAll);

    LogCapture log;
    handler.Initialize(forwarders);
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("The message: OnTriggerEnter in the class with classID: 2 uses a parameter type "
                                           "that is different from the message's parameter type: 53 != 56."));

    EXPECT_TRUE(handler.HasMessageCallback(1, kEnterTrigger.messageID));
    // A handler with the wrong parameter type is dropped as well as reported, so it can never
    // receive data of another type.
    EXPECT_FALSE(handler.HasMessageCallback(2, kEnterTrigger.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(3, kEnterTrigger.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(3, kTransformChanged.messageID)) << "catch-all takes script messages only";
    // CanHandleAll ignores the object, so null is enough here.
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, 3, kPlayerQuit.messageID));
    // Class and message IDs outside the tables (from file data) are never handled.
    EXPECT_FALSE(handler.HasMessageCallback(4, 0));
    EXPECT_FALSE(handler.HasMessageCallback(-1, 0));
    // The last message ID is 59, which makes 60 the first one past the table, as class 4 is the
    // first past the forwarders.
    EXPECT_FALSE(handler.HasMessageCallback(1, 60));
    EXPECT_FALSE(handler.HasMessageCallback(1, -1));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, 236, 0));
}

TEST(Messages, DerivedHandlerOverridesInheritedOne)
{
    StartedHandler();
    MessageForwarder base, derived;
    base.RegisterMessageCallback(kPlayerQuit.messageID, HandlerA, 0);
    base.RegisterMessageCallback(kPlayerPause.messageID, HandlerA, kBoolParameter);
    base.RegisterAllMessagesCallback(CatchAll, CanHandleAll);
    derived.RegisterMessageCallback(kPlayerQuit.messageID, HandlerB, 0);
    // Merging the base fills only the gaps: Quit keeps HandlerB, Pause gets the inherited
    // HandlerA, and LevelWasLoaded, with no handler of its own, falls to the inherited catch-all.
    derived.AddBaseMessages(base);

    gMessageCalls.clear();
    MessageData data;
    derived.HandleMessage(nullptr, kPlayerQuit.messageID, data);
    derived.HandleMessage(nullptr, kPlayerPause.messageID, data);
    derived.HandleMessage(nullptr, kLevelWasLoaded.messageID, data);
    const std::vector<std::string> expected = {"B" + std::to_string(kPlayerQuit.messageID),
                                               "A" + std::to_string(kPlayerPause.messageID),
                                               "all" + std::to_string(kLevelWasLoaded.messageID)};
    EXPECT_EQ(expected, gMessageCalls);
    EXPECT_EQ(kBoolParameter, derived.GetExpectedParameter(kPlayerPause.messageID));
}

TEST(Messages, ConflictingDefinitionsAreReportedAndTheFirstWins)
{
    StartedHandler();
    LogCapture log;
    // Constructing an identifier also registers it, so it must leave the list before it is
    // deleted, or the list would keep a dangling pointer. The sorting has to run in between, while
    // both definitions are present.
    MessageIdentifier* duplicate = new MessageIdentifier("OnApplicationQuit", 0, kIntParameter);
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    MessageIdentifier::GetRegisteredMessages().remove(duplicate);
    delete duplicate;
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("There are conflicting definitions of the message: OnApplicationQuit. The parameter "
                                           "of one message has to be the same across all definitions of that message."));
    EXPECT_NE(std::string::npos, text.find("There are conflicting options of the message: OnApplicationQuit"));
    EXPECT_EQ(kNoParameter, sorted.at("OnApplicationQuit").parameterClassId);
    // Still 60 names: the duplicate neither adds an entry nor replaces the first definition's
    // parameter.
    EXPECT_EQ(60u, sorted.size());
}
