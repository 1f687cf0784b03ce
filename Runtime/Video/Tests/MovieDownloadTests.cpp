// Movies read from a download still arriving: the minimum to load, playing
// what arrived without ending, and the readiness estimate from the bit rate
// and the remaining time. The test tooling's growing download pins sizes,
// progress and remaining time exactly; real downloads over HTTP from a local
// server show the same rows as bytes arrive.

#include "Runtime/Video/Tests/VideoTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/Download/TestDownload.h"
#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tests/HttpServer/LocalHttpServer.h"
#include "Tests/Support/HangGuard.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace
{
class ArrivingMovie : public TestDownload
{
public:
    ArrivingMovie() : TestDownload("http://localhost/movie.ogv") {}
    double GetETA() const override { return eta; }
    double eta = 100.0;
};

class MovieDownload : public VideoTest
{
protected:
    void TearDown() override
    {
        VideoTest::TearDown();
        download->Release();
    }
    MovieTexture* MakeDownloadMovie()
    {
        MovieTexture* movie = Make<MovieTexture>();
        movie->InitStream(download);
        return movie;
    }
    ArrivingMovie* download = new ArrivingMovie();
};
} // namespace

TEST_F(MovieDownload, FewerThan16KiBIsNotLoadableYet)
{
    MovieFixtureOptions options;
    options.textured = true;
    options.audioChannels = 0;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    ASSERT_GT(bytes.size(), 20000u);
    MovieTexture* movie = MakeDownloadMovie();
    download->Append(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16383), 0.1f);
    EXPECT_FALSE(movie->ReadyToPlay());
    movie->Play();
    EXPECT_FALSE(movie->IsPlaying());
    download->Append(std::vector<unsigned char>(bytes.begin() + 16383, bytes.begin() + 16384), 0.1f);
    movie->Play();
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(64, movie->GetDataWidth());
}

// Unless the download has finished: then what arrived is the whole movie.
TEST_F(MovieDownload, AFinishedDownloadShorterThan16KiBLoads)
{
    MovieFixtureOptions options;
    options.frames = 5;
    options.audioChannels = 0;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    ASSERT_LT(bytes.size(), 16384u);
    MovieTexture* movie = MakeDownloadMovie();
    download->Append(bytes, 0.9f);
    EXPECT_FALSE(movie->ReadyToPlay());
    download->Finish();
    movie->Play();
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(64, movie->GetDataWidth());
}

TEST_F(MovieDownload, PartialMoviePlaysOnUntilTheDownloadIsDone)
{
    MovieFixtureOptions options;
    options.textured = true;
    options.audioChannels = 0;
    options.frames = 40;
    const std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    const size_t half = bytes.size() / 2;
    download->Append(std::vector<unsigned char>(bytes.begin(), bytes.begin() + half), 0.5f);
    MovieTexture* movie = MakeDownloadMovie();
    movie->Play();
    ASSERT_TRUE(movie->IsPlaying());
    int presented = 0;
    // Far longer than the half that arrived lasts: it waits, neither ending nor looping.
    for (int step = 0; step < 300; ++step)
    {
        gVideoTestClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        presented += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_GT(presented, 5);
    EXPECT_LT(presented, 40);
    // The rest arrives; the movie goes on and ends once the download is done.
    download->Append(std::vector<unsigned char>(bytes.begin() + half, bytes.end()), 1.0f);
    download->Finish();
    for (int step = 0; step < 400 && movie->IsPlaying(); ++step)
    {
        gVideoTestClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        presented += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_GT(presented, 25);
}

TEST_F(MovieDownload, ReadinessComparesTheEstimatedDurationWithTheRemainingTime)
{
    MovieFixtureOptions options;
    options.audioChannels = 0;
    options.comments = {};
    options.targetBitrate = 1000000;
    std::vector<std::uint8_t> bytes = WriteMovieFixture(options);
    // A million bytes arrived (the movie, then bytes the demultiplexer skips).
    bytes.resize(1000000, 0);
    MovieTexture* movie = MakeDownloadMovie();

    // No estimate while the progress is 0.
    download->Append(bytes, 0.0f);
    download->eta = 0.5;
    EXPECT_FALSE(movie->ReadyToPlay());
    EXPECT_FLOAT_EQ(-1.0f, movie->GetMovieDuration());

    // 25 % done, 1,000,000 bytes at 1,000,000 bits/s: 32 s; ready below 35.2 s remaining.
    download->Append({}, 0.25f);
    ASSERT_EQ(1000000, movie->GetMoviePlayback().GetMovieBitrate());
    download->eta = 35.21;
    EXPECT_FALSE(movie->ReadyToPlay());
    EXPECT_FLOAT_EQ(32.0f, movie->GetMovieDuration());
    download->eta = 35.19;
    EXPECT_TRUE(movie->ReadyToPlay());
}

TEST_F(MovieDownload, ModuleMakesTheMovieAndItsClip)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
    {
        GTEST_SKIP() << "no audio module registered";
    }
    MovieTexture* movie = audio->CreateMovieTextureFromWWW(*download);
    ASSERT_NE(nullptr, movie);
    made.push_back(movie);
    AudioClip* clip = movie->GetMovieAudioClip();
    ASSERT_NE(nullptr, clip);
    made.insert(made.begin(), static_cast<Object*>(clip));
    EXPECT_EQ(&movie->GetMoviePlayback(), clip->GetMoviePlayback());
    EXPECT_EQ(clip, movie->GetMoviePlayback().GetMovieAudioClip());
}

namespace
{
// A movie served by a web server on 127.0.0.1 that sends its first bytes and
// holds the rest back until the test lets them go.
class MovieOverHttp : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        ClearProxyEnvironment();
        LocalHttpServer::Options options;
        options.root = m_Folder.Path();
        m_Server.reset(new LocalHttpServer(options));
        ASSERT_TRUE(m_Server->IsRunning());
    }
    void TearDown() override
    {
        VideoTest::TearDown();
        if (m_Download != nullptr)
        {
            m_Download->Cancel();
            m_Download->Release();
        }
        m_Server.reset();
    }

    // True once the first bytes have arrived.
    bool StartHeld(const std::vector<std::uint8_t>& bytes, size_t first)
    {
        std::ofstream(m_Folder / "movie.ogv", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::string url = m_Server->Url("/held/" + std::to_string(first) + "/movie.ogv");
        m_Download = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
        return WaitFor([&] {
            m_Download->LockPartialData();
            const size_t arrived = m_Download->GetPartialSize();
            m_Download->UnlockPartialData();
            return arrived >= first;
        });
    }
    void LetTheRestGo() { std::ofstream(m_Folder / "movie.ogv.go") << "go"; }
    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (HangGuard guard; !condition();)
        {
            if (guard.Expired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    MovieTexture* MakeDownloadMovie()
    {
        MovieTexture* movie = Make<MovieTexture>();
        movie->InitStream(m_Download);
        return movie;
    }

    TempFolder m_Folder;
    std::unique_ptr<LocalHttpServer> m_Server;
    WWW* m_Download = nullptr;
};

std::vector<std::uint8_t> SilentMovie(int frames)
{
    MovieFixtureOptions options;
    options.textured = true;
    options.audioChannels = 0;
    options.frames = frames;
    return WriteMovieFixture(options);
}
} // namespace

TEST_F(MovieOverHttp, FewerThan16KiBIsNotLoadableUntilMoreArrives)
{
    const std::vector<std::uint8_t> bytes = SilentMovie(50);
    ASSERT_GT(bytes.size(), 20000u);
    ASSERT_TRUE(StartHeld(bytes, 16383));
    MovieTexture* movie = MakeDownloadMovie();
    EXPECT_FALSE(movie->ReadyToPlay());
    movie->Play();
    EXPECT_FALSE(movie->IsPlaying());
    LetTheRestGo();
    ASSERT_TRUE(WaitFor([&] { return m_Download->IsDone(); }));
    EXPECT_EQ("", m_Download->GetError());
    movie->Play();
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(64, movie->GetDataWidth());
}

TEST_F(MovieOverHttp, APartialMoviePlaysOnUntilTheDownloadIsDone)
{
    const std::vector<std::uint8_t> bytes = SilentMovie(40);
    ASSERT_TRUE(StartHeld(bytes, bytes.size() / 2));
    MovieTexture* movie = MakeDownloadMovie();
    movie->Play();
    ASSERT_TRUE(movie->IsPlaying());
    int presented = 0;
    // Far longer than the half that arrived lasts: it waits, neither ending nor looping.
    for (int step = 0; step < 300; ++step)
    {
        gVideoTestClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        presented += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_GT(presented, 5);
    EXPECT_LT(presented, 40);
    // The rest arrives while the movie plays on; it ends once the download is done.
    LetTheRestGo();
    for (HangGuard guard; movie->IsPlaying() && !guard.Expired();)
    {
        gVideoTestClock += 0.01;
        BaseVideoTexture::UpdateVideoTextures();
        presented += movie->DidUpdateThisFrame() ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_TRUE(m_Download->IsDone());
    EXPECT_GT(presented, 25);
}
