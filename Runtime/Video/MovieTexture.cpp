/*
 * Feeds encoded movie bytes, stored in the asset or arriving through a WWW, to a MoviePlayback and
 * sizes the texture's video memory to the decoded picture. Waking, Play and ReadyToPlay all load
 * through TryLoadMovie, and the other controls reach the playback only once HasMovie sees audio or
 * video. Update and UploadToGfxDevice then bring pictures to the texture. The audio clip and the
 * playback refer to each other, so code that changes the clip must keep both sides in step.
 */
#include "Runtime/Video/MovieTexture.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>

namespace
{
const int kNotEditableMask = 1 << 4;
}

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_MoviePlayback.SetMovieTexture(this);
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

MovieTexture::~MovieTexture()
{
    // Drops the reference that InitStream took.
    if (m_DataStream != nullptr)
        m_DataStream->Release();
}

template<class TransferFunction>
void MovieTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flag lives in the playback, so it passes through a local: a write sends the current
    // value, a read replaces it and SetLoop puts it back.
    bool loop = m_MoviePlayback.GetLoop();
    transfer.Transfer(loop, "m_Loop");
    m_MoviePlayback.SetLoop(loop);
    transfer.Align();
    transfer.Transfer(m_AudioClip, "m_AudioClip", kNotEditableMask);
    transfer.Transfer(m_MovieData, "m_MovieData", kHideInEditorMask);
    transfer.Align();
    int colorSpace = int(m_ColorSpace);
    transfer.Transfer(colorSpace, "m_ColorSpace", kHideInEditorMask);
    m_ColorSpace = TextureColorSpace(colorSpace);
}

IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)
IMPLEMENT_CLASS(MovieTexture)

AudioClip* MovieTexture::GetMovieAudioClip() const
{
    return m_AudioClip;
}

void MovieTexture::InitStream(WWW* download)
{
    // The new download is retained before the old one is released, so binding the same download
    // again cannot drop its last reference in between.
    if (download != nullptr)
        download->Retain();
    if (m_DataStream != nullptr)
        m_DataStream->Release();
    m_DataStream = download;
    if (download == nullptr)
    {
        m_AudioClip = PPtr<AudioClip>();
        m_MoviePlayback.SetMovieAudioClip(nullptr);
        return;
    }
    AudioClip* clip = CreateObjectFromCode<AudioClip>(kDefaultAwakeFromLoad);
    m_AudioClip = clip;
    if (clip != nullptr)
        clip->InitStream(nullptr, &m_MoviePlayback, false, false, FMOD_SOUND_TYPE_UNKNOWN);
    m_MoviePlayback.SetMovieAudioClip(clip);
}

void MovieTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (AudioClip* clip = m_AudioClip)
    {
        // The clip reference is serialized but its link to this playback is not, so both sides are
        // joined again before the movie loads.
        clip->SetMoviePlayback(&m_MoviePlayback);
        m_MoviePlayback.SetMovieAudioClip(clip);
    }
    TryLoadMovie();
}

void MovieTexture::TryLoadMovie()
{
    // A bound download wins over the stored bytes.
    if (m_DataStream != nullptr)
        m_MoviePlayback.LoadMovieData(m_DataStream);
    else if (!m_MovieData.empty())
        m_MoviePlayback.LoadMovieData(m_MovieData.data(), long(m_MovieData.size()));
    if (HasMovie())
    {
        ReleaseVideoMemory();
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    }
}

void MovieTexture::Play()
{
    if (!HasMovie())
        TryLoadMovie();
    // A load can still leave no movie. Play then returns without setting m_IsPlaying, and the
    // caller has to call it again.
    if (!HasMovie())
        return;
    m_MoviePlayback.Play();
    m_IsPlaying = true;
}

void MovieTexture::Pause()
{
    if (HasMovie())
        m_MoviePlayback.Pause();
    m_IsPlaying = false;
}

void MovieTexture::Stop()
{
    if (HasMovie())
        m_MoviePlayback.Stop();
    m_IsPlaying = false;
}

void MovieTexture::Rewind()
{
    if (HasMovie())
        m_MoviePlayback.Rewind();
}

void MovieTexture::Update()
{
    if (HasMovie() && m_MoviePlayback.Update())
        UploadTextureData();
}

bool MovieTexture::IsPlaying() const
{
    return HasMovie() && m_MoviePlayback.IsPlaying();
}

bool MovieTexture::ReadyToPlay()
{
    if (!HasMovie())
    {
        TryLoadMovie();
        if (!HasMovie())
            return false;
    }
    if (m_DataStream == nullptr)
        return true;
    float duration = m_MoviePlayback.GetMovieDuration();
    if (duration <= 0)
    {
        m_DataStream->LockPartialData();
        const float progress = m_DataStream->GetProgress();
        const int bitrate = m_MoviePlayback.GetMovieBitrate();
        // No estimate while the progress is unknown: a later call makes it.
        if (progress > 0 && bitrate > 0)
        {
            // With 500000 bytes at progress 0.25 the total is 2000000 bytes; at 800000 bits per
            // second, which is 100000 bytes per second, the duration becomes 20 s.
            const float total = float(m_DataStream->GetPartialSize()) / progress;
            // Converting a float outside the int range is undefined, so huge or non-finite totals
            // become the largest int.
            const int totalBytes = std::isfinite(total) && total < 2147483647.0f ? int(total) : 2147483647;
            duration = float(double(totalBytes) / (double(bitrate) * 0.125));
            m_MoviePlayback.SetMovieDuration(duration);
        }
        m_DataStream->UnlockPartialData();
        if (duration <= 0)
            return false;
    }
    // A movie of 20 s counts as ready once the download needs less than 22 s more.
    return double(duration) * 1.1 > m_DataStream->GetETA();
}

void MovieTexture::SetMovieData(const std::uint8_t* bytes, long size)
{
    if (bytes == nullptr || size <= 0)
        m_MovieData.clear();
    else
        m_MovieData.assign(bytes, bytes + size);
}

void MovieTexture::SetMovieAudioClip(AudioClip* clip)
{
    m_AudioClip = clip;
    if (clip != nullptr)
        clip->SetMoviePlayback(&m_MoviePlayback);
    m_MoviePlayback.SetMovieAudioClip(clip);
}

void MovieTexture::UnloadFromGfxDevice(bool)
{
    // The image buffer is not released here, so UploadToGfxDevice can build the texture from it
    // again.
    if (HasMovie() && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
}

void MovieTexture::UploadToGfxDevice()
{
    if (!HasMovie())
        return;
    // The buffer is reused only while its size still matches the movie; otherwise the video memory
    // is made anew.
    if (m_ImageBuffer != nullptr && m_VideoWidth == m_MoviePlayback.GetMovieWidth() && m_VideoHeight == m_MoviePlayback.GetMovieHeight())
        CreateGfxTextureAndUploadData(false);
    else
    {
        ReleaseVideoMemory();
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    }
    UploadTextureData();
}
