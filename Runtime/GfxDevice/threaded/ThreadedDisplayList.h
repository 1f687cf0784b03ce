#pragma once
// A recorded run of device commands that can be replayed many times. Values
// that came from global properties, built-in values or defaults are patched
// with their current values on every call; values of a material's own sheet
// stay as recorded.

#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstdint>
#include <vector>

class GfxDeviceClient;
class ThreadedDisplayList;

// One recording level of the client.
struct DisplayListContext
{
    DisplayListContext() { ClearState(); }
    void ClearState();
    void Reset();

    ThreadedStreamBuffer commandQueue;
    GfxPatchInfo patchInfo;
    bool recordFailed;
    bool hasSetShaders;
    bool shadersActive[kShaderTypeCount];
    int32_t fogParamsOffset; // -1 none, -2 disabled, else the stream offset of the GfxFogParams
    // Lists called while recording: the new list keeps them alive.
    std::vector<ThreadedDisplayList*> innerLists;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    struct PatchableData
    {
        // The current value of every patch, as stream items.
        void WriteParameters(ThreadedStreamBuffer& stream) const;
        // The current value of every patch, straight into the data; true
        // when any of them differed from what the data held.
        bool PatchImmediate();

        std::vector<uint8_t> buffer;
        GfxPatchInfo patchInfo;
    };

    ThreadedDisplayList(const void* data, size_t size, const DisplayListContext& context);
    ~ThreadedDisplayList() override;

    void Call() override;
    // Render thread, command 10118: patch items from the stream into the data.
    void Patch(ThreadedStreamBuffer& stream);
    // The client mirror after the list ran.
    void UpdateClientDevice(GfxDeviceClient& device);

    const std::vector<uint8_t>& GetCommands() const { return m_CommandData.buffer; }
    // Unique to this list for the life of the process (never 0).
    uint64_t GetSerial() const { return m_Serial; }

private:
    int CopyClientData(int offset, int size);

    PatchableData m_CommandData;
    PatchableData m_ClientData;
    bool m_HasSetShaders;
    bool m_ShadersActive[kShaderTypeCount];
    int32_t m_FogParamsOffset;
    std::vector<ThreadedDisplayList*> m_InnerLists;
    uint64_t m_Serial;
};
