#pragma once
// A started object model with the physics manager in its slot, game objects
// with physics components added as the player adds them, and fixed steps of
// 1/50 s (the manager's step without a time manager).
#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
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
    return EnsurePhysicsManagerForTests();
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

// The tests of a program share one scene and one kit: each starts without
// the game objects, loose physics objects and materials of the tests before
// it, under the default gravity, layer matrix and kit parameters.
class EmptySceneAfterEachTest : public testing::EmptyTestEventListener
{
    static constexpr int kParameters[] = {NX_SKIN_WIDTH, NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, NX_DEFAULT_SLEEP_ANG_VEL_SQUARED,
                                          NX_BOUNCE_THRESHOLD, NX_MAX_ANGULAR_VELOCITY, NX_CONTINUOUS_CD, NX_CCD_EPSILON,
                                          NX_IMPROVED_SPRING_SOLVER};
    float m_Defaults[sizeof(kParameters) / sizeof(kParameters[0])] = {};
    NxMaterialDesc m_DefaultMaterial;
    bool m_HaveDefaults = false;

    void OnTestStart(const testing::TestInfo&) override
    {
        if (m_HaveDefaults)
            return;
        // The defaults are read before any test runs, so a first test that
        // changes them cannot make its values the others' start.
        StartPhysics();
        if (GetDynamicsSDK() == nullptr)
            return;
        for (size_t i = 0; i < sizeof(kParameters) / sizeof(kParameters[0]); ++i)
            m_Defaults[i] = GetDynamicsSDK()->getParameter(NxParameter(kParameters[i]));
        GetDynamicsScene()->getMaterialFromIndex(0)->saveToDesc(m_DefaultMaterial);
        m_HaveDefaults = true;
    }

    template<class T>
    static void DestroyLoose(bool (*loose)(T&))
    {
        std::vector<T*> all;
        Object::FindObjectsOfType(all);
        for (T* object : all)
            if (loose(*object))
                DestroySingleObject(object);
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (GetPhysicsManagerPtr() == nullptr)
            return;
        OnTestStart(info); // the first test started the kit itself
        DestroyLoose<Tovix::Component>([](Tovix::Component& c) {
            return c.GetGameObjectPtr() == nullptr && (dynamic_cast<Rigidbody*>(&c) != nullptr || dynamic_cast<Collider*>(&c) != nullptr ||
                                                       c.IsDerivedFrom(ClassID(Joint)));
        });
        GetPhysicsManager().SetDefaultMaterial(PPtr<PhysicMaterial>());
        DestroyLoose<PhysicMaterial>([](PhysicMaterial&) { return true; });
        DestroyLoose<PhysicsManager>([](PhysicsManager& m) { return &m != GetPhysicsManagerPtr(); });
        std::vector<Tovix::GameObject*> all;
        Object::FindObjectsOfType(all);
        std::vector<int> roots;
        for (Tovix::GameObject* go : all)
            if (go->QueryComponent<Transform>() != nullptr && go->GetTransform().GetParent() == nullptr)
                roots.push_back(go->GetInstanceID());
        for (int id : roots)
            if (Tovix::GameObject* go = dynamic_cast<Tovix::GameObject*>(Object::IDToPointer(id)))
                DestroyHierarchy(*go);
        PhysicsManager& manager = GetPhysicsManager();
        manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
        for (int a = 0; a < 32; ++a)
            for (int b = a; b < 32; ++b)
                if (manager.GetIgnoreCollision(a, b))
                    manager.IgnoreCollision(a, b, false);
        manager.SetRaycastsHitTriggers(true);
        if (m_HaveDefaults)
            GetDynamicsScene()->getMaterialFromIndex(0)->loadFromDesc(m_DefaultMaterial);
        if (m_HaveDefaults && GetDynamicsSDK() != nullptr)
            for (size_t i = 0; i < sizeof(kParameters) / sizeof(kParameters[0]); ++i)
                if (GetDynamicsSDK()->getParameter(NxParameter(kParameters[i])) != m_Defaults[i])
                    GetDynamicsSDK()->setParameter(NxParameter(kParameters[i]), m_Defaults[i]);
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
