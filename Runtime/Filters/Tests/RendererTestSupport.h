#pragma once
// Test renderers on game objects of the test scene, and the renderer-update
// step that puts them in the scene.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Tests/TestRenderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

// An active game object with a transform and a test renderer, woken as if
// created from code: the renderer is queued, not yet in the scene.
inline TestRenderer& NewTestRenderer(const char* name = "Renderer")
{
    Tovix::GameObject& go = NewGameObject(name);
    // Registered like any produced object, so it answers class Renderer.
    TestRenderer* renderer = static_cast<TestRenderer*>(
        Object::AllocateAndAssignInstanceID(ProduceObjectOfType<TestRenderer>(kMemBaseObject, kCreateObjectDefault)));
    go.AddComponentInternal(renderer);
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *renderer;
}

// A test renderer already in the scene.
inline TestRenderer& NewRendererInScene(const char* name = "Renderer")
{
    TestRenderer& renderer = NewTestRenderer(name);
    Renderer::UpdateAllRenderersInternal();
    return renderer;
}
