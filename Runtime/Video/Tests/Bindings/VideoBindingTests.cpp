// The movie-texture and web-camera calls as a script meets them, on the
// shared managed runtime: a movie that ends, the web camera over a fake
// device, the pixel reads' refusals and the guard rules.
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/VideoCapture.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/MovieFixture.h"
#include "Runtime/Video/WebCamTexture.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace
{
// Playback time in seconds. It sits at namespace scope so that the captureless lambda in SetUp can
// read it.
double gClock = 0;

// Copies the wrapper pointer into the argument type that the bindings receive, so a test resolves
// the native object the same way a call does.
template<class T>
T* NativeOf(MonoObject* wrapper)
{
    ReadOnlyScriptingObjectOfType<T> argument;
    std::memcpy(static_cast<void*>(&argument), &wrapper, sizeof(wrapper));
    return argument.GetPtr();
}

class VideoBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is shared by all tests of the fixture, so each one starts it from zero.
        gClock = 0;
        MoviePlayback::SetRealtimeSourceForTests([] { return gClock; });
    }
    void TearDown() override
    {
        // The time source and the fake cameras are global and would leak into later tests.
        // GoogleTest runs TearDown even after a failed ASSERT.
        MoviePlayback::SetRealtimeSourceForTests(nullptr);
        VideoCapture::UnregisterFakeDevices();
    }
};
} // namespace

TEST_F(VideoBindings, TheTablesHoldNineMovieAndTwentyCameraCalls)
{
    int movie = 0, camera = 0;
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
    {
        const std::string name = call.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        movie += name.rfind("TovixEngine.MovieTexture::", 0) == 0 ? 1 : 0;
        camera += name.rfind("TovixEngine.WebCamTexture::", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(9, movie);
    EXPECT_EQ(20, camera);
}

TEST_F(VideoBindings, IsPlayingIsFalseOnceANonLoopingMovieEnded)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    options.frames = 8;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    // The object is built by hand, and the order counts: the bytes have to be set before
    // AwakeFromLoad, because that is where TryLoadMovie reads them.
    MovieTexture* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture), 0, kMemBaseObject, kCreateObjectDefault));
    Object::AllocateAndAssignInstanceID(movie);
    movie->Reset();
    movie->SetMovieData(bytes.data(), long(bytes.size()));
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoObject* wrapper = WrapperOf(movie);
    EXPECT_EQ("False False 2 no clip True", CallProbeText("MovieState", {wrapper}));
    CallProbe("MoviePlay", {wrapper});
    // Only the first field changes over this movie's life: False before Play, True while it runs,
    // False again at the end.
    EXPECT_EQ("True False 2 no clip True", CallProbeText("MovieState", {wrapper}));
    // At 0.01 s a step this allows 2 s of playback time, so a movie that never ends fails the
    // check below instead of hanging the test.
    for (int step = 0; step < 200 && movie->IsPlaying(); ++step)
    {
        gClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
    }
    EXPECT_EQ("False False 2 no clip True", CallProbeText("MovieState", {wrapper}));
    // The base flag is cleared by Pause and Stop, not by reaching the end, so here the two answers
    // differ on purpose.
    EXPECT_TRUE(movie->BaseVideoTexture::IsPlaying());
    bool loop = true;
    CallProbe("MovieLoop", {wrapper, &loop});
    EXPECT_TRUE(movie->GetLoop());
    CallProbe("MovieStop", {wrapper});
    EXPECT_FALSE(movie->BaseVideoTexture::IsPlaying());
    DestroySingleObject(movie);
}

// `WWW.movie` of a downloaded file: the module's movie texture, one per
// download, which plays.
TEST_F(VideoBindings, TheMovieOfADownloadIsMadeOnceAndPlays)
{
    MovieFixtureOptions options;
    options.frames = 10;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    const std::string path = File::GetCurrentDirectory() + "/VideoBindingsDownloaded.ogv";
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), int(bytes.size()), path));
    const std::string url = "file://" + path;
    ASSERT_TRUE(CallProbeBool("Download", {ManagedString(url.c_str())}));

    MonoObject* first = CallProbe("DownloadedMovie", {});
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CallProbe("DownloadedMovie", {})) << "the same wrapper again";
    MovieTexture* movie = NativeOf<MovieTexture>(first);
    ASSERT_NE(nullptr, movie);

    // Play needs no separate load step: without a movie it calls TryLoadMovie, which reads from
    // the bound download.
    CallProbe("MoviePlay", {first});
    EXPECT_TRUE(movie->GetMoviePlayback().MovieHasVideo());
    int shown = 0;
    for (int step = 0; step < 100 && movie->IsPlaying(); ++step)
    {
        gClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        // Counts the passes that brought a new picture, not the passes made.
        shown += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_GT(shown, 5) << "pictures of the 10";

    // Once the movie is gone, the download makes a new one.
    CallProbe("MovieStop", {first});
    // From here on the old wrapper has no native movie behind it, so only the newly fetched one
    // may be used.
    DestroySingleObject(movie);
    MonoObject* again = CallProbe("DownloadedMovie", {});
    ASSERT_NE(nullptr, again);
    MovieTexture* second = NativeOf<MovieTexture>(again);
    ASSERT_NE(nullptr, second);
    DestroySingleObject(second);
    CallProbe("ForgetDownload", {});
    DeleteFileOrDirectory(path);
}

TEST_F(VideoBindings, WebCameraOverAFakeDevice)
{
    VideoCapture::FakeDevice fake;
    fake.name = "Fake Cam";
    fake.frontFacing = true;
    fake.paint = [](int, int width, int height, std::uint8_t* bgra, int rowBytes) {
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < width; ++x)
            {
                // Rows are rowBytes apart, which need not equal width * 4, so the address uses the
                // stride. Blue stores the row number modulo 256, which lets a later check tell
                // which row came first.
                std::uint8_t* p = bgra + size_t(r) * size_t(rowBytes) + size_t(x) * 4;
                p[0] = std::uint8_t(r); // B
                p[1] = 10;              // G
                p[2] = 20;              // R
                p[3] = 255;
            }
    };
    VideoCapture::RegisterFakeDevice(fake);
    // Registering the same device twice gives the second one the name \"Fake Cam 1\".
    VideoCapture::RegisterFakeDevice(fake);
    const std::string devices = CallProbeText("Devices", {});
    // Compares only the start of the list, so real cameras on the test machine may follow.
    EXPECT_EQ(0u, devices.find("Fake Cam(front);Fake Cam 1(front);")) << devices;

    MonoObject* wrapper = CallProbe("NewWebCam", {ManagedString("")});
    WebCamTexture* texture = NativeOf<WebCamTexture>(wrapper);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("Fake Cam|800 600 24 False 0 False", CallProbeText("WebCamState", {wrapper}));
    {
        LogCollector log;
        // Before Play the data is 16 x 16. The array of 3 is refused with null, and the new array
        // has 256 colours, all zero because nothing was captured.
        EXPECT_EQ("null 256 0,0,0,0 0", CallProbeText("Pixels32", {wrapper}));
        EXPECT_NE(std::string::npos, log.Text().find("Input color array length needs to match width * height, but 3 != 16 * 16"));
        EXPECT_NE(std::string::npos, log.Text().find("Cannot get pixels when webcam is not running"));
    }
    {
        LogCollector log;
        EXPECT_EQ("0 4 0", CallProbeText("PixelsOfNothing", {wrapper}));
        EXPECT_NE(std::string::npos, log.Text().find("GetPixels block of 100000 x 100000 colours is too large"));
    }

    CallProbe("WebCamPlay", {wrapper});
    // The playing state turns True at once, before any picture has arrived.
    EXPECT_EQ("Fake Cam|800 600 24 True 0 False", CallProbeText("WebCamState", {wrapper}));
    bool updated = false;
    // Pictures arrive in real time, not by the fake clock, so a wall-clock deadline bounds the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int uploads = 0;
    while (uploads < 2 && std::chrono::steady_clock::now() < deadline)
    {
        BaseVideoTexture::UpdateVideoTextures();
        updated = CallProbeBool("WebCamUpdated", {wrapper});
        uploads += updated ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(2, uploads);
    // 640 x 480 (the preset nearest 800); the first colour is the camera's bottom row.
    {
        LogCollector log;
        // The colour reads red 20, green 10, blue 223, alpha 255. The bottom row is 479, and 479 -
        // 256 = 223, so the first element comes from the bottom of the picture.
        EXPECT_EQ("null 307200 20,10,223,255 0", CallProbeText("Pixels32", {wrapper}));
        EXPECT_NE(std::string::npos, log.Text().find("but 3 != 640 * 480"));
    }
    BaseVideoTexture::UpdateVideoTextures();
    CallProbe("WebCamRename", {wrapper, ManagedString("Fake Cam 1")});
    EXPECT_EQ("Fake Cam 1", texture->m_DeviceName);
    EXPECT_TRUE(texture->IsRunning()); // the running capture keeps its camera
    CallProbe("WebCamStop", {wrapper});
    EXPECT_FALSE(texture->IsRunning());

    // The camera was stopped just before, so finding it still stopped afterwards shows that the
    // refused Play had no effect.
    const std::string offThread = CallProbeText("PlayOffTheMainThread", {wrapper});
    EXPECT_NE(std::string::npos, offThread.find("System.ArgumentException: INTERNAL_CALL_Play can only be called from the main thread.")) << offThread;
    EXPECT_FALSE(texture->IsRunning());
    // Position 0 means that the text starts with the exception, which WebCamOrRaise raises when no
    // native texture is left.
    EXPECT_EQ(0u, CallProbeText("DestroyedWebCam", {}).find("System.NullReferenceException"));
}
