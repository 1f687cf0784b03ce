#pragma once
// The movie asset: the stored bytes of an Ogg Theora/Vorbis file (or a
// download still arriving), the playback that decodes them into this
// texture, and the audio clip that plays the sound track. Main thread.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

#include <cstdint>
#include <vector>

class AudioClip;
class WWW;

class MovieTexture : public BaseVideoTexture
{
    REGISTER_DERIVED_CLASS(MovieTexture, BaseVideoTexture)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }
    int GetStorageMemorySize() const override { return int(m_MovieData.size()); }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;

    // Binds a download (the audio module's movie from a download).
    void InitStream(WWW* download);
    void TryLoadMovie();
    void Rewind();
    // False once a non-looping movie has ended (the base flag stays set).
    bool IsPlaying() const override;
    bool ReadyToPlay();
    void SetMovieData(const std::uint8_t* bytes, long size);
    void SetMovieAudioClip(AudioClip* clip);
    AudioClip* GetMovieAudioClip() const;
    const std::vector<std::uint8_t>& GetMovieData() const { return m_MovieData; }
    MoviePlayback& GetMoviePlayback() { return m_MoviePlayback; }
    bool GetLoop() const { return m_MoviePlayback.GetLoop(); }
    void SetLoop(bool loop) { m_MoviePlayback.SetLoop(loop); }
    float GetMovieDuration() const { return m_MoviePlayback.GetMovieDuration(); }

private:
    bool HasMovie() const { return m_MoviePlayback.MovieHasAudio() || m_MoviePlayback.MovieHasVideo(); }

    std::vector<std::uint8_t> m_MovieData;
    MoviePlayback m_MoviePlayback;
    PPtr<AudioClip> m_AudioClip;
    WWW* m_DataStream = nullptr;
};
