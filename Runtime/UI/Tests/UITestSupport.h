#pragma once
// A started object model with the UI classes, game objects with rect
// transforms made from code, and a listening component that records the
// UI messages its game object receives.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/Tests/UITestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ui_test
{
struct Received
{
    int gameObject; // instance ID
    std::string message;
};

inline std::vector<Received>& ReceivedMessages()
{
    static std::vector<Received> messages;
    return messages;
}

// Run by a listener after recording a message: what a script in that handler
// would do (destroy, add, move). Tests set it and clear it.
inline std::function<void(Tovix::Component& receiver, const std::string& message)>& ListenerAction()
{
    static std::function<void(Tovix::Component&, const std::string&)> action;
    return action;
}

inline void RecordMessage(void* receiver, int messageID, MessageData&)
{
    Tovix::Component* component = static_cast<Tovix::Component*>(receiver);
    const std::string name = Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID);
    ReceivedMessages().push_back({component->GetGameObject().GetInstanceID(), name});
    if (ListenerAction())
        ListenerAction()(*component, name);
}

// A class with no message handlers: nothing of its own answers the recorded messages.
inline constexpr int kListenerClassID = ClassID(WorldParticleCollider);

// A screen of a fixed size.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int width = 1024;
    int height = 768;
};

class UITest : public testing::Test
{
public:
    void SetUp() override
    {
        StartObjectModelWithMessagesForTests([] {
            for (const MessageIdentifier* message :
                 {&kOnRectTransformDimensionsChange, &kOnRectTransformRemoved, &kCanvasGroupChanged, &kCanvasHierarchyChanged})
                Tovix::GameObject::RegisterMessageHandler(kListenerClassID, *message, &RecordMessage, kNoParameter);
        });
        ASSERT_NE(nullptr, UI::GetCanvasManager()) << "the canvas class's initialisation makes the manager";
        SetScreenManager(&screen);
        tags = static_cast<TagManager*>(Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        tags->Reset();
        SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        ReceivedMessages().clear();
    }

    void TearDown() override
    {
        ListenerAction() = nullptr;
        for (int instanceID : m_Made)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(instanceID))
                DestroyObjectHighLevel(go);
        m_Made.clear();
        SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
        DestroyAllObjectsForTests();
        SetScreenManager(nullptr);
        ReceivedMessages().clear();
    }

    // An active game object with a rect transform below `parent`, its local
    // values kept.
    Tovix::GameObject& MakeRect(const char* name, Transform* parent = nullptr, bool listener = false)
    {
        Tovix::GameObject& go = NewRectObject(name, parent);
        if (listener)
            AddListener(go);
        if (parent == nullptr)
            m_Made.push_back(go.GetInstanceID());
        return go;
    }

    Tovix::GameObject& MakePlain(const char* name, Transform* parent = nullptr)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            go.GetTransform().SetParent(parent, kLocalPositionStays);
        else
            m_Made.push_back(go.GetInstanceID());
        return go;
    }

    static void AddListener(Tovix::GameObject& go)
    {
        go.AddComponentInternal(
            static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    }

    static UI::RectTransform& Rect(Tovix::GameObject& go) { return static_cast<UI::RectTransform&>(go.GetTransform()); }

    template<class T>
    static T& Add(Tovix::GameObject& go)
    {
        return AddTo<T>(go);
    }

    // A rect-transform game object with a canvas below `parent`.
    UI::Canvas& MakeCanvas(const char* name, Transform* parent = nullptr, bool listener = false)
    {
        return Add<UI::Canvas>(MakeRect(name, parent, listener));
    }

    static int CountReceived(Tovix::GameObject& go, const std::string& message)
    {
        int count = 0;
        for (const Received& received : ReceivedMessages())
            if (received.gameObject == go.GetInstanceID() && received.message == message)
                ++count;
        return count;
    }

    FixedScreen screen;
    TagManager* tags = nullptr;

private:
    std::vector<int> m_Made;
};
} // namespace ui_test
