// The stream thread: decoders, PCM read and file callbacks run here and fill
// each stream's ring ahead of its voice.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <chrono>

namespace FMOD
{
namespace
{
// Keeps the rings of playing streams topped up from a separate thread, so decoded float frames
// wait there for the voices. StreamThreadMain walks m_Sounds, marks one sound as in use under
// m_Lock, fills it with that lock dropped and then ends the call. FillStream takes the pending
// seek from the ring, decodes without the ring lock and appends only if the generation is
// unchanged. SetStreamWraps corrects a ring whose end was already reached when looping changes.
constexpr unsigned kFillChunk = 4096;
}

void SystemImpl::StartStreamThread()
{
    m_StreamQuit.store(false);
    m_StreamThread = std::thread([this] { StreamThreadMain(); });
}

void SystemImpl::StopStreamThread()
{
    if (!m_StreamThread.joinable())
        return;
    {
        // The stream thread holds m_StreamWake except while it waits, so the flag can't change
        // between its test and its wait, and the notify isn't missed.
        std::lock_guard<std::mutex> wake(m_StreamWake);
        m_StreamQuit.store(true);
    }
    m_StreamSignal.notify_all();
    m_StreamThread.join();
}

void SystemImpl::StreamThreadMain()
{
    std::unique_lock<std::mutex> wake(m_StreamWake);
    while (!m_StreamQuit.load())
    {
        // One sound at a time, held only while it fills: a release waits for
        // its own sound's fill, never for another's.
        for (size_t i = 0;; ++i)
        {
            SoundImpl* sound = nullptr;
            const UserCallCount* previous = nullptr;
            {
                std::lock_guard<GraphLock> guard(m_Lock);
                // The list may change between passes because m_Lock is dropped during a fill, so
                // the size is checked anew. A sound skipped by such a shift is met again in the
                // next round.
                if (i >= m_Sounds.size())
                    break;
                sound = m_Sounds[i];
                if (sound->kind != SoundImpl::kStream || sound->streamVoice < 0)
                    continue;
                previous = BeginCall(sound->inUse);
            }
            {
                BusyTime busy(m_StreamNanos);
                FillStream(sound);
            }
            bool orphaned;
            {
                std::lock_guard<GraphLock> guard(m_Lock);
                // True when the sound was released during this fill and the release left the
                // freeing to this thread.
                orphaned = EndCall(sound->inUse, previous);
            }
            if (orphaned)
                FreeSound(sound);
        }
        // The timeout refills rings that drain without a signal, and covers a notify sent while
        // the thread was busy.
        m_StreamSignal.wait_for(wake, std::chrono::milliseconds(2));
    }
}

void SystemImpl::SetStreamWraps(SoundImpl* sound, bool wraps)
{
    // The exchange makes a repeated call with the same value do nothing.
    if (sound->kind != SoundImpl::kStream || sound->wraps.exchange(wraps) == wraps)
        return;
    StreamRing& ring = sound->ring;
    std::lock_guard<std::mutex> guard(ring.lock);
    if (wraps && ring.ended && !ring.failed && ring.seekTo == 0xFFFFFFFFu)
    {
        // The ring holds the end already: the next fill starts over from
        // frame 0 behind what is there, as a wrap inside a fill does.
        ring.ended = false;
        ring.seekTo = 0;
        ring.wrapPending = true;
        m_StreamSignal.notify_all();
    }
    else if (!wraps && ring.wrapPending)
    {
        // Turned off again before a fill took the wrap: the end stands.
        ring.ended = true;
        ring.seekTo = 0xFFFFFFFFu;
        ring.wrapPending = false;
    }
}

void SystemImpl::FillStream(SoundImpl* sound)
{
    // Lets one fill at a time use the decoder and decodedFrames, as CreateSound, this thread and a
    // render may all come here.
    std::lock_guard<std::mutex> fill(sound->fillLock);
    StreamRing& ring = sound->ring;
    const int channels = sound->format.channels;
    const size_t frameBytes = size_t(channels) * BytesPerSample(sound->format.format);
    KitVector<unsigned char, FMOD_MEMORY_STREAM_DECODE> bytes;
    KitVector<float, FMOD_MEMORY_STREAM_DECODE> frames;
    // Bounds the work per call: a looped sound of 10 frames adds at most 640 frames before other
    // streams get their turn.
    for (int round = 0; round < 64; ++round)
    {
        unsigned seekTo, space, generation;
        {
            std::lock_guard<std::mutex> guard(ring.lock);
            seekTo = ring.seekTo;
            ring.seekTo = 0xFFFFFFFFu;
            ring.wrapPending = false;
            space = ring.capacityFrames - ring.count;
            generation = ring.generation;
            if (ring.failed || (ring.ended && seekTo == 0xFFFFFFFFu))
                return;
        }
        if (seekTo != 0xFFFFFFFFu)
        {
            if (sound->decoder->seek(seekTo) != FMOD_OK)
            {
                std::lock_guard<std::mutex> guard(ring.lock);
                ring.failed = true;
                return;
            }
            sound->decodedFrames = seekTo;
        }
        // Small gaps are left to collect. A pending seek has been carried out by now, so it isn't
        // lost by returning here.
        if (space < 256)
            return;
        unsigned want = std::min(space, kFillChunk);
        bytes.resize(size_t(want) * frameBytes);
        unsigned got = 0;
        FMOD_RESULT result = sound->decoder->read(bytes.data(), want, &got);
        bool ended = false;
        if (result == FMOD_ERR_FILE_EOF || (result == FMOD_OK && got == 0))
        {
            // At the end of a looping stream, decoding resumes at frame 0. A stream that yielded
            // no frames counts as ended, as it would wrap forever.
            if (sound->wraps.load() && sound->decodedFrames + got > 0 && sound->decoder->seek(0) == FMOD_OK)
                sound->decodedFrames = 0;
            else
                ended = true;
        }
        else
            sound->decodedFrames += got;
        frames.resize(size_t(got) * size_t(channels));
        ConvertToFloat(bytes.data(), sound->format.format, frames.size(), frames.data());

        std::lock_guard<std::mutex> guard(ring.lock);
        // The next round picks up the new seekTo; the frames just decoded are dropped.
        if (ring.generation != generation)
            continue; // a seek came in while decoding
        ring.notReady = result == FMOD_ERR_NOTREADY;
        if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF && result != FMOD_ERR_NOTREADY)
            ring.failed = true;
        for (unsigned i = 0; i < got; ++i)
        {
            // Writes behind the unread frames, wrapping at the end: readIndex 4000 plus count 200
            // in a ring of 4096 gives index 104.
            unsigned index = (ring.readIndex + ring.count) % ring.capacityFrames;
            std::copy(frames.begin() + long(size_t(i) * size_t(channels)), frames.begin() + long(size_t(i + 1) * size_t(channels)),
                      ring.frames.begin() + long(size_t(index) * size_t(channels)));
            ++ring.count;
        }
        ring.ended = ended;
        if (ended || ring.failed || ring.notReady || got == 0)
            return;
    }
}
} // namespace FMOD
