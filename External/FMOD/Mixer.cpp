// The mixer: voices into their groups, groups up the tree into the master,
// to the frame on the mixer clock.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace FMOD
{
namespace
{
// The most frames FillReader decodes, or takes from a stream's ring, in one turn.
constexpr unsigned kReaderChunk = 1024;

// Turns one stored sample into a float, with the lowest integer at exactly -1: in PCM16, -32768
// gives -1 and 16384 gives 0.5. The multi-byte values are copied or put together bytewise, so p
// needs no alignment. A format without a case gives silence.
float SampleToFloat(const unsigned char* p, FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return float(int8_t(p[0])) * (1.0f / 128.0f);
    case FMOD_SOUND_FORMAT_PCM16:
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return float(v) * (1.0f / 32768.0f);
    }
    case FMOD_SOUND_FORMAT_PCM24:
    {
        // The three bytes go into the top of the word, lowest first, and the shift back down
        // spreads the sign bit. The bytes FF FF FF become 0xFFFFFF00 and then -1; without the
        // detour they would read as 16777215.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    }
    case FMOD_SOUND_FORMAT_PCM32:
    {
        int32_t v;
        std::memcpy(&v, p, 4);
        // Scaled as a double, since a float cannot hold all 32 bits; the value is rounded once, at
        // the end.
        return float(double(v) * (1.0 / 2147483648.0));
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT:
    {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0;
    }
}
// With the format known at compile time, the switch can shrink to its one case inside the sample
// loops.
template<FMOD_SOUND_FORMAT F> inline float Load(const unsigned char* p)
{
    return SampleToFloat(p, F);
}

// Mono frames into stereo where every frame and the one after it lie inside
// the sound: four frames at a time, with the same operations per sample as
// the general loop below (so the same bits). A frame on a whole position
// (fraction 0) is not interpolated: its weight is exactly 0 and the mask keeps it.
template<FMOD_SOUND_FORMAT F>
void MixMonoToStereoRun(const unsigned char* data, long long step, long long& fixed, unsigned count, float left,
                        float right, float* o)
{
    const unsigned bytes = BytesPerSample(F);
    const __m128 l = _mm_set1_ps(left), r = _mm_set1_ps(right), zero = _mm_setzero_ps();
    unsigned f = 0;
    for (; f + 4 <= count; f += 4, o += 8)
    {
        // Four frames in registers: a vector load of fresh scalar stores stalls.
        auto frame = [&](float& a, float& b, float& w) {
            // fixed is a position in 32.32 fixed point: the high half is the frame, the low half
            // the fraction of the way to the next. With a step of 0x80000000, half a frame, the
            // positions run 0, 0.5, 1, 1.5.
            const unsigned char* p = data + size_t(fixed >> 32) * bytes;
            a = Load<F>(p);
            b = Load<F>(p + bytes);
            w = float(unsigned(fixed & 0xFFFFFFFFll)) * (1.0f / 4294967296.0f);
            fixed += step;
        };
        float a0, a1, a2, a3, b0, b1, b2, b3, w0, w1, w2, w3;
        frame(a0, b0, w0);
        frame(a1, b1, w1);
        frame(a2, b2, w2);
        frame(a3, b3, w3);
        const __m128 x = _mm_setr_ps(a0, a1, a2, a3), y = _mm_setr_ps(b0, b1, b2, b3),
                     weight = _mm_setr_ps(w0, w1, w2, w3);
        const __m128 between = _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), weight));
        // Any fraction but 0 gives a weight above 0, even 1 / 2^32, so this agrees with the
        // fraction test in the tail loop. The mask matters for float sounds: beside an infinite
        // neighbour, the product with weight 0 would be NaN, and the mask keeps x instead.
        const __m128 interpolated = _mm_cmpneq_ps(weight, zero);
        const __m128 v = _mm_or_ps(_mm_and_ps(interpolated, between), _mm_andnot_ps(interpolated, x));
        const __m128 vl = _mm_mul_ps(v, l), vr = _mm_mul_ps(v, r);
        // The unpacks interleave the sides: the low one gives l0 r0 l1 r1, the high one l2 r2 l3
        // r3. The result is added to what is in o, not stored over it.
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(vl, vr)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(vl, vr)));
    }
    // The zero to three frames left over. fixed ends count steps further on, which is where the
    // caller resumes.
    for (; f < count; ++f, o += 2)
    {
        const unsigned char* p = data + size_t(fixed >> 32) * bytes;
        const unsigned fraction = unsigned(fixed & 0xFFFFFFFFll);
        float x = Load<F>(p);
        if (fraction != 0)
            x = x + (Load<F>(p + bytes) - x) * (float(fraction) * (1.0f / 4294967296.0f));
        o[0] += x * left;
        o[1] += x * right;
        fixed += step;
    }
}

// The frames of a decoded sample voice, as the general loop below plays
// them, with the format fixed: what the mixer spends nearly all its time on.
template<FMOD_SOUND_FORMAT F>
bool MixSampleFrames(const unsigned char* data, int channels, long long length, bool loop, long long step, long long& fixed,
                     unsigned begin, unsigned end, float left, float right, float other, int outChannels, float* out)
{
    // The result is true when the voice has come to its end and false when the block ran out
    // first. fixed is advanced in place, so the caller can save it for the next block.
    const unsigned bytes = BytesPerSample(F);
    const size_t frameBytes = size_t(bytes) * size_t(channels);
    const long long whole = length << 32;
    // Positions below this have their next frame inside the sound.
    const long long lastWhole = (length - 1) << 32;
    // A run needs a forward step, which is also the divisor of its length, and at least two
    // frames, so that a frame with a successor exists.
    const bool monoToStereo = channels == 1 && outChannels == 2 && step > 0 && length >= 2;
    for (unsigned f = begin; f < end; ++f)
    {
        if (monoToStereo && fixed >= 0 && fixed < lastWhole)
        {
            // Only the last frame of the run can step past the end.
            const long long ahead = (lastWhole - 1 - fixed) / step + 1;
            // ahead counts the positions still below lastWhole. With length 3, position 0.5 and
            // step 0.5, these are 0.5, 1 and 1.5, so ahead is 3; position 2 has no next frame and
            // falls to the general path.
            const unsigned n = unsigned(std::min<long long>(ahead, (long long)(end - f)));
            MixMonoToStereoRun<F>(data, step, fixed, n, left, right, out + size_t(f) * 2);
            // The loop's own ++f adds the last of the n frames.
            f += n - 1;
            if (fixed >= whole)
            {
                if (!loop)
                    return true;
                // The remainder keeps the fraction, so the pitch does not jump at the seam:
                // position 4.25 in a sound of 4 frames goes on at 0.25.
                fixed %= whole;
            }
            continue;
        }
        const long long frame = fixed >> 32;
        if (frame < 0 || frame >= length)
            return true;
        const unsigned fraction = unsigned(fixed & 0xFFFFFFFFll);
        const unsigned char* a = data + size_t(frame) * frameBytes;
        const unsigned char* b = nullptr;
        // On a whole position the neighbour is not touched. Past the last frame, a looping sound
        // blends towards frame 0, while one that does not loop leaves b null and holds its last
        // frame.
        if (fraction != 0)
        {
            long long next = frame + 1;
            if (loop && next >= length)
                next = 0;
            if (next < length)
                b = data + size_t(next) * frameBytes;
        }
        const float w = float(fraction) * (1.0f / 4294967296.0f);
        float* o = out + size_t(f) * size_t(outChannels);
        auto sample = [&](int c) {
            const float x = Load<F>(a + size_t(c) * bytes);
            return b != nullptr ? x + (Load<F>(b + size_t(c) * bytes) - x) * w : x;
        };
        if (channels == 1)
        {
            const float x = sample(0);
            if (outChannels == 1)
                o[0] += x * other;
            else
            {
                o[0] += x * left;
                o[1] += x * right;
            }
        }
        else if (outChannels == 1)
        {
            // Many channels into one: their average, so that a stereo sound with the same signal
            // on both sides comes out at its own level and not doubled.
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += sample(c);
            o[0] += sum / float(channels) * other;
        }
        else
            for (int c = 0; c < std::min(channels, outChannels); ++c)
                o[c] += sample(c) * (c == 0 ? left : c == 1 ? right : other);
        fixed += step;
        if (fixed >= whole || fixed < 0)
        {
            // The length test also guards the remainder below against a division by zero.
            if (!loop || length == 0)
                return true;
            // In C++ the remainder keeps the sign of the position, so backward play needs the
            // second step: in a sound of 4 frames, -0.25 stays -0.25 and then becomes 3.75.
            fixed %= whole;
            if (fixed < 0)
                fixed += whole;
        }
    }
    return false;
}

// Chooses the format once for the whole run instead of once per sample. An unknown format reports
// the end, so the voice is stopped rather than kept silent for good.
bool MixSample(FMOD_SOUND_FORMAT format, const unsigned char* data, int channels, long long length, bool loop, long long step,
               long long& fixed, unsigned begin, unsigned end, float left, float right, float other, int outChannels, float* out)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return MixSampleFrames<FMOD_SOUND_FORMAT_PCM8>(data, channels, length, loop, step, fixed, begin, end, left, right, other, outChannels, out);
    case FMOD_SOUND_FORMAT_PCM16: return MixSampleFrames<FMOD_SOUND_FORMAT_PCM16>(data, channels, length, loop, step, fixed, begin, end, left, right, other, outChannels, out);
    case FMOD_SOUND_FORMAT_PCM24: return MixSampleFrames<FMOD_SOUND_FORMAT_PCM24>(data, channels, length, loop, step, fixed, begin, end, left, right, other, outChannels, out);
    case FMOD_SOUND_FORMAT_PCM32: return MixSampleFrames<FMOD_SOUND_FORMAT_PCM32>(data, channels, length, loop, step, fixed, begin, end, left, right, other, outChannels, out);
    case FMOD_SOUND_FORMAT_PCMFLOAT: return MixSampleFrames<FMOD_SOUND_FORMAT_PCMFLOAT>(data, channels, length, loop, step, fixed, begin, end, left, right, other, outChannels, out);
    default: return true;
    }
}

// into[s] += from[s], four at a time.
void AddSamples(float* into, const float* from, size_t count)
{
    size_t s = 0;
    for (; s + 4 <= count; s += 4)
        _mm_storeu_ps(into + s, _mm_add_ps(_mm_loadu_ps(into + s), _mm_loadu_ps(from + s)));
    for (; s < count; ++s)
        into[s] += from[s];
}
} // namespace

// samples counts single values, not frames: 1024 stereo frames are 2048 samples. out must have
// room for that many floats.
void ConvertToFloat(const void* in, FMOD_SOUND_FORMAT format, size_t samples, float* out)
{
    const unsigned char* p = static_cast<const unsigned char*>(in);
    unsigned step = BytesPerSample(format);
    for (size_t i = 0; i < samples; ++i)
        out[i] = SampleToFloat(p + i * step, format);
}

// Clears the ring and fits it to a channel count. With 0 channels it holds nothing: Record then
// ignores its input and Read gives silence.
void History::Reset(int channelCount)
{
    channels = channelCount;
    samples.assign(size_t(kFrames) * size_t(channelCount), 0.0f);
    next = 0;
}

void History::Record(const float* frames, unsigned count)
{
    if (channels == 0)
        return;
    // At most two contiguous copies into the ring.
    while (count > 0)
    {
        // A copy stops at the end of the ring. With 10 frames of room there and 25 to record, 10
        // go in, next wraps to 0, and the other 15 follow.
        const unsigned run = std::min(count, unsigned(kFrames) - next);
        std::memcpy(&samples[size_t(next) * size_t(channels)], frames, sizeof(float) * size_t(run) * size_t(channels));
        frames += size_t(run) * size_t(channels);
        count -= run;
        next = (next + run) % kFrames;
    }
}

void History::Read(float* out, int count, int channel) const
{
    if (channels == 0)
    {
        std::fill(out, out + count, 0.0f);
        return;
    }
    // next is the slot written next, so the newest count frames end just before it. With next at 5
    // and count 3, reading starts at frame 2 and gives frames 2, 3 and 4, oldest first. count must
    // not exceed kFrames.
    unsigned frame = (next + unsigned(kFrames - count)) % kFrames;
    const float* ring = samples.data() + channel;
    for (int i = 0; i < count; ++i)
    {
        out[i] = ring[size_t(frame) * size_t(channels)];
        if (++frame == unsigned(kFrames))
            frame = 0;
    }
}

void DSPChain::Run(float* buffer, unsigned frames, int channels)
{
    // The head is at the front and runs last.
    for (size_t i = units.size(); i-- > 0;)
    {
        DSPImpl* unit = units[i];
        if (!unit->active || unit->bypass || unit->description.read == nullptr)
            continue;
        // Each unit reads a copy, because it writes its output over the buffer that held its
        // input.
        KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> in(buffer, buffer + size_t(frames) * size_t(channels));
        // A unit that fails may have written part of its output; putting the copy back makes it
        // pass the sound through.
        if (unit->description.read(&unit->state, in.data(), buffer, frames, channels, channels) != FMOD_OK)
            std::memcpy(buffer, in.data(), sizeof(float) * in.size());
    }
}

bool SystemImpl::GroupPaused(ChannelGroupImpl* group) const
{
    // A pause anywhere above counts for the whole subtree, though each group's own flag stays as
    // it was set.
    for (; group != nullptr; group = group->parent)
        if (group->paused)
            return true;
    return false;
}

// Renders frames in blocks and advances the mixer clock, even with out null. m_MixPass is taken
// before the graph lock and kept to the end: the graph lock is let go around user code, and a
// second render must not start in that gap.
void SystemImpl::Mix(float* out, unsigned frames)
{
    std::lock_guard<std::mutex> pass(m_MixPass);
    BusyTime busy(m_MixNanos);
    std::unique_lock<GraphLock> hold(m_Lock);
    // CallUserRead and FillUserStream run deep inside the tree walk and reach the held lock
    // through this pointer.
    m_MixHold = &hold;
    m_Mixing = true;
    const size_t channels = size_t(m_OutputChannels);
    unsigned done = 0;
    while (done < frames)
    {
        // No block is longer than the DSP buffer: with a length of 1024, a request for 2500 frames
        // is mixed as 1024, 1024 and 452.
        unsigned n = std::min(frames - done, m_DSPBufferLength);
        unsigned long long clock = m_Clock.load();
        // A new number for each block. Groups and voices note it when they are mixed, so the marks
        // of the last block go stale without being cleared.
        ++m_MixBlock;
        m_ZoneWeight = 0;
        if (!m_Reverbs.empty())
        {
            PrepareZoneReverb();
            m_ReverbBus.assign(size_t(n) * channels, 0.0f);
        }
        MixGroup(m_Master, n, clock);
        // Comes after the whole tree, when the voices have added their sends to m_ReverbBus.
        MixZoneReverb(m_Master->mix.data(), n);
        // A user unit's NaN would reach the device: the block is silenced.
        if (!SamplesAreFinite(m_Master->mix.data(), size_t(n) * channels))
        {
            std::fill(m_Master->mix.begin(), m_Master->mix.end(), 0.0f);
            m_MixResets.fetch_add(1, std::memory_order_relaxed);
        }
        if (out != nullptr)
            std::memcpy(out + size_t(done) * channels, m_Master->mix.data(), sizeof(float) * size_t(n) * channels);
        // Stored after the block is complete, so the whole tree is mixed against one clock value,
        // the one at the block's first frame.
        m_Clock.store(clock + n);
        done += n;
    }
    m_Mixing = false;
    m_MixHold = nullptr;
    // Still under the graph lock, but after the tree walk, when no caller up the stack holds a
    // pointer to a group or unit any more.
    FreeDeadObjects();
}

void SystemImpl::FreeDeadObjects()
{
    for (ChannelGroupImpl* group : m_DeadGroups)
    {
        delete group->head;
        delete group;
    }
    m_DeadGroups.clear();
    for (DSPImpl* dsp : m_DeadDSPs)
        delete dsp;
    m_DeadDSPs.clear();
}

// Runs a user unit with the graph lock let go. BeginCall marks the unit as in use for that time;
// when EndCall reports that the last call is over and a release is due, the release is completed
// here, under the lock again. Callers must look afresh at voices and chains afterwards, because
// these may have changed meanwhile.
FMOD_RESULT SystemImpl::CallUserRead(DSPImpl* unit, float* in, float* out, unsigned frames, int channels)
{
    const UserCallCount* previous = BeginCall(unit->inUse);
    WholeGraphLock whole{*m_MixHold->mutex()};
    whole.unlock();
    const FMOD_RESULT result = unit->description.read(&unit->state, in, out, frames, channels, channels);
    whole.lock();
    if (EndCall(unit->inUse, previous))
        FinishReleaseDSP(unit, *m_MixHold);
    return result;
}

void SystemImpl::RunChain(DSPChain& chain, float* buffer, unsigned frames, int channels)
{
    bool user = false;
    for (DSPImpl* unit : chain.units)
        user = user || unit->IsUser();
    if (!user)
    {
        // Without user units the lock is held throughout, so the list cannot change under the loop
        // and needs no copy.
        chain.Run(buffer, frames, channels);
        return;
    }
    // As DSPChain::Run, over a copy: units taken out meanwhile are skipped.
    const KitVector<DSPImpl*> units(chain.units.begin(), chain.units.end());
    for (size_t i = units.size(); i-- > 0;)
    {
        DSPImpl* unit = units[i];
        // A unit whose owner is no longer this chain was taken out or moved while user code ran.
        // The test reads the unit itself, so a removed unit must stay allocated until the walk is
        // over.
        if (unit->owner != &chain || !unit->active || unit->bypass || unit->description.read == nullptr)
            continue;
        KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> in(buffer, buffer + size_t(frames) * size_t(channels));
        const FMOD_RESULT result = unit->IsUser() ? CallUserRead(unit, in.data(), buffer, frames, channels)
                                                  : unit->description.read(&unit->state, in.data(), buffer, frames, channels, channels);
        if (result != FMOD_OK)
            std::memcpy(buffer, in.data(), sizeof(float) * in.size());
    }
}

// Builds a group's sound from the leaves up: its own voices, then the finished mixes of its
// children, then its units, then its volume. A unit on a group therefore hears the whole subtree
// below it.
void SystemImpl::MixGroup(ChannelGroupImpl* group, unsigned frames, unsigned long long clock)
{
    // While a user unit runs, groups and voices may move: none is mixed
    // twice in a block.
    group->mixedBlock = m_MixBlock;
    const size_t samples = size_t(frames) * size_t(m_OutputChannels);
    group->mix.assign(samples, 0.0f);
    // A paused group leaves its voices where they are, so they resume at the same frame. Its units
    // still run on what is in the mix, so an echo can ring out.
    if (!GroupPaused(group))
        for (size_t i = 0; i < m_Voices.size(); ++i)
        {
            Voice& voice = m_Voices[i];
            // A voice without a group belongs to the master. The block mark keeps out a voice that
            // was already mixed in another group and then moved here.
            if (voice.inUse && voice.mixedBlock != m_MixBlock && (voice.group == group || (voice.group == nullptr && group == m_Master)))
                MixVoice(int(i), group->mix.data(), frames, clock);
        }
    // The size is read again on each turn, because mixing a child can run user code that changes
    // the list.
    for (size_t k = 0; k < group->children.size(); ++k)
    {
        ChannelGroupImpl* child = group->children[k];
        if (child->mixedBlock == m_MixBlock)
            continue;
        MixGroup(child, frames, clock);
        AddSamples(group->mix.data(), child->mix.data(), samples);
    }
    RunChain(group->chain, group->mix.data(), frames, m_OutputChannels);
    // Each group scales its own sum, so volumes multiply on the way up: a child at 0.5 in a parent
    // at 0.5 reaches the master at 0.25.
    float gain = group->mute ? 0.0f : group->volume;
    if (gain != 1.0f)
        for (float& s : group->mix)
            s *= gain;
    group->history.Record(group->mix.data(), frames);
}

// Fills a stream whose data comes from user code, with the graph lock let go. Returns true when
// the voice still plays the same sound afterwards; on false the caller must stop working on the
// voice at once.
bool SystemImpl::FillUserStream(Voice& voice)
{
    SoundImpl* sound = voice.sound;
    const uint32_t generation = voice.generation;
    const UserCallCount* previous = BeginCall(sound->inUse);
    WholeGraphLock whole{*m_MixHold->mutex()};
    whole.unlock();
    FillStream(sound);
    whole.lock();
    // The sound's release was waiting for this call to end. It is freed here without the graph
    // lock, and the voice is not looked at again.
    if (EndCall(sound->inUse, previous))
    {
        whole.unlock();
        FreeSound(sound);
        whole.lock();
        return false;
    }
    // The generation tells a voice that was stopped and started anew in the same slot from the one
    // that asked for the data.
    return voice.inUse && voice.generation == generation && voice.sound == sound;
}

// Moves the reader's window forward until it covers frame. On false, ended says that no more will
// come and starved that data is late; a voice lost to user code sets m_VoiceLost instead. It loops
// because a read can be short and a fast voice can skip far ahead.
bool SystemImpl::FillReader(Voice& voice, long long frame)
{
    VoiceReader& reader = voice.reader;
    SoundImpl* sound = voice.sound;
    const int channels = sound->format.channels;
    while (frame >= reader.bufferStart + (long long)reader.bufferCount)
    {
        if (reader.ended)
            return false;
        if (reader.bufferCount > 0)
        {
            reader.previous.assign(reader.buffer.end() - channels, reader.buffer.end());
            reader.bufferStart += reader.bufferCount;
            reader.bufferCount = 0;
        }
        reader.buffer.resize(size_t(kReaderChunk) * size_t(channels));
        if (sound->kind == SoundImpl::kCompressed)
        {
            KitVector<unsigned char, FMOD_MEMORY_STREAM_DECODE> bytes(size_t(kReaderChunk) * size_t(channels) * BytesPerSample(sound->format.format));
            unsigned got = 0;
            FMOD_RESULT result = reader.decoder->read(bytes.data(), kReaderChunk, &got);
            // A looping compressed sound restarts its decoder while the frame numbers run on: in a
            // sound of 3000 frames, the second pass begins at frame 3000. The length test keeps an
            // empty sound from being restarted.
            if (got == 0 && result == FMOD_ERR_FILE_EOF && (voice.mode & FMOD_LOOP_NORMAL) != 0 && sound->format.lengthFrames > 0)
            {
                reader.decoder->seek(0);
                result = reader.decoder->read(bytes.data(), kReaderChunk, &got);
            }
            ConvertToFloat(bytes.data(), sound->format.format, size_t(got) * size_t(channels), reader.buffer.data());
            reader.bufferCount = got;
            if (got == 0)
            {
                if (result == FMOD_ERR_NOTREADY)
                    reader.starved = true;
                else
                    reader.ended = true;
                return false;
            }
        }
        else
        {
            StreamRing& ring = sound->ring;
            // In this mode the mixer fills an empty ring itself instead of leaving a gap for the
            // stream thread to fill. The ring's lock is held just for the test and is free again
            // before the fill begins.
            if (m_FillOnStarve)
            {
                bool empty;
                {
                    std::lock_guard<std::mutex> guard(ring.lock);
                    empty = ring.count == 0 && !ring.ended && !ring.failed;
                }
                if (empty && sound->callsUser)
                {
                    if (!FillUserStream(voice))
                    {
                        // Tells MixVoice that the voice is gone, which it could not know from a
                        // plain false: that also stands for the end of the sound or late data.
                        m_VoiceLost = true;
                        return false;
                    }
                }
                else if (empty)
                    FillStream(sound);
            }
            std::lock_guard<std::mutex> guard(ring.lock);
            unsigned take = std::min(ring.count, kReaderChunk);
            for (unsigned i = 0; i < take; ++i)
            {
                unsigned index = (ring.readIndex + i) % ring.capacityFrames;
                std::memcpy(&reader.buffer[size_t(i) * size_t(channels)], &ring.frames[size_t(index) * size_t(channels)],
                            sizeof(float) * size_t(channels));
            }
            // A ring without capacity has nothing to take, and the test avoids a remainder by
            // zero.
            ring.readIndex = ring.capacityFrames > 0 ? (ring.readIndex + take) % ring.capacityFrames : 0;
            ring.count -= take;
            reader.bufferCount = take;
            if (take == 0)
            {
                // An empty ring ends the voice if the stream is over or has failed. Otherwise the
                // stream is just behind, and the voice keeps its place.
                if (ring.ended || ring.failed)
                    reader.ended = true;
                else
                    reader.starved = true;
                return false;
            }
        }
    }
    return true;
}

bool SystemImpl::ReadFrame(Voice& voice, long long frame, float* out)
{
    SoundImpl* sound = voice.sound;
    const int channels = sound->format.channels;
    if (sound->kind == SoundImpl::kSample)
    {
        long long frames = (long long)(sound->data.size() / (size_t(channels) * BytesPerSample(sound->format.format)));
        if (frame < 0 || frame >= frames)
            return false;
        const unsigned step = BytesPerSample(sound->format.format);
        const unsigned char* p = sound->data.data() + size_t(frame) * size_t(channels) * step;
        for (int c = 0; c < channels; ++c)
            out[c] = SampleToFloat(p + size_t(c) * step, sound->format.format);
        return true;
    }
    VoiceReader& reader = voice.reader;
    if (frame == reader.bufferStart - 1 && !reader.previous.empty())
    {
        std::memcpy(out, reader.previous.data(), sizeof(float) * size_t(channels));
        return true;
    }
    // The window moves forward and not back, so a frame that lies well behind it cannot be read.
    if (frame < reader.bufferStart || !FillReader(voice, frame))
        return false;
    std::memcpy(out, &reader.buffer[size_t(frame - reader.bufferStart) * size_t(channels)], sizeof(float) * size_t(channels));
    return true;
}

// Renders one voice for one block and adds it to its group's buffer: the source, then the voice's
// units, its gain, the history, the reverb send and the direct level. Whenever user code has run,
// the voice is checked again before it is used, and a lost voice returns without adding anything.
void SystemImpl::MixVoice(int index, float* into, unsigned frames, unsigned long long clock)
{
    Voice& voice = m_Voices[size_t(index)];
    if (voice.paused)
        return;
    voice.mixedBlock = m_MixBlock;
    // User code runs without the lock: a voice stopped or replaced meanwhile
    // is left as it is now, and gives nothing to this block.
    const uint32_t generation = voice.generation;
    auto lost = [&] { return !voice.inUse || voice.generation != generation; };
    m_VoiceLost = false;
    const int outChannels = m_OutputChannels;
    const size_t samples = size_t(frames) * size_t(outChannels);
    // One scratch buffer serves all voices in turn, so it has to be cleared for each.
    m_VoiceBuffer.assign(samples, 0.0f);
    bool finished = false;
    bool gainApplied = false;

    if (voice.dspSource != nullptr)
    {
        DSPImpl* unit = voice.dspSource;
        if (unit->description.read != nullptr && !unit->bypass)
        {
            // A unit played as a source has no signal before it and is given silence to read. Such
            // a voice does not finish by itself here.
            KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> silence(samples, 0.0f);
            if (unit->IsUser())
                CallUserRead(unit, silence.data(), m_VoiceBuffer.data(), frames, outChannels);
            else
                unit->description.read(&unit->state, silence.data(), m_VoiceBuffer.data(), frames, outChannels, outChannels);
            if (lost())
                return;
        }
    }
    else
    {
        SoundImpl* sound = voice.sound;
        const int channels = sound->format.channels;
        m_FrameA.resize(size_t(channels));
        m_FrameB.resize(size_t(channels));
        // Spread narrows the 3D pan: at 0 degrees it counts in full, at 90 by half, and from 180
        // on not at all.
        const float pan3D = voice.pan3D * std::max(0.0f, 1.0f - voice.spread / 180.0f);
        // panLevel blends the two pans: with pan3D at 0.5, pan at -1 and panLevel 0.5 the result
        // is 0.25 - 0.5 = -0.25.
        float pan = (voice.mode & FMOD_3D) != 0 ? pan3D * voice.panLevel + voice.pan * (1 - voice.panLevel) : voice.pan;
        pan = std::max(-1.0f, std::min(1.0f, pan));
        // Panning turns down the far side and leaves the near one at full level: a pan of 0.5
        // gives left 0.5 and right 1, and the centre gives 1 on both.
        const float left = pan > 0 ? 1 - pan : 1, right = pan < 0 ? 1 + pan : 1;
        // Source frames per output frame: a 22050 Hz voice in a 44100 Hz mix has 0.5, which
        // becomes a step of 2147483648.
        const double ratio = double(voice.frequency) * double(voice.doppler) / double(m_SampleRate);
        const bool sequential = sound->kind != SoundImpl::kSample;
        // Compressed sounds and streams are read forward, so a negative frequency plays them
        // forward at the same speed. Decoded samples keep the sign and can run backwards.
        long long step = (long long)std::llround((sequential ? std::fabs(ratio) : ratio) * 4294967296.0);
        const long long length = sound->kind == SoundImpl::kSample
                                     ? (long long)(sound->data.size() / (size_t(channels) * BytesPerSample(sound->format.format)))
                                     : (long long)sound->format.lengthFrames;
        const bool loop = (voice.mode & FMOD_LOOP_NORMAL) != 0;
        long long fixed = (voice.position << 32) | (long long)voice.fraction;
        // Decoded samples: the frames between the start and end clocks in one run.
        unsigned runBegin = 0, runEnd = frames;
        // Capped at the block, so a start further ahead leaves an empty run and the position does
        // not move.
        if (voice.hasStart && voice.startClock > clock)
            runBegin = unsigned(std::min<unsigned long long>(frames, voice.startClock - clock));
        bool endsHere = false;
        // The end clock is the first frame not played. With a block of 512 at clock 1000, an end
        // of 1200 gives runEnd 200; an end of 1512 plays this block in full and stops the voice in
        // the next.
        if (voice.hasEnd && voice.endClock < clock + frames)
        {
            runEnd = voice.endClock > clock ? unsigned(voice.endClock - clock) : 0;
            endsHere = true;
        }
        if (sound->kind == SoundImpl::kSample)
        {
            // Without units on the voice its gain goes in with the pan.
            const float folded = voice.chain.units.empty() ? (voice.mute ? 0.0f : voice.volume * voice.gain3D) : 1.0f;
            // Remembered so that the gain is not applied a second time after the chain. With units
            // on the voice it must wait, because they are to hear the sound before the gain.
            gainApplied = voice.chain.units.empty();
            // The start can lie after the end; the run is then skipped and endsHere still finishes
            // the voice.
            if (runBegin <= runEnd)
                finished = MixSample(sound->format.format, sound->data.data(), channels, length, loop, step, fixed, runBegin, runEnd,
                                     left * folded, right * folded, folded, outChannels, m_VoiceBuffer.data());
            finished = finished || endsHere;
        }
        for (unsigned f = 0; f < frames && sound->kind != SoundImpl::kSample; ++f)
        {
            unsigned long long t = clock + f;
            // The position stands still until the start clock, so the first frame of the sound
            // falls exactly on it.
            if (voice.hasStart && t < voice.startClock)
                continue;
            if (voice.hasEnd && t >= voice.endClock)
            {
                finished = true;
                break;
            }
            long long frame = fixed >> 32;
            unsigned fraction = unsigned(fixed & 0xFFFFFFFFll);
            voice.reader.starved = false;
            if (!ReadFrame(voice, frame, m_FrameA.data()))
            {
                if (m_VoiceLost)
                    return;
                if (voice.reader.starved)
                    break; // silence now, the same place later
                finished = true;
                break;
            }
            if (fraction != 0)
            {
                long long nextFrame = frame + 1;
                if (!sequential && loop && nextFrame >= length)
                    nextFrame = 0;
                // If the sound ends at this neighbour, the frame already read is played without
                // interpolation. If the data is late, the output stops before this frame and the
                // position stays on it.
                if (ReadFrame(voice, nextFrame, m_FrameB.data()))
                {
                    const float w = float(fraction) * (1.0f / 4294967296.0f);
                    for (int c = 0; c < channels; ++c)
                        m_FrameA[size_t(c)] += (m_FrameB[size_t(c)] - m_FrameA[size_t(c)]) * w;
                }
                else if (m_VoiceLost)
                    return;
                else if (voice.reader.starved)
                    break;
            }
            float* out = &m_VoiceBuffer[size_t(f) * size_t(outChannels)];
            if (channels == 1)
            {
                if (outChannels == 1)
                    out[0] += m_FrameA[0];
                else
                {
                    out[0] += m_FrameA[0] * left;
                    out[1] += m_FrameA[0] * right;
                }
            }
            else if (outChannels == 1)
            {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += m_FrameA[size_t(c)];
                out[0] += sum / float(channels);
            }
            else
                for (int c = 0; c < std::min(channels, outChannels); ++c)
                    out[c] += m_FrameA[size_t(c)] * (c == 0 ? left : c == 1 ? right : 1.0f);

            // For sequential sounds the position keeps growing past the sound's length when it
            // loops, in step with the reader's frame numbers.
            fixed += step;
            if (!sequential)
            {
                long long whole = length << 32;
                if (fixed >= whole || fixed < 0)
                {
                    if (!loop || length == 0)
                    {
                        voice.position = fixed >> 32;
                        finished = true;
                        break;
                    }
                    fixed %= whole;
                    if (fixed < 0)
                        fixed += whole;
                }
            }
        }
        // A voice that starved is saved too, at the frame it could not read. A finished one is
        // about to be stopped and needs no position.
        if (!finished)
        {
            voice.position = fixed >> 32;
            voice.fraction = unsigned(fixed & 0xFFFFFFFFll);
        }
    }

    RunChain(voice.chain, m_VoiceBuffer.data(), frames, outChannels);
    if (lost())
        return;
    // Applied after the units, so turning a voice down does not change what a distortion on it is
    // driven with.
    const float gain = voice.mute ? 0.0f : voice.volume * voice.gain3D;
    if (!gainApplied && gain != 1.0f)
        for (size_t s = 0; s < samples; ++s)
            m_VoiceBuffer[s] *= gain;
    voice.history.Record(m_VoiceBuffer.data(), frames);
    if (m_ZoneWeight > 0)
    {
        // The send is taken after the voice's gain and before its direct level, so a voice can be
        // silent in the dry mix and still feed the reverb.
        const float send = MillibelsToGain(float(voice.reverb.Room));
        if (send > 0 && m_ReverbBus.size() == samples)
            for (size_t s = 0; s < samples; ++s)
                m_ReverbBus[s] += m_VoiceBuffer[s] * send;
    }
    const float direct = MillibelsToGain(float(voice.reverb.Direct));
    if (direct != 1.0f)
        for (size_t s = 0; s < samples; ++s)
            m_VoiceBuffer[s] *= direct;
    AddSamples(into, m_VoiceBuffer.data(), samples);
    // Stopping comes last, so a voice that ends inside the block still delivers the frames before
    // its end.
    if (finished)
        StopVoice(index);
}

void SystemImpl::WaitForStreams(unsigned frames)
{
    // Loopback renders must not depend on how fast the stream thread ran.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Looks at all playing streams again and again until each has enough frames, or has ended,
    // failed or reported that it is not ready. After half a second it gives up, and a stream that
    // is still short can then starve in the mix.
    for (;;)
    {
        bool waiting = false;
        {
            std::lock_guard<GraphLock> guard(m_Lock);
            for (const Voice& voice : m_Voices)
            {
                if (!voice.inUse || voice.paused || voice.sound == nullptr || voice.sound->kind != SoundImpl::kStream)
                    continue;
                StreamRing& ring = voice.sound->ring;
                // The ring's lock is taken inside the graph lock; the reverse order elsewhere
                // could deadlock.
                std::lock_guard<std::mutex> ringGuard(ring.lock);
                // Capped at the capacity, because a smaller ring could not meet the demand: for
                // 512 frames a ring of 4096 must hold 514, one of 256 just 256.
                unsigned wanted = std::min(ring.capacityFrames, frames + 2);
                if (!ring.ended && !ring.failed && !ring.notReady && ring.count < wanted)
                    waiting = true;
            }
        }
        if (!waiting || std::chrono::steady_clock::now() > deadline)
            return;
        // Both locks are free here, so the woken stream thread can get at the rings during the
        // sleep.
        m_StreamSignal.notify_all();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
} // namespace FMOD
