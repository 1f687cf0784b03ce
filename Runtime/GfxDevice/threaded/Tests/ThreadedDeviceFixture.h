/*
 * Lets a test send calls through the client device and read what arrives at a recording device
 * behind it. SetUp registers a factory for the recorder, UseMode makes a device in one of the
 * modes, and the factory keeps the recorder's address in a static that Real() returns. Uploads,
 * buffers, timers, presents and markers leave their notes on the recorder. In mode 1 those notes
 * are written on the render thread, so a test calls Finish before it reads the plain fields; the
 * counters and timer answers are atomic, and the gate and the query list have locks.
 */
#pragma once
// The client device over a recording device, in the three threading modes:
// 0 the recorder alone, 1 a render thread runs it, 2 the client calls it on
// this thread. The recorder notes values, so two modes compare line by line.

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Runtime/Tests/RuntimeShaderFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/VBO.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Bytes summed with their positions: equal sums, equal bytes in order.
inline uint64_t WeightedSum(const void* data, size_t size)
{
    uint64_t sum = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // A null pointer sums to 0 whatever the size. The weight makes order count: bytes 1, 2 give
    // 1*1 + 2*2 = 5, while bytes 2, 1 give 4.
    for (size_t i = 0; bytes != nullptr && i < size; ++i)
        sum += uint64_t(bytes[i]) * uint64_t(i + 1);
    return sum;
}

// A VBO that notes what reaches it, with the bytes it was given.
class NotingVBO : public VBO
{
public:
    explicit NotingVBO(RecordingGfxDevice& device) : m_Device(device) {}
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        // Keeps its own copy, because later draws sum the vertices again. A null buffer makes an
        // empty range, which clears the copy, and MapVertexStream then refuses.
        m_Vertices.assign(buffer.buffer, buffer.buffer ? buffer.buffer + buffer.bufferSize : buffer.buffer);
        m_Stride = buffer.streams[0].stride;
        m_VertexCount = buffer.vertexCount;
        m_Device.Record("VBO.UpdateVertexData %u %llu", buffer.bufferSize, (unsigned long long)WeightedSum(buffer.buffer, buffer.bufferSize));
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        // Indices are summed as two bytes each, so 6 of them cover 12 bytes. Without a pointer the
        // size is 0 as well.
        m_Device.Record("VBO.UpdateIndexData %u %llu", buffer.count, (unsigned long long)WeightedSum(buffer.indices, buffer.indices ? buffer.count * 2 : 0));
    }
    void DrawVBO(const ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                 uint32_t vertexCount) override
    {
        // The sum is taken from the held vertices at draw time, so the line also shows changes
        // written through a mapped stream since the last update.
        m_Device.Record("VBO.DrawVBO %u %u %d %u %u vertices %llu", firstIndexByte, indexCount, int(topology), firstVertex, vertexCount,
                        (unsigned long long)WeightedSum(m_Vertices.data(), m_Vertices.size()));
    }
    void DrawCustomIndexed(const ChannelAssigns&, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t begin, uint32_t end,
                           uint32_t drawVertexCount) override
    {
        m_Device.Record("VBO.DrawCustomIndexed %u %d %u %u %u %llu", indexCount, int(topology), begin, end, drawVertexCount,
                        (unsigned long long)WeightedSum(indices, indexCount * 2));
    }
    // Hands out the held bytes themselves, not a copy: the pointer is good until the next
    // UpdateVertexData replaces them. Only stream 0 is kept, and it cannot be mapped before it has
    // data.
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        if (stream != 0 || m_Vertices.empty())
            return false;
        out.buffer = m_Vertices.data();
        out.stride = m_Stride;
        out.vertexCount = m_VertexCount;
        return true;
    }
    void UnmapVertexStream(unsigned stream) override { m_Device.Record("VBO.UnmapVertexStream %u", stream); }
    bool IsVertexBufferLost() const override { return false; }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override
    {
        VBO::SetVertexStreamMode(stream, mode);
        m_Device.Record("VBO.SetVertexStreamMode %u %d", stream, int(mode));
    }
    int GetRuntimeMemorySize() const override { return int(m_Vertices.size()); }

private:
    RecordingGfxDevice& m_Device;
    std::vector<uint8_t> m_Vertices;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
};

// A GPU timer whose answers the test hands out, in measure order.
class ScriptedTimerQuery : public GfxTimerQuery
{
public:
    // The counter lets a test see from its own thread whether queries made on the render thread
    // have been deleted. It must outlive the query.
    explicit ScriptedTimerQuery(std::atomic<int>& alive) : m_Alive(alive) { ++m_Alive; }
    ~ScriptedTimerQuery() override { --m_Alive; }
    void Measure() override { ++measures; }
    // Gives kNotReady until the test stores an answer, and then that answer on each call; the
    // argument is ignored.
    uint64_t GetElapsed(uint32_t) override
    {
        const uint64_t v = answer.load();
        return v;
    }
    std::atomic<int> measures{0};
    std::atomic<uint64_t> answer{kNotReady};

private:
    std::atomic<int>& m_Alive;
};

class ThreadedTestDevice : public StandInProgramDevice
{
public:
    ThreadedTestDevice() : StandInProgramDevice(kGfxRendererOpenGL) { SetRecordValues(true); }

    // GLSL programs read the colour _Tint, so their value blocks carry it,
    // and the blocks of glslValueBlocks after it.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override
    {
        GpuProgram* program = StandInProgramDevice::CreateGpuProgram(source, output);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (source.rfind("!!GLSL", 0) == 0)
        {
            GpuProgramParameters& params = output.CreateParams();
            params.AddVectorParam(0, kShaderParamFloat, 4, "_Tint", -1, nullptr);
            for (const GpuProgramParameters::ValueParameter& block : glslValueBlocks)
                params.AddValueParam(block);
        }
        return program;
    }
    // Set before the programs are made.
    std::vector<GpuProgramParameters::ValueParameter> glslValueBlocks;

    // Uploads note where their bytes were and what they held.
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) override
    {
        // The sum is taken here, while the call still has the bytes; the pointer is kept for its
        // address.
        lastUploadData = srcData;
        lastUploadSum = 0;
        for (int i = 0; i < srcSize; ++i)
            lastUploadSum += uint64_t(srcData[i]) * uint64_t(i + 1);
        StandInProgramDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels,
                                              usageMode, colorSpace);
    }
    // With refuseCombiners set, no stage list combines.
    TextureCombinersHandle CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override
    {
        // The empty handle is returned before the base class is reached, so a refused call leaves
        // no line from there.
        if (refuseCombiners)
            return TextureCombinersHandle();
        return StandInProgramDevice::CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
    }
    bool refuseCombiners = false;
    // With noteCombinerTextures set, stage lists bound from the stream also
    // note their first texture.
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvs, const Vector4f* colors) override
    {
        StandInProgramDevice::SetTextureCombinersThreadable(combiners, texEnvs, colors);
        if (noteCombinerTextures && texEnvs != nullptr)
            Record("CombinerTexture %d", texEnvs[0].textureID.m_ID);
    }
    bool noteCombinerTextures = false;

    VBO* CreateVBO() override
    {
        VBO* vbo = new NotingVBO(*this);
        OnCreateVBO(vbo);
        Record("CreateVBO");
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        // The base class is told while the pointer is still valid; the deletion and the note
        // follow.
        OnDeleteVBO(vbo);
        delete vbo;
        Record("DeleteVBO");
    }
    GfxTimerQuery* CreateTimerQuery() override
    {
        ScriptedTimerQuery* query = new ScriptedTimerQuery(liveTimerQueries);
        std::lock_guard<std::mutex> lock(m_QueryMutex);
        timerQueries.push_back(query);
        return query;
    }
    void DeleteTimerQuery(GfxTimerQuery* query) override { delete query; }
    // The index counts queries in creation order, from 0. Null means that query has not been made
    // yet, so a test can ask again. The lock is needed because the list may be growing on the
    // render thread.
    ScriptedTimerQuery* TimerQuery(size_t index)
    {
        std::lock_guard<std::mutex> lock(m_QueryMutex);
        return index < timerQueries.size() ? timerQueries[index] : nullptr;
    }
    void CreateShaderParameters(Tessaline::SubProgram*, Tessaline::FogMode fog) override { Record("CreateShaderParameters %d", int(fog)); }
    void DestroyGpuProgram(const GpuProgram* program) override
    {
        destroyedOn = std::this_thread::get_id();
        StandInProgramDevice::DestroyGpuProgram(program);
    }
    // Presents take presentDelay on the render thread.
    void PresentFrame() override
    {
        if (presentDelay.count() > 0)
            std::this_thread::sleep_for(presentDelay);
        StandInProgramDevice::PresentFrame();
        // The count goes up after the delay and the base call, so a test that sees 1 knows the
        // first frame is through.
        ++presents;
    }
    std::chrono::milliseconds presentDelay{0};
    std::atomic<int> presents{0};
    std::atomic<int> liveTimerQueries{0};
    std::deque<ScriptedTimerQuery*> timerQueries;
    std::thread::id destroyedOn;
    void AcquireThreadOwnership() override { ++acquires; }
    void ReleaseThreadOwnership() override { ++releases; }
    // Marker kGate holds the render thread until Open.
    enum
    {
        kGate = 4242
    };
    void InsertCustomMarker(int eventId) override
    {
        if (eventId != kGate)
            return Record("InsertCustomMarker %d", eventId);
        std::unique_lock<std::mutex> lock(m_GateMutex);
        // The predicate covers a gate opened before the marker arrives as well as a spurious
        // wake-up. The gate marker itself is not recorded.
        m_GateCondition.wait(lock, [this] { return m_GateOpen; });
    }
    // Nothing closes the gate again, so later kGate markers pass straight through. In modes 0 and
    // 2 the marker runs on the test's own thread, so the gate has to be open before it is sent.
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_GateOpen = true;
        m_GateCondition.notify_all();
    }

    const uint8_t* lastUploadData = nullptr;
    uint64_t lastUploadSum = 0;
    std::atomic<int> acquires{0};
    std::atomic<int> releases{0};

private:
    std::mutex m_QueryMutex;
    std::mutex m_GateMutex;
    std::condition_variable m_GateCondition;
    bool m_GateOpen = false;
};

class ThreadedDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasGLSL = true;
        gGraphicsCaps.maxTexUnits = 8;
        Tessaline::InitTessaline();
        SetRealGfxDeviceFactory(&MakeRealDevice);
    }
    void TearDown() override
    {
        // The device goes first, while the shader library, the factory and the test's capabilities
        // are still in place.
        DestroyDevice();
        SetRealGfxDeviceFactory(nullptr);
        Tessaline::CleanupTessaline();
        gGraphicsCaps = m_SavedCaps;
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // Mode 0, 1 or 2; ring bytes for mode 1 (0: the default).
    GfxDevice& UseMode(int mode, size_t ringBytes = 0)
    {
        // The old device goes before the new one is made, so references taken from an earlier
        // UseMode or Real() are dead after this call.
        DestroyDevice();
        const unsigned flags = mode == 0 ? 4u : mode == 1 ? 1u : 0u;
        m_Device = CreateClientGfxDevice(kGfxRendererOpenGL, flags, ringBytes);
        SetGfxDevice(m_Device);
        return *m_Device;
    }
    // The cast is not checked, so this is for modes 1 and 2; in mode 0 there is no client.
    GfxDeviceClient& Client() { return *static_cast<GfxDeviceClient*>(m_Device); }
    // The device the calls reach, whatever the mode.
    static ThreadedTestDevice& Real() { return *s_LastReal; }
    // Everything written so far has run.
    void Finish() { m_Device->FinishRendering(); }

    void DestroyDevice()
    {
        // DestroyGfxDevice takes no argument and acts on the device set by UseMode. The null test
        // lets TearDown follow a test that has already destroyed its device.
        if (m_Device != nullptr)
            DestroyGfxDevice();
        m_Device = nullptr;
    }

    struct ShaderDeleter
    {
        // Cleanup needs the live object, so it precedes the delete. unique_ptr does not call this
        // for null.
        void operator()(Tessaline::IntShader* s) const
        {
            s->MainThreadCleanup();
            delete s;
        }
    };
    typedef std::unique_ptr<Tessaline::IntShader, ShaderDeleter> ShaderPtr;
    // Parsed with the current device, which makes its programs.
    ShaderPtr Parse(const char* text)
    {
        // The errors end with this function and the syntax tree is deleted here, so a test gets
        // nothing but the shader pointer.
        ShaderErrors errors;
        Tessaline::ParserShader* tree = nullptr;
        Tessaline::IntShader* shader = Tessaline::ParseShader(text, std::strlen(text), nullptr, true, &tree, errors, m_Device->GetRenderer(), nullptr);
        delete tree;
        return ShaderPtr(shader);
    }
    static Tessaline::Pass& FirstPass(Tessaline::IntShader& shader) { return *shader.GetSubShader(0).GetPass(0); }
    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }

    GfxDevice* m_Device = nullptr;
    ConsoleLineCapture console;

private:
    static GfxDevice* MakeRealDevice(int renderer, bool)
    {
        if (renderer != kGfxRendererOpenGL)
            return nullptr;
        s_LastReal = new ThreadedTestDevice();
        return s_LastReal;
    }
    // inline lets the test files that include this header share one definition.
    static inline ThreadedTestDevice* s_LastReal = nullptr;
    GraphicsCaps m_SavedCaps;
};
