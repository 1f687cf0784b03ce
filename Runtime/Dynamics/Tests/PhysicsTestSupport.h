#pragma once
// A started object model with the physics manager in its slot, game objects
// with physics components added as the player adds them, and fixed steps of
// 1/50 s (the manager's step without a time manager).
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <gtest/gtest.h>

namespace PhysicsTest
{
inline const float kStep = 0.02f;

inline PhysicsManager& StartPhysics()
{
    StartSceneForTests();
    if (PhysicsManager* existing = GetPhysicsManagerPtr())
        return *existing;
    PhysicsManager* manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *manager;
}

template<class T>
T& Add(Tovix::GameObject& go)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    go.AddComponentInternal(component);
    component->AwakeFromLoad(kActivateAwakeFromLoad);
    return *component;
}

inline Tovix::GameObject& Placed(const char* name, const Vector3f& position, Transform* parent = nullptr)
{
    StartPhysics();
    Tovix::GameObject& go = NewGameObject(name, parent);
    go.GetTransform().SetPosition(position);
    return go;
}

// A static ground box whose top is at y = 0.
inline Tovix::GameObject& Ground()
{
    Tovix::GameObject& go = Placed("Ground", Vector3f(0.0f, -0.5f, 0.0f));
    Add<BoxCollider>(go).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    return go;
}

// A unit crate with a rigid body.
inline Rigidbody& Crate(const Vector3f& position, Transform* parent = nullptr)
{
    Tovix::GameObject& go = Placed("Crate", position, parent);
    Add<BoxCollider>(go);
    return Add<Rigidbody>(go);
}

// The tests of a program share one scene: each starts without the game
// objects of the tests before it, under the default gravity.
class EmptySceneAfterEachTest : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (GetPhysicsManagerPtr() == nullptr)
            return;
        std::vector<Tovix::GameObject*> all;
        Object::FindObjectsOfType(all);
        std::vector<int> roots;
        for (Tovix::GameObject* go : all)
            if (go->QueryComponent<Transform>() != nullptr && go->GetTransform().GetParent() == nullptr)
                roots.push_back(go->GetInstanceID());
        for (int id : roots)
            if (Tovix::GameObject* go = dynamic_cast<Tovix::GameObject*>(Object::IDToPointer(id)))
                DestroyHierarchy(*go);
        GetPhysicsManager().SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    }
};
inline const bool gEmptySceneAfterEachTest =
    (testing::UnitTest::GetInstance()->listeners().Append(new EmptySceneAfterEachTest), true);

inline void Step(int count)
{
    for (int i = 0; i < count; ++i)
        GetPhysicsManager().FixedUpdate();
}
} // namespace PhysicsTest
