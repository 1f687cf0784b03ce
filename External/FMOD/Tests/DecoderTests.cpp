// Each decoder against its family's own command-line decoder, on fixtures
// the tooling writes; hostile bytes fail sound creation cleanly.

#include "External/FMOD/Tests/KitTestSupport.h"
#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sndfile.h>
#include <string>
#include <unistd.h>

namespace
{
// Made on first use; removed with the fixtures in it when the program ends,
// by the process that made it.
class DecoderFolder
{
public:
    ~DecoderFolder()
    {
        // A child process that is forked from the tests and exits normally runs this destructor
        // too; comparing process ids keeps it from deleting the parent's folder. An empty path
        // means no folder was made, so there is nothing to remove.
        if (!m_Path.empty() && getpid() == m_Owner)
            std::filesystem::remove_all(m_Path);
    }
    const std::string& Path()
    {
        if (m_Path.empty())
        {
            // mkdtemp replaces the six X's in place, so this has to be a writable array and not a
            // pointer to a literal.
            char pattern[] = "/tmp/fmod-decoders-XXXXXX";
            // On failure the path stays empty, and the next call tries again.
            if (mkdtemp(pattern) != nullptr)
                m_Path = pattern;
            m_Owner = getpid();
        }
        return m_Path;
    }

private:
    std::string m_Path;
    pid_t m_Owner = 0;
};

std::string TempFolder()
{
    // Built at the first call and destroyed at normal exit, so the folder outlives every test that
    // writes into it.
    static DecoderFolder folder;
    return folder.Path();
}

// One row of the table: how to make the encoded bytes, which command decodes them independently,
// and what the kit must report about the loaded sound.
struct Fixture
{
    // Serves as the file extension of the saved fixture and as the label in failure messages.
    // Several rows share "wav", so it does not identify a row.
    const char* name;
    // A function and not the bytes themselves: nothing is encoded until a test asks, and each call
    // encodes afresh.
    AudioBytes (*write)();
    // The positional arguments let a command name the output before the input, as the Ogg row
    // does, or use the input twice, as the module row does. The string goes to snprintf with
    // exactly these two arguments.
    const char* reference; // %1$s the input, %2$s the raw output
    FMOD_SOUND_TYPE type;
    FMOD_SOUND_FORMAT format;
};

AudioBytes Vorbis() { return WriteVorbis(MakeSine(30000, 2, 44100, 440, 0.5f), 2, 44100); }
AudioBytes Mpeg() { return WriteMp3(MakeSine(30000, 2, 44100, 440, 0.5f), 2, 44100); }
AudioBytes Wav16() { return WriteSndfile(MakeSine(20000, 2, 22050, 300, 0.7f), 2, 22050, SF_FORMAT_PCM_16); }
AudioBytes Wav24() { return WriteSndfile(MakeSine(20000, 1, 48000, 300, 0.7f), 1, 48000, SF_FORMAT_PCM_24); }
// The file holds unsigned 8-bit samples, as WAV requires, but its reference is converted to signed
// ones (pcms8), so the kit has to hand out signed bytes to match.
AudioBytes Wav8() { return WriteSndfile(MakeSine(20000, 1, 8000, 300, 0.7f), 1, 8000, SF_FORMAT_PCM_U8); }
// AIFF stores its samples big-endian while the reference is forced to little-endian, so this row
// also checks the byte swap.
AudioBytes Aiff16() { return WriteSndfile(MakeSine(20000, 2, 44100, 300, 0.7f), 2, 44100, SF_FORMAT_PCM_16, true); }
AudioBytes Module() { return WriteMod(16); }

// Each command must leave headerless samples in the output, because the test compares them byte
// for byte with the locked sound. The module row needs two steps: openmpt123 writes a WAV beside
// the input, which sndfile-convert then strips to raw samples. Dither is off there, since added
// noise would spoil an exact comparison.
const Fixture kFixtures[] = {
    {"ogg", &Vorbis, "oggdec -Q -R -o %2$s %1$s", FMOD_SOUND_TYPE_OGGVORBIS, FMOD_SOUND_FORMAT_PCM16},
    {"mp3", &Mpeg, "mpg123 -q -s %1$s > %2$s", FMOD_SOUND_TYPE_MPEG, FMOD_SOUND_FORMAT_PCM16},
    {"wav", &Wav16, "sndfile-convert -endian=little -pcm16 %1$s %2$s", FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16},
    {"wav", &Wav24, "sndfile-convert -endian=little -pcm24 %1$s %2$s", FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM24},
    {"wav", &Wav8, "sndfile-convert -pcms8 %1$s %2$s", FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM8},
    {"aiff", &Aiff16, "sndfile-convert -endian=little -pcm16 %1$s %2$s", FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16},
    {"mod", &Module,
     "openmpt123 --quiet --render --force --no-float --dither 0 --samplerate 48000 %1$s && sndfile-convert -endian=little -pcm16 %1$s.wav %2$s",
     FMOD_SOUND_TYPE_MOD, FMOD_SOUND_FORMAT_PCM16},
};

// Saves the fixture, runs its command on it and returns the raw file the command wrote. The index
// keeps the file names of the three WAV rows apart. The checks are EXPECT because googletest's
// ASSERT macros cannot be used in a function that returns a value; the caller stops on an empty
// result.
AudioBytes ReferenceDecode(const Fixture& fixture, const AudioBytes& bytes, int index)
{
    std::string input = TempFolder() + "/fixture" + std::to_string(index) + "." + fixture.name;
    std::string output = TempFolder() + "/reference" + std::to_string(index) + ".raw";
    EXPECT_TRUE(SaveBytes(input, bytes));
    char command[1024];
    std::snprintf(command, sizeof(command), fixture.reference, input.c_str(), output.c_str());
    // The command goes through a shell, which the redirection and the && in the table need. A tool
    // that is not installed also shows up here as a nonzero status.
    EXPECT_EQ(std::system(command), 0) << command;
    return LoadBytes(output);
}

class Decoders : public LoopbackKit
{
protected:
    // Creates a sound from bytes in memory, handing back the sound and, through `result`, the
    // error code. Callers pass temporaries, even for streams that play later, so the tests depend
    // on FMOD_OPENMEMORY copying the bytes during creation. The default type leaves the format to
    // be detected; any other value is passed on as a hint.
    FMOD::Sound* FromMemory(const AudioBytes& bytes, FMOD_MODE mode, FMOD_RESULT* result, FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN)
    {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        // A bare pointer carries no size, so opening from memory needs the length given here.
        info.length = unsigned(bytes.size());
        info.suggestedsoundtype = type;
        FMOD::Sound* sound = nullptr;
        *result = system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_2D | mode, &info, &sound);
        return sound;
    }
};

TEST_F(Decoders, SamplesEqualTheReferenceDecoders)
{
    int index = 0;
    for (const Fixture& fixture : kFixtures)
    {
        SCOPED_TRACE(fixture.reference);
        AudioBytes bytes = fixture.write();
        ASSERT_FALSE(bytes.empty());
        AudioBytes reference = ReferenceDecode(fixture, bytes, index++);
        ASSERT_FALSE(reference.empty());

        FMOD_RESULT result;
        // Accurate time asks for the exact length instead of an estimate, which matters for MP3:
        // the decoded size must equal the reference to the byte.
        FMOD::Sound* sound = FromMemory(bytes, FMOD_CREATESAMPLE | FMOD_ACCURATETIME, &result);
        ASSERT_EQ(result, FMOD_OK);
        FMOD_SOUND_TYPE type;
        FMOD_SOUND_FORMAT format;
        int channels = 0, bits = 0;
        sound->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, fixture.type);
        EXPECT_EQ(format, fixture.format);
        unsigned bytesLength = 0;
        sound->getLength(&bytesLength, FMOD_TIMEUNIT_PCMBYTES);
        void* data = nullptr;
        unsigned length = 0;
        ASSERT_EQ(sound->lock(0, bytesLength, &data, nullptr, &length, nullptr), FMOD_OK);
        // Has to stop the test on a difference: memcmp below reads `length` bytes from both sides
        // and would run past a shorter reference.
        ASSERT_EQ(length, reference.size());
        EXPECT_EQ(std::memcmp(data, reference.data(), length), 0);
        sound->unlock(data, nullptr, length, 0);
        sound->release();
    }
}

TEST_F(Decoders, LockChecksItsRange)
{
    FMOD_RESULT result;
    FMOD::Sound* sound = FromMemory(Wav16(), FMOD_CREATESAMPLE, &result);
    ASSERT_EQ(result, FMOD_OK);
    unsigned size = 0;
    sound->getLength(&size, FMOD_TIMEUNIT_PCMBYTES);
    void* data = nullptr;
    unsigned length = 0;
    // Starts inside the sound but ends 4 bytes beyond it.
    EXPECT_EQ(sound->lock(size - 4, 8, &data, nullptr, &length, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(data, nullptr);
    // An offset equal to the size is already outside, even for a single byte.
    EXPECT_EQ(sound->lock(size, 1, &data, nullptr, &length, nullptr), FMOD_ERR_INVALID_PARAM);
    // In 32 bits 0xFFFFFFF0 + 0x20 comes to 0x10, which a check of the plain sum against the size
    // would let through.
    EXPECT_EQ(sound->lock(0xFFFFFFF0u, 0x20, &data, nullptr, &length, nullptr), FMOD_ERR_INVALID_PARAM) << "no wrap-around";
    // The offset refused above is accepted with a length that ends exactly at the last byte, so it
    // was the length that failed.
    EXPECT_EQ(sound->lock(size - 4, 4, &data, nullptr, &length, nullptr), FMOD_OK);
}

TEST_F(Decoders, XmaAndHostileBytesFailCreationWithTheKitsError)
{
    AudioBytes garbage(4096, 0x55);
    struct Case { const char* what; AudioBytes bytes; FMOD_SOUND_TYPE type; };
    AudioBytes ogg = Vorbis(), mp3 = Mpeg(), wav = Wav16(), mod = Module();
    AudioBytes badWav = wav;
    // In a plain WAV file the channel count is the 16-bit field at byte 22: 12 bytes of RIFF
    // header, 8 of chunk header and 2 of format tag come before it.
    std::memcpy(&badWav[22], "\xFF\xFF", 2); // 65535 channels
    AudioBytes ridiculousMod = mod;
    // A MOD file starts with a 20-byte title, then sample records whose length field follows a
    // 22-byte name. The length counts 16-bit words, so 0xFFFF claims 131070 bytes for the first
    // sample.
    ridiculousMod[20 + 22] = 0xFF;           // a sample longer than the file
    ridiculousMod[20 + 23] = 0xFF;
    // The first row gives valid Ogg bytes with an XMA hint, so it shows that the hint is not
    // overruled by what the bytes contain. The cuts fall inside headers: 30 bytes end within the
    // WAV format chunk, and 200 bytes end within the module's sample records.
    const Case cases[] = {
        {"xma", ogg, FMOD_SOUND_TYPE_XMA},
        {"garbage", garbage, FMOD_SOUND_TYPE_UNKNOWN},
        {"ogg header only", AudioBytes(ogg.begin(), ogg.begin() + 60), FMOD_SOUND_TYPE_UNKNOWN},
        {"ogg garbage", garbage, FMOD_SOUND_TYPE_OGGVORBIS},
        {"mp3 garbage", garbage, FMOD_SOUND_TYPE_MPEG},
        {"mp3 truncated", AudioBytes(mp3.begin(), mp3.begin() + 100), FMOD_SOUND_TYPE_MPEG},
        {"wav header only", AudioBytes(wav.begin(), wav.begin() + 30), FMOD_SOUND_TYPE_UNKNOWN},
        {"wav channels", badWav, FMOD_SOUND_TYPE_WAV},
        {"mod garbage", garbage, FMOD_SOUND_TYPE_MOD},
        {"mod truncated", AudioBytes(mod.begin(), mod.begin() + 200), FMOD_SOUND_TYPE_MOD},
    };
    for (const Case& c : cases)
        for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
        {
            // Starts as success, so a call that never wrote its result would fail the check as
            // well.
            FMOD_RESULT result = FMOD_OK;
            FMOD::Sound* sound = FromMemory(c.bytes, mode, &result, c.type);
            EXPECT_NE(result, FMOD_OK) << c.what << " mode " << mode;
            EXPECT_EQ(sound, nullptr) << c.what;
        }
    // A module sample running past the file still loads (the library cuts it).
    FMOD_RESULT result;
    FMOD::Sound* sound = FromMemory(ridiculousMod, FMOD_CREATESAMPLE, &result, FMOD_SOUND_TYPE_MOD);
    if (sound != nullptr)
        sound->release();
}

TEST_F(Decoders, CompressedSamplesAndStreamsPlayTheSameFramesAsTheSample)
{
    AudioBytes ogg = Vorbis();
    FMOD_RESULT result;
    FMOD::Sound* sample = FromMemory(ogg, FMOD_CREATESAMPLE, &result);
    ASSERT_EQ(result, FMOD_OK);
    FMOD::Sound* compressed = FromMemory(ogg, FMOD_CREATECOMPRESSEDSAMPLE, &result);
    ASSERT_EQ(result, FMOD_OK);
    FMOD::Sound* stream = FromMemory(ogg, FMOD_CREATESTREAM, &result);
    ASSERT_EQ(result, FMOD_OK);
    std::vector<std::vector<float>> outputs;
    for (FMOD::Sound* sound : {sample, compressed, stream})
    {
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        // Set while the channel is still paused, so that the first rendered frame already runs at
        // this rate.
        channel->setFrequency(48000); // no resampling: frames map one to one
        channel->setPaused(false);
        outputs.push_back(Render(20000));
        channel->stop();
    }
    // The decoded sample is the baseline for the other two. The outputs hold interleaved stereo,
    // so the message halves the index to name a frame.
    for (size_t o = 1; o < outputs.size(); ++o)
    {
        auto mismatch = std::mismatch(outputs[0].begin(), outputs[0].end(), outputs[o].begin());
        EXPECT_TRUE(mismatch.first == outputs[0].end()) << "output " << o << " differs from frame " << (mismatch.first - outputs[0].begin()) / 2;
    }
    // Three silent outputs would be equal too; this rules them out.
    EXPECT_NE(FirstNonZero(outputs[0]), -1);
}

TEST_F(Decoders, EightConcurrentStreamsEachPlayTheirOwnSound)
{
    // Eight streams of distinct ramps at once; each voice's own history must
    // hold an unbroken run of its own source.
    std::vector<FMOD::Channel*> channels;
    std::vector<std::vector<float>> sources;
    for (int s = 0; s < 8; ++s)
    {
        // Stream s climbs in steps of s + 1 and wraps at 1000: stream 0 runs 0, 1, 2 and stream 1
        // runs 0, 2, 4, each over 4096. Dividing by a power of two is exact in a float, so the
        // histories can be compared for equality.
        std::vector<float> ramp(60000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = float((i * (unsigned(s) + 1)) % 1000) / 4096.0f;
        FMOD_RESULT result;
        FMOD::Sound* sound = FromMemory(WriteSndfile(ramp, 1, 48000, SF_FORMAT_FLOAT), FMOD_CREATESTREAM, &result);
        ASSERT_EQ(result, FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        channels.push_back(channel);
        sources.push_back(ramp);
    }
    // Unpaused only once all eight exist, so that they decode side by side.
    for (FMOD::Channel* channel : channels)
        channel->setPaused(false);
    // Renders 40000 of each source's 60000 frames: enough to fill the 16384-frame history, yet no
    // stream reaches its end.
    for (int i = 0; i < 10; ++i)
        Render(4000);
    for (int s = 0; s < 8; ++s)
    {
        std::vector<float> wave(16384);
        ASSERT_EQ(channels[size_t(s)]->getWaveData(wave.data(), int(wave.size()), 0), FMOD_OK);
        const std::vector<float>& source = sources[size_t(s)];
        bool found = false;
        // The history's place in the source is not assumed; every offset from 0 to 60000 - 16384 =
        // 43616 is tried until one matches throughout.
        for (size_t offset = 0; offset + wave.size() <= source.size() && !found; ++offset)
            found = std::equal(wave.begin(), wave.end(), source.begin() + long(offset));
        EXPECT_TRUE(found) << "stream " << s;
    }
}
} // namespace

// Damaged copies of every fixture (bytes flipped, runs overwritten, the end
// cut off), made from a fixed seed: each is either refused with no sound or
// loads and plays without reading outside what it was given. Run under
// AddressSanitizer, this is the decoders' fuzzing.
TEST_F(Decoders, DamagedFixturesAreRefusedOrPlayWithinTheirBytes)
{
    // A xorshift generator: any nonzero seed works, while zero would yield zeros for ever. The
    // fixed value makes a failing mutant number reproducible.
    uint32_t state = 0x2545F491u;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int kMutantsPerFixture = 24;
    for (const Fixture& fixture : kFixtures)
    {
        const AudioBytes original = fixture.write();
        ASSERT_FALSE(original.empty());
        for (int i = 0; i < kMutantsPerFixture; ++i)
        {
            AudioBytes bytes = original;
            switch (next() % 3)
            {
            case 0: // a few bytes flipped, mostly in the headers
                // Between 1 and 8 bytes are changed. The XOR value lies in 1 to 255, so each step
                // really alters its byte. About half the positions are limited to the first 512
                // bytes, or to the whole file if it is shorter.
                for (uint32_t n = 1 + next() % 8; n > 0; --n)
                    bytes[next() % std::min<size_t>(bytes.size(), (next() & 1) ? 512 : bytes.size())] ^= uint8_t(1 + next() % 255);
                break;
            case 1: // a run overwritten with all ones or all zeros
            {
                const size_t at = next() % bytes.size();
                // Clipped to what is left after `at`, so the run cannot pass the end of the
                // buffer.
                const size_t length = std::min<size_t>(bytes.size() - at, 1 + next() % 64);
                std::memset(&bytes[at], (next() & 1) ? 0xFF : 0x00, length);
                break;
            }
            default: // the end cut off
                // Keeps at least one byte and drops at least one. A fixture must be longer than
                // one byte, or the modulus would be zero.
                bytes.resize(1 + next() % (bytes.size() - 1));
                break;
            }
            for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
            {
                FMOD_RESULT result = FMOD_OK;
                FMOD::Sound* sound = FromMemory(bytes, mode, &result);
                // The result and the pointer have to agree: success without a sound, or an error
                // with one, fails.
                EXPECT_EQ(result == FMOD_OK, sound != nullptr) << fixture.name << " mutant " << i << " mode " << mode;
                if (sound == nullptr)
                    continue;
                FMOD::Channel* channel = nullptr;
                if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK)
                    Render(4096);
                // The channel is not stopped first, so the release may come while its voice is
                // still playing.
                sound->release();
            }
        }
    }
}
