#pragma once
// The two managed float arrays through which the kit's threads hand samples
// to scripts: a PCM array for generated clips (stream thread) and a filter
// array for script filters (mixer thread). Each is made once, pinned, and
// resized in place by rewriting the array's length word over the same
// storage, so no callback allocates managed memory.
//
// The PCM array serves one read callback at a time: a generated clip made on
// the main thread is filled there while streams read on the kit's stream
// thread. A reader holds LockPCMArray from borrowing the array until it has
// copied the samples out.
//
// The length word's place is checked against the runtime when the arrays are
// made; where it does not match, script audio is refused with an error and
// the arrays are null. Without a managed domain there are no arrays either.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

#include <mutex>

class AudioScriptBufferManager
{
public:
    AudioScriptBufferManager(unsigned pcmLength, unsigned dspLength);
    ~AudioScriptBufferManager();
    void Init(unsigned pcmLength, unsigned dspLength);
    void Cleanup();
    void DidReloadDomain();

    // The same array every time, its length set to `length` (at most what it
    // was made with; a longer request gives null). Returns the length before
    // the call, 0 without an array.
    unsigned GetPCMReadArray(unsigned length, MonoArray*& array);
    std::unique_lock<std::recursive_mutex> LockPCMArray() { return std::unique_lock<std::recursive_mutex>(m_PCMLock); }
    unsigned GetDSPFilterArray(unsigned length, MonoArray*& array);

    unsigned GetPCMCapacity() const { return m_PCM.capacity; }
    unsigned GetDSPCapacity() const { return m_DSP.capacity; }
    bool HasArrays() const { return m_PCM.array != nullptr && m_DSP.array != nullptr; }

    // Where the length word sits in a managed array, as this runtime lays it
    // out; false (and the error logged) when a fresh array says otherwise.
    static bool VerifyArrayLayout(MonoArray* array, uintptr_t expectedLength);

    // The manager the kit's threads use: their callbacks may not read the
    // manager context, which the main thread rewrites on every level load.
    // Published once made; withdrawn after the kit's threads have stopped.
    static AudioScriptBufferManager* ForKitThreads();
    static void SetForKitThreads(AudioScriptBufferManager* buffers);

private:
    struct PinnedArray
    {
        MonoArray* array = nullptr;
        ScriptingGCHandle handle = 0;
        unsigned capacity = 0;
    };
    static void Create(PinnedArray& pinned, unsigned length);
    static void Release(PinnedArray& pinned);
    static unsigned Resize(PinnedArray& pinned, unsigned length, MonoArray*& array);

    // Held around every use of m_PCM; recursive, so a reader that makes a
    // clip of its own waits for nobody.
    std::recursive_mutex m_PCMLock;
    PinnedArray m_PCM;
    PinnedArray m_DSP;
    unsigned m_PCMLength = 0;
    unsigned m_DSPLength = 0;
};
