// A movie's sound track played by an audio source on the kit's loopback
// output: the clip takes the track's format and duration, the tone comes
// out, pictures are presented on the audio clock and keep to what is heard,
// the track reaches the clip in whole blocks, and a movie clip's pitch stays
// within 0..3.

#include "Runtime/Audio/Tests/AudioSceneSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

// Pictures follow the movie's audio clock: at its time t the picture shown
// is frame floor(25 t) ±1. The clock takes off what waits between the
// decoder and the mixer (the block being filled, the clip's queue and the
// stream's decode buffer), so it keeps within a picture of the channel's
// played position, ahead or behind.
// A movie file's duration is any number its comment holds: lengths and
// counts from a huge, infinite or NaN one saturate or read as unknown
// instead of overflowing the conversions.
TEST_F(MovieAudio, AnyStoredDurationGivesWholeLengths)
{
    struct Row
    {
        const char* comment;
        unsigned length, samples;
    };
    const Row rows[] = {
        {"DURATION=2.0", 2000, 88200},
        {"DURATION=1e30", 2147483647u, 0xFFFFFFFFu},
        {"DURATION=inf", 2147483647u, 0xFFFFFFFFu},
        {"DURATION=nan", 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.comment);
        MovieFixtureOptions options;
        options.comments = {row.comment};
        AudioClip* clip = ::Make<AudioClip>();
        MovieTexture* movie = ::Make<MovieTexture>();
        const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
        movie->SetMovieData(bytes.data(), long(bytes.size()));
        movie->SetMovieAudioClip(clip);
        movie->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(row.length, clip->GetLength());
        EXPECT_EQ(row.samples, clip->GetSampleCount());
        EXPECT_NE(nullptr, clip->GetSound()) << "the track's sound is still made";
    }
}

TEST_F(MovieAudio, PicturesKeepToTheAudioClockAndItToTheHeardSoundTrack)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        AudioClip* clip = nullptr;
        MovieTexture& movie = Movie(channels, clip);
        Tovix::GameObject& go = Object("movie", Vector3f(0, 0, 0), {ClassID(AudioSource)});
        AudioSource& source = Get<AudioSource>(go);
        source.SetAudioClip(clip);
        movie.Play();
        source.Play();
        FMOD::Channel* channel = movie.GetMoviePlayback().GetAudioChannel();
        ASSERT_NE(nullptr, channel);

        const double picture = 1.0 / 25.0;
        int rate = 48000;
        manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
        int checked = 0;
        double lead = 0;
        // 1.6 s of the 2 s movie: its end is the loop and end tests' business.
        for (int step = 0; step < 80; ++step)
        {
            gVideoTestClock += 0.02;
            // The kit's stream thread moves the audio clock on while the
            // update runs, so the picture is checked against the clock on
            // both sides of it.
            const double before = movie.GetMoviePlayback().GetMovieTime(true);
            BaseVideoTexture::UpdateVideoTextures();
            if (movie.DidUpdateThisFrame())
            {
                const double t = movie.GetMoviePlayback().GetMovieTime(true);
                // The first picture is shown as playback starts, whatever the clock says.
                if (checked > 0)
                {
                    const int shown = ShownFixtureFrame(movie, 50);
                    EXPECT_GE(shown, std::floor(25.0 * before) - 1.0) << "at " << before << "–" << t << " s";
                    EXPECT_LE(shown, std::floor(25.0 * t) + 1.0) << "at " << before << "–" << t << " s";
                }
                unsigned heard = 0;
                ASSERT_EQ(FMOD_OK, channel->getPosition(&heard, FMOD_TIMEUNIT_PCM));
                const double ahead = t - heard / 44100.0;
                EXPECT_LT(std::fabs(ahead), picture) << "at " << t << " s";
                lead = std::max(lead, std::fabs(ahead));
                ++checked;
            }
            Frame(unsigned(rate / 50));
        }
        EXPECT_GT(checked, 20);
        RecordProperty(channels == 1 ? "lead_mono_ms" : "lead_stereo_ms", int(lead * 1000));
        source.Stop(true);
    }
}

// Nothing drains the movie clip's queue here (the channel that counts as
// its player plays another clip), so what the decoder handed over can be
// read back: whole blocks of 16,384 bytes only, at most three at a time
// (a fourth would take the queue past 65,535 bytes), each 8,192 mono samples
// or 4,096 stereo frames of the 440 Hz tone.
TEST_F(MovieAudio, TheSoundTrackReachesTheClipInWholeBlocks)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        AudioClip* clip = nullptr;
        MovieTexture& movie = Movie(channels, clip);
        Tovix::GameObject& go = Object("other", Vector3f(0, 0, 0), {ClassID(AudioSource)});
        AudioSource& source = Get<AudioSource>(go);
        source.SetAudioClip(&ConstantClip(48000 * 20, 0.0f, false));
        source.Play();
        Frame(64);
        ASSERT_NE(nullptr, source.GetChannel());
        movie.GetMoviePlayback().SetAudioChannel(source.GetChannel());
        movie.Play();

        std::vector<std::int16_t> block(8192);
        int blocks = 0, most = 0;
        for (int step = 0; step < 400 && movie.IsPlaying(); ++step)
        {
            gVideoTestClock += 0.01;
            BaseVideoTexture::UpdateVideoTextures();
            int taken = 0;
            while (clip->GetQueuedAudioData(block.data(), 16384))
            {
                ++taken;
                const int frames = 8192 / channels;
                int crossings = 0, peak = 0, apart = 0;
                for (int i = 0; i < frames; ++i)
                {
                    const int left = block[size_t(i * channels)];
                    if (i > 0)
                        crossings += (block[size_t((i - 1) * channels)] < 0) != (left < 0) ? 1 : 0;
                    peak = std::max(peak, std::abs(left));
                    if (channels == 2)
                        apart = std::max(apart, std::abs(left - block[size_t(i * 2 + 1)]));
                }
                // 880 sign changes a second of the track where it sounds.
                EXPECT_NEAR(880.0 * frames / 44100.0, crossings, 4.0) << "block " << blocks + taken;
                EXPECT_GT(peak, 12000);
                EXPECT_LT(apart, 1000) << "frames interleave left and right";
            }
            EXPECT_FALSE(clip->GetQueuedAudioData(block.data(), 1)) << "nothing but whole blocks";
            blocks += taken;
            most = std::max(most, taken);
        }
        EXPECT_FALSE(movie.IsPlaying());
        EXPECT_EQ(3, most);
        // 2 s at 44.1 kHz: the part of a block left at the end is never queued.
        const int whole = 88200 * channels / 8192;
        EXPECT_LE(blocks, whole);
        EXPECT_GE(blocks, whole - 1);
        movie.GetMoviePlayback().SetAudioChannel(nullptr);
        source.Stop(true);
    }
}
