/*
 * Gives texture tests a fixture in which every device call is recorded and process-wide state is
 * put back afterwards. SetUp has to run before Make, because a texture takes its handles from the
 * real device while it is constructed. TearDown undoes this in reverse, with the device removed
 * last.
 */
#pragma once
// A recording device (main and real), the classes registered, and helpers to
// make textures and read back the device calls.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

// The object model's start-up that the scene tests share.
inline void StartTextureClassesForTests()
{
    StartSceneForTests();
}

class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartTextureClassesForTests();
        savedCaps = gGraphicsCaps;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // Objects go first, while the device is still installed: their cleanup deletes textures
        // and frees handles through it.
        for (Object* object : made)
            DestroySingleObject(object);
        Tovix::Texture::SetMasterTextureLimit(0, false);
        // -1 twice brings back 9 and 16, and mode 1 below then sets the limits to (1, 16).
        Tovix::Texture::SetGlobalAnisoLimits(-1, -1);
        Tovix::Texture::SetAnisoLimit(1);
        gGraphicsCaps = savedCaps;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
    // Returns the recorded calls that start with the prefix, in the order they were made.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : device.GetCalls())
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    std::vector<Object*> made;
};
