#pragma once
// Meshes drawn by the GL device on EGL: the device set as the current one
// over a started scene, positions and vertex colours bound, and the meshes
// and game objects a test makes destroyed after it.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"

class MeshGLFixture : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped())
            return;
        StartSceneForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        DestroyOwned();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    void DestroyOwned()
    {
        for (Tovix::GameObject* go : gameObjects)
            DestroyHierarchy(*go);
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        gameObjects.clear();
        meshes.clear();
    }

    ChannelAssigns channels;
    std::vector<Mesh*> meshes;
    std::vector<Tovix::GameObject*> gameObjects;
};
