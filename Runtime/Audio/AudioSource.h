/*
 * Declares the sound-playing component together with its rolloff modes, distance curves and
 * one-shot record. Its fields fall into two parts: the settings up to m_AudioParameters, which are
 * stored, and the running state after them, which is not. Setters with a body here only store
 * their value, while the volume, pitch, loop, mute, priority and pan setters also push it to live
 * channels. The source owns its one-shot records and its two groups, and it links itself into the
 * manager's lists through two nodes.
 */
#pragma once
// The component that plays sound at its game object's position: its clip on
// one main kit channel, any number of one-shots on further channels, or,
// without a clip, a script filter played as a generated sound. Its channels
// flow through its own "Dry Group" and "Wet Group" (the filters of its game
// object) into one of the manager's four groups. The manager drives its
// per-frame 3D update, its scheduled start and the global pause.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

#include "External/FMOD/FMODKit.h"

#include <vector>

class AudioClip;
class AudioManager;

// The numbers are stored with the source through m_RolloffMode, so existing values must not be
// renumbered. Data in the oldest layout loads as kRolloffCustom.
enum RolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2
};

// The three distance curves; their time axis is distance / "MaxDistance".
struct AudioParameters
{
    // Defaults to a single key of 1 when empty or unusable.
    AnimationCurveTpl<float> panLevelCustomCurve;
    // Defaults to a single key of 0. A lone key is held to 0 to 1 here, although SetSpread takes
    // degrees.
    AnimationCurveTpl<float> spreadCustomCurve;
    // Defaults to a fall from 1 to 0 across the whole distance range.
    AnimationCurveTpl<float> rolloffCustomCurve;
};

class AudioSource : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Every live object of the class, for the kit's shutdown and restart
    // (an object leaves it when destroyed).
    static std::vector<AudioSource*>& LiveSources();

    // One extra sound. The record lives on the heap and must keep its address, because the
    // channel's user data points to it; the source deletes it after stopping the channel.
    struct OneShot
    {
        // Never null once the record is in m_OneShots.
        FMOD::Channel* channel = nullptr;
        // A plain pointer: the record does not own the clip.
        AudioClip* clip = nullptr;
        // Multiplied with the source's volume each time that volume is set.
        float volumeScale = 1;
        AudioSource* owner = nullptr;
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Playing.
    void Play(double time = 0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1);
    void Stop(bool stopOneShots);
    // For ending one particular channel; the overload above decides only between the main sound
    // alone and everything.
    void Stop(FMOD::Channel* channel);
    void Pause();
    void PauseOneShots();
    void ResumeOneShots();
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsPlayingScripting();
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    void CorrectScheduledTimeAfterUnpause(unsigned long long ticks);
    // Also true before the first Play, since m_Paused starts out true.
    bool IsPausedBySelf() const { return m_Paused; }
    bool HasScheduledStartDelay() const { return m_HasScheduledStartDelay; }
    bool HasScheduledEndDelay() const { return m_HasScheduledEndDelay; }
    void SetHasScheduledStartDelay(bool value) { m_HasScheduledStartDelay = value; }

    // Position and data.
    float GetSecPosition();
    void SetSecPosition(float seconds);
    unsigned GetSamplePosition() const;
    void SetSamplePosition(unsigned position);
    void GetOutputData(float* out, int count, int channelOffset);
    void GetSpectrumData(float* out, int count, int channelOffset, FMOD_DSP_FFT_WINDOW window);

    // Properties.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetPan(float pan);
    float GetPan() const { return m_Pan; }
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void SetBypassEffects(bool bypass);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassReverbZones(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    // Takes effect at the next start or resume, when the listener pause is consulted; channels
    // already playing are not changed here.
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    // Stored without a range check, and no channel is told here.
    void SetRolloffMode(RolloffMode mode) { m_RolloffMode = mode; }
    RolloffMode GetRolloffMode() const { return RolloffMode(m_RolloffMode); }

    // 3D.
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPanLevel(float level);
    float GetPanLevel() const;
    void SetSpread(float degrees);
    float GetSpread() const;
    void SetInsideConeAngle(float angle);
    float GetInsideConeAngle() const { return m_InsideConeAngle; }
    void SetOutsideConeAngle(float angle);
    float GetOutsideConeAngle() const { return m_OutsideConeAngle; }
    void SetOutsideConeVolume(float volume);
    float GetOutsideConeVolume() const { return m_OutsideConeVolume; }
    // A writable reference to the stored curve. Changes made through it skip the repairs of
    // CheckConsistency, so the caller must keep at least one usable key; the same goes for the two
    // getters below.
    AnimationCurveTpl<float>& GetCustomRolloffCurve() { return m_AudioParameters.rolloffCustomCurve; }
    AnimationCurveTpl<float>& GetCustomPanLevelCurve() { return m_AudioParameters.panLevelCustomCurve; }
    AnimationCurveTpl<float>& GetCustomSpreadCurve() { return m_AudioParameters.spreadCustomCurve; }
    const AnimationCurveTpl<float>& GetCustomRolloffCurve() const { return m_AudioParameters.rolloffCustomCurve; }
    // Copies the curve as given. Bad keys are dealt with only when CheckConsistency next runs.
    void SetCustomRolloffCurve(const AnimationCurveTpl<float>& curve) { m_AudioParameters.rolloffCustomCurve = curve; }
    void SetCustomPanLevelCurve(const AnimationCurveTpl<float>& curve) { m_AudioParameters.panLevelCustomCurve = curve; }
    void SetCustomSpreadCurve(const AnimationCurveTpl<float>& curve) { m_AudioParameters.spreadCustomCurve = curve; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    void DoUpdate();
    // Without a oneShot record the channel is treated as the main one, which is how Play calls it.
    bool UpdateParameters(FMOD::Channel* channel, OneShot* oneShot = nullptr);
    float CalculateVolumeModifierForDistance(float distance) const;
    static float rolloffCallback(FMOD::Channel* channel, float distance);
    static AudioSource* GetAudioSourceFromChannel(FMOD::Channel* channel);
    void CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume);

    // Routing and filters.
    void SetupGroups();
    void TearDownGroups();
    // With create true, script components without a unit get one; with false, only existing units
    // are listed.
    bool GetFilterComponents(std::vector<FMOD::DSP*>& filters, bool create) const;
    void ApplyFilters();
    void AssignProps();
    void Cleanup();

    FMOD::Channel* GetChannel() const { return m_Channel; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    ListNode<AudioSource>& GetNode() { return m_Node; }
    ListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }

    // Raised by the constructor and lowered by the destructor, so it matches the size of
    // LiveSources.
    static int s_AudioSourceCount;

private:
    template<class TransferFunction> void TransferLegacy(TransferFunction& transfer);
    bool IsPlayable() const;
    bool MayPlay(const AudioManager* manager) const;
    void DecideUpdateMode();
    void SetScheduledDelay(FMOD_DELAYTYPE type, double time);
    void LeaveTheMix();
    // Disconnects the played script filter and clears its playing source.
    void ForgetPlayedFilter();
    void ApplyMinMaxDistance();
    // Where the source is, where it faces and how fast it moves, once per
    // update; false without a transform.
    struct Motion
    {
        Vector3f position;
        Vector3f forward;
        Vector3f velocity;
    };
    bool MeasureMotion(Motion& motion) const;
    // The 3D attributes, cone orientation and distance curves of one channel;
    // false when the channel is gone.
    bool ApplyParameters(FMOD::Channel* channel, const Motion& motion);

    // Resolves to null when no clip is set; Play then looks for a script filter.
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1;
    float m_Pitch = 1;
    bool m_Loop = false;
    bool m_Mute = false;
    // Kept within 0 to 255.
    int m_Priority = 128;
    float m_DopplerLevel = 1;
    float m_MinDistance = 1;
    float m_MaxDistance = 500;
    float m_Pan = 0;
    // Held as an int for the transfer; GetRolloffMode casts it back.
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AudioParameters m_AudioParameters;

    // Null whenever the source holds no main sound. A non-null handle can still have ended, which
    // the kit's return codes reveal.
    FMOD::Channel* m_Channel = nullptr;
    std::vector<OneShot*> m_OneShots;
    // Both groups are null until SetupGroups creates them and again after TearDownGroups.
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    // Set while a script filter is played as the sound, until ForgetPlayedFilter clears it.
    FMOD::DSP* m_PlayedFilterDSP = nullptr;
    // The two listener flags are not part of the stored form, so a loaded source starts with both
    // off.
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    // These two tell CorrectScheduledTimeAfterUnpause which of the channel's delays are real and
    // must be shifted.
    bool m_HasScheduledStartDelay = false;
    bool m_HasScheduledEndDelay = false;
    bool m_Paused = true;
    // Where the next Play starts, in samples; it does not follow the sound as it plays.
    unsigned m_SamplePosition = 0;
    int m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    // The cone settings are running state too: they are not stored, and 360 degrees is the value
    // they start with.
    float m_InsideConeAngle = 360;
    float m_OutsideConeAngle = 360;
    float m_OutsideConeVolume = 1;
    // Both nodes are built with this object's address, and the destructor unlinks them.
    ListNode<AudioSource> m_Node;
    ListNode<AudioSource> m_ScheduledNode;
    double m_ScheduledTime = 0;
};
