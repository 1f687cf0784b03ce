// Web-camera textures over fake capture devices of the Linux back end:
// device names, the preset and frame-rate choices, frames handed over from
// the "cameraQueue" thread, the pixel reads and their refusals, and the
// device registry.

#include "Runtime/Video/Tests/VideoTestSupport.h"

#include "PlatformDependent/Linux/VideoCapture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Tests/Support/LogMessageCapture.h"

#include <chrono>
#include <thread>

namespace
{
// Fixture for camera tests: Fake describes a device whose pixels encode their own row and frame
// number, and WaitForFrames drives the main-thread side until the capture thread's frames have
// arrived.
class WebCam : public VideoTest
{
protected:
    void TearDown() override
    {
        // The textures go first: destroying one ends its capture session, so no session is left
        // running on a fake device when the devices are unregistered.
        VideoTest::TearDown();
        VideoCapture::UnregisterFakeDevices();
    }
    static VideoCapture::FakeDevice Fake(const std::string& name)
    {
        VideoCapture::FakeDevice fake;
        fake.name = name;
        // Row r of frame n: bytes B = r, G = n, R = 200, A = 255.
        fake.paint = [](int n, int width, int height, std::uint8_t* bgra, int rowBytes) {
            for (int r = 0; r < height; ++r)
                for (int x = 0; x < width; ++x)
                {
                    // Rows are stepped by rowBytes, not width * 4, so a stride with padding at the
                    // row's end still paints correctly.
                    std::uint8_t* p = bgra + size_t(r) * size_t(rowBytes) + size_t(x) * 4;
                    // The row number wraps at 256: row 479 is stored as 223. The frame number in
                    // the next byte wraps the same way.
                    p[0] = std::uint8_t(r);
                    p[1] = std::uint8_t(n);
                    p[2] = 200;
                    p[3] = 255;
                }
        };
        return fake;
    }
    // Updates until a frame has been uploaded into a sized buffer (bounded).
    static bool WaitForFrames(WebCamTexture& texture, int uploads)
    {
        int seen = 0;
        // Real time, not gVideoTestClock: the frames come from another thread, which the test's
        // clock doesn't drive.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            BaseVideoTexture::UpdateVideoTextures();
            // Counts passes that uploaded, not frames captured: several frames that arrive between
            // two passes raise the same flag and count once.
            if (texture.DidUpdateThisFrame() && ++seen >= uploads)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

// Stands in for a session that takes all six presets, so the choice depends on the width alone.
bool AcceptAll(int, void*)
{
    return true;
}
} // namespace

TEST_F(WebCam, SameNamesGetAccumulatingSuffixes)
{
    VideoCapture::RegisterFakeDevice(Fake("Cam"));
    VideoCapture::RegisterFakeDevice(Fake("Cam"));
    VideoCapture::RegisterFakeDevice(Fake("Cam"));
    VideoCapture::RegisterFakeDevice(Fake("Other"));
    const std::vector<std::string> names = WebCamTexture::GetUniqueDeviceNames();
    // Other devices may be listed after the fakes, so the size is a lower bound and only the first
    // four names are compared.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"Cam", "Cam 1", "Cam 1 2", "Other"}), std::vector<std::string>(names.begin(), names.begin() + 4));
    // The id is the position in the unique-name list: "Cam 1 2" is the third device, hence 2. An
    // empty name means the first device.
    EXPECT_EQ(2, WebCamTexture::GetDeviceIdFromDeviceList("Cam 1 2"));
    EXPECT_EQ(0, WebCamTexture::GetDeviceIdFromDeviceList(""));
    LogMessageCapture log;
    // "Cam 2" is no name in the list, because the third device's suffix is added to "Cam 1" rather
    // than to "Cam".
    EXPECT_EQ(-1, WebCamTexture::GetDeviceIdFromDeviceList("Cam 2"));
    EXPECT_TRUE(log.Contains("Cannot find webcam device Cam 2.", kLogTypeError));
}

TEST_F(WebCam, PresetIsTheNearestWidthTheSessionTakes)
{
    struct Row
    {
        int requested, preset;
    };
    // 800 is 160 away from both 640 and 960, and the tie stays with the smaller preset, 3. Widths
    // outside the table end at its nearest end: 100 gives 192 and 5000 gives 1280.
    const Row rows[] = {{700, 3}, {800, 3}, {1000, 4}, {100, 0}, {0, 0}, {5000, 5}};
    for (const Row& row : rows)
        EXPECT_EQ(row.preset, WebCamTexture::ChoosePreset(row.requested, &AcceptAll, nullptr)) << row.requested;
    // Only what the session accepts: without 640, 700 takes 480 (nearer than 960).
    auto no640 = [](int index, void*) { return index != 3; };
    EXPECT_EQ(2, WebCamTexture::ChoosePreset(700, no640, nullptr));
    // With no acceptable size the answer is -1, on which Create leaves the session's size as it
    // is.
    EXPECT_EQ(-1, WebCamTexture::ChoosePreset(700, [](int, void*) { return false; }, nullptr));
}

TEST_F(WebCam, FrameRateRangeNearestToTheRequest)
{
    // 60 is held to 30, the nearest rate of the sole range. For 0 the nearest rates are 15 and 1,
    // so the second range wins; 20 lies inside the first range at difference 0.
    EXPECT_EQ(0, WebCamTexture::ChooseFrameRateRange(60, {{1, 30}}));
    EXPECT_EQ(1, WebCamTexture::ChooseFrameRateRange(0, {{15, 30}, {1, 5}}));
    EXPECT_EQ(0, WebCamTexture::ChooseFrameRateRange(20, {{15, 30}, {1, 5}}));
    EXPECT_EQ(-1, WebCamTexture::ChooseFrameRateRange(20, {}));
}

TEST_F(WebCam, PlayCapturesOnTheCameraQueueAndReadsBottomUp)
{
    VideoCapture::FakeDevice fake = Fake("Front");
    fake.frontFacing = true;
    // The second range holds the requested 60 exactly while the first stops 30 short, so the state
    // below must report a maximum rate of 60.
    fake.rates = {{15, 30}, {1, 60}};
    VideoCapture::RegisterFakeDevice(fake);
    WebCamTexture* texture = Make<WebCamTexture>();
    texture->m_DeviceName = "Front";
    texture->m_RequestedWidth = 800;
    texture->m_RequestedFPS = 60.9f; // truncated to 60
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    EXPECT_TRUE(texture->IsPlaying());
    // Two uploads are needed: the first frame only gives the texture its size, and the second is
    // the first whose pixels are copied into the buffer.
    ASSERT_TRUE(WaitForFrames(*texture, 2));
    const VideoCapture::FakeDeviceState state = VideoCapture::GetFakeDeviceState("Front");
    // A width of 800 ties between 640 and 960 and takes the smaller preset, 640 x 480.
    EXPECT_EQ(640, state.width);
    EXPECT_EQ(480, state.height);
    EXPECT_DOUBLE_EQ(60, state.rate.maxRate);
    EXPECT_EQ("cameraQueue", state.threadName);
    EXPECT_EQ(640, texture->GetDataWidth());
    EXPECT_EQ(480, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatBGRA32, texture->GetBufferTextureFormat());

    // Pause stops delivery; the pixels stay readable.
    texture->Pause();
    std::vector<std::uint8_t> rgba(640 * 480 * 4);
    ASSERT_TRUE(texture->GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
    // Row 0 of the result is the camera's bottom row (479), as textures store rows.
    EXPECT_EQ(200, rgba[0]);                    // R
    // 479 wraps to 223 in a byte, the value the fake painted into that row.
    EXPECT_EQ(std::uint8_t(479), rgba[2]);      // B = the source row
    EXPECT_EQ(0, rgba[size_t(479) * 640 * 4 + 2]); // the camera's top row last
    EXPECT_EQ(255, rgba[3]);
    // y counts up from the bottom, so y = 479 is the camera's top row, where the painted blue is
    // 0.
    const ColorRGBAf pixel = texture->GetPixel(0, 479);
    EXPECT_FLOAT_EQ(200.0f / 255.0f, pixel.r);
    EXPECT_FLOAT_EQ(0.0f, pixel.b);
    {
        LogMessageCapture log;
        // 100 bytes are far below the 640 * 480 * 4 = 1228800 the image needs; the read must
        // refuse and log.
        std::vector<std::uint8_t> small(100);
        EXPECT_FALSE(texture->GetPixels(kTexFormatRGBA32, small.data(), small.size()));
        EXPECT_TRUE(log.Contains("Buffer is too small to get image data", kLogTypeError));
    }

    texture->Stop();
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_FALSE(VideoCapture::GetFakeDeviceState("Front").running);
    LogMessageCapture log;
    // Stop released the pixels along with the session, so the read that worked while paused is now
    // refused.
    EXPECT_FALSE(texture->GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
    EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running", kLogTypeError));
}

TEST_F(WebCam, ReadsBeforeTheFirstFrameAnswerAsNotRunning)
{
    VideoCapture::FakeDevice fake = Fake("Slow");
    fake.intervalMs = 60000; // the first frame comes at once, the next never
    fake.paint = nullptr;
    VideoCapture::RegisterFakeDevice(fake);
    WebCamTexture* texture = Make<WebCamTexture>();
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    LogMessageCapture log;
    ColorRGBAf block[4];
    // No UpdateVideoTextures ran since Play, so the texture has no buffer yet even if the capture
    // thread has delivered its frame. IsRunning is true, yet the reads are refused.
    EXPECT_FALSE(texture->GetPixelBlock(0, 0, 2, 2, block));
    EXPECT_EQ(0.0f, texture->GetPixel(1, 1).a);
    // One message for each of the two reads above.
    EXPECT_EQ(2, log.CountContaining("Cannot get pixels when webcam is not running"));
    texture->Stop();
}

TEST_F(WebCam, NoCameraStillPlays)
{
    WebCamTexture* texture = Make<WebCamTexture>();
    texture->m_DeviceName = "Missing";
    LogMessageCapture log;
    texture->Play();
    // Create fails and Play calls Stop, which clears the playing flag, but Play sets it again at
    // its end. IsRunning follows the creation and stays false.
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsRunning());
    // Which message appears depends on whether the machine offers video capture at all, since that
    // is checked before the name is looked up.
    EXPECT_TRUE(log.Contains("Cannot find webcam device Missing.") || log.Contains("Video Capture is not available"));
}

TEST_F(WebCam, DeviceNameOfAnEmptyNameIsTheFirstCamera)
{
    WebCamTexture* texture = Make<WebCamTexture>();
    {
        LogMessageCapture log;
        const std::string none = texture->GetDevice();
        // A machine with a real camera names it; without one the text says so.
        if (WebCamTexture::GetUniqueDeviceNames().empty())
        {
            EXPECT_EQ("no camera available.", none);
        }
    }
    VideoCapture::RegisterFakeDevice(Fake("First"));
    VideoCapture::RegisterFakeDevice(Fake("Second"));
    EXPECT_EQ("First", texture->GetDevice());
    texture->m_DeviceName = "Second";
    EXPECT_EQ("Second", texture->GetDevice());
}

namespace
{
// The two factories add 1 and 100, so the total tells which of them ran and how often.
int gFactoryCalls = 0;
BaseWebCamTexture* MakeRegisteredTexture()
{
    ++gFactoryCalls;
    return nullptr;
}
BaseWebCamTexture* MakeOtherTexture()
{
    gFactoryCalls += 100;
    return nullptr;
}
} // namespace

TEST_F(WebCam, RegistryKeepsTheFirstRegistration)
{
    gFactoryCalls = 0;
    EXPECT_FALSE(IsWebCamDeviceRegistered("Virtual"));
    RegisterWebCamDevice("Virtual", true, &MakeRegisteredTexture);
    RegisterWebCamDevice("Virtual", false, &MakeOtherTexture);
    EXPECT_TRUE(IsWebCamDeviceRegistered("Virtual"));
    CreateWebCamTexture("Virtual");
    // 1 means the first factory ran once; 100 would mean that the second registration had replaced
    // it.
    EXPECT_EQ(1, gFactoryCalls);
    EXPECT_EQ(nullptr, CreateWebCamTexture("Unknown"));
    // The registry outlives the test, so the entry is taken out again.
    UnregisterWebCamDevice("Virtual");
    EXPECT_FALSE(IsWebCamDeviceRegistered("Virtual"));
    EXPECT_EQ(16u, sizeof(MonoWebCamDevice));
}
