// A movie's sound track played by an audio source on the kit's loopback
// output: the clip takes the track's format and duration, the tone comes
// out, pictures are presented on the audio clock, and a movie clip's pitch
// stays within 0..3.

#include "Runtime/Audio/Tests/AudioSceneSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include <cmath>

namespace
{
class MovieAudio : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        AudioSceneTest::SetUp();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gVideoTestClock = 0;
        MoviePlayback::SetRealtimeSourceForTests([] { return gVideoTestClock; });
    }
    void TearDown() override
    {
        MoviePlayback::SetRealtimeSourceForTests(nullptr);
        AudioSceneTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    MovieTexture& Movie(int channels, AudioClip*& clip)
    {
        MovieFixtureOptions options;
        options.audioChannels = channels;
        clip = ::Make<AudioClip>();
        MovieTexture* movie = ::Make<MovieTexture>();
        const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
        movie->SetMovieData(bytes.data(), long(bytes.size()));
        movie->SetMovieAudioClip(clip);
        movie->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *movie;
    }
    RecordingGfxDevice device;
};
} // namespace

TEST_F(MovieAudio, SoundTrackPlaysAndDrivesThePictures)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        AudioClip* clip = nullptr;
        MovieTexture& movie = Movie(channels, clip);
        ASSERT_TRUE(movie.GetMoviePlayback().MovieHasAudio());
        EXPECT_EQ(channels, clip->GetChannelCount());
        EXPECT_EQ(44100, clip->GetFrequency());
        EXPECT_FLOAT_EQ(2.0f, clip->GetLengthSec());
        EXPECT_EQ(unsigned(channels * 88200), clip->GetSampleCount());
        ASSERT_NE(nullptr, clip->GetSound());

        Tovix::GameObject& go = Object("movie", Vector3f(0, 0, 0), {ClassID(AudioSource)});
        AudioSource& source = Get<AudioSource>(go);
        source.SetAudioClip(clip);
        movie.Play();
        source.Play();
        ASSERT_NE(nullptr, movie.GetMoviePlayback().GetAudioChannel());
        source.SetPitch(5);
        EXPECT_FLOAT_EQ(3.0f, source.GetPitch());
        source.SetPitch(-1);
        EXPECT_FLOAT_EQ(0.0f, source.GetPitch());
        source.SetPitch(1);

        int rate = 48000;
        manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
        const unsigned perStep = unsigned(rate / 50);
        std::vector<float> played;
        int checked = 0;
        double lastTime = -1;
        for (int step = 0; step < 90; ++step)
        {
            gVideoTestClock += 0.02;
            BaseVideoTexture::UpdateVideoTextures();
            if (movie.DidUpdateThisFrame())
            {
                // Pictures follow the movie's audio clock, which only runs forwards.
                const double movieTime = movie.GetMoviePlayback().GetMovieTime(true);
                EXPECT_GE(movieTime, lastTime);
                lastTime = movieTime;
                ++checked;
            }
            const std::vector<float> out = Frame(perStep);
            played.insert(played.end(), out.begin(), out.end());
        }
        EXPECT_GT(checked, 10);
        // The 440 Hz tone: about 880 sign changes a second where it sounds.
        int crossings = 0;
        size_t from = played.size() / 3, to = played.size() * 2 / 3;
        for (size_t i = from + 1; i < to; ++i)
            crossings += (played[i - 1] < 0) != (played[i] < 0) ? 1 : 0;
        const double seconds = double(to - from) / rate;
        EXPECT_NEAR(880.0, crossings / seconds, 30.0);
        EXPECT_GT(PeakOf(played, from), 0.2f);
        source.Stop(true);
    }
}
