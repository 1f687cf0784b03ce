#pragma once
// A test with its own SDK and one scene under the default gravity.
#include "External/PhysicsKit/Tests/KitTestSupport.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"

#include <gtest/gtest.h>

class KitSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(nullptr, sdk);
        NxSceneDesc desc;
        desc.gravity = NxVec3{0.0f, -9.81f, 0.0f};
        scene = sdk->createScene(desc);
    }
    void TearDown() override { sdk->release(); }

    QuietStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
