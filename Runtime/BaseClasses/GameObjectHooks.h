#pragma once
// What a game object asks of the classes built on it. The transform hierarchy
// (Runtime/Graphics/Transform), the behaviours (Runtime/GameCode) and the
// repairs of the scene code (Runtime/Misc/GameObjectConsistency.cpp) sit above
// the object model's core. The transforms and behaviours install their calls
// during static initialisation of their own files, so they are set before any
// transform or behaviour exists; the repairs are installed with the class
// registration (RegisterAllClasses). Unset, a game object has no transform,
// restarts nothing and repairs nothing.

#include "Runtime/BaseClasses/AwakeFromLoadMode.h"

#include <vector>

class Transform;
namespace Tovix
{
class Component;
class GameObject;
} // namespace Tovix

struct GameObjectHierarchyCalls
{
    // The component as the transform it is (its class is Transform or derives from it).
    Transform* (*asTransform)(Tovix::Component& component) = nullptr;
    // The game object of the transform's parent; null at a root.
    Tovix::GameObject* (*parentGameObject)(const Transform& transform) = nullptr;
    int (*childCount)(const Transform& transform) = nullptr;
    Tovix::GameObject* (*childGameObject)(const Transform& transform, int index) = nullptr;
};
void SetGameObjectHierarchyCalls(const GameObjectHierarchyCalls& calls);

// An enabled behaviour whose place among its game object's components changed
// leaves and rejoins its manager (the component is a behaviour).
typedef void RestartBehaviourCall(Tovix::Component& component);
void SetRestartBehaviourCall(RestartBehaviourCall* call);

typedef void GameObjectConsistencyCheck(Tovix::GameObject& go);
void SetGameObjectConsistencyCheck(GameObjectConsistencyCheck* check);

// Wakes the components an activation pass queued (instance IDs in the order
// the pass met them, each looked up again). The persistent manager's awake
// queue installs its class and execution order; unset, they wake in the
// pass's order.
typedef void ActivationAwakeCall(const std::vector<int>& instanceIDs, AwakeFromLoadMode mode);
void SetActivationAwakeCall(ActivationAwakeCall* call);
