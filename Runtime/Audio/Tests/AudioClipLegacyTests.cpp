// Clips stored by older players, read by the tolerant reader.

#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// A clip in the version 3 stored layout. The order of the Transfer calls and the places of Align
// are the format: Store writes them out and the reader meets them in this order, so moving a line
// changes what is tested.
struct ClipV3
{
    std::string name = "old";
    int format = 2, type = 20;
    bool threeD = false;
    Bytes data = {1, 2, 3, 4};
    bool decompress = false;
    static const char* GetTypeString() { return "AudioClip"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(threeD, "m_3D");
        // The one-byte flag before this would leave the array's length off a four-byte boundary.
        transfer.Align();
        transfer.Transfer(data, "m_AudioData");
        transfer.Transfer(decompress, "m_DecompressOnLoad");
        transfer.Align();
    }
};

// One struct serves versions 1 and 2. They differ in the frequency field's name, chosen by
// version, which a test must set before it calls Store.
struct ClipV12
{
    int version = 2;
    std::string name = "older";
    int code = 4;
    int rate = 22050;
    // Stored apart from the array's own length, so a test that replaces data has to set this to
    // data.size() as well.
    std::uint32_t size = 8;
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    bool decompress = true;
    static const char* GetTypeString() { return "AudioClip"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(code, "m_Format");
        transfer.Transfer(rate, version == 1 ? "m_Freq" : "m_Frequency");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(data, "audio data");
        transfer.Transfer(decompress, "m_DecompressOnLoad");
        transfer.Align();
    }
};

// Copies four bytes out with memcpy, as an offset into the image need not be aligned for a direct
// load. The value comes in the host's byte order, and the caller keeps at + 4 within the vector.
std::uint32_t U32(const Bytes& b, size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
std::uint16_t U16(const Bytes& b, size_t at)
{
    std::uint16_t v;
    std::memcpy(&v, &b[at], 2);
    return v;
}

TEST_F(AudioManagerTest, VersionThreeKeepsItsBytesAndMapsDecompressOnLoad)
{
    for (bool decompress : {true, false})
    {
        ClipV3 legacy;
        legacy.decompress = decompress;
        AudioClip& clip = *Make<AudioClip>();
        ReadTolerantly(clip, Store(legacy));
        EXPECT_STREQ(clip.GetName(), "old");
        EXPECT_EQ(clip.m_Format, 2);
        EXPECT_EQ(clip.m_Type, 20);
        EXPECT_FALSE(clip.m_3D);
        EXPECT_EQ(clip.m_AudioData, legacy.data);
        // The old flag turns into the load mode: true gives 0, false gives 1.
        EXPECT_EQ(clip.m_Stream, decompress ? 0 : 1);
    }
}

TEST_F(AudioManagerTest, VersionsOneAndTwoBecomeWavImages)
{
    struct Case { int version; int code; int channels; bool threeD; int bits; };
    // Codes 1 and 3 hold 8-bit data: their image says so.
    for (Case c : {Case{2, 4, 2, false, 16}, Case{2, 2, 1, true, 16}, Case{1, 1, 1, true, 8}, Case{1, 3, 2, false, 8}})
    {
        ClipV12 legacy;
        legacy.version = c.version;
        legacy.code = c.code;
        AudioClip& clip = *Make<AudioClip>();
        ReadTolerantly(clip, Store(legacy));
        const Bytes& image = clip.m_AudioData;
        // A 44-byte header and the 8 stored bytes. This stops the test on a shorter image, since
        // the checks below index up to byte 44.
        ASSERT_EQ(image.size(), 44u + 8u) << c.code;
        EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
        // The RIFF size leaves out the first 8 bytes: 52 - 8 = 44.
        EXPECT_EQ(U32(image, 4), 8u + 36u);
        EXPECT_EQ(std::memcmp(&image[8], "WAVEfmt ", 8), 0);
        EXPECT_EQ(U32(image, 16), 16u);
        EXPECT_EQ(U16(image, 20), 1u);
        EXPECT_EQ(U16(image, 22), unsigned(c.channels)) << c.code;
        EXPECT_EQ(U32(image, 24), 22050u);
        // Bytes per second: code 4 gives 22050 * 2 * 2 = 88200, code 1 gives 22050 * 1 * 1 =
        // 22050.
        EXPECT_EQ(U32(image, 28), 22050u * unsigned(c.channels) * unsigned(c.bits / 8)) << c.code;
        EXPECT_EQ(U16(image, 32), unsigned(c.channels * c.bits / 8)) << c.code;
        EXPECT_EQ(U16(image, 34), unsigned(c.bits)) << c.code;
        EXPECT_EQ(std::memcmp(&image[36], "data", 4), 0);
        EXPECT_EQ(U32(image, 40), 8u);
        EXPECT_EQ(image[44], 1);
        EXPECT_EQ(clip.m_Type, FMOD_SOUND_TYPE_WAV);
        EXPECT_EQ(clip.m_Format, c.bits == 8 ? FMOD_SOUND_FORMAT_PCM8 : FMOD_SOUND_FORMAT_PCM16);
        EXPECT_EQ(clip.m_3D, c.threeD) << c.code;
        EXPECT_EQ(clip.m_Stream, 0);
        EXPECT_EQ(clip.m_Frequency, 22050);
    }
}

TEST_F(AudioManagerTest, VersionTwoVorbisTakesItsChannelsFromTheFirstPage)
{
    // A first Ogg page made by hand. With the packet at 28, its type byte, the six letters and a
    // four-byte version put the channel count at 28 + 1 + 6 + 4 = 39.
    Bytes page(58, 0);
    std::memcpy(page.data(), "OggS", 4);
    page[5] = 2;     // beginning of stream
    page[28] = 1;    // identification packet
    std::memcpy(&page[29], "vorbis", 6);
    page[39] = 1;    // mono
    ClipV12 legacy;
    legacy.code = 5;
    legacy.data = page;
    legacy.size = std::uint32_t(page.size());
    AudioClip& clip = *Make<AudioClip>();
    ReadTolerantly(clip, Store(legacy));
    EXPECT_EQ(clip.m_Type, FMOD_SOUND_TYPE_OGGVORBIS);
    EXPECT_EQ(clip.m_Channels, 1);
    EXPECT_TRUE(clip.m_3D);
    EXPECT_EQ(clip.m_AudioData, page) << "Vorbis bytes stay as they are";

    legacy.data.assign(20, 0); // not an Ogg page: stereo, not 3D
    legacy.size = 20;
    AudioClip& other = *Make<AudioClip>();
    ReadTolerantly(other, Store(legacy));
    EXPECT_EQ(other.m_Channels, 2);
    EXPECT_FALSE(other.m_3D);
}
} // namespace
