#pragma once
// A started object model with a time manager whose frame time the tests set,
// game objects made from code with legacy particle components, and the
// generators back at their seeds before every test.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace particle_test
{
// Set by a static initialiser of a test file: more message handlers to
// register before the handler table is built.
inline void (*&ParticleTestExtraHandlers())()
{
    static void (*extra)() = nullptr;
    return extra;
}

class ParticleTest : public testing::Test
{
public:
    void SetUp() override
    {
        StartObjectModelWithMessagesForTests(ParticleTestExtraHandlers());
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        SetDeltaTime(0.02f);
        // As after a level load: every generator at its seed.
        GlobalCallbacks::Get().levelLoadFinished.Invoke();
    }

    void TearDown() override
    {
        for (int instanceID : m_Made)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(instanceID))
                DestroyObjectHighLevel(go);
        m_Made.clear();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyAllObjectsForTests();
        time = nullptr;
    }

    void SetDeltaTime(float dt) { time->SetDeltaTimeHack(dt); }

    Tovix::GameObject& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.GetTransform().SetPosition(position);
        m_Made.push_back(go.GetInstanceID());
        return go;
    }

    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }

    // An ellipsoid emitter with fixed sizes and energies and no randomness
    // in its counts, on a new game object.
    EllipsoidParticleEmitter& MakeEmitter(const char* name, float perSecond, float energy = 3.0f)
    {
        Tovix::GameObject& go = Make(name);
        EllipsoidParticleEmitter& emitter = Add<EllipsoidParticleEmitter>(go);
        emitter.SetMinEmission(perSecond);
        emitter.SetMaxEmission(perSecond);
        emitter.SetMinEnergy(energy);
        emitter.SetMaxEnergy(energy);
        return emitter;
    }

    TimeManager* time = nullptr;

private:
    std::vector<int> m_Made;
};
} // namespace particle_test
