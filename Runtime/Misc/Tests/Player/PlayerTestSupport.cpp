#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
double gClockSeconds = 0.0;
double gClockStepPerRead = 0.0;

double ReadFakeClock()
{
    gClockSeconds += gClockStepPerRead;
    return gClockSeconds;
}

void RecordPlayerMessage(void* receiver, int messageID, MessageData& data)
{
    Tovix::Component* component = static_cast<Tovix::Component*>(receiver);
    const char* name = Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID);
    const int argument = data.type == kBoolParameter ? int(data.GetData<bool>()) : data.GetData<int>();
    PlayerMessages().push_back({component->GetGameObject().GetInstanceID(), name, argument});
}

void RegisterPlayerMessageHandlers()
{
    const int listener = kListenerClassID;
    Tovix::GameObject::RegisterMessageHandler(listener, kPlayerPause, &RecordPlayerMessage, kBoolParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kPlayerFocus, &RecordPlayerMessage, kBoolParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kLevelWasLoaded, &RecordPlayerMessage, kIntParameter);
}

const int kFrameManagerSlots[] = {ManagerContext::kTimeManager, ManagerContext::kDelayedCallManager,
                                  ManagerContext::kBuildSettings};

Object* CreateManager(int slot)
{
    Object* manager =
        Object::Produce(GetManagerContext().m_ManagerClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    return manager;
}
}

std::vector<PlayerMessage>& PlayerMessages()
{
    static std::vector<PlayerMessage> messages;
    return messages;
}

std::vector<PlayerMessage> PlayerMessagesNamed(const std::string& name)
{
    std::vector<PlayerMessage> named;
    for (const PlayerMessage& message : PlayerMessages())
        if (message.name == name)
            named.push_back(message);
    return named;
}

void StartPlayerSceneForTests()
{
    SceneTestExtraHandlers() = &RegisterPlayerMessageHandlers;
    StartSceneForTests();
}

FakeClock::FakeClock()
{
    gClockSeconds = 1000.0;
    gClockStepPerRead = 0.0;
    SetTimeSinceStartupSource(&ReadFakeClock);
}

FakeClock::~FakeClock()
{
    SetTimeSinceStartupSource(nullptr);
}

void FakeClock::Advance(double seconds)
{
    gClockSeconds += seconds;
}

void FakeClock::AdvanceOnEveryRead(double seconds)
{
    gClockStepPerRead = seconds;
}

Tovix::GameObject& NewListener(const char* name, Transform* parent)
{
    return NewGameObject(name, parent, true);
}

void DestroyListener(Tovix::GameObject& go)
{
    DestroyHierarchy(go);
}

void CreateBehaviourManagersForTests()
{
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    CreateInstanceUpdateManager();
}

void ReleaseBehaviourManagersForTests()
{
    ReleaseInstanceBehaviourManager();
    ReleaseInstanceFixedBehaviourManager();
    ReleaseInstanceLateBehaviourManager();
    ReleaseInstanceUpdateManager();
}

PlayerFrameManagers::PlayerFrameManagers()
{
    StartPlayerSceneForTests();
    for (int slot : kFrameManagerSlots)
        SetManagerPtrInContext(slot, CreateManager(slot));
    CreateBehaviourManagersForTests();
    ResetPlayerLoopState();
    PlayerMessages().clear();
}

PlayerFrameManagers::~PlayerFrameManagers()
{
    ReleaseBehaviourManagersForTests();
    for (int slot : kFrameManagerSlots)
    {
        DestroySingleObject(GetManagerPtrFromContext(slot));
        SetManagerPtrInContext(slot, nullptr);
    }
    ResetPlayerLoopState();
}
