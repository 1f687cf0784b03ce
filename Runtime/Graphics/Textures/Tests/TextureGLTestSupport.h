#pragma once
// The GL device on EGL made current for the texture classes, with the
// objects a test made destroyed afterwards.

#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include <vector>

class TextureGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped())
            return;
        StartTextureClassesForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        Tovix::Texture::SetMasterTextureLimit(0, false);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    std::vector<Object*> made;
};
