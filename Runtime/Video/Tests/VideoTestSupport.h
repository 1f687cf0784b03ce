#pragma once
// Video textures on a recording device (or none), the object model started,
// a movie clock the test moves, and helpers to read the pixel buffer.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/MovieFixture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The real-time clock movies read while a test runs.
extern double gVideoTestClock;

class VideoTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        if (object->GetInstanceID() == 0)
            Object::AllocateAndAssignInstanceID(object);
        object->Reset();
        made.push_back(object);
        return object;
    }
    // A movie texture over the fixture's bytes, awake (headers loaded).
    MovieTexture* MakeMovie(const std::vector<std::uint8_t>& bytes);
    std::vector<std::string> Calls(const std::string& prefix) const;

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    std::vector<Object*> made;
};

// The flat fixture frame (of `frames`) whose luma gives the red of the
// picture's first pixel in the buffer's top row.
int ShownFixtureFrame(const MovieTexture& movie, int frames);

// Bytes A, R, G, B of an ARGB32 buffer pixel.
struct Argb
{
    int a, r, g, b;
};
inline Argb PixelOf(std::uint32_t p)
{
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}
