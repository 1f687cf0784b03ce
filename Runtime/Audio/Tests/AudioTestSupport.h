#pragma once
// An audio manager started on the kit's loopback output, so tests drive the
// mixer clock frame by frame.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <gtest/gtest.h>

// An object of the class with an instance ID; TearDown destroys it.
template<class T> T* Make()
{
    Object* obj = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    if (obj->GetInstanceID() == 0)
        Object::AllocateAndAssignInstanceID(obj);
    return static_cast<T*>(obj);
}

class AudioManagerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A manager in the context, not yet awake.
    AudioManager& MakeManager();
    // Renders frames through the manager's kit (loopback output).
    void Render(unsigned frames);

    AudioManager* manager = nullptr;
};
