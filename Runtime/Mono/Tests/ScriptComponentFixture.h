#pragma once
// A scene built in code, frames of the player loop on a clock moved by hand,
// and the game objects a test made, destroyed at its end.

#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

class ScriptComponentTest : public testing::Test
{
protected:
    void SetUp() override { ScriptCalls().clear(); }
    void TearDown() override
    {
        for (int id : m_Roots)
            if (Object* root = Object::IDToPointer(id))
                DestroyObjectHighLevel(root);
        ScriptCalls().clear();
    }

    Tovix::GameObject& NewObject(const char* name, Tovix::GameObject* parent = nullptr)
    {
        Tovix::GameObject& go = NewGameObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
        if (parent == nullptr)
            m_Roots.push_back(go.GetInstanceID());
        return go;
    }

    void Frame()
    {
        m_Clock.Advance(1.0 / 60.0);
        PlayerLoop(true, false, nullptr);
    }

    FakeClock m_Clock;
    PlayerFrameManagers m_Managers;
    std::vector<int> m_Roots;
};
