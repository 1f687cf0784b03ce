#pragma once
// Test renderers on game objects of the test scene, and the renderer-update
// step that puts them in the scene.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Tests/TestRenderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// Stands for a script's "OnWillRenderObject": runs on the receiving game
// object after the call is recorded. Tests reset it.
inline std::function<void(Tovix::GameObject&)>& WhenWillRenderObject()
{
    static std::function<void(Tovix::GameObject&)> action;
    return action;
}

inline void RecordWillRenderObject(void* receiver, int messageID, MessageData& data)
{
    RecordMessage(receiver, messageID, data);
    if (WhenWillRenderObject())
        WhenWillRenderObject()(static_cast<Tovix::Component*>(receiver)->GetGameObject());
}

// The script callbacks renderers send ("OnBecameVisible", "OnBecameInvisible",
// "OnWillRenderObject")
// recorded by the listening component of the test scene, as scripts would
// receive them.
inline void RegisterRendererCallbackRecorders()
{
    const int listener = kListenerClassID;
    Tovix::GameObject::RegisterMessageHandler(listener, kBecameVisible, &RecordMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kBecameInvisible, &RecordMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kOnWillRenderObject, &RecordWillRenderObject, kNoParameter);
}
inline const bool gRendererCallbackRecorders = (SceneTestExtraHandlers() = &RegisterRendererCallbackRecorders, true);

// The names of the recorded messages, in order.
inline std::vector<std::string> RecordedMessageNames()
{
    std::vector<std::string> names;
    for (const ReceivedMessage& m : ReceivedMessages())
        names.push_back(m.message);
    return names;
}

// An active game object with a transform and a test renderer, woken as if
// created from code: the renderer is queued, not yet in the scene.
inline TestRenderer& NewTestRenderer(const char* name = "Renderer", bool listener = false)
{
    Tovix::GameObject& go = NewGameObject(name, nullptr, listener);
    // Registered like any produced object, so it answers class Renderer.
    TestRenderer* renderer = static_cast<TestRenderer*>(
        Object::AllocateAndAssignInstanceID(ProduceObjectOfType<TestRenderer>(kMemBaseObject, kCreateObjectDefault)));
    go.AddComponentInternal(renderer);
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *renderer;
}

// Moves the renderers earlier tests left in the scene to layer 31, which the
// culls of a test leave out.
inline void HideEarlierSceneRenderers()
{
    Renderer::UpdateAllRenderersInternal();
    Tovix::Scene& scene = Tovix::GetScene();
    for (size_t i = 0; i < scene.GetNodeCount(); ++i)
        scene.GetRendererNode(int(i)).layer = 31;
}

// A test renderer already in the scene.
inline TestRenderer& NewRendererInScene(const char* name = "Renderer")
{
    TestRenderer& renderer = NewTestRenderer(name);
    Renderer::UpdateAllRenderersInternal();
    return renderer;
}
