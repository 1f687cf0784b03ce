/*
 * Reads and writes the stored clip, makes its FMOD sound and hands out channels that play it.
 * After Transfer, one of the awake calls runs LoadSound, which cleans up, calls CreateSound and
 * reads the real properties back from the sound. CreateSound tries its sources in a fixed order:
 * download, movie, user-generated, then resource file or bytes in memory. m_Sound is the current
 * sound, while m_CachedSounds owns the instances of a stream that play side by side. The list of
 * live clips is shared between threads under its own lock.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Export/WWW/WWW.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>

// Changes here together with gLiveClips and under the same lock, so the two agree whenever that
// lock is free.
int AudioClip::s_AudioClipCount = 0;

namespace
{
// Clips may be made on the loading thread.
std::mutex gLiveClipsLock;
// Plain pointers that own nothing: the constructor adds a clip and the destructor takes it out.
std::vector<AudioClip*> gLiveClips;
} // namespace

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    std::lock_guard<std::mutex> guard(gLiveClipsLock);
    gLiveClips.push_back(this);
    ++s_AudioClipCount;
}

// The clip leaves the live list before its sound is released, so a walk that starts later can't
// meet a half-destroyed clip.
AudioClip::~AudioClip()
{
    {
        // The inner scope gives the lock back before Cleanup, so no FMOD call is made while the
        // list is locked.
        std::lock_guard<std::mutex> guard(gLiveClipsLock);
        gLiveClips.erase(std::remove(gLiveClips.begin(), gLiveClips.end(), this), gLiveClips.end());
        --s_AudioClipCount;
    }
    Cleanup();
    // Gives back the reference that InitStream took with Retain.
    if (m_WWW != nullptr)
        m_WWW->Release();
    m_WWW = nullptr;
    // The movie points back at its clip. The link is cleared only if it still names this clip,
    // since another one may have taken its place.
    if (m_MoviePlayback != nullptr && m_MoviePlayback->GetMovieAudioClip() == this)
        m_MoviePlayback->SetMovieAudioClip(nullptr);
}

// Visits a copy of the list with the lock already released, because the constructor and destructor
// take the same non-recursive lock and a visitor that made a clip would deadlock. The copy holds
// plain pointers, so the clips must stay alive until the walk ends.
void AudioClip::ForEachLiveClip(void (*visit)(AudioClip&))
{
    std::vector<AudioClip*> clips;
    {
        std::lock_guard<std::mutex> guard(gLiveClipsLock);
        clips = gLiveClips;
    }
    for (AudioClip* clip : clips)
        visit(*clip);
}

namespace
{
// True for the streamed readers of both byte orders and false for other transfer types. Transfer
// uses it to compile the ReadStreamingInfo call for those readers alone.
template<class T> struct IsStreamedRead : std::false_type {};
template<bool kSwap> struct IsStreamedRead<StreamedBinaryRead<kSwap>> : std::true_type {};

// Targets whose players read the short form of a clip.
bool WritesShortForm(int platform)
{
    return platform == 18 || platform == 20;
}

// Writes the lowest byte first whatever the host's byte order. For example 44100, which is 0xAC44,
// becomes 44 AC 00 00 with four bytes and 44 AC with two.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// The 44-byte header of a PCM WAV file, then the bytes.
std::vector<std::uint8_t> WavImage(const std::vector<std::uint8_t>& data, int channels, int rate, int bits)
{
    std::vector<std::uint8_t> image;
    const std::uint32_t length = std::uint32_t(data.size());
    const int bytesPerSample = bits / 8;
    image.insert(image.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of data make a 1044-byte image
    // and the value 1036.
    PutLE(image, length + 36, 4);
    image.insert(image.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // 16 is the length of the format fields that follow, and the 1 after it marks plain PCM.
    PutLE(image, 16, 4);
    PutLE(image, 1, 2);
    PutLE(image, std::uint32_t(channels), 2);
    PutLE(image, std::uint32_t(rate), 4);
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 44100 * 2 * 2
    // = 176400 and 2 * 2 = 4.
    PutLE(image, std::uint32_t(rate * channels * bytesPerSample), 4);
    PutLE(image, std::uint32_t(channels * bytesPerSample), 2);
    PutLE(image, std::uint32_t(bits), 2);
    image.insert(image.end(), {'d', 'a', 't', 'a'});
    PutLE(image, length, 4);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}
} // namespace

// One body serves reading and writing, so the order of the calls is the stored layout: moving,
// adding or dropping a field breaks existing data unless the version is raised and the old order
// is kept in TransferLegacy.
template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // The test is made at compile time, so other transfer types need no GetBuildTarget.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite<false>>)
    {
        if (WritesShortForm(transfer.GetBuildTarget().platform))
        {
            // The count is asked of the live sound, so a clip with neither sound nor movie writes
            // 0.
            std::uint32_t samples = GetSampleCount();
            transfer.Transfer(samples, "m_SampleCount");
            transfer.Transfer(m_3D, "m_3D");
            // Platform 20 pads after the bool, while for 18 the audio data follows it directly.
            if (transfer.GetBuildTarget().platform == 20)
                transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        TransferLegacy(transfer);
        return;
    }
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_3D, "m_3D");
    transfer.Transfer(m_UseHardware, "m_UseHardware");
    // Pads after the two bools, before the integer that follows. Reader and writer must both do it
    // or the later fields shift.
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream");
    // m_Stream has to be read before this test. On success m_StreamData names the file range and
    // CreateSound opens it by path; in the other cases the bytes are read inline below.
    if constexpr (IsStreamedRead<TransferFunction>::value)
    {
        // A streamed clip's bytes stay in the resource file.
        if (m_Stream == 2 && transfer.ReadStreamingInfo(&m_StreamData))
        {
            m_AudioData.clear();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

template<class TransferFunction>
void AudioClip::TransferLegacy(TransferFunction& transfer)
{
    bool decompressOnLoad = false;
    // Version 3 already stores m_Format and m_Type as they are used now, and differs in holding a
    // flag where m_Stream is today. A set flag becomes mode 0, a plain in-memory sound; a clear
    // one becomes mode 1, which GetMode turns into a compressed sample or a stream.
    if (transfer.IsOldVersion(3))
    {
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_3D, "m_3D");
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
        m_Stream = decompressOnLoad ? 0 : 1;
        return;
    }
    int oldFormat = 0;
    std::uint32_t size = 0;
    transfer.Transfer(oldFormat, "m_Format");
    transfer.Transfer(m_Frequency, "m_Freq");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(size, "m_Size");
    transfer.Transfer(m_AudioData, "audio data");
    transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
    // Bytes past the stored size are cut here, before they could be counted into the WAV header's
    // data length. With 1003 bytes and a size of 1000, the last 3 go.
    if (m_AudioData.size() > size)
        m_AudioData.resize(size);
    ReadLegacyVersion12(oldFormat, transfer.ConvertEndianess(), decompressOnLoad);
}

// Turns the old format code into today's fields. Raw samples are put in the right byte order and
// wrapped as a WAV image, while Ogg Vorbis bytes stay as they are and are only searched for their
// channel count.
void AudioClip::ReadLegacyVersion12(int oldFormat, bool otherByteOrder, bool decompressOnLoad)
{
    // Both tables are indexed by the same code and must stay equally long, in step with the range
    // test below. Code 4, for instance, gives 16-bit raw data, and code 5 gives Ogg Vorbis.
    static const int kFormatByCode[] = {FMOD_SOUND_FORMAT_NONE, FMOD_SOUND_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM16,
                                        FMOD_SOUND_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCM16};
    static const int kTypeByCode[] = {FMOD_SOUND_TYPE_UNKNOWN, FMOD_SOUND_TYPE_RAW, FMOD_SOUND_TYPE_RAW,
                                      FMOD_SOUND_TYPE_RAW, FMOD_SOUND_TYPE_RAW, FMOD_SOUND_TYPE_OGGVORBIS};
    // A code outside 0 to 5, such as 9 or -1, is taken as 0, which ends up below as 16-bit stereo.
    const int code = oldFormat >= 0 && oldFormat <= 5 ? oldFormat : 0;
    m_Format = kFormatByCode[code];
    m_Type = kTypeByCode[code];
    m_Stream = decompressOnLoad ? 0 : 1;
    // The samples were read as plain bytes, so each pair is swapped here: 12 34 becomes 34 12. The
    // type test is needed because Ogg Vorbis also has PCM16 in the table, yet its bytes are an
    // encoded stream. The swap must come before the WAV header is added, or it would scramble the
    // header too. An odd last byte stays as it is.
    if (otherByteOrder && m_Type != FMOD_SOUND_TYPE_OGGVORBIS && m_Format == FMOD_SOUND_FORMAT_PCM16)
        for (size_t i = 0; i + 1 < m_AudioData.size(); i += 2)
            std::swap(m_AudioData[i], m_AudioData[i + 1]);
    // Codes 1 and 2 are the mono ones, and a mono clip also becomes a 3D clip.
    const bool mono = code == 1 || code == 2;
    m_Channels = mono ? 1 : 2;
    m_3D = mono;
    if (code != 5)
    {
        // Codes 1 and 3 hold 8-bit data: their header says so, or the bytes
        // would play as noise.
        const int bits = m_Format == FMOD_SOUND_FORMAT_PCM8 ? 8 : 16;
        // The header takes the rate and channel count from the members, so both must be set by
        // now.
        m_AudioData = WavImage(m_AudioData, m_Channels, m_Frequency, bits);
        m_Format = bits == 8 ? FMOD_SOUND_FORMAT_PCM8 : FMOD_SOUND_FORMAT_PCM16;
        m_Type = FMOD_SOUND_TYPE_WAV;
        return;
    }
    // Ogg Vorbis: the channel count from the identification header.
    const std::vector<std::uint8_t>& b = m_AudioData;
    // Checks for a first Ogg page with one segment: 27 header bytes and a one-byte segment table
    // put the packet at offset 28. There the type byte 1, "vorbis" and a four-byte version lead to
    // the channel count at offset 39, hence the minimum of 40 bytes. The masked flags must equal
    // 2, the start of a stream.
    const bool oggStart = b.size() >= 40 && std::memcmp(b.data(), "OggS", 4) == 0 && b[4] == 0 && (b[5] & 7) == 2 && b[28] == 1 &&
                          std::memcmp(b.data() + 29, "vorbis", 6) == 0;
    if (oggStart)
    {
        m_Channels = b[39];
        m_3D = m_Channels == 1;
    }
    else
    {
        // Without a readable header the clip is taken as 2D stereo.
        m_Channels = 2;
        m_3D = false;
    }
}

void AudioClip::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void AudioClip::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
// A clip holds no object references: only the named part is walked.
void AudioClip::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Super::Transfer(t); }
void AudioClip::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void AudioClip::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void AudioClip::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    LoadSound();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A second LoadSound would do harm, not just waste time: CreateSound may already have freed
    // m_AudioData, so Cleanup would drop the good sound and nothing would be left to make a new
    // one from.
    if ((mode & kDidLoadThreaded) == 0)
        LoadSound();
}

// The first matching source decides how the sound is opened, in an order that has to fit
// CreateSound. The resource file branch leaves out FMOD_OPENMEMORY because CreateSound then passes
// a path, not bytes. With m_Stream at 1, WAV bytes give a compressed sample, while Ogg Vorbis is
// not in compressedKind and gives a stream from memory.
FMOD_MODE AudioClip::GetMode() const
{
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF | (m_3D ? FMOD_3D : FMOD_2D);
    const bool compressedKind = m_Type == FMOD_SOUND_TYPE_AIFF || m_Type == FMOD_SOUND_TYPE_IT || m_Type == FMOD_SOUND_TYPE_MOD ||
                                m_Type == FMOD_SOUND_TYPE_MPEG || m_Type == FMOD_SOUND_TYPE_S3M || m_Type == FMOD_SOUND_TYPE_WAV ||
                                m_Type == FMOD_SOUND_TYPE_XM || m_Type == FMOD_SOUND_TYPE_XMA;
    if (m_ExternalStream)
        mode |= FMOD_CREATESTREAM;
    else if (m_UserGenerated)
        mode |= FMOD_OPENUSER | (m_UserIsStream ? FMOD_MODE(FMOD_CREATESTREAM) : FMOD_MODE(0));
    else if (!m_StreamData.path.empty())
        mode |= FMOD_CREATESTREAM;
    else if ((m_Stream == 1 || m_Stream == 2) && compressedKind)
        mode |= FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE;
    else if (m_Stream == 1 || m_Stream == 2)
        mode |= FMOD_OPENMEMORY | FMOD_CREATESTREAM;
    else
        mode |= FMOD_OPENMEMORY;
    // Makes FMOD scan the data for an exact length, which costs load time, so it is kept to
    // tracker modules and MPEG.
    if (m_Type == FMOD_SOUND_TYPE_IT || m_Type == FMOD_SOUND_TYPE_MOD || m_Type == FMOD_SOUND_TYPE_MPEG || m_Type == FMOD_SOUND_TYPE_S3M ||
        m_Type == FMOD_SOUND_TYPE_XM)
        mode |= FMOD_ACCURATETIME;
    return mode;
}

// Sets m_Sound as well as returning it, and does not release the sound that was there. A caller
// must first release the old one or have it in m_CachedSounds, as GetCachedChannel does.
FMOD::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_WWW != nullptr)
    {
        // A download that is not streamed must be complete first. The null result lets ReadyToPlay
        // try again later.
        if (!m_WWWStream && !m_WWW->IsDone())
            return nullptr;
        m_Sound = manager->CreateFMODSoundFromWWW(m_WWW, m_3D, FMOD_SOUND_TYPE(m_Type), FMOD_SOUND_FORMAT(m_Format), unsigned(m_Frequency),
                                                  unsigned(m_Channels), m_WWWStream, m_WWWCompressed, this);
        return m_Sound;
    }
    if (m_MoviePlayback != nullptr)
    {
        // The movie's present rate and channel count replace the stored ones. If either is not
        // positive, no sound is made and m_Sound is returned as it stands, which is null after
        // LoadSound's Cleanup.
        m_Frequency = m_MoviePlayback->GetMovieAudioRate();
        m_Channels = m_MoviePlayback->GetMovieAudioChannelCount();
        if (m_Frequency > 0 && m_Channels > 0)
            m_Sound = manager->CreateFMODSoundFromMovie(this, m_3D);
        return m_Sound;
    }
    if (m_UserGenerated)
        return CreateUserGeneratedSound();

    FMOD_CREATESOUNDEXINFO exInfo = {};
    exInfo.cbsize = sizeof(exInfo);
    exInfo.length = unsigned(m_AudioData.size());
    exInfo.numchannels = m_Channels;
    exInfo.defaultfrequency = m_Frequency;
    exInfo.format = FMOD_SOUND_FORMAT(m_Format);
    exInfo.suggestedsoundtype = FMOD_SOUND_TYPE(m_Type);
    exInfo.userdata = this;
    const FMOD_MODE mode = GetMode();
    const void* nameOrData = m_AudioData.data();
    if (!m_StreamData.path.empty())
    {
        // The clip is a range inside a larger file, so its length and offset come from
        // m_StreamData, not from the empty m_AudioData.
        exInfo.length = m_StreamData.size;
        exInfo.fileoffset = m_StreamData.offset;
        nameOrData = m_StreamData.path.c_str();
    }
    else if (m_AudioData.empty())
        return nullptr; // an in-memory clip without bytes has no sound
    FMOD::Sound* sound = manager->CreateFMODSound(nameOrData, exInfo, mode, m_UseHardware, this);
    // A stream from memory goes on reading m_AudioData while it plays, so those bytes must outlive
    // the sound. In the other case swapping with an empty vector gives the memory back, where
    // clear() would keep the capacity.
    if (m_StreamData.path.empty() && (mode & FMOD_CREATESTREAM) == 0)
    {
        // Decoded or compressed: the kit keeps what it needs.
        std::vector<std::uint8_t>().swap(m_AudioData);
    }
    m_Sound = sound;
    return sound;
}

void AudioClip::ReadSoundProps(FMOD::Sound* sound)
{
    FMOD_SOUND_TYPE type;
    FMOD_SOUND_FORMAT format;
    int channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    // Type and format are filled in only when still 0, so a stored value wins over what FMOD
    // reports. Channels, bits, rate and the 3D flag are overwritten with the sound's own.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = int(frequency);
    FMOD_MODE mode = 0;
    sound->getMode(&mode);
    m_3D = (mode & FMOD_3D) != 0;
}

// False need not mean an error: a download that is still arriving also ends here, and ReadyToPlay
// calls again.
bool AudioClip::LoadSound()
{
    // Must come first, since CreateSound overwrites m_Sound without releasing it.
    Cleanup();
    FMOD::Sound* sound = CreateSound();
    if (sound == nullptr)
        return false;
    m_OpenState = FMOD_OPENSTATE_READY;
    FMOD_MODE mode = 0;
    sound->getMode(&mode);
    // One FMOD stream can play only once at a time, so it enters the cache with no channel yet and
    // GetCachedChannel can use it for the first play. A streamed download stays out because
    // CreateChannel makes its sound anew for each play.
    if ((mode & FMOD_CREATESTREAM) != 0 && !m_UseHardware && !m_WWWStream)
        m_CachedSounds.push_back(std::make_pair(sound, static_cast<FMOD::Channel*>(nullptr)));
    ReadSoundProps(sound);
    return true;
}

bool AudioClip::GetSoundProps()
{
    if (m_Sound == nullptr)
        return false;
    ReadSoundProps(m_Sound);
    return true;
}

// Releases m_Sound alone. It must not be called while m_CachedSounds holds the same sound, or
// Cleanup would release it a second time.
void AudioClip::ReleaseSound()
{
    if (m_Sound != nullptr)
        m_Sound->release();
    m_Sound = nullptr;
}

void AudioClip::Cleanup()
{
    // With a filled cache, m_Sound can be one of its entries. Only the entries are released then,
    // so that no sound is released twice.
    if (m_CachedSounds.empty())
        ReleaseSound();
    else
    {
        for (std::pair<FMOD::Sound*, FMOD::Channel*>& pair : m_CachedSounds)
        {
            // The channel plays from the sound released next, so it is stopped first.
            if (pair.second != nullptr)
                pair.second->stop();
            pair.first->release();
        }
        m_CachedSounds.clear();
    }
    m_Sound = nullptr;
}

void AudioClip::Reload()
{
    // A clip that still has its bytes, or one that is user-generated and needs none, rebuilds its
    // sound on the spot. A clip with neither bytes nor a file stays as it is.
    if (!m_AudioData.empty() || m_UserGenerated)
    {
        LoadSound();
        return;
    }
    // Decoded bytes were freed: read the clip again from its file.
    if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(this);
}

FMOD_SOUND_TYPE AudioClip::GetFormatFromExtension(const std::string& extension)
{
    std::string lower = extension;
    // Takes the extension without its dot and in either case, so "OGG" matches and ".ogg" does
    // not. The unsigned char parameter matters because std::tolower is undefined for negative
    // values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "ogg")
        return FMOD_SOUND_TYPE_OGGVORBIS;
    if (lower == "mp2" || lower == "mp3")
        return FMOD_SOUND_TYPE_MPEG;
    if (lower == "wav")
        return FMOD_SOUND_TYPE_WAV;
    if (lower == "it")
        return FMOD_SOUND_TYPE_IT;
    if (lower == "xm")
        return FMOD_SOUND_TYPE_XM;
    if (lower == "s3m")
        return FMOD_SOUND_TYPE_S3M;
    if (lower == "mod")
        return FMOD_SOUND_TYPE_MOD;
    return FMOD_SOUND_TYPE_UNKNOWN;
}

// MPEG is recognised but refused, in line with InitStream: "wav" gives true, "mp3" and an unknown
// extension give false.
bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    FMOD_SOUND_TYPE type = GetFormatFromExtension(extension);
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_MPEG;
}

// Copies the bytes, so the caller keeps its buffer. The fields must be set before LoadSound, which
// reads them through GetMode and CreateSound. Afterwards m_AudioData may be empty again.
bool AudioClip::SetAudioData(const std::uint8_t* bytes, std::uint32_t size, bool threeD, bool hardware, int streamMode, bool external,
                             FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format)
{
    m_ExternalStream = external;
    m_Stream = streamMode;
    m_3D = threeD;
    m_UseHardware = hardware;
    m_Type = type;
    m_Format = format;
    m_AudioData.assign(bytes, bytes + size);
    return LoadSound();
}

// Doubles as the retry for downloads and movies: until the sound is open, each call runs LoadSound
// again. Other clips give true even without a sound, and CreateChannel then returns null.
bool AudioClip::ReadyToPlay()
{
    if ((m_WWW == nullptr && m_MoviePlayback == nullptr) || m_OpenState == FMOD_OPENSTATE_READY)
        return true;
    if (!LoadSound())
    {
        m_OpenState = FMOD_OPENSTATE_CONNECTING;
        return false;
    }
    return true;
}

FMOD::Channel* AudioClip::CreateChannel(AudioSource*)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_Sound == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    // A sample can feed many channels at once, so plays share m_Sound.
    if (!IsFMODStream())
        channel = manager->GetFreeFMODChannel(m_Sound, true);
    else if (m_WWW != nullptr && m_WWWStream)
    {
        // A streamed download is opened afresh for each play. The old sound is released first
        // because CreateSound would overwrite the pointer.
        ReleaseSound();
        if (CreateSound() != nullptr)
            channel = manager->GetFreeFMODChannel(m_Sound, true);
    }
    else
        channel = GetCachedChannel();
    // Set3D reaches m_Sound and the cached channels, so another cached sound may still carry the
    // old mode. Setting it on the new channel covers that.
    if (channel != nullptr)
        channel->setMode(m_3D ? FMOD_3D : FMOD_2D);
    return channel;
}

// Looks for a cached sound that is not in use and grows the cache when there is none: with two
// entries both playing, a third sound is made and stored with its channel.
FMOD::Channel* AudioClip::GetCachedChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return nullptr;
    for (std::pair<FMOD::Sound*, FMOD::Channel*>& pair : m_CachedSounds)
    {
        // m_Sound follows the entry being tried, so it matches the channel that is returned.
        m_Sound = pair.first;
        if (pair.second != nullptr)
        {
            bool playing = false, paused = false;
            // A paused channel counts as in use, since its owner may resume it. A failed query
            // counts as free, as FMOD reports an error for a channel handle that is no longer
            // valid.
            if (pair.second->isPlaying(&playing) == FMOD_OK && playing)
                continue;
            if (pair.second->getPaused(&paused) == FMOD_OK && paused)
                continue;
        }
        FMOD::Channel* channel = nullptr;
        // The channel starts paused, so the caller can set it up before anything is heard.
        if (manager->GetFMODSystem()->playSound(FMOD_CHANNEL_FREE, pair.first, true, &channel) == FMOD_OK && channel != nullptr)
        {
            pair.second = channel;
            return channel;
        }
    }
    // Every instance plays: one more sound for this play.
    if (CreateSound() == nullptr)
        return nullptr;
    FMOD::Channel* channel = manager->GetFreeFMODChannel(m_Sound, true);
    if (channel == nullptr)
        return nullptr;
    m_CachedSounds.push_back(std::make_pair(m_Sound, channel));
    return channel;
}

void AudioClip::Set3D(bool threeD)
{
    m_3D = threeD;
    const FMOD_MODE mode = threeD ? FMOD_3D : FMOD_2D;
    // The sound's mode applies to later plays. Channels already playing have a mode of their own
    // and are changed one by one.
    if (m_Sound != nullptr)
        m_Sound->setMode(mode);
    for (std::pair<FMOD::Sound*, FMOD::Channel*>& pair : m_CachedSounds)
        if (pair.second != nullptr)
            pair.second->setMode(mode);
}

unsigned MovieTrackUnits(float seconds, double perSecond)
{
    const double units = double(seconds) * perSecond;
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. The upper
    // bound is checked before the cast, which is undefined for a value out of range. 2.5 seconds
    // at 44100 give 110250.
    if (!(units > 0))
        return 0;
    return units < 4294967295.0 ? unsigned(units) : 0xFFFFFFFFu;
}

unsigned AudioClip::GetLength() const
{
    // An unknown (negative) duration reads as it always did, a wrapped
    // negative count; a huge or NaN one saturates instead of overflowing.
    if (m_MoviePlayback != nullptr)
        return unsigned(FloatToIntSaturated(m_MoviePlayback->GetMovieDuration() * 1000.0f));
    unsigned length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, FMOD_TIMEUNIT_MS);
    return length;
}

float AudioClip::GetLengthSec() const
{
    if (m_MoviePlayback != nullptr)
        return m_MoviePlayback->GetMovieDuration();
    return float(GetLength()) / 1000.0f;
}

unsigned AudioClip::GetSampleCount() const
{
    if (m_MoviePlayback != nullptr)
    {
        const unsigned frames = MovieTrackUnits(m_MoviePlayback->GetMovieDuration(), double(m_Frequency));
        // The product is formed in 64 bits and then capped: 2 channels of 3000000000 frames would
        // wrap in 32 bits, but give 4294967295 here. A negative channel count is taken as 0.
        return unsigned(std::min<std::uint64_t>(std::uint64_t(m_Channels > 0 ? m_Channels : 0) * frames, 0xFFFFFFFFu));
    }
    unsigned length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    return length;
}

unsigned AudioClip::GetSoundSize() const
{
    unsigned size = 0;
    // Both masks have all bits set, so no kind of memory is left out of the sum.
    if (m_Sound != nullptr)
        m_Sound->getMemoryInfo(0xFFFFFFFFu, 0xFFFFFFFFu, &size, nullptr);
    return size;
}

bool AudioClip::IsFMODStream() const
{
    // Asks the sound itself, not GetMode(), so a clip without a sound is not a stream.
    FMOD_MODE mode = 0;
    if (m_Sound != nullptr)
        m_Sound->getMode(&mode);
    return (mode & FMOD_CREATESTREAM) != 0;
}

bool AudioClip::IsOggCompressible() const
{
    // Old raw PCM clips pass too, since ReadLegacyVersion12 makes them WAV.
    return m_Type == FMOD_SOUND_TYPE_WAV && m_Format != FMOD_SOUND_FORMAT_PCM32;
}

IMPLEMENT_CLASS_HAS_INIT(AudioClip)
