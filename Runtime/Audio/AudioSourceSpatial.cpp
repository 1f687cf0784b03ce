// The audio source in 3D: the per-frame (or per-fixed-step) update of its
// channels, the distance attenuation the kit asks for through the rolloff
// callback, the 3D setters and the conversion of the oldest stored rolloff.

#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCurves.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps a source's channels in step with its game object and the listener, and turns distances
// into gains. Update and FixedUpdate both settle the update mode, and the mode lets at most one of
// them reach DoUpdate. That measures one Motion, applies it to the one-shots and then to the main
// channel, and keeps the position in m_LastPosition for the next velocity. The rolloff callback
// enters separately, finding the source from the channel's user data. The setters change the
// distances and curves that both paths read.
ProfilerInformation gAudioSourceUpdateProfile("AudioSource.Update", kProfilerAudio);

const int kRigidbodyClassID = 54;

// The curve's value at the ratio, clamped into the curve's key range.
float CurveAtRatio(const AnimationCurveTpl<float>& curve, float ratio)
{
    // One key is a constant and needs no range; no keys give 0. With more, a ratio past the last
    // key, such as 1.4 on keys from 0 to 1, reads the value at 1.
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0;
    const std::pair<float, float> range = curve.GetRange();
    return curve.Evaluate(std::min(std::max(ratio, range.first), range.second));
}
} // namespace

void AudioSource::DecideUpdateMode()
{
    // The manager's answer replaces mode 0, so a nonzero answer is not asked for again. Without a
    // manager the mode stays 0 and neither update runs DoUpdate.
    if (m_VelocityUpdateMode == 0)
        if (AudioManager* manager = GetAudioManagerPtr())
            m_VelocityUpdateMode = manager->GetAutomaticUpdateMode(GetGameObjectPtr());
}

void AudioSource::Update()
{
    ProfilerScope sample(gAudioSourceUpdateProfile, this);
    DecideUpdateMode();
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    DecideUpdateMode();
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioSource::DoUpdate()
{
    if (!IsPlayable())
        return;
    // One velocity per update for every channel: each channel measuring its
    // own would leave all but the first with no motion since the last.
    Motion motion;
    const bool measured = MeasureMotion(motion);
    // One-shots first, erased in place when finished.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* shot = m_OneShots[i];
        bool playing = true;
        // A failed query counts as playing, which leaves the decision to ApplyParameters: that
        // gives up on an invalid handle only, so another kit error keeps the shot.
        if (shot->channel->isPlaying(&playing) != FMOD_OK)
            playing = true;
        if (playing && measured && ApplyParameters(shot->channel, motion))
        {
            ++i;
            continue;
        }
        // Also reached when no transform could be measured. The stop comes before the delete
        // because the channel's user data can point at this OneShot. The index stays, as erasing
        // moves the next shot into it.
        shot->channel->stop();
        delete shot;
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
    if (measured)
        m_LastPosition = motion.position;
    if (m_Channel == nullptr)
        return;
    bool paused = false;
    if (m_Channel->getPaused(&paused) == FMOD_ERR_INVALID_HANDLE)
    {
        // Finished or taken by another sound; the source stays listed.
        m_HasScheduledStartDelay = false;
        m_HasScheduledEndDelay = false;
        m_Channel = nullptr;
        return;
    }
    // A paused channel gets no new attributes, yet m_LastPosition has moved on above, so resuming
    // does not turn the distance covered during the pause into one burst of velocity.
    if (!paused && measured)
        ApplyParameters(m_Channel, motion);
}

bool AudioSource::UpdateParameters(FMOD::Channel* channel, OneShot*)
{
    Motion motion;
    if (channel == nullptr || !MeasureMotion(motion) || !ApplyParameters(channel, motion))
        return false;
    // Moves the shared position too: without a rigidbody, a second call from the same place
    // measures zero velocity.
    m_LastPosition = motion.position;
    return true;
}

bool AudioSource::MeasureMotion(Motion& motion) const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    if (transform == nullptr)
        return false;
    motion.position = transform->GetPosition();
    motion.forward = transform->GetRotation() * Vector3f(0, 0, 1);
    Tovix::Component* body = go->QueryComponentImplementation(kRigidbodyClassID);
    IPhysics* physics = GetIPhysics();
    // The rigidbody's own velocity is preferred. Otherwise it is displacement times inverse delta
    // time: 0.5 units at 50 per second gives 25 units per second, and no time manager gives 0.
    if (body != nullptr && physics != nullptr)
        motion.velocity = physics->GetRigidBodyVelocity(*reinterpret_cast<const Rigidbody*>(body));
    else
        motion.velocity =
            (motion.position - m_LastPosition) * (GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetInvDeltaTime() : 0.0f);
    return true;
}

bool AudioSource::ApplyParameters(FMOD::Channel* channel, const Motion& motion)
{
    bool playing = false;
    if (channel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return false;
    const Vector3f& position = motion.position;
    const FMOD_VECTOR p = {position.x, position.y, position.z}, v = {motion.velocity.x, motion.velocity.y, motion.velocity.z};
    channel->set3DAttributes(&p, &v);
    FMOD_VECTOR forward = {motion.forward.x, motion.forward.y, motion.forward.z};
    channel->set3DConeOrientation(&forward);

    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    if (listener != nullptr)
    {
        const Vector3f offset = position - listener->GetLastPosition();
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Curves are read at the fraction of the maximum distance: 25 units of 100 reads them at
        // 0.25. A maximum of 0 reads their start instead of dividing by zero.
        const float ratio = m_MaxDistance > 0 ? distance / m_MaxDistance : 0;
        channel->set3DPanLevel(std::clamp(CurveAtRatio(m_AudioParameters.panLevelCustomCurve, ratio), 0.0f, 1.0f));
        if (GetAudioClip() != nullptr)
            channel->set3DSpread(std::clamp(360.0f * CurveAtRatio(m_AudioParameters.spreadCustomCurve, ratio), 0.0f, 360.0f));
        Tovix::GameObject& go = GetGameObject();
        AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(go.QueryComponentImplementation(ClassID(AudioLowPassFilter)));
        // With fewer than two keys there is nothing to follow over distance, and the filter keeps
        // the cutoff it has.
        if (lowPass != nullptr && lowPass->GetCustomLowpassLevelCurve().GetKeyCount() >= 2)
        {
            const float level = CurveAtRatio(lowPass->GetCustomLowpassLevelCurve(), ratio);
            // Level 0 gives 22000 Hz, 0.5 gives 11005 Hz and 1 gives 10 Hz.
            lowPass->SetCutoffFrequency(22000.0f - 21990.0f * level);
        }
    }
    return true;
}

float AudioSource::CalculateVolumeModifierForDistance(float d) const
{
    const float minimum = m_MinDistance, maximum = m_MaxDistance;
    AudioManager* manager = GetAudioManagerPtr();
    const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
    float gain = 1;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
        // The scale stretches only the part beyond the minimum, so gain stays continuous there.
        // With minimum 1, scale 2 and distance 3, d becomes 5 and the gain 0.2.
        if (d > minimum && scale != 1)
            d = scale * (d - minimum) + minimum;
        gain = minimum / std::max(d, 0.000001f);
        break;
    case kRolloffLinear:
        // Minimum 1, maximum 5 and distance 3 give 0.5. A maximum at or below the minimum leaves
        // no ramp, hence full gain.
        gain = maximum - minimum <= 0 ? 1 : (maximum - d) / (maximum - minimum);
        break;
    case kRolloffCustom:
        gain = maximum > 0 ? m_AudioParameters.rolloffCustomCurve.Evaluate(d / maximum) : 1;
        break;
    default: break;
    }
    // Brings the values above 1 inside the minimum distance, and the negative ones beyond a linear
    // maximum, back into range.
    return std::clamp(gain, 0.0f, 1.0f);
}

AudioSource* AudioSource::GetAudioSourceFromChannel(FMOD::Channel* channel)
{
    void* data = nullptr;
    if (channel == nullptr || channel->getUserData(&data) != FMOD_OK || data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    // A set low bit marks a OneShot pointer, a clear one the source itself. This needs both types
    // aligned to at least two bytes; the bit must be cleared before the pointer is used.
    if ((bits & 1) != 0)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->owner;
    return static_cast<AudioSource*>(data);
}

float AudioSource::rolloffCallback(FMOD::Channel* channel, float distance)
{
    AudioSource* source = GetAudioSourceFromChannel(channel);
    return source != nullptr ? source->CalculateVolumeModifierForDistance(distance) : 0.0f;
}

void AudioSource::SetDopplerLevel(float level)
{
    // std::clamp keeps a NaN: keep the old level.
    if (std::isnan(level))
        return;
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    if (m_Channel != nullptr)
        m_Channel->set3DDopplerLevel(m_DopplerLevel);
    for (OneShot* shot : m_OneShots)
        shot->channel->set3DDopplerLevel(m_DopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    // std::max keeps a NaN: keep the old distance.
    if (std::isnan(distance))
        return;
    m_MinDistance = std::max(distance, 0.0f);
    ApplyMinMaxDistance();
}

void AudioSource::SetMaxDistance(float distance)
{
    if (std::isnan(distance))
        return;
    // Never below the minimum: asking for 2 with a minimum of 5 stores 5.
    m_MaxDistance = std::max(distance, m_MinDistance);
    ApplyMinMaxDistance();
}

void AudioSource::SetPanLevel(float level)
{
    if (std::isnan(level))
        return;
    ReplaceOrAddSingleCurveValue(std::clamp(level, 0.0f, 1.0f), m_AudioParameters.panLevelCustomCurve);
}

float AudioSource::GetPanLevel() const
{
    const AnimationCurveTpl<float>& curve = m_AudioParameters.panLevelCustomCurve;
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

void AudioSource::SetSpread(float degrees)
{
    if (std::isnan(degrees))
        return;
    ReplaceOrAddSingleCurveValue(std::clamp(degrees, 0.0f, 360.0f) / 360.0f, m_AudioParameters.spreadCustomCurve);
}

float AudioSource::GetSpread() const
{
    const AnimationCurveTpl<float>& curve = m_AudioParameters.spreadCustomCurve;
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value * 360.0f : 0.0f;
}

void AudioSource::SetInsideConeAngle(float angle)
{
    m_InsideConeAngle = angle;
    AssignProps();
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_OutsideConeAngle = angle;
    AssignProps();
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_OutsideConeVolume = std::clamp(volume, 0.0f, 1.0f);
    AssignProps();
}

void AudioSource::CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    auto g = [=](float x) {
        // With factor 1 and volume 1, distance 2 gives 0.5. Near zero the denominator can reach 0
        // or less, where the plain volume is used. The minimum is applied last, so it wins over a
        // smaller maximum.
        const float denominator = 1 + rolloffFactor * (x - 1);
        float value = volume * (denominator > 0 ? 1 / denominator : 1.0f);
        value = std::min(value, maxVolume);
        return std::max(value, minVolume);
    };
    AnimationCurveTpl<float>& curve = m_AudioParameters.rolloffCustomCurve;
    curve.RemoveKeys(0, curve.GetKeyCount());
    KeyframeTpl<float> first(0.0f, g(0.0f));
    first.inSlope = first.outSlope = 0;
    curve.AddKey(first);
    // Keys double in distance, dense where the curve is steep: a maximum of 1 gives 0, 0.1, 0.2,
    // 0.4, 0.8 and 1.
    for (float x = 0.1f; x < m_MaxDistance; x *= 2)
    {
        const float h = x / 10;
        KeyframeTpl<float> key(x, g(x));
        // Separate slopes for each side, measured over a tenth of x, keep the corner where a
        // volume limit sets in.
        key.inSlope = (g(x) - g(x - h)) / h;
        key.outSlope = (g(x + h) - g(x)) / h;
        curve.AddKey(key);
    }
    KeyframeTpl<float> last(m_MaxDistance, g(m_MaxDistance));
    last.inSlope = last.outSlope = 0;
    curve.AddKey(last);
}
