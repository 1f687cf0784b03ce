#pragma once
// A fresh input manager in the context's input slot, for the input tests.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Input/InputManager.h"
#include <gtest/gtest.h>

class InputFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroyAllObjectsForTests();
    }

    // A key tapped as a frame: down, update, end of frame.
    void Frame(float deltaTime = 0.1f)
    {
        input->ProcessInput(deltaTime);
    }

    InputManager* input = nullptr;
};
