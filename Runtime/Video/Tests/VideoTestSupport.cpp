/*
 * Gives each test a recording graphics device and a movie clock it can move by hand. SetUp saves
 * the graphics caps and installs both; TearDown destroys the objects the test made and then puts
 * the globals back. Objects from Make and MakeMovie belong to the fixture, so tests don't destroy
 * them.
 */
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include <cstdlib>

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"

double gVideoTestClock = 0;

namespace
{
double TestClock()
{
    return gVideoTestClock;
}
} // namespace

void VideoTest::SetUp()
{
    StartObjectModelForTests();
    savedCaps = gGraphicsCaps;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    gVideoTestClock = 0;
    MoviePlayback::SetRealtimeSourceForTests(&TestClock);
}

void VideoTest::TearDown()
{
    // Newest first, and while the recording device and the test clock are still installed, so a
    // destructor that uses either still finds it.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroySingleObject(*it);
    made.clear();
    MoviePlayback::SetRealtimeSourceForTests(nullptr);
    gGraphicsCaps = savedCaps;
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
}

MovieTexture* VideoTest::MakeMovie(const std::vector<std::uint8_t>& bytes)
{
    MovieTexture* movie = Make<MovieTexture>();
    movie->SetMovieData(bytes.data(), long(bytes.size()));
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    return movie;
}

std::vector<std::string> VideoTest::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : device.GetCalls())
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

int ShownFixtureFrame(const MovieTexture& movie, int frames)
{
    const int red = PixelOf(movie.BufferRow(movie.GetDataHeight() - 1)[0]).r;
    // 1000 lies above the largest possible difference of 255, so frame 0 is taken first. A tie
    // keeps the lower index, and -1 comes back only when there are no frames.
    int best = -1, bestError = 1000;
    for (int i = 0; i < frames; ++i)
    {
        std::uint8_t r, g, b;
        BaseVideoTexture::ConvertPixel(FixtureFrameLuma(i), 128, 128, r, g, b);
        if (std::abs(int(r) - red) < bestError)
        {
            bestError = std::abs(int(r) - red);
            best = i;
        }
    }
    return best;
}
