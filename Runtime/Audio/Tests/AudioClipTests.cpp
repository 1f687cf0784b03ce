/*
 * Drives audio clips from encoded bytes to a playing channel and checks what they store, keep,
 * refuse and report on the way. The bytes reach a clip by SetAudioData, by its stored form
 * followed by AwakeFromLoad, or by a download given to InitStream; after that GetSound and
 * CreateChannel show whether the kit took them. The fixture's tests depend on the manager that
 * SetUp makes and awakes, while the download callbacks are called directly as static functions
 * without it. Sample data is generated in the tests, so expected lengths and rates follow from the
 * arguments given to the writers.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/Download/TestDownload.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Tests/Support/OggPageRepair.h"
#include "Tests/Support/PlayBound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

class AudioClipTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        MakeManager().AwakeFromLoad(kDidLoadFromDisk);
    }
};

// Appends the value's own bytes in host order, with no padding. The argument's type sets the
// width, which is why callers cast: std::int32_t(5) adds exactly four bytes.
template<class T> void Put(Bytes& out, T value)
{
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

TEST_F(AudioClipTest, VersionFourRoundTripsByteExact)
{
    AudioClip& clip = *Make<AudioClip>();
    clip.SetName("beep");
    clip.m_Format = 2;
    clip.m_Type = 20;
    clip.m_3D = false;
    clip.m_UseHardware = true;
    clip.m_Stream = 1;
    clip.m_AudioData = {1, 2, 3, 4, 5};
    Bytes expected;
    Put(expected, std::int32_t(4));
    expected.insert(expected.end(), {'b', 'e', 'e', 'p'});
    Put(expected, std::int32_t(2));
    Put(expected, std::int32_t(20));
    expected.insert(expected.end(), {0, 1, 0, 0}); // 3D, hardware, alignment
    Put(expected, std::int32_t(1));
    // The array's length counts the 5 data bytes only; the three zeros after them pad the object
    // to a multiple of four.
    Put(expected, std::int32_t(5));
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 0, 0, 0});
    Bytes written = WriteStreamedObject(clip);
    EXPECT_EQ(written, expected);

    AudioClip& copy = *Make<AudioClip>();
    ReadStreamedObject(copy, written);
    EXPECT_EQ(copy.m_Format, 2);
    EXPECT_EQ(copy.m_Type, 20);
    EXPECT_FALSE(copy.m_3D);
    EXPECT_TRUE(copy.m_UseHardware);
    EXPECT_EQ(copy.m_Stream, 1);
    EXPECT_EQ(copy.m_AudioData, clip.m_AudioData);
}

// The base value differs by dimension only in bits 0x10 and 0x08. A nonzero load mode adds
// FMOD_CREATESTREAM for Vorbis and FMOD_CREATECOMPRESSEDSAMPLE for the other types tried with one.
// FMOD_ACCURATETIME goes with the type alone: the XM row has it at load mode 0, the WAV row lacks
// it at 1.
TEST_F(AudioClipTest, ModeFollowsDimensionLoadModeAndType)
{
    AudioClip& clip = *Make<AudioClip>();
    struct Case { bool threeD; int stream; int type; unsigned expected; };
    const Case cases[] = {
        {true, 0, FMOD_SOUND_TYPE_OGGVORBIS, 0x4008052u | FMOD_OPENMEMORY},
        {false, 0, FMOD_SOUND_TYPE_OGGVORBIS, 0x400804Au | FMOD_OPENMEMORY},
        {true, 1, FMOD_SOUND_TYPE_OGGVORBIS, 0x4008052u | FMOD_OPENMEMORY | FMOD_CREATESTREAM},
        {true, 2, FMOD_SOUND_TYPE_OGGVORBIS, 0x4008052u | FMOD_OPENMEMORY | FMOD_CREATESTREAM},
        {true, 1, FMOD_SOUND_TYPE_WAV, 0x4008052u | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE},
        {true, 1, FMOD_SOUND_TYPE_MPEG, 0x4008052u | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_ACCURATETIME},
        {true, 0, FMOD_SOUND_TYPE_XM, 0x4008052u | FMOD_OPENMEMORY | FMOD_ACCURATETIME},
        {false, 2, FMOD_SOUND_TYPE_IT, 0x400804Au | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_ACCURATETIME},
    };
    for (const Case& c : cases)
    {
        clip.m_3D = c.threeD;
        clip.m_Stream = c.stream;
        clip.m_Type = c.type;
        EXPECT_EQ(clip.GetMode(), c.expected) << c.stream << " " << c.type;
    }
}

// The type of an extension and its support are separate answers: mp2 and mp3 are known as MPEG and
// still refused. Case is ignored, as the ogg and OGG rows show.
TEST_F(AudioClipTest, ExtensionsMapToSoundTypes)
{
    struct Row { const char* extension; FMOD_SOUND_TYPE type; bool supported; };
    const Row rows[] = {{"ogg", FMOD_SOUND_TYPE_OGGVORBIS, true}, {"OGG", FMOD_SOUND_TYPE_OGGVORBIS, true},
                        {"mp2", FMOD_SOUND_TYPE_MPEG, false},     {"mp3", FMOD_SOUND_TYPE_MPEG, false},
                        {"wav", FMOD_SOUND_TYPE_WAV, true},       {"it", FMOD_SOUND_TYPE_IT, true},
                        {"xm", FMOD_SOUND_TYPE_XM, true},         {"s3m", FMOD_SOUND_TYPE_S3M, true},
                        {"mod", FMOD_SOUND_TYPE_MOD, true},       {"aiff", FMOD_SOUND_TYPE_UNKNOWN, false},
                        {"", FMOD_SOUND_TYPE_UNKNOWN, false}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(AudioClip::GetFormatFromExtension(row.extension), row.type) << row.extension;
        EXPECT_EQ(AudioClip::IsFormatSupportedByPlatform(row.extension), row.supported) << row.extension;
    }
}

// The two clips get the same bytes and differ in the fifth argument. With 0 the sound is decoded
// in full and the bytes are dropped; with 1 they stay, because a stream decodes from them while it
// plays.
TEST_F(AudioClipTest, DecodedVorbisFreesItsBytesAndAKeptOneGivesEachPlayItsOwnSound)
{
    AudioBytes ogg = WriteVorbis(MakeSine(20000, 1, 44100, 440, 0.5f), 1, 44100);
    AudioClip& decoded = *Make<AudioClip>();
    ASSERT_TRUE(decoded.SetAudioData(ogg.data(), std::uint32_t(ogg.size()), false, false, 0, false, FMOD_SOUND_TYPE_OGGVORBIS,
                                     FMOD_SOUND_FORMAT_PCM16));
    EXPECT_TRUE(decoded.GetAudioData().empty());
    EXPECT_EQ(decoded.GetChannelCount(), 1);
    EXPECT_EQ(decoded.GetFrequency(), 44100);
    EXPECT_EQ(decoded.GetBitsPerSample(), 16);
    EXPECT_EQ(decoded.GetSampleCount(), 20000u);
    EXPECT_FALSE(decoded.IsFMODStream());

    AudioClip& kept = *Make<AudioClip>();
    ASSERT_TRUE(kept.SetAudioData(ogg.data(), std::uint32_t(ogg.size()), false, false, 1, false, FMOD_SOUND_TYPE_OGGVORBIS,
                                  FMOD_SOUND_FORMAT_PCM16));
    EXPECT_EQ(kept.GetAudioData().size(), ogg.size());
    EXPECT_TRUE(kept.IsFMODStream());
    FMOD::Channel* first = kept.CreateChannel(nullptr);
    ASSERT_NE(first, nullptr);
    // The first play is running when the second is asked for, so one shared stream could not serve
    // both.
    first->setPaused(false);
    FMOD::Channel* second = kept.CreateChannel(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(kept.GetCachedSoundCount(), 2u);
    FMOD::Sound* a = nullptr;
    FMOD::Sound* b = nullptr;
    first->getCurrentSound(&a);
    second->getCurrentSound(&b);
    EXPECT_NE(a, b);
}

TEST_F(AudioClipTest, HostileBytesLeaveTheClipWithoutASound)
{
    AudioBytes ogg = WriteVorbis(MakeSine(20000, 1, 44100, 440, 0.5f), 1, 44100);
    // An Ogg Vorbis stream opens with a 58-byte page for the identification header. 80 bytes keep
    // that page and 22 bytes of the next, so the signature is right and the codec's setup is
    // missing.
    const Bytes truncated(ogg.begin(), ogg.begin() + 80);
    // 0x55 repeated holds no 0xFF, so no MPEG frame sync can be found in it, and no RIFF tag
    // either.
    const Bytes garbage(5000, 0x55);
    struct Case { const Bytes* bytes; FMOD_SOUND_TYPE type; };
    for (Case c : {Case{&truncated, FMOD_SOUND_TYPE_OGGVORBIS}, Case{&garbage, FMOD_SOUND_TYPE_MPEG}, Case{&garbage, FMOD_SOUND_TYPE_WAV},
                   Case{&garbage, FMOD_SOUND_TYPE_MOD}})
    {
        AudioClip& clip = *Make<AudioClip>();
        EXPECT_FALSE(clip.SetAudioData(c.bytes->data(), std::uint32_t(c.bytes->size()), false, false, 0, false, c.type,
                                       FMOD_SOUND_FORMAT_PCM16));
        EXPECT_EQ(clip.GetSound(), nullptr);
        EXPECT_NE(GetAudioManager().GetLastFMODErrorResult(), FMOD_OK);
    }
}

// Mutated stored clips of every decoder (the Vorbis pages' checksums made
// right, so the damage reaches the codec), loaded, decompressed or streamed:
// whatever keeps a sound plays a second through the mixer within its bound.
TEST_F(AudioClipTest, MutatedClipsThatLoadPlayASecond)
{
    const std::vector<float> tone = MakeSine(8000, 1, 22050, 440, 0.5f);
    struct Seed
    {
        AudioBytes bytes;
        FMOD_SOUND_TYPE type;
    };
    const Seed seeds[] = {{WriteVorbis(tone, 1, 22050), FMOD_SOUND_TYPE_OGGVORBIS},
                          {WriteSndfile(tone, 1, 22050, 0x0002 /* SF_FORMAT_PCM_16 */), FMOD_SOUND_TYPE_WAV},
                          {WriteMp3(tone, 1, 22050), FMOD_SOUND_TYPE_MPEG},
                          {WriteMod(8), FMOD_SOUND_TYPE_MOD}};
    std::vector<Bytes> stored;
    for (const Seed& seed : seeds)
        for (int stream : {0, 1, 2})
        {
            AudioClip& clip = *Make<AudioClip>();
            clip.SetName("mutant");
            clip.m_Type = seed.type;
            clip.m_Format = FMOD_SOUND_FORMAT_PCM16;
            clip.m_Stream = stream;
            clip.m_AudioData.assign(seed.bytes.begin(), seed.bytes.end());
            stored.push_back(WriteStreamedObject(clip));
        }
    std::mt19937 random(MutationSeed(2708));
    int played = 0;
    for (int round = 0, rounds = MutationCases(300); round < rounds; ++round)
    {
        // Four seeds in three load modes make 12 stored clips. The first 12 rounds take each of
        // them once and unchanged; later rounds mutate them in turn, round 12 starting again at
        // clip 0. The last check counts on those unchanged rounds, so there must be at least 12
        // rounds.
        const Bytes& seed = stored[size_t(round) % stored.size()];
        Bytes bytes = round < int(stored.size()) ? seed : MutateStoredBytes(seed, random);
        // The file's bytes start after the name ("mutant", aligned) and five words.
        if (bytes.size() > 32)
        {
            // 4 bytes of length, 6 letters and 2 of padding make 12, and five words bring it to
            // 32. The repair works on a copy of what follows, which is then written over the same
            // range, so it must not grow.
            std::vector<std::uint8_t> data(bytes.begin() + 32, bytes.end());
            RepairOggPageChecksums(data);
            std::copy(data.begin(), data.end(), bytes.begin() + 32);
        }
        // Made before the clip is read and checked after it is destroyed, so loading and clean-up
        // count against the bound as well as playing.
        PlayBound bound(3.0, 64 << 20);
        LogCapture log;
        AudioClip& clip = *Make<AudioClip>();
        ReadStored<false>(clip, bytes);
        clip.CheckConsistency();
        clip.AwakeFromLoad(kDidLoadFromDisk);
        if (clip.GetSound() != nullptr)
            if (FMOD::Channel* channel = clip.CreateChannel(nullptr))
            {
                channel->setPaused(false);
                // Ten blocks of a tenth of a second: at 22050 Hz, ten times 2205 frames. The rate
                // may come from damaged bytes, so it is held to 96000, and one that is zero or
                // negative falls back to 4410 frames a block.
                for (int block = 0; block < 10 && !bound.Expired(); ++block)
                    Render(clip.GetFrequency() > 0 ? unsigned(std::min(clip.GetFrequency(), 96000)) / 10 : 4410);
                channel->stop();
                ++played;
            }
        DestroySingleObject(&clip);
        log.Stop();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
    EXPECT_GE(played, int(stored.size())) << "every seed plays";
}

// Both directions are all or nothing. A byte over the limit is refused, and a request for more
// than is queued copies nothing and takes nothing out, which is why the full 65535 can still be
// read after the failed 65536.
TEST_F(AudioClipTest, TheMovieQueueHoldsAtMost65535Bytes)
{
    AudioClip& clip = *Make<AudioClip>();
    std::vector<std::uint8_t> bytes(65535, 7);
    EXPECT_TRUE(clip.QueueAudioData(bytes.data(), 65535));
    std::uint8_t one = 1;
    EXPECT_FALSE(clip.QueueAudioData(&one, 1));
    std::vector<std::uint8_t> out(65536, 0);
    EXPECT_FALSE(clip.GetQueuedAudioData(out.data(), 65536)) << "fewer queued than asked";
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(clip.GetQueuedAudioData(out.data(), 65535));
    EXPECT_EQ(out[65534], 7);
    EXPECT_TRUE(clip.QueueAudioData(&one, 1));
    clip.ClearQueue();
    EXPECT_FALSE(clip.GetQueuedAudioData(out.data(), 1));
}

// With FMOD_SOUND_TYPE_UNKNOWN the type has to come from the URL's extension. The refusals differ:
// tracker files are turned down when streaming is asked for, mp3 with or without it, and a URL
// with no extension has nothing to go by.
TEST_F(AudioClipTest, DownloadsThatCannotPlayAreRefusedWithTheirMessage)
{
    struct Case { const char* url; bool stream; FMOD_SOUND_TYPE type; const char* message; };
    const Case cases[] = {
        {"http://127.0.0.1/sound", false, FMOD_SOUND_TYPE_UNKNOWN,
         "Unable to determine the audio type from the URL (http://127.0.0.1/sound) . Please specify the type."},
        {"http://127.0.0.1/song.xm", true, FMOD_SOUND_TYPE_UNKNOWN,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://127.0.0.1/song.MP3", true, FMOD_SOUND_TYPE_UNKNOWN, "Streaming of 'mp3' on this platform is not supported"},
        {"http://127.0.0.1/song.mp3", false, FMOD_SOUND_TYPE_UNKNOWN, "Streaming of 'mp3' on this platform is not supported"},
    };
    for (const Case& c : cases)
    {
        TestDownload* download = new TestDownload(c.url);
        AudioClip& clip = *Make<AudioClip>();
        LogCapture log;
        EXPECT_FALSE(clip.InitStream(download, nullptr, c.stream, false, c.type)) << c.url;
        EXPECT_NE(log.Stop().find(c.message), std::string::npos) << c.url;
        download->Release();
    }
}

TEST_F(AudioClipTest, ADownloadPlaysOnceItIsDone)
{
    AudioBytes wav = WriteSndfile(MakeSine(4000, 1, 48000, 440, 0.5f), 1, 48000, 0x0002 /* SF_FORMAT_PCM_16 */);
    TestDownload* download = new TestDownload("http://127.0.0.1/tone.wav");
    download->Append(AudioBytes(wav.begin(), wav.begin() + 100), 0.1f);
    AudioClip& clip = *Make<AudioClip>();
    ASSERT_TRUE(clip.InitStream(download, nullptr, false, false, FMOD_SOUND_TYPE_UNKNOWN));
    EXPECT_FALSE(clip.ReadyToPlay()) << "not done yet";
    download->Append(AudioBytes(wav.begin() + 100, wav.end()), 1.0f);
    download->Finish();
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(clip.GetSampleCount(), 4000u);
    download->Release();
}

// The estimate is the bytes so far over the progress: 1000 / 0.5 = 2000. Zero and NaN give no
// quotient to use, and 1000 / 1e-12 = 1e15 does not fit 32 bits, so those report 0xFFFFFFFF.
TEST(AudioClipDownloadCallbacks, TheSizeEstimateIsUnknownWithoutASoundProgress)
{
    struct Case { float progress; unsigned expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Case c : {Case{0.0f, 0xFFFFFFFFu}, Case{nan, 0xFFFFFFFFu}, Case{1e-12f, 0xFFFFFFFFu}, Case{0.5f, 2000u}})
    {
        TestDownload* download = new TestDownload("http://127.0.0.1/a.ogg");
        download->Append(AudioBytes(1000, 1), c.progress);
        unsigned size = 0;
        void* handle = nullptr;
        // The callback gets its download through the name argument. The static_cast to WWW* comes
        // first because reinterpret_cast does not adjust a pointer to its base class, and the
        // callback sees a plain address.
        ASSERT_EQ(AudioClip::WWWOpen(reinterpret_cast<const char*>(static_cast<WWW*>(download)), 0, &size, &handle, nullptr), FMOD_OK);
        EXPECT_EQ(size, c.expected) << c.progress;
        AudioClip::WWWClose(handle, nullptr);
        download->Release();
    }
    TestDownload* empty = new TestDownload("http://127.0.0.1/a.ogg");
    unsigned size = 0;
    void* handle = nullptr;
    EXPECT_EQ(AudioClip::WWWOpen(reinterpret_cast<const char*>(static_cast<WWW*>(empty)), 0, &size, &handle, nullptr), FMOD_ERR_NOTREADY);
    EXPECT_EQ(AudioClip::WWWOpen(nullptr, 0, &size, &handle, nullptr), FMOD_ERR_INVALID_PARAM);
    empty->Release();
}

TEST(AudioClipDownloadCallbacks, ReadsOfAnArrivingDownloadAreShortNotTheEnd)
{
    TestDownload* download = new TestDownload("http://127.0.0.1/a.ogg");
    download->Append(AudioBytes(100, 9), 0.5f);
    unsigned size = 0;
    void* handle = nullptr;
    ASSERT_EQ(AudioClip::WWWOpen(reinterpret_cast<const char*>(static_cast<WWW*>(download)), 0, &size, &handle, nullptr), FMOD_OK);
    std::vector<unsigned char> buffer(256);
    unsigned got = 0;
    // Asks for 256 and gets the 100 bytes there are. A short read still returns FMOD_OK while the
    // download runs, as an end of file would tell the reader that nothing more comes.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 256, &got, nullptr), FMOD_OK);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 256, &got, nullptr), FMOD_ERR_NOTREADY);
    EXPECT_EQ(got, 0u);
    download->Append(AudioBytes(50, 8), 0.9f);
    download->Finish();
    // Once the download is finished, the last bytes and the end come in one call: 50 bytes with
    // FMOD_ERR_FILE_EOF. A reader that ignores got here would lose them.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 256, &got, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(got, 50u);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 256, &got, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(AudioClip::WWWSeek(handle, 151, nullptr), FMOD_ERR_FILE_COULDNOTSEEK);
    EXPECT_EQ(AudioClip::WWWSeek(handle, 10, nullptr), FMOD_OK);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 4, &got, nullptr), FMOD_OK);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(AudioClip::WWWRead(nullptr, buffer.data(), 4, &got, nullptr), FMOD_ERR_INVALID_PARAM);
    AudioClip::WWWClose(handle, nullptr);
    download->Release();
}
} // namespace

// A decoded clip keeps none of its bytes once its sound is made, so a restart
// of the kit (which releases every sound) must read the clip again from the
// file it came from.
TEST_F(AudioClipTest, AfterARestartADecodedClipReloadsFromItsFile)
{
    const AudioBytes ogg = WriteVorbis(MakeSine(20000, 1, 44100, 440, 0.5f), 1, 44100);
    AudioClip& stored = *Make<AudioClip>();
    stored.m_Type = FMOD_SOUND_TYPE_OGGVORBIS;
    stored.m_Format = FMOD_SOUND_FORMAT_PCM16;
    stored.m_Channels = 1;
    stored.m_Frequency = 44100;
    stored.m_Stream = 0;
    // The bytes go straight into the member, not through SetAudioData, which would drop them after
    // decoding.
    stored.m_AudioData.assign(ogg.begin(), ogg.end());
    const std::string folder = File::GetCurrentDirectory() + "/AudioClipReload";
    CreateDirectory(folder);
    const std::string path = folder + "/clip";
    ASSERT_TRUE(WriteObjectListToFile({&stored}, path, SerializedFileSettings()));

    {
        // The enclosing block ends the persistent manager's life before the folder with its file
        // is deleted.
        std::unique_ptr<PathNamePersistentManager> persistent(new PathNamePersistentManager(0, 2));
        // The list has one object, read back under file ID 1. The cast gives null for a failed
        // read or a wrong type, which the next line stops on.
        AudioClip* clip = dynamic_cast<AudioClip*>(persistent->ReadObject(persistent->GetInstanceIDFromPathAndFileID(path, 1)));
        ASSERT_NE(nullptr, clip);
        ASSERT_NE(nullptr, clip->GetSound());
        // Nothing is left in memory to rebuild the sound from, so the checks after the reload
        // prove a read of the file.
        EXPECT_TRUE(clip->GetAudioData().empty());

        manager->ReloadFMODSounds();
        EXPECT_NE(nullptr, clip->GetSound());
        EXPECT_EQ(20000u, clip->GetSampleCount());
        EXPECT_NE(nullptr, clip->CreateChannel(nullptr));
        DestroySingleObject(clip);
    }
    DeleteFileOrDirectory(folder);
}
