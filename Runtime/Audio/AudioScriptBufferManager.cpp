/*
 * Lends the kit's threads two managed float arrays whose length changes without a new allocation.
 * Init creates both at a fixed capacity, Resize rewrites the length word for each request, and
 * Release puts the true length back before letting go. The PCM array is created and released under
 * its lock; the filter array has none, so no filter callback may be using it during Init or
 * Cleanup.
 */
#include "Runtime/Audio/AudioScriptBufferManager.h"

#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>

namespace
{
// A one-dimensional array: object header (vtable, sync), bounds, then the
// length word and the elements.
constexpr size_t kLengthWordOffset = 24;
// With 8-byte words, a 16-byte header and 8 bytes of bounds put the length at 24 and the elements
// at 32.
constexpr size_t kElementsOffset = 32;
// Arrays at least this long live in the collector's large-object space, where
// each object is an allocation of its own: a shortened length never makes the
// collector misread its neighbours.
constexpr unsigned kMinimumFloats = 4096;

uintptr_t& LengthWord(MonoArray* array)
{
    return *reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(array) + kLengthWordOffset);
}

std::atomic<AudioScriptBufferManager*> gForKitThreads{nullptr};
} // namespace

// The acquire pairs with the release in SetForKitThreads: a thread that sees the pointer also sees
// the arrays made before it was published.
AudioScriptBufferManager* AudioScriptBufferManager::ForKitThreads()
{
    return gForKitThreads.load(std::memory_order_acquire);
}

void AudioScriptBufferManager::SetForKitThreads(AudioScriptBufferManager* buffers)
{
    gForKitThreads.store(buffers, std::memory_order_release);
}

AudioScriptBufferManager::AudioScriptBufferManager(unsigned pcmLength, unsigned dspLength)
{
    Init(pcmLength, dspLength);
}

AudioScriptBufferManager::~AudioScriptBufferManager()
{
    Cleanup();
}

bool AudioScriptBufferManager::VerifyArrayLayout(MonoArray* array, uintptr_t expectedLength)
{
    if (array == nullptr)
        return false;
    uintptr_t word;
    std::memcpy(&word, reinterpret_cast<char*>(array) + kLengthWordOffset, sizeof(word));
    // For a fresh array of 4096 floats, the word at offset 24 must read 4096, the runtime must
    // report the same length, and element 0 must sit at offset 32.
    const bool elementsWhereExpected = scripting_array_element_ptr(array, 0, sizeof(float)) ==
                                       static_cast<void*>(reinterpret_cast<char*>(array) + kElementsOffset);
    if (word == expectedLength && scripting_array_length(array) == expectedLength && elementsWhereExpected)
        return true;
    ErrorString("Script audio is disabled: this scripting runtime lays out its arrays differently from what the audio "
                "callbacks rely on.");
    return false;
}

void AudioScriptBufferManager::Create(PinnedArray& pinned, unsigned length)
{
    Release(pinned);
    if (scripting_domain_get() == nullptr)
        return;
    MonoClass* single = scripting_class_from_name(scripting_get_corlib(), "System", "Single");
    if (single == nullptr)
        return;
    // A request for 1024 floats gets a capacity of 4096; one for 8192 keeps 8192.
    const unsigned capacity = length > kMinimumFloats ? length : kMinimumFloats;
    MonoArray* array = scripting_array_new(single, sizeof(float), capacity);
    // Checked before anything is stored in pinned, so a mismatch leaves it empty and no length
    // word is ever written.
    if (!VerifyArrayLayout(array, capacity))
        return;
    pinned.handle = scripting_gchandle_new(reinterpret_cast<MonoObject*>(array));
    pinned.array = array;
    pinned.capacity = capacity;
}

void AudioScriptBufferManager::Release(PinnedArray& pinned)
{
    if (pinned.array == nullptr)
        return;
    // Restored while the handle still holds the array, so the collector later finds it at its
    // allocated size.
    LengthWord(pinned.array) = pinned.capacity;
    scripting_gchandle_free(pinned.handle);
    pinned = PinnedArray();
}

// With a capacity of 4096, a request for 5000 gives a null array and leaves the length word alone;
// callers must test the array, not the returned length.
unsigned AudioScriptBufferManager::Resize(PinnedArray& pinned, unsigned length, MonoArray*& array)
{
    array = nullptr;
    if (pinned.array == nullptr)
        return 0;
    const unsigned before = unsigned(LengthWord(pinned.array));
    if (length > pinned.capacity)
        return before;
    if (before != length)
        LengthWord(pinned.array) = length;
    array = pinned.array;
    return before;
}

void AudioScriptBufferManager::Init(unsigned pcmLength, unsigned dspLength)
{
    m_PCMLength = pcmLength;
    m_DSPLength = dspLength;
    {
        std::lock_guard<std::recursive_mutex> hold(m_PCMLock);
        Create(m_PCM, pcmLength);
        // Without the PCM array the filter array is not tried, so a layout mismatch is logged
        // once.
        if (m_PCM.array == nullptr)
            return;
    }
    Create(m_DSP, dspLength);
}

void AudioScriptBufferManager::Cleanup()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_PCMLock);
        Release(m_PCM);
    }
    Release(m_DSP);
}

// The arrays belong to the old domain, so both are made again from the lengths first asked for.
void AudioScriptBufferManager::DidReloadDomain()
{
    Cleanup();
    Init(m_PCMLength, m_DSPLength);
}

// Takes no lock itself; the caller must already hold LockPCMArray.
unsigned AudioScriptBufferManager::GetPCMReadArray(unsigned length, MonoArray*& array)
{
    return Resize(m_PCM, length, array);
}

unsigned AudioScriptBufferManager::GetDSPFilterArray(unsigned length, MonoArray*& array)
{
    return Resize(m_DSP, length, array);
}
