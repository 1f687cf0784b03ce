// Movies decoded from fixtures written with libtheoraenc/libvorbisenc, without
// an audio source (the clock rules): headers and comments, the clock and its
// stall rule, presentation, looping and ending, the load errors, the stored
// form, and hostile bytes.

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/OggPageRepair.h"
#include "Tests/Support/PlayBound.h"

#include <cstring>
#include <random>
#include <set>

namespace
{
class MoviePlaybackTest : public VideoTest
{
protected:
    // Advances the clock frame by frame until the movie stops playing or the time runs out.
    void RunFor(MovieTexture& movie, double seconds, double step = 0.04)
    {
        // The default step is one picture period at 25 fps. A step above 0.1 would meet the movie
        // clock's limit of a tenth per call, and the movie would fall behind the time asked for.
        for (double t = 0; t < seconds && movie.IsPlaying(); t += step)
        {
            gVideoTestClock += step;
            BaseVideoTexture::UpdateVideoTextures();
        }
    }
};

// Recomputes the checksum of the Ogg page holding byte offset `inside`.
void FixPageChecksum(std::vector<std::uint8_t>& bytes, size_t inside)
{
    // Walks back to the nearest capture pattern at or before `inside`, so the offset must lie
    // within a page of the buffer.
    size_t start = inside;
    while (start > 0 && std::memcmp(&bytes[start], "OggS", 4) != 0)
        --start;
    ogg_page page;
    page.header = &bytes[start];
    // An Ogg page header is 27 fixed bytes plus one length byte per segment, with the segment
    // count at byte 26. Segments of 255, 255 and 40 give a header of 30 bytes and a body of 550.
    page.header_len = 27 + bytes[start + 26];
    page.body = page.header + page.header_len;
    page.body_len = 0;
    for (int i = 0; i < bytes[start + 26]; ++i)
        page.body_len += bytes[start + 27 + size_t(i)];
    // Writes the new checksum straight into bytes, since page.header points there.
    ogg_page_checksum_set(&page);
}

// vorbis_comment_add copies the text, so lines need not outlive the result. The caller owns the
// returned struct and releases it with one vorbis_comment_clear.
vorbis_comment CommentsOf(std::vector<std::string>& lines)
{
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& line : lines)
        vorbis_comment_add(&comment, line.c_str());
    return comment;
}
} // namespace

TEST_F(MoviePlaybackTest, HeadersGiveSizeRateAndDuration)
{
    struct Row
    {
        int width, height, channels;
        std::vector<std::string> comments;
        std::vector<std::string> vorbisComments;
        float duration;
    };
    // The duration comes from a DURATION tag and not from counting pictures: ten pictures at 25
    // fps last 0.4 seconds, yet the second row reports 12.5. The fourth row finds the tag in
    // vorbisComments, and with no matching tag the result is -1.
    const Row rows[] = {
        {64, 48, 1, {"DURATION=2.0"}, {}, 2.0f},
        {63, 47, 2, {"DURATION=12.5"}, {}, 12.5f},
        {64, 48, 1, {}, {"duration=12.5"}, -1.0f}, // the Vorbis lookup heeds case
        {64, 48, 1, {}, {"DURATION=4.5"}, 4.5f},
        {64, 48, 0, {}, {}, -1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.width);
        MovieFixtureOptions options;
        options.width = row.width;
        options.height = row.height;
        options.audioChannels = row.channels;
        options.comments = row.comments;
        options.vorbisComments = row.vorbisComments;
        options.frames = 10;
        MovieTexture* movie = MakeMovie(WriteMovieFixture(options));
        MoviePlayback& playback = movie->GetMoviePlayback();
        ASSERT_TRUE(playback.MovieHasVideo());
        EXPECT_EQ(row.channels > 0, playback.MovieHasAudio());
        EXPECT_EQ(row.width, playback.GetMovieWidth());
        EXPECT_EQ(row.height, playback.GetMovieHeight());
        EXPECT_EQ(row.channels, playback.GetMovieAudioChannelCount());
        // Without an audio stream both the channel count and the rate read 0.
        EXPECT_EQ(row.channels > 0 ? 44100 : 0, playback.GetMovieAudioRate());
        EXPECT_FLOAT_EQ(row.duration, movie->GetMovieDuration());
        EXPECT_EQ(row.width, movie->GetDataWidth());
        // The buffer has to exist before Play is called.
        EXPECT_NE(nullptr, movie->GetImageBuffer());
        EXPECT_GT(playback.GetMovieBitrate(), 0);
    }
}

TEST_F(MoviePlaybackTest, CommentLookupMatchesTagExactly)
{
    // One tag in the wrong case, one that merely begins with the wanted name, and two real
    // matches. The index counts matches alone, so 0 gives "3", 1 gives "4" and 2 gives null.
    // libvorbis's own vorbis_comment_query ignores case; this lookup does not.
    std::vector<std::string> lines = {"duration=1", "DURATIONX=2", "DURATION=3", "DURATION=4"};
    vorbis_comment comment = CommentsOf(lines);
    EXPECT_STREQ("3", MovieCommentQuery(&comment, "DURATION", 0));
    EXPECT_STREQ("4", MovieCommentQuery(&comment, "DURATION", 1));
    EXPECT_EQ(nullptr, MovieCommentQuery(&comment, "DURATION", 2));
    EXPECT_STREQ("1", MovieCommentQuery(&comment, "duration", 0));
    EXPECT_EQ(nullptr, MovieCommentQuery(&comment, "Duration", 0));
    vorbis_comment_clear(&comment);
}

TEST_F(MoviePlaybackTest, PicturesFollowTheClock)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    MovieTexture* movie = MakeMovie(WriteMovieFixture(options));
    movie->Play();
    std::set<int> shown;
    int lastShown = -1;
    // Updates at 100 Hz: a 25 fps picture is due every fourth one.
    for (int step = 1; step <= 180; ++step)
    {
        // Computed from the step number instead of added up, so rounding errors do not build up
        // over 180 steps.
        gVideoTestClock = step * 0.01;
        // The recorded calls are cleared first, so the counts below belong to this update alone.
        device.ClearCalls();
        BaseVideoTexture::UpdateVideoTextures();
        if (!movie->DidUpdateThisFrame())
        {
            EXPECT_TRUE(Calls("UploadTextureSubData2D").empty());
            continue;
        }
        EXPECT_EQ(1u, Calls("UploadTextureSubData2D").size());
        const int frame = ShownFixtureFrame(*movie, options.frames);
        // Asking for the time again at the same clock value adds nothing, so this query does not
        // disturb playback.
        const double movieTime = movie->GetMoviePlayback().GetMovieTime(false);
        // The clock starts with the first picture (its jump of a tenth included).
        if (lastShown >= 0)
        {
            // At movie time 0.50 the due picture is floor(12.5) = 12, and 11 to 13 pass.
            EXPECT_NEAR(std::floor(25.0 * movieTime), frame, 1.0) << step;
        }
        EXPECT_GT(frame, lastShown);
        lastShown = frame;
        shown.insert(frame);
    }
    // 180 steps are 1.8 seconds, or 45 pictures at 25 fps; forty leaves room for the start and a
    // few drops.
    EXPECT_GE(shown.size(), 40u);
    // The same time again presents nothing new.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(movie->DidUpdateThisFrame());
}

TEST_F(MoviePlaybackTest, ClockAdvancesAtMostATenthPerCallAfterAStall)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    MovieTexture* movie = MakeMovie(WriteMovieFixture(options));
    MoviePlayback& playback = movie->GetMoviePlayback();
    gVideoTestClock = 0;
    // Sets the clock's reference to 0; the advances below are measured from it.
    playback.GetMovieTime(false);
    gVideoTestClock = 5.0; // a stall of five seconds
    EXPECT_NEAR(0.1, playback.GetMovieTime(false), 1e-9);
    // The call before also took 5.0 as its new reference, so the other 4.9 seconds are dropped and
    // not paid out in later calls.
    EXPECT_NEAR(0.1, playback.GetMovieTime(false), 1e-9); // no time passed since
    gVideoTestClock = 10.0;
    EXPECT_NEAR(0.2, playback.GetMovieTime(false), 1e-9);
    gVideoTestClock = 10.05;
    // A gap of 0.05 is under the limit and counts in full: 0.2 + 0.05.
    EXPECT_NEAR(0.25, playback.GetMovieTime(false), 1e-9);
    gVideoTestClock = 1.0; // backwards: still forwards by a tenth
    // The difference is 1.0 - 10.05, which is negative, and is replaced by the tenth: 0.25 + 0.1.
    // Movie time therefore does not run back with the source.
    EXPECT_NEAR(0.35, playback.GetMovieTime(false), 1e-9);
}

TEST_F(MoviePlaybackTest, EndStopsOrLoops)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    options.frames = 10;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);

    MovieTexture* once = MakeMovie(bytes);
    once->Play();
    // Ten pictures last 0.4 seconds, so the end comes well before the three seconds are up.
    RunFor(*once, 3.0);
    EXPECT_FALSE(once->IsPlaying());
    // The qualified call asks the base class's version, which still says playing, while the plain
    // call above reports that the movie has ended.
    EXPECT_TRUE(once->BaseVideoTexture::IsPlaying()); // the texture's own flag stays
    EXPECT_TRUE(once->GetMoviePlayback().DidReachEndOfData());

    MovieTexture* looping = MakeMovie(bytes);
    looping->SetLoop(true);
    looping->Play();
    int restarts = 0, lastFrame = -1;
    for (int step = 0; step < 200; ++step)
    {
        gVideoTestClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        if (!looping->DidUpdateThisFrame())
            continue;
        const int frame = ShownFixtureFrame(*looping, options.frames);
        // A picture number lower than the one before marks a new round.
        if (frame < lastFrame)
            ++restarts;
        lastFrame = frame;
    }
    EXPECT_TRUE(looping->IsPlaying());
    // Two seconds hold about five rounds of 0.4 seconds; two restarts prove that looping repeats
    // and is not a single rewind.
    EXPECT_GE(restarts, 2);
}

TEST_F(MoviePlaybackTest, StopRewindsToTheFirstPicture)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    MovieTexture* movie = MakeMovie(WriteMovieFixture(options));
    movie->Play();
    RunFor(*movie, 1.0);
    // About 25 pictures have been due by now, so a Stop that failed to rewind would be caught by
    // the last check.
    EXPECT_GT(ShownFixtureFrame(*movie, options.frames), 10);
    movie->Stop();
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_FALSE(movie->GetMoviePlayback().IsPlaybackStarted());
    movie->Play();
    // Two picture periods at 25 fps, so nothing beyond picture 2 can be due after a rewind.
    gVideoTestClock += 0.08;
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_LE(ShownFixtureFrame(*movie, options.frames), 2);
}

TEST_F(MoviePlaybackTest, LoadErrorsCleanUp)
{
    // The same object takes every load below, so a failed load that left state behind would spoil
    // a later one, the good load at the end included.
    MoviePlayback playback;
    {
        LogMessageCapture log;
        EXPECT_FALSE(playback.LoadMovieData(nullptr, 10));
        EXPECT_TRUE(log.Contains("LoadMoveData got NULL!", kLogTypeError));
    }
    MovieFixtureOptions options;
    std::vector<std::uint8_t> bytes = WriteMovieFixture(options);

    // Cut inside the Vorbis headers' page (the fourth): the end of the data
    // while searching for them.
    const std::vector<std::uint8_t> capture = {'O', 'g', 'g', 'S'};
    // Later searches start one byte further on, or they would find the same page again. After four
    // rounds the iterator stands on the fourth page.
    auto page = bytes.begin();
    for (int i = 0; i < 4; ++i)
        page = std::search(page + (i > 0 ? 1 : 0), bytes.end(), capture.begin(), capture.end());
    ASSERT_NE(bytes.end(), page);
    // Keeps ten bytes of that page, fewer than the 27 of a page header, so the page can never be
    // completed.
    std::vector<std::uint8_t> cut(bytes.begin(), page + 10);
    // This message is looked for on stderr, unlike the others here, which come through the log or
    // the console.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(playback.LoadMovieData(cut.data(), long(cut.size())));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("End of file while searching for codec headers.\n"));
    // The Theora headers before the cut were readable, yet the failed load must not leave a video
    // stream behind.
    EXPECT_FALSE(playback.MovieHasVideo());
    EXPECT_FALSE(playback.MovieHasAudio());

    // A corrupt second Theora header: the console says so.
    std::vector<std::uint8_t> corrupt = bytes;
    // Packet type 0x81 followed by "theora" opens the Theora comment header, the second of the
    // three.
    const std::vector<std::uint8_t> marker = {0x81, 't', 'h', 'e', 'o', 'r', 'a'};
    auto at = std::search(corrupt.begin(), corrupt.end(), marker.begin(), marker.end());
    ASSERT_NE(corrupt.end(), at);
    at[1] = 'X';
    // libogg drops a page whose checksum does not match, and the damaged header would then not
    // reach the Theora parser at all.
    FixPageChecksum(corrupt, size_t(at - corrupt.begin()));
    {
        ConsoleLineCapture console;
        EXPECT_FALSE(playback.LoadMovieData(corrupt.data(), long(corrupt.size())));
        EXPECT_TRUE(console.Contains("Error parsing Theora stream headers; corrupt stream?"));
    }
    EXPECT_FALSE(playback.MovieHasVideo());

    // A small file whose header claims pictures above the largest texture
    // side: refused before the decoder sizes its frames for them.
    struct Claim
    {
        // blocks counts coded units of 16 pixels a side: 1025 stands for 16400 pixels and 2048 for
        // 32768.
        unsigned blocks, pictureWidth, pictureHeight;
    };
    // The first claim is too large in the picture itself. The second claims a picture of just 32 x
    // 32 inside a huge coded frame, so the refusal has to look at the coded size too.
    for (const Claim claim : {Claim{1025, 16400, 16400}, Claim{2048, 32, 32}})
    {
        std::vector<std::uint8_t> huge = bytes;
        ASSERT_TRUE(ClaimMovieFrameSize(huge, claim.blocks, claim.pictureWidth, claim.pictureHeight));
        const std::string coded = std::to_string(claim.blocks * 16);
        LogMessageCapture log;
        EXPECT_FALSE(playback.LoadMovieData(huge.data(), long(huge.size()))) << coded;
        // The limit is taken from GetLargestVideoSide, so the expected text follows it if it
        // changes.
        EXPECT_TRUE(log.Contains("is refused: its frames of " + std::to_string(claim.pictureWidth) + " x " +
                                     std::to_string(claim.pictureHeight) + " pixels (coded " + coded + " x " + coded +
                                     ") are above the largest texture side, " +
                                     std::to_string(BaseVideoTexture::GetLargestVideoSide()),
                                 kLogTypeError))
            << coded;
        EXPECT_FALSE(playback.MovieHasVideo());
    }

    // Bytes that are no Ogg file at all fail without a word.
    std::vector<std::uint8_t> junk(5000, 0x5A);
    EXPECT_FALSE(playback.LoadMovieData(junk.data(), long(junk.size())));
    // The good file still loads after all that.
    EXPECT_TRUE(playback.LoadMovieData(bytes.data(), long(bytes.size())));
    EXPECT_TRUE(playback.MovieHasVideo());
}

TEST_F(MoviePlaybackTest, TruncatedMoviePlaysWhatItHas)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    options.textured = true;
    std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    // The headers stand at the front and survive; the last page, where the stream is marked as
    // ended, is lost. Playback has to stop because the data runs out.
    bytes.resize(bytes.size() * 2 / 3);
    MovieTexture* movie = MakeMovie(bytes);
    ASSERT_TRUE(movie->GetMoviePlayback().MovieHasVideo());
    movie->Play();
    int presented = 0;
    // Four seconds at most, so a movie that waits forever for missing data fails the check below
    // instead of hanging.
    for (int step = 0; step < 400 && movie->IsPlaying(); ++step)
    {
        gVideoTestClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        presented += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_GT(presented, 15);
}

TEST_F(MoviePlaybackTest, StoredFormRoundTripsByteExact)
{
    MovieFixtureOptions options;
    options.frames = 5;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    MovieTexture* movie = Make<MovieTexture>();
    movie->SetName("clip");
    movie->SetMovieData(bytes.data(), long(bytes.size()));
    movie->SetLoop(true);
    movie->SetStoredColorSpaceNoDirtyNoApply(kTexColorSpaceSRGB);
    const Bytes stored = WriteStored(*movie);
    // Name, loop (aligned), the clip reference, the bytes (aligned), the colour space.
    const size_t expected = 8 + 4 + 8 + 4 + ((bytes.size() + 3) & ~size_t(3)) + 4;
    EXPECT_EQ(expected, stored.size());
    // The loop flag follows the 8 bytes of the name.
    EXPECT_EQ(1, stored[8]);

    MovieTexture* copy = Make<MovieTexture>();
    // The result must equal the full size, so a reader that stops short or runs over is caught.
    EXPECT_EQ(stored.size(), ReadStored<false>(*copy, stored));
    EXPECT_TRUE(copy->GetLoop());
    EXPECT_EQ(bytes, copy->GetMovieData());
    EXPECT_EQ(kTexColorSpaceSRGB, copy->GetStoredColorSpace());
    EXPECT_EQ(stored, WriteStored(*copy));
    EXPECT_EQ(int(bytes.size()), copy->GetStorageMemorySize());

    TypeTree tree;
    BuildTypeTree(*copy, tree);
    const std::string description = DescribeTree(tree);
    // The third column is the size in bytes, with -1 for the vector, whose length varies.
    EXPECT_NE(std::string::npos, description.find("m_Loop bool 1 4000\n"));
    EXPECT_NE(std::string::npos, description.find("m_AudioClip PPtr<AudioClip> 8 10\n"));
    EXPECT_NE(std::string::npos, description.find("m_MovieData vector -1 4001\n"));
    EXPECT_NE(std::string::npos, description.find("m_ColorSpace int 4 1\n"));
}

// Mutated movies, their pages' checksums made right so the damage reaches
// the codecs: whatever loads plays its frames, each case within its bound.
TEST_F(MoviePlaybackTest, HostileBytesNeverCrash)
{
    MovieFixtureOptions options;
    options.frames = 6;
    options.width = 32;
    options.height = 32;
    const std::vector<std::uint8_t> seed = WriteMovieFixture(options);
    // One generator feeds all rounds, so a round's mutant depends on the draws before it;
    // repeating a failure means running from the first round with the same seed.
    std::mt19937 random(MutationSeed(113));
    ConsoleLineCapture console;
    LogMessageCapture log;
    // Damaged movies may report errors in many ways; the captures take that output in, and the
    // stderr text is discarded at the end.
    testing::internal::CaptureStderr();
    int played = 0;
    for (int round = 0, rounds = MutationCases(300); round < rounds; ++round)
    {
        std::vector<std::uint8_t> bytes = MutateStoredBytes(seed, random);
        RepairOggPageChecksums(bytes);
        // Created before the movie, so loading falls under the bound as well as playing.
        PlayBound bound(2.0, 64 << 20);
        MovieTexture* movie = Make<MovieTexture>();
        movie->SetMovieData(bytes.data(), long(bytes.size()));
        movie->AwakeFromLoad(kDefaultAwakeFromLoad);
        movie->Play();
        played += movie->GetMoviePlayback().MovieHasVideo() ? 1 : 0;
        // Ends after 1.5 seconds of clock, when the movie stops, or when the bound has expired,
        // whichever comes first.
        for (int step = 0; step < 30 && movie->IsPlaying() && !bound.Expired(); ++step)
        {
            gVideoTestClock += 0.05;
            movie->Update();
        }
        // Destroyed within the round so that mutants do not pile up. The pointer must then leave
        // made, or the fixture would destroy the movie a second time.
        DestroySingleObject(movie);
        made.pop_back();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
    testing::internal::GetCapturedStderr();
    // If the headers of every mutant were refused, the rounds would prove nothing about decoding.
    EXPECT_GT(played, 0) << "some mutants reach the decoder";
}
