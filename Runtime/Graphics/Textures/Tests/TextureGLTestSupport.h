#pragma once
// The GL device on EGL made current for the texture classes, with the
// objects a test made destroyed afterwards.

#include "Runtime/GfxDevice/TextureIdMap.h"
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

    // Level 0 of a 2D texture as RGBA bytes, read back from GL.
    static std::vector<uint8_t> Read(TextureID id, int width, int height)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(id)));
        std::vector<uint8_t> out(size_t(width) * size_t(height) * 4, 0xCD);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    std::vector<Object*> made;
};
